// The toolkit's own X11 connection, as the host's X11 services use it: Xlib display, XCB
// connection and the default root window. Empty without X11 (Wayland, offscreen).
#pragma once

#include <QGuiApplication>

// X11 headers last: their macros (None, Bool, ...) would break Qt's.
#include <X11/Xlib.h>
#include <xcb/xcb.h>

namespace halvo::host {

struct X11Connection {
  Display* display = nullptr;
  xcb_connection_t* connection = nullptr;
  xcb_window_t root = 0;
};

inline X11Connection x11Connection() {
  X11Connection x;
  auto* native = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (!native) return x;
  x.display = native->display();
  x.connection = native->connection();
  if (x.display) x.root = static_cast<xcb_window_t>(DefaultRootWindow(x.display));
  return x;
}

}  // namespace halvo::host
