// A timer that fires once on an injectable Clock (so tests can run it in no time). Destroying
// the handle before it fires cancels it; destroying it from inside `fire` is allowed.
#pragma once

#include <QCoreApplication>

#include <chrono>
#include <functional>
#include <memory>

#include "core/platform/clock.h"

namespace halvo {

namespace one_shot_detail {
// The handle: the clock's periodic timer, which goes once it has fired (a periodic timer left
// ticking would wake the program for nothing every `delay` for as long as the handle is kept).
struct Handle : PeriodicTimer {
  std::shared_ptr<std::unique_ptr<PeriodicTimer>> periodic = std::make_shared<std::unique_ptr<PeriodicTimer>>();
};
}  // namespace one_shot_detail

inline std::unique_ptr<PeriodicTimer> startOneShot(Clock& clock, std::chrono::milliseconds delay,
                                                   std::function<void()> fire) {
  auto handle = std::make_unique<one_shot_detail::Handle>();
  auto fired = std::make_shared<bool>(false);
  std::weak_ptr<std::unique_ptr<PeriodicTimer>> weak = handle->periodic;
  *handle->periodic = clock.startPeriodic(delay, [fired, weak, fire = std::move(fire)] {
    if (*fired) return;  // the timer may tick again before it is gone; it never fires twice
    *fired = true;
    // The periodic timer goes from the event loop, not from inside its own tick (unless the
    // handle goes first).
    if (QCoreApplication::instance()) {
      QMetaObject::invokeMethod(
          QCoreApplication::instance(),
          [weak] {
            if (auto periodic = weak.lock()) periodic->reset();
          },
          Qt::QueuedConnection);
    }
    fire();
  });
  return handle;
}

}  // namespace halvo
