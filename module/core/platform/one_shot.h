// A timer that fires once on an injectable Clock (so tests can run it in no time). Destroying
// the handle before it fires cancels it; destroying it from inside `fire` is allowed.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "core/platform/clock.h"

namespace halvo {

inline std::unique_ptr<PeriodicTimer> startOneShot(Clock& clock, std::chrono::milliseconds delay,
                                                   std::function<void()> fire) {
  auto fired = std::make_shared<bool>(false);
  return clock.startPeriodic(delay, [fired, fire = std::move(fire)] {
    if (*fired) return;  // the handle may outlive the first tick; it never fires twice
    *fired = true;
    fire();
  });
}

}  // namespace halvo
