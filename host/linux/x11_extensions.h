// The X extensions the host asks for only after its start: the shape extension (the ball's
// frames take no input) and the screen saver extension (the idle time). Their libraries are
// opened with their first use, not mapped and relocated by the dynamic loader at every start
// of the program before its first frame. Null where a library cannot be opened.
#pragma once

// X11 headers last: their macros (None, Bool, ...) would break Qt's.
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>
#include <X11/extensions/shape.h>

namespace halvo::host {

// Typed by the extensions' own headers, so a changed signature still fails to build.
struct X11ShapeCalls {
  decltype(&::XShapeQueryExtension) queryExtension = nullptr;
  decltype(&::XShapeQueryVersion) queryVersion = nullptr;
  decltype(&::XShapeCombineRectangles) combineRectangles = nullptr;
};

struct X11ScreenSaverCalls {
  decltype(&::XScreenSaverQueryExtension) queryExtension = nullptr;
  decltype(&::XScreenSaverAllocInfo) allocInfo = nullptr;
  decltype(&::XScreenSaverQueryInfo) queryInfo = nullptr;
};

// Opened once per process (thread-safe) and never closed.
const X11ShapeCalls* X11Shape();
const X11ScreenSaverCalls* X11ScreenSaver();

}  // namespace halvo::host
