#include <QGuiApplication>
#include <QScreen>
#include <cmath>

#include "application.h"
#include "halvo_engine/embedder.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace halvo::engine {

namespace {

constexpr int kBaseDpi = 96;

int screenDpi(const QScreen* screen) {
  if (!screen) return kBaseDpi;
  return int(std::lround(kBaseDpi * screen->devicePixelRatio()));
}

}  // namespace

int monitorDpi(uintptr_t monitor) {
#if defined(_WIN32)
  // Shcore's GetDpiForMonitor exists from Windows 8.1; looked up at run time so an older
  // loader still starts us.
  using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
  static const auto getDpiForMonitor = [] {
    HMODULE shcore = LoadLibraryW(L"Shcore.dll");
    return shcore ? reinterpret_cast<GetDpiForMonitorFn>(GetProcAddress(shcore, "GetDpiForMonitor"))
                  : nullptr;
  }();
  UINT x = 0, y = 0;
  if (getDpiForMonitor && monitor &&
      SUCCEEDED(getDpiForMonitor(reinterpret_cast<HMONITOR>(monitor), 0 /* effective */, &x, &y)) && x > 0) {
    return int(x);
  }
  HDC screen = GetDC(nullptr);
  int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 0;
  if (screen) ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : kBaseDpi;
#else
  if (!ensureApplication()) return kBaseDpi;
  const auto screens = QGuiApplication::screens();
  if (monitor < uintptr_t(screens.size())) return screenDpi(screens.at(int(monitor)));
  return screenDpi(QGuiApplication::primaryScreen());
#endif
}

int dpiAtPoint(int physicalX, int physicalY) {
  if (!ensureApplication()) return kBaseDpi;
  // Qt keeps each screen's origin in device pixels and scales only its size, so a screen's
  // physical rectangle is its origin plus its size times its ratio.
  const QPoint point(physicalX, physicalY);
  for (QScreen* screen : QGuiApplication::screens()) {
    const QRect logical = screen->geometry();
    const QRect physical(logical.topLeft(), logical.size() * screen->devicePixelRatio());
    if (physical.contains(point)) return screenDpi(screen);
  }
  return screenDpi(QGuiApplication::primaryScreen());
}

}  // namespace halvo::engine
