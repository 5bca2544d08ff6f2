// The curves and looping controllers of the design system's motion.
#pragma once

#include <QEasingCurve>
#include <QObject>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <memory>

namespace halvo {
class Clock;
class PeriodicTimer;
}  // namespace halvo

namespace halvo::design {

namespace motion {
// A cubic Bezier from (0,0) to (1,1) with the two given control points.
QEasingCurve cubic(double x1, double y1, double x2, double y2);
// Entrances of the glass look.
QEasingCurve glassCurve();
// Page fades.
QEasingCurve standardEasing();
// Exits and presses.
QEasingCurve emphasizedAccelerate();
// The toolkit's plain ease-out and ease-in-out.
QEasingCurve easeOut();
QEasingCurve easeInOut();

// Frame intervals: loaders move smoothly; the decorative loops (backdrop drift, dust, breathing
// marks) move slowly enough that a few frames a second look the same and cost a fraction.
inline constexpr int kSmoothFrameMs = 33;
inline constexpr int kDecorFrameMs = 125;

// The user is at rest once no input (pointer, keys, wheel, touch) has reached the program
// for kRestAfterMs of the frame clock. Decorative loops stand still at rest, where a few
// more frames of dust or breathing would cost the idle program most of its time, and move
// on with the next input.
inline constexpr int kRestAfterMs = 5000;
bool atRest();
// Calls `changed` from the event loop whenever the user comes to rest or leaves it, until the
// handle is destroyed. The first watch starts looking at the program's input.
std::unique_ptr<PeriodicTimer> watchRest(std::function<void()> changed);
// Counts as input (what a test does instead of moving the pointer).
void noteInput();

// The clock that paces every looping view: the system's unless a test sets its own (nullptr
// puts the system's back). Views already ticking move to the new clock.
void setFrameClock(Clock* clock);
Clock& frameClock();
qint64 frameNow();  // milliseconds of the frame clock

// Whether `view` can be seen: shown, and its window neither minimised nor unexposed; with
// `activeOnly`, also the window in front (a decorative motion rests behind other windows).
bool onScreen(const QWidget* view, bool activeOnly);

// Calls `tick` every `intervalMs` of the frame clock until the handle is destroyed. Every
// subscriber of one interval ticks on one timer, so views moving together wake the program
// once a frame, and nothing wakes it when no view moves.
std::unique_ptr<PeriodicTimer> subscribeFrames(int intervalMs, std::function<void()> tick);
}  // namespace motion

// Calls `changed` from the event loop, once for a burst, whenever a view may have come on
// screen or gone off it: shown or hidden, its window shown, hidden, minimised, restored,
// activated or deactivated.
class ScreenWatch : public QObject {
public:
  ScreenWatch(QWidget* view, std::function<void()> changed);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void watchWindow();
  void notify();

  QWidget* view_;
  QPointer<QWidget> window_;
  QPointer<QWindow> handle_;
  std::function<void()> changed_;
  bool queued_ = false;
};

// A controller that runs 0 -> 1 -> 0 without end (repeat with reverse), one leg per
// `duration`. Views read value() on each tick; tests set the position directly.
//
// It ticks only while its view (the parent widget) is where a user can see it, at its pace's
// frame interval: a loader at kSmoothFrameMs, a decorative loop (kDecorFrameMs) a few times a
// second, and a decorative loop also rests while its window is inactive and while the user is
// at rest (motion::atRest). Off screen its time
// stands still, so it resumes where it stopped.
class LoopController : public QObject {
  Q_OBJECT
public:
  enum class Pace { Smooth, Decor };

  LoopController(int durationMs, QObject* parent, Pace pace = Pace::Smooth);
  ~LoopController() override;
  void start();
  // Started (it may be resting while its view is off screen, or, decorative, while the user
  // is at rest).
  bool isRunning() const;
  // Frames are coming: started and its view on screen.
  bool ticking() const { return static_cast<bool>(frames_); }
  double value() const { return value_; }
  // Puts the loop at time t (milliseconds from the start of a 0 -> 1 leg).
  void setTime(int ms);
  int duration() const { return duration_; }
  Pace pace() const { return pace_; }

signals:
  void tick(double value);

private:
  void repace();
  void advance();

  int duration_;
  Pace pace_;
  double value_ = 0;
  bool started_ = false;
  qint64 elapsed_ = 0;
  qint64 last_ = 0;
  QWidget* view_ = nullptr;
  // The watch lives on the view, which may outlive this controller: it goes with us, or its
  // queued call would reach a controller already freed.
  QPointer<ScreenWatch> watch_;
  std::unique_ptr<PeriodicTimer> rest_;
  std::unique_ptr<PeriodicTimer> frames_;
};

}  // namespace halvo::design
