#include "core/platform/clock.h"

#include <algorithm>

#include <QTimer>

namespace halvo {

namespace {

class QtPeriodicTimer : public PeriodicTimer {
public:
  QtPeriodicTimer(std::chrono::milliseconds interval, std::function<void()> tick) {
    timer_.setInterval(interval);
    QObject::connect(&timer_, &QTimer::timeout, std::move(tick));
    timer_.start();
  }

private:
  QTimer timer_;
};

class SystemClock : public Clock {
public:
  QDateTime now() const override { return QDateTime::currentDateTime(); }
  qint64 nowMs() const override { return QDateTime::currentMSecsSinceEpoch(); }
  std::unique_ptr<PeriodicTimer> startPeriodic(std::chrono::milliseconds interval,
                                               std::function<void()> tick) override {
    return std::make_unique<QtPeriodicTimer>(interval, std::move(tick));
  }
};

}  // namespace

namespace {
Clock* replacedSystem = nullptr;
}

Clock* Clock::system() {
  static SystemClock clock;
  return replacedSystem ? replacedSystem : &clock;
}

void Clock::replaceSystem(Clock* clock) { replacedSystem = clock; }

class ManualClock::Handle : public PeriodicTimer {
public:
  Handle(ManualClock* clock, int id) : clock_(clock), alive_(clock->alive_), id_(id) {}
  ~Handle() override {
    if (*alive_) clock_->timers_.erase(id_);
  }

private:
  ManualClock* clock_;
  std::shared_ptr<bool> alive_;
  int id_;
};

ManualClock::ManualClock(QDateTime start) : now_(std::move(start)), nowMs_(now_.toMSecsSinceEpoch()) {}

QDateTime ManualClock::now() const {
  if (!nowValid_) {
    now_ = QDateTime::fromMSecsSinceEpoch(nowMs_);
    nowValid_ = true;
  }
  return now_;
}

void ManualClock::setNow(const QDateTime& now) {
  now_ = now;
  nowValid_ = true;
  nowMs_ = now.toMSecsSinceEpoch();
}

void ManualClock::setNowMs(qint64 ms) {
  nowMs_ = ms;
  nowValid_ = false;
}

ManualClock::~ManualClock() { *alive_ = false; }

std::unique_ptr<PeriodicTimer> ManualClock::startPeriodic(std::chrono::milliseconds interval,
                                                          std::function<void()> tick) {
  const int id = nextId_++;
  timers_[id] = Entry{interval, now().addMSecs(interval.count()), std::move(tick)};
  return std::make_unique<Handle>(this, id);
}

std::chrono::milliseconds ManualClock::longestInterval() const {
  std::chrono::milliseconds longest{0};
  for (const auto& [id, entry] : timers_) longest = std::max(longest, entry.interval);
  return longest;
}

void ManualClock::advance(std::chrono::milliseconds by) {
  const QDateTime end = now().addMSecs(by.count());
  for (;;) {
    // The earliest due timer at or before the end; ticks may start or stop timers.
    int nextId = 0;
    QDateTime nextDue;
    for (const auto& [id, entry] : timers_) {
      if (entry.due <= end && (nextId == 0 || entry.due < nextDue)) {
        nextId = id;
        nextDue = entry.due;
      }
    }
    if (nextId == 0) break;
    setNow(nextDue);
    Entry& entry = timers_.at(nextId);
    entry.due = entry.due.addMSecs(entry.interval.count());
    auto tick = entry.tick;  // the tick may destroy its own timer
    tick();
  }
  setNow(end);
}

}  // namespace halvo
