#include "core/platform/event_loop_probe.h"

#include <QLoggingCategory>

#include <algorithm>

namespace halvo {

Q_LOGGING_CATEGORY(lcStall, "halvo.stall")

EventLoopProbe::EventLoopProbe(std::chrono::milliseconds interval, QObject* parent)
    : QObject(parent), interval_(interval) {
  timer_.setTimerType(Qt::PreciseTimer);
  timer_.setInterval(interval_);
  connect(&timer_, &QTimer::timeout, this, &EventLoopProbe::tick);
}

void EventLoopProbe::start() {
  maxDelayNs_ = 0;
  ticks_ = 0;
  stalls_ = 0;
  elapsed_.start();
  lastNs_ = 0;
  timer_.start();
}

void EventLoopProbe::stop() {
  // The time since the last tick counts too: a stall that is still going on is a stall.
  if (timer_.isActive()) tick();
  timer_.stop();
}

std::chrono::milliseconds EventLoopProbe::maxDelay() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::nanoseconds(maxDelayNs_));
}

void EventLoopProbe::tick() {
  const qint64 now = elapsed_.nsecsElapsed();
  const qint64 late = std::max<qint64>(0, now - lastNs_ - std::chrono::nanoseconds(interval_).count());
  lastNs_ = now;
  ++ticks_;
  maxDelayNs_ = std::max(maxDelayNs_, late);
  if (late > std::chrono::nanoseconds(kStallThreshold).count()) {
    ++stalls_;
    qCWarning(lcStall) << "the event loop was busy for" << late / 1000000 << "ms";
  }
}

}  // namespace halvo
