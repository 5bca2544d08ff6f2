// Top-level windows of the X display, as capture and the application list see them: the
// stacking order, rectangles on the root window, titles and owning processes. Works with a
// window manager (EWMH client lists) and without one (the root window's children).
#pragma once

#include <QtGlobal>
#include <optional>
#include <string>
#include <vector>

#include "host/core/window_geometry.h"

namespace halvo::host {

struct X11WindowInfo {
  quint64 id = 0;
  Rect rect;  // root coordinates, border included
  bool viewable = false;
  bool minimized = false;
  bool overrideRedirect = false;  // menus, tooltips, our picker: never offered
  std::string title;
  qint64 pid = 0;
};

// Top of the stacking order first.
std::vector<X11WindowInfo> X11TopLevelWindows();
std::optional<X11WindowInfo> X11ActiveWindow();
std::optional<X11WindowInfo> X11Window(quint64 id);

}  // namespace halvo::host
