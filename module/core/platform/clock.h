// Time for periodic work, injectable so that tests run minutes of polling in milliseconds.
// Services take a Clock*; the application hands them Clock::system(), tests a ManualClock.
#pragma once

#include <QDateTime>

#include <chrono>
#include <functional>
#include <map>
#include <memory>

namespace halvo {

// A running periodic timer; destroying it stops it.
class PeriodicTimer {
public:
  virtual ~PeriodicTimer() = default;
};

class Clock {
public:
  virtual ~Clock() = default;
  virtual QDateTime now() const = 0;
  // The same moment in epoch milliseconds. Cheaper than now().toMSecsSinceEpoch(): a local date
  // and time turned back into an instant asks the system's time zone again (a file check each
  // time), which code reading the clock per event does not want.
  virtual qint64 nowMs() const { return now().toMSecsSinceEpoch(); }
  // Calls `tick` every `interval` on the event loop until the returned handle is destroyed.
  virtual std::unique_ptr<PeriodicTimer> startPeriodic(std::chrono::milliseconds interval,
                                                       std::function<void()> tick) = 0;

  static Clock* system();  // wall-clock time and QTimer
  // Makes system() give `clock` (null: wall-clock time again). Only for tests that run whole
  // pages, which take the system clock themselves, on a hand-moved one; set it before they start.
  static void replaceSystem(Clock* clock);
};

// A clock that moves only when told. Periodic timers fire, in due order, inside advance().
class ManualClock : public Clock {
public:
  explicit ManualClock(QDateTime start = QDateTime(QDate(2026, 1, 5), QTime(9, 0)));
  ~ManualClock() override;

  QDateTime now() const override;
  qint64 nowMs() const override { return nowMs_; }
  std::unique_ptr<PeriodicTimer> startPeriodic(std::chrono::milliseconds interval,
                                               std::function<void()> tick) override;
  void advance(std::chrono::milliseconds by);
  void setNow(const QDateTime& now);
  // Moves to an instant given in epoch milliseconds; now() turns it into a local date and time
  // only when asked.
  void setNowMs(qint64 ms);
  int activeTimers() const { return static_cast<int>(timers_.size()); }
  // The interval of the slowest running timer (zero when none runs): advancing by it fires
  // every running timer at least once.
  std::chrono::milliseconds longestInterval() const;

private:
  struct Entry {
    std::chrono::milliseconds interval;
    QDateTime due;
    std::function<void()> tick;
  };
  class Handle;
  friend class Handle;
  mutable QDateTime now_;
  mutable bool nowValid_ = true;
  qint64 nowMs_ = 0;
  int nextId_ = 1;
  std::map<int, Entry> timers_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace halvo
