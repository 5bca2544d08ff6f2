#include "host/linux/x11_windows.h"

#include <algorithm>

#include "host/linux/x11_connection.h"

// X11 headers last: their macros (None, Bool, ...) would break Qt's.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace halvo::host {

namespace {

Display* display() { return x11Connection().display; }

// The items of a property of 32-bit format (windows, atoms, cardinals).
std::vector<unsigned long> listProperty(Display* d, Window w, const char* name, Atom type) {
  std::vector<unsigned long> items;
  Atom actualType;
  int format;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 65536, False, type, &actualType, &format,
                         &count, &after, &data) == Success &&
      data) {
    if (format == 32) {
      auto* values = reinterpret_cast<unsigned long*>(data);
      items.assign(values, values + count);
    }
    XFree(data);
  }
  return items;
}

std::string titleOf(Display* d, Window w) {
  Atom actualType;
  int format;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string title;
  if (XGetWindowProperty(d, w, XInternAtom(d, "_NET_WM_NAME", False), 0, 1024, False,
                         XInternAtom(d, "UTF8_STRING", False), &actualType, &format, &count, &after,
                         &data) == Success &&
      data) {
    title.assign(reinterpret_cast<char*>(data), count);
    XFree(data);
  }
  if (title.empty()) {
    char* name = nullptr;
    if (XFetchName(d, w, &name) && name) {
      title = name;
      XFree(name);
    }
  }
  return title;
}

std::optional<X11WindowInfo> describe(Display* d, Window w) {
  XWindowAttributes attrs;
  if (!w || !XGetWindowAttributes(d, w, &attrs)) return std::nullopt;
  X11WindowInfo info;
  info.id = w;
  int x = 0, y = 0;
  Window child;
  XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &x, &y, &child);
  int b = attrs.border_width;
  info.rect = {x - b, y - b, x + attrs.width + b, y + attrs.height + b};
  info.viewable = attrs.map_state == IsViewable;
  info.overrideRedirect = attrs.override_redirect;
  Atom hidden = XInternAtom(d, "_NET_WM_STATE_HIDDEN", False);
  for (unsigned long a : listProperty(d, w, "_NET_WM_STATE", XA_ATOM)) info.minimized |= a == hidden;
  info.title = titleOf(d, w);
  std::vector<unsigned long> pid = listProperty(d, w, "_NET_WM_PID", XA_CARDINAL);
  if (!pid.empty()) info.pid = static_cast<qint64>(pid[0]);
  return info;
}

// The child of the root window that holds `w` (the window itself without a window manager).
Window topLevelOf(Display* d, Window w) {
  Window root = DefaultRootWindow(d);
  while (w && w != root) {
    Window r, parent;
    Window* children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(d, w, &r, &parent, &children, &n)) return 0;
    if (children) XFree(children);
    if (parent == root) return w;
    w = parent;
  }
  return 0;
}

}  // namespace

std::vector<X11WindowInfo> X11TopLevelWindows() {
  std::vector<X11WindowInfo> out;
  Display* d = display();
  if (!d) return out;
  Window root = DefaultRootWindow(d);
  std::vector<unsigned long> order = listProperty(d, root, "_NET_CLIENT_LIST_STACKING", XA_WINDOW);
  if (order.empty()) {
    Window r, parent;
    Window* children = nullptr;
    unsigned int n = 0;
    if (XQueryTree(d, root, &r, &parent, &children, &n) && children) {
      order.assign(children, children + n);
      XFree(children);
    }
  }
  // Both lists run bottom to top.
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    if (std::optional<X11WindowInfo> info = describe(d, static_cast<Window>(*it))) out.push_back(*info);
  }
  return out;
}

std::optional<X11WindowInfo> X11ActiveWindow() {
  Display* d = display();
  if (!d) return std::nullopt;
  std::vector<unsigned long> active = listProperty(d, DefaultRootWindow(d), "_NET_ACTIVE_WINDOW", XA_WINDOW);
  Window w = active.empty() ? 0 : static_cast<Window>(active[0]);
  if (!w) {
    // Without a window manager: the top-level window holding the input focus.
    int revert;
    XGetInputFocus(d, &w, &revert);
    if (w == PointerRoot) w = 0;
    w = w ? topLevelOf(d, w) : 0;
  }
  return describe(d, w);
}

std::optional<X11WindowInfo> X11Window(quint64 id) {
  Display* d = display();
  return d ? describe(d, static_cast<Window>(id)) : std::nullopt;
}

}  // namespace halvo::host
