// Prints every state the X server gives one window, as it happens: its geometry in its parent,
// whether it is mapped and its bounding shape, one line each, from the state found at the start
// until the window is destroyed or the program is stopped. For scripts that drive another
// program (the Windows program under Wine) and must know what its window went through, not only
// where it ended:
//
//   x_window_states <window id> > states.txt &
//
// Each line reads "<width>x<height>+<x>+<y>" then "unmapped", "unshaped" or
// "shape <width>x<height>+<x>+<y>" (the shape's extents in the window's own coordinates); the
// last line is "destroyed" when the window went. "ready" goes to standard error once the first
// state is printed: nothing that happens after that is missed.
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

#include <poll.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {

volatile std::sig_atomic_t g_stop = 0;

struct State {
  int x = 0, y = 0, width = 0, height = 0;
  bool mapped = false;
  bool shaped = false;
  int sx = 0, sy = 0, swidth = 0, sheight = 0;
};

void print(const State& s) {
  std::printf("%dx%d+%d+%d", s.width, s.height, s.x, s.y);
  if (!s.mapped)
    std::printf(" unmapped\n");
  else if (!s.shaped)
    std::printf(" unshaped\n");
  else
    std::printf(" shape %dx%d+%d+%d\n", s.swidth, s.sheight, s.sx, s.sy);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: x_window_states <window id>\n");
    return 2;
  }
  const Window window = std::strtoul(argv[1], nullptr, 0);
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "x_window_states: no display\n");
    return 1;
  }
  int shapeEvent = 0, shapeError = 0;
  if (!XShapeQueryExtension(display, &shapeEvent, &shapeError)) {
    std::fprintf(stderr, "x_window_states: the display has no shape extension\n");
    return 1;
  }
  std::signal(SIGTERM, [](int) { g_stop = 1; });
  std::signal(SIGINT, [](int) { g_stop = 1; });
  XSelectInput(display, window, StructureNotifyMask);
  XShapeSelectInput(display, window, ShapeNotifyMask);
  // Selected before it is looked at: no change falls between the two.
  XSync(display, False);
  State now;
  XWindowAttributes a;
  if (!XGetWindowAttributes(display, window, &a)) {
    std::fprintf(stderr, "x_window_states: no window %s\n", argv[1]);
    return 1;
  }
  now.x = a.x;
  now.y = a.y;
  now.width = a.width;
  now.height = a.height;
  now.mapped = a.map_state != IsUnmapped;
  Bool bounding = False, clip = False;
  int bx = 0, by = 0, cx = 0, cy = 0;
  unsigned int bw = 0, bh = 0, cw = 0, ch = 0;
  if (XShapeQueryExtents(display, window, &bounding, &bx, &by, &bw, &bh, &clip, &cx, &cy, &cw, &ch)) {
    now.shaped = bounding;
    now.sx = bx;
    now.sy = by;
    now.swidth = static_cast<int>(bw);
    now.sheight = static_cast<int>(bh);
  }
  print(now);
  std::fprintf(stderr, "ready\n");

  pollfd connection{ConnectionNumber(display), POLLIN, 0};
  while (!g_stop) {
    if (!XPending(display)) {
      poll(&connection, 1, 100);
      continue;
    }
    XEvent e;
    XNextEvent(display, &e);
    if (e.xany.window != window) continue;
    if (e.type == DestroyNotify) {
      std::printf("destroyed\n");
      std::fflush(stdout);
      break;
    }
    if (e.type == ConfigureNotify) {
      now.x = e.xconfigure.x;
      now.y = e.xconfigure.y;
      now.width = e.xconfigure.width;
      now.height = e.xconfigure.height;
    } else if (e.type == MapNotify || e.type == UnmapNotify) {
      now.mapped = e.type == MapNotify;
    } else if (e.type == shapeEvent + ShapeNotify) {
      const auto& s = reinterpret_cast<const XShapeEvent&>(e);
      if (s.kind != ShapeBounding) continue;
      now.shaped = s.shaped;
      now.sx = s.x;
      now.sy = s.y;
      now.swidth = static_cast<int>(s.width);
      now.sheight = static_cast<int>(s.height);
    } else {
      continue;
    }
    print(now);
  }
  XCloseDisplay(display);
  return 0;
}
