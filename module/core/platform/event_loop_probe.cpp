#include "core/platform/event_loop_probe.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cstdlib>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace halvo {

Q_LOGGING_CATEGORY(lcStall, "halvo.stall")

EventLoopProbe::EventLoopProbe(std::chrono::milliseconds interval, QObject* parent)
    : QObject(parent), interval_(interval) {
  timer_.setTimerType(Qt::PreciseTimer);
  timer_.setInterval(interval_);
  connect(&timer_, &QTimer::timeout, this, &EventLoopProbe::tick);
}

EventLoopProbe::~EventLoopProbe() {
#ifdef Q_OS_LINUX
  if (schedstat_ >= 0) ::close(schedstat_);
#endif
}

void EventLoopProbe::start() {
#ifdef Q_OS_LINUX
  // "thread-self" is the thread that opens it: the one whose loop runs this probe's timer.
  if (schedstat_ >= 0) ::close(schedstat_);
  schedstat_ = ::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
#endif
  maxDelayNs_ = 0;
  maxOwnDelayNs_ = 0;
  ticks_ = 0;
  stalls_ = 0;
  elapsed_.start();
  lastNs_ = 0;
  lastWaitNs_ = processorWaitNs();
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

std::chrono::milliseconds EventLoopProbe::maxOwnDelay() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::nanoseconds(maxOwnDelayNs_));
}

qint64 EventLoopProbe::processorWaitNs() const {
#ifdef Q_OS_LINUX
  // "<time on a processor> <time waiting for one> <time slices>", in nanoseconds.
  if (schedstat_ < 0) return 0;
  char text[96];
  const ssize_t n = ::pread(schedstat_, text, sizeof text - 1, 0);
  if (n <= 0) return 0;
  text[n] = '\0';
  char* rest = nullptr;
  std::strtoll(text, &rest, 10);
  return std::strtoll(rest, nullptr, 10);
#else
  return 0;
#endif
}

void EventLoopProbe::tick() {
  const qint64 now = elapsed_.nsecsElapsed();
  const qint64 wait = processorWaitNs();
  const qint64 late = std::max<qint64>(0, now - lastNs_ - std::chrono::nanoseconds(interval_).count());
  const qint64 own = std::max<qint64>(0, late - (wait - lastWaitNs_));
  lastNs_ = now;
  lastWaitNs_ = wait;
  ++ticks_;
  maxDelayNs_ = std::max(maxDelayNs_, late);
  maxOwnDelayNs_ = std::max(maxOwnDelayNs_, own);
  if (own > std::chrono::nanoseconds(kStallThreshold).count()) {
    ++stalls_;
    qCWarning(lcStall) << "the event loop was busy for" << own / 1000000 << "ms";
  }
}

}  // namespace halvo
