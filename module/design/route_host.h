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

// A page whose way back has work to do first (wait for a save on its way, save what is unsaved,
// ask): every way back the navigation offers (the back control, Esc and Alt+Left, a shell's back
// key) is handed to `backStep` instead of ending the route, and the page ends its own route when
// it may. A way back asked for again while the step runs does nothing more, so the page leaves
// once.
class PageBackStep {
public:
  virtual ~PageBackStep() = default;
  virtual void backStep() = 0;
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
