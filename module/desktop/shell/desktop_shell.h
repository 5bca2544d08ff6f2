// The shell the root shows once the user has agreed and signed in: one panel for the window's
// current mode. The note and quick panels stand in the top-left corner over a backdrop of the
// colour key RGB 1, 2, 3, which the host window turns transparent, so only the panel shows on the
// desktop; the ball fills its window (the host makes the ball's window larger on wide screens and
// smaller on narrow ones, and the ball is drawn to the window's size: never cut, and its frames
// shape and show the window alone); capture fills the window without backdrop; full shows the
// full shell. Follows the controller, the appearance and the coach-mark guide.
#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

#include "desktop/desktop_enums.h"

namespace halvo {

class AppearanceService;
class Clock;
class DesktopContextService;
class DesktopController;
class DesktopGuide;
class DesktopSettings;
namespace desktop {
class BallCoachOverlay;
class FloatingBall;
struct FloatingBallConfig;
}  // namespace desktop

class DesktopShell : public QWidget {
  Q_OBJECT
public:
  static QColor colourKey() { return QColor(1, 2, 3); }
  static constexpr int kNoteWidth = 400, kNoteHeight = 560;
  static constexpr int kQuickWidth = 320, kQuickHeight = 430;
  static constexpr double kGuideBallScale = 0.66;
  // Where a mode's panel stands in a window of `window`'s size.
  static QRect panelRect(ShellMode mode, QSize window);

  // Services come from the view tree above `parent`; `clock` drives the ball's gesture timers
  // (the DesktopApp's clock, else the system clock).
  explicit DesktopShell(QWidget* parent, Clock* clock = nullptr);

  ShellMode shownMode() const { return shown_; }
  QWidget* panel() const { return panel_; }
  desktop::FloatingBall* ball() const;
  // The ball's configuration from the settings, appearance, controller and context now.
  desktop::FloatingBallConfig ballConfig();
  bool paintsBackdrop() const;
  // The stored ball style, or 0 when outside 0..3.
  static int ballStyleOf(int stored);

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void rebuild();
  // The dialogs opened for the window as a whole (the first-run colour choice, the letters
  // introduction, the update dialog: their context lies outside this shell's panels) belong to
  // the full window: hidden while the ball, the note or a panel is shown, shown again with it.
  void holdWindowDialogs();
  void refreshBall();
  void place();
  QWidget* buildPanel(ShellMode mode);
  // Ends a running guide first (stored as done), then runs the gesture.
  void gesture(const char* name, void (*run)(DesktopController*));

  Clock* clock_;
  QPointer<DesktopController> controller_;
  QPointer<AppearanceService> appearance_;
  QPointer<DesktopGuide> guide_;
  QPointer<DesktopSettings> settings_;
  QPointer<DesktopContextService> context_;
  ShellMode shown_ = ShellMode::Full;
  bool built_ = false;
  QPointer<QWidget> panel_;
  QList<QPointer<QWidget>> heldDialogs_;
  QPointer<desktop::FloatingBall> ball_;
  QPointer<desktop::BallCoachOverlay> ballCoach_;
};

}  // namespace halvo
