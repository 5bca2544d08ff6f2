// Window geometry of the host: the size of each mode, work-area clamps, the minimum track size
// and the logical/physical conversion. Logical pixels are physical pixels divided by the
// window's scale (DPI / 96); the channel speaks logical, the OS physical.
#pragma once

#include <optional>

#include "host/core/window_mode.h"

namespace halvo::host {

struct Point {
  int x = 0;
  int y = 0;
  bool operator==(const Point&) const = default;
};

struct Size {
  int width = 0;
  int height = 0;
  bool operator==(const Size&) const = default;
};

// Physical pixels, right and bottom exclusive (as the OS reports window rectangles).
struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
  bool operator==(const Rect&) const = default;
};

struct LogicalSize {
  double width = 0;
  double height = 0;
  bool operator==(const LogicalSize&) const = default;
};

namespace geometry {
// The main window as the entry creates it, before any mode is applied.
inline constexpr double kInitialX = 60, kInitialY = 60;
inline constexpr double kInitialWidth = 1280, kInitialHeight = 840;
inline constexpr double kFullMinWidth = 960, kFullMinHeight = 640;
inline constexpr double kBallSide = 72;
}  // namespace geometry

// Logical to physical, rounded to the nearest pixel (channel values, mode sizes).
int toPhysical(double logical, double scale);
double toLogical(int physical, double scale);

// Logical size of a mode; `workArea` is the logical work area of the window's monitor, absent
// when it cannot be read (the defaults stay then).
LogicalSize modeLogicalSize(WindowMode mode, std::optional<LogicalSize> workArea);
// The same in physical pixels, from the physical work area.
Size modePhysicalSize(WindowMode mode, std::optional<Rect> workArea, double scale);

// Full mode may not be shrunk below 960 x 640 logical; every other mode down to one pixel.
Size minimumTrackSize(WindowMode mode, double scale);

// The frame a window manager puts around a client area, each side's width.
struct FrameMargins {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool operator==(const FrameMargins&) const = default;
};

// The client area `client` made to fit, frame and all, in `work`: one that fits is left as it is;
// else shrunk by what the frame takes where the whole would be larger (never below `minimum`) and
// moved in, title bar first. A client asked for in the middle of the work area stays there, frame
// and all.
Rect fitFramed(Rect client, FrameMargins frame, Rect work, Size minimum);

// Where the entry creates the window: truncated toward zero, as the window is made before any
// rounding rule applies.
Rect initialWindowRect(double scale);

}  // namespace halvo::host
