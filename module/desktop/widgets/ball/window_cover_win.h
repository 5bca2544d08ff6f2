// The Windows half of window_cover.h, free of Qt: the screen rectangles of a top-level window
// and of the visible top-level windows stacked above it.
#pragma once

#include <vector>

namespace halvo::desktop {

struct ScreenRect {
  long left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
};

#ifdef _WIN32
// `window` is any window (the top-level one that holds it is taken). Left out of `above`:
// hidden, minimised and cloaked windows (other virtual desktops, suspended apps), and layered or
// click-through ones, which may let the desktop show through. Returns false when the top-level
// window is not shown.
bool windowsAboveOf(void* window, ScreenRect* own, std::vector<ScreenRect>* above);
#endif

}  // namespace halvo::desktop
