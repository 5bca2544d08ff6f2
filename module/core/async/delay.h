#pragma once

// co_await delay(clock, 2s): a pause on the module's clock, so tests move through minutes of
// waiting with ManualClock::advance. The coroutine resumes from the event loop, never inside the
// clock's tick, so it may start and stop timers freely.

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

#include <chrono>
#include <coroutine>
#include <memory>

#include "core/platform/clock.h"
#include "core/platform/one_shot.h"

namespace halvo {

class DelayAwaiter {
public:
  DelayAwaiter(Clock* clock, std::chrono::milliseconds interval) : clock_(clock), interval_(interval) {}

  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> awaiting) {
    auto fired = std::make_shared<bool>(false);
    timer_ = clock_->startPeriodic(interval_, [fired, awaiting] {
      if (*fired) return;
      *fired = true;
      QPointer<QCoreApplication> app = QCoreApplication::instance();
      if (app)
        QMetaObject::invokeMethod(
            app.data(), [awaiting] { awaiting.resume(); }, Qt::QueuedConnection);
    });
  }
  // The timer handle goes with the awaiter, after the coroutine has resumed.
  void await_resume() noexcept {}

private:
  Clock* clock_;
  std::chrono::milliseconds interval_;
  std::unique_ptr<PeriodicTimer> timer_;
};

inline DelayAwaiter delay(Clock* clock, std::chrono::milliseconds interval) {
  return DelayAwaiter(clock ? clock : Clock::system(), interval);
}

}  // namespace halvo
