#include "design/motion.h"

#include <QElapsedTimer>
#include <QPointF>
#include <QWindow>

#include <algorithm>
#include <map>
#include <vector>

#include <QCoreApplication>
#include <QEvent>

#include "core/platform/clock.h"
#include "core/platform/one_shot.h"

namespace halvo::design {

namespace motion {
QEasingCurve cubic(double x1, double y1, double x2, double y2) {
  QEasingCurve c(QEasingCurve::BezierSpline);
  c.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1, 1));
  return c;
}
QEasingCurve glassCurve() { return cubic(0.16, 1.0, 0.3, 1.0); }
QEasingCurve standardEasing() { return cubic(0.2, 0.0, 0.0, 1.0); }
QEasingCurve emphasizedAccelerate() { return cubic(0.3, 0.0, 0.8, 0.15); }
QEasingCurve easeOut() { return cubic(0.0, 0.0, 0.58, 1.0); }
QEasingCurve easeInOut() { return cubic(0.42, 0.0, 0.58, 1.0); }
}  // namespace motion

namespace motion {

namespace {

// One frame interval's timer and the views that tick on it.
struct Pace {
  std::map<int, std::function<void()>> ticks;
  std::unique_ptr<PeriodicTimer> timer;
};

struct Frames {
  Clock* clock = nullptr;
  int nextId = 1;
  std::map<int, Pace> paces;  // by interval
};

Frames& frames() {
  static auto* f = new Frames;  // views may end after static destruction began
  return *f;
}

void runPace(int intervalMs) {
  Pace& pace = frames().paces[intervalMs];
  // A tick may start or end subscriptions (its own included).
  std::vector<int> ids;
  ids.reserve(pace.ticks.size());
  for (const auto& entry : pace.ticks) ids.push_back(entry.first);
  for (int id : ids) {
    auto it = frames().paces[intervalMs].ticks.find(id);
    if (it == frames().paces[intervalMs].ticks.end()) continue;
    auto tick = it->second;
    tick();
  }
}

void startPace(int intervalMs, Pace& pace) {
  pace.timer = frameClock().startPeriodic(std::chrono::milliseconds(intervalMs),
                                          [intervalMs] { runPace(intervalMs); });
}

class Subscription : public PeriodicTimer {
public:
  Subscription(int intervalMs, int id) : intervalMs_(intervalMs), id_(id) {}
  ~Subscription() override {
    Pace& pace = frames().paces[intervalMs_];
    pace.ticks.erase(id_);
    if (pace.ticks.empty()) pace.timer.reset();
  }

private:
  int intervalMs_;
  int id_;
};

// Whether the user is at rest, and who wants to know.
class Rest : public QObject {
public:
  bool atRest = false;
  qint64 lastInput = 0;
  int nextId = 1;
  std::map<int, std::function<void()>> watchers;
  std::unique_ptr<PeriodicTimer> timer;
  bool filtering = false;

  // Looks at the program's input from now on; the quiet starts now.
  void start() {
    if (!filtering && QCoreApplication::instance()) {
      QCoreApplication::instance()->installEventFilter(this);
      filtering = true;
    }
    if (!timer && !atRest) {
      lastInput = frameNow();
      arm(kRestAfterMs);
    }
  }

  // A new frame clock: a new stretch of quiet.
  void restart() {
    timer.reset();
    const bool was = atRest;
    atRest = false;
    if (!watchers.empty()) start();
    if (was) notify();
  }

  void input() {
    lastInput = frameNow();
    if (!timer && !watchers.empty()) arm(kRestAfterMs);
    if (atRest) {
      atRest = false;
      notify();
    }
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::Wheel:
      case QEvent::TouchBegin:
      case QEvent::TouchUpdate:
      case QEvent::InputMethod:
        input();
        break;
      default:
        break;
    }
    return QObject::eventFilter(watched, event);
  }

private:
  // One timer however much input comes: it looks when the last input may be old enough.
  void arm(qint64 delay) {
    timer = startOneShot(frameClock(), std::chrono::milliseconds(std::max<qint64>(delay, 1)), [this] {
      const qint64 quiet = frameNow() - lastInput;
      if (quiet < kRestAfterMs) {
        arm(kRestAfterMs - quiet);
        return;
      }
      timer.reset();
      if (!atRest && !watchers.empty()) {
        atRest = true;
        notify();
      }
    });
  }

  void notify() {
    // A watcher may end watches (its own included) or start new ones.
    std::vector<int> ids;
    for (const auto& entry : watchers) ids.push_back(entry.first);
    for (int id : ids) {
      auto it = watchers.find(id);
      if (it == watchers.end()) continue;
      auto changed = it->second;
      changed();
    }
  }
};

Rest& rest() {
  static auto* r = new Rest;  // watches may end after static destruction began
  return *r;
}

class RestWatch : public PeriodicTimer {
public:
  explicit RestWatch(int id) : id_(id) {}
  ~RestWatch() override { rest().watchers.erase(id_); }

private:
  int id_;
};

}  // namespace

bool atRest() { return rest().atRest; }

