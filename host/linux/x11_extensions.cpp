#include "host/linux/x11_extensions.h"

#include <dlfcn.h>

namespace halvo::host {

namespace {

template <typename F>
bool bind(void* library, const char* name, F* to) {
  *to = reinterpret_cast<F>(dlsym(library, name));
  return *to != nullptr;
}

}  // namespace

const X11ShapeCalls* X11Shape() {
  static const X11ShapeCalls* const calls = []() -> const X11ShapeCalls* {
    static X11ShapeCalls c;
    void* library = dlopen("libXext.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!library) return nullptr;
    const bool ok = bind(library, "XShapeQueryExtension", &c.queryExtension) &&
                    bind(library, "XShapeQueryVersion", &c.queryVersion) &&
                    bind(library, "XShapeCombineRectangles", &c.combineRectangles);
    return ok ? &c : nullptr;
  }();
  return calls;
}

const X11ScreenSaverCalls* X11ScreenSaver() {
  static const X11ScreenSaverCalls* const calls = []() -> const X11ScreenSaverCalls* {
    static X11ScreenSaverCalls c;
    void* library = dlopen("libXss.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!library) return nullptr;
    const bool ok = bind(library, "XScreenSaverQueryExtension", &c.queryExtension) &&
                    bind(library, "XScreenSaverAllocInfo", &c.allocInfo) &&
                    bind(library, "XScreenSaverQueryInfo", &c.queryInfo);
    return ok ? &c : nullptr;
  }();
  return calls;
}

}  // namespace halvo::host
