// What a page header needs of the navigation that holds it: whether the current route may be
// popped, and popping it. A shell's navigator implements this; headers find the nearest one
// up the widget tree.
#pragma once

class QWidget;

namespace halvo::design {

class RouteHost {
public:
  virtual ~RouteHost() = default;
  virtual bool canPop() const = 0;
  virtual void pop() = 0;
};

// The nearest RouteHost among w's ancestors (w included); null when none.
RouteHost* routeHostOf(QWidget* w);
// Pops the nearest route when it may be popped; false when nothing was popped.
bool popNearestRoute(QWidget* w);
// Shows the back control `back` only while the nearest route may be popped: on the first page
// of a navigator (a module's own page in the desktop window) it would lead nowhere. A page
// shown outside any navigator keeps it. Called when the page comes on screen.
void showBackWhenPoppable(QWidget* back);

// Light haptic feedback before a tap's action. Desktops have no haptics; kept as the one
// place a platform that has them would hook in.
void lightHaptic();

}  // namespace halvo::design