std::unique_ptr<PeriodicTimer> watchRest(std::function<void()> changed) {
  Rest& r = rest();
  const int id = r.nextId++;
  r.watchers.emplace(id, std::move(changed));
  r.start();
  return std::make_unique<RestWatch>(id);
}

void noteInput() { rest().input(); }

void setFrameClock(Clock* clock) {
  frames().clock = clock;
  rest().restart();
  for (auto& [interval, pace] : frames().paces) {
    pace.timer.reset();
    if (!pace.ticks.empty()) startPace(interval, pace);
  }
}

Clock& frameClock() { return frames().clock ? *frames().clock : *Clock::system(); }

qint64 frameNow() {
  if (!frames().clock) {
    // Monotonic: a change of the wall clock does not make the loops jump.
    static QElapsedTimer since = [] {
      QElapsedTimer t;
      t.start();
      return t;
    }();
    return since.elapsed();
  }
  return frames().clock->nowMs();
}

bool onScreen(const QWidget* view, bool activeOnly) {
  if (!view || !view->isVisible() || view->width() <= 0 || view->height() <= 0) return false;
  const QWidget* w = view->window();
  if (w->windowState() & Qt::WindowMinimized) return false;
  if (const QWindow* handle = w->windowHandle(); handle && !handle->isExposed()) return false;
  return !activeOnly || w->isActiveWindow();
}

std::unique_ptr<PeriodicTimer> subscribeFrames(int intervalMs, std::function<void()> tick) {
  Frames& f = frames();
  const int id = f.nextId++;
  Pace& pace = f.paces[intervalMs];
  pace.ticks.emplace(id, std::move(tick));
  if (!pace.timer) startPace(intervalMs, pace);
  return std::make_unique<Subscription>(intervalMs, id);
}

}  // namespace motion

ScreenWatch::ScreenWatch(QWidget* view, std::function<void()> changed)
    : QObject(view), view_(view), changed_(std::move(changed)) {
  view_->installEventFilter(this);
  watchWindow();
}

void ScreenWatch::watchWindow() {
  QWidget* w = view_->window();
  if (w != window_) {
    if (window_ && window_ != view_) window_->removeEventFilter(this);
    window_ = w;
    if (window_ != view_) window_->installEventFilter(this);
  }
  // Being covered or uncovered reaches only the native window.
  QWindow* handle = window_ ? window_->windowHandle() : nullptr;
  if (handle != handle_) {
    if (handle_) handle_->removeEventFilter(this);
    handle_ = handle;
    if (handle_) handle_->installEventFilter(this);
  }
}

bool ScreenWatch::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Resize:
    case QEvent::ParentChange:
    case QEvent::WindowStateChange:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
    case QEvent::ActivationChange:
    case QEvent::Expose:
      if (watched == view_ && event->type() == QEvent::ParentChange) watchWindow();
      notify();
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

void ScreenWatch::notify() {
  if (queued_) return;
  queued_ = true;
  // After the event: a window's state and visibility are settled once its event is handled.
  QMetaObject::invokeMethod(
      this,
      [this] {
        queued_ = false;
        watchWindow();
        changed_();
      },
      Qt::QueuedConnection);
}

LoopController::LoopController(int durationMs, QObject* parent, Pace pace)
    : QObject(parent), duration_(durationMs), pace_(pace), view_(qobject_cast<QWidget*>(parent)) {}

LoopController::~LoopController() { delete watch_.data(); }

void LoopController::start() {
  started_ = true;
  if (view_ && !watch_) watch_ = new ScreenWatch(view_, [this] { repace(); });
  if (pace_ == Pace::Decor && !rest_) rest_ = motion::watchRest([this] { repace(); });
  repace();
}

bool LoopController::isRunning() const { return started_; }

void LoopController::repace() {
  const bool decor = pace_ == Pace::Decor;
  const bool wanted = started_ && (!view_ || motion::onScreen(view_, decor)) && !(decor && motion::atRest());
  if (wanted && !frames_) {
    last_ = motion::frameNow();
    const int interval = pace_ == Pace::Decor ? motion::kDecorFrameMs : motion::kSmoothFrameMs;
    frames_ = motion::subscribeFrames(interval, [this] { advance(); });
  } else if (!wanted && frames_) {
    frames_.reset();
  }
}

void LoopController::advance() {
  if (view_ && !motion::onScreen(view_, pace_ == Pace::Decor)) {
    // Gone off screen without an event that said so (an ancestor hidden, say).
    frames_.reset();
    return;
  }
  const qint64 now = motion::frameNow();
  const int interval = pace_ == Pace::Decor ? motion::kDecorFrameMs : motion::kSmoothFrameMs;
  // A stalled event loop does not make the loop jump.
  elapsed_ += std::clamp<qint64>(now - last_, 0, 4 * interval);
  last_ = now;
  setTime(static_cast<int>(elapsed_ % (2 * qint64(duration_))));
}

void LoopController::setTime(int ms) {
  const int period = 2 * duration_;
  int t = ms % period;
  if (t < 0) t += period;
  const double v = t <= duration_ ? double(t) / duration_ : double(period - t) / duration_;
  elapsed_ = t;
  value_ = v;
  emit tick(value_);
}

}  // namespace halvo::design
