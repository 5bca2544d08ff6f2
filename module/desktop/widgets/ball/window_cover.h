// Whether other windows hide the whole of one of our top-level windows. Qt reports a covered
// window as exposed both on X11 and on Windows (it is not minimised, so it may be drawn), so the
// ball asks the window system itself: which windows are stacked above, and do their rectangles
// leave any of it. A window it cannot tell about counts as seen.
#pragma once

#include <QRect>

#include <functional>
#include <vector>

class QObject;
class QWidget;

namespace halvo::desktop {

// The rule: `target` is covered when the rectangles above leave none of it.
bool rectCovered(const QRect& target, const std::vector<QRect>& above);

// Asks the window system about the top-level window that holds `widget`: false when it cannot
// tell (no native window yet, another platform, a failed query).
bool coveredByOtherWindows(const QWidget* widget);

// Calls `changed` from the event loop (once for a burst) whenever a top-level window of the
// screen is mapped, unmapped, moved, resized or restacked, for as long as `context` lives:
// what can change whether a window is covered. False, and nothing is called, where the window
// system does not tell (Windows, no X11 connection): there the caller looks on a timer.
bool watchStacking(QObject* context, std::function<void()> changed);
// Stacking changes seen so far (for tests).
int stackingChanges();

}  // namespace halvo::desktop
