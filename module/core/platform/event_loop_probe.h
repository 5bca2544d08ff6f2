// Watches the responsiveness of the event loop it lives on: a precise timer asks to run every
// `interval`, and how late each tick comes is how long the loop could not answer the user.
// It reads the monotonic clock on purpose: what it measures is real time lost, so it is a
// diagnostic and test instrument, not something periodic work waits on.
//
// A tick can be late for two reasons: the loop was busy or blocked (our fault), or the machine
// gave its thread no processor (a loaded machine's). Where the system tells how long the thread
// waited for a processor (Linux: /proc/thread-self/schedstat), that wait is taken out, so
// ownDelay() is the loop's own stall whatever else the machine runs; elsewhere it equals delay.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <chrono>

namespace halvo {

class EventLoopProbe : public QObject {
  Q_OBJECT

public:
  // A tick later than this is a stall: a user notices a frozen window from about here on.
  static constexpr std::chrono::milliseconds kStallThreshold{100};

  explicit EventLoopProbe(std::chrono::milliseconds interval = std::chrono::milliseconds(10),
                          QObject* parent = nullptr);
  ~EventLoopProbe() override;

  // Starts (again) with the figures cleared; call it on the thread whose loop is watched.
  void start();
  void stop();
  bool isRunning() const { return timer_.isActive(); }

  // The largest lateness of a tick since start(), in real time.
  std::chrono::milliseconds maxDelay() const;
  // The same less the time the thread waited for a processor meanwhile.
  std::chrono::milliseconds maxOwnDelay() const;
  int ticks() const { return ticks_; }
  // Ticks whose own lateness passed kStallThreshold since start(); each is also logged.
  int stalls() const { return stalls_; }

private:
  void tick();
  qint64 processorWaitNs() const;  // cumulative; 0 where the system does not say

  std::chrono::milliseconds interval_;
  QTimer timer_;
  QElapsedTimer elapsed_;
  int schedstat_ = -1;  // the watched thread's scheduler statistics, where there are any
  qint64 lastNs_ = 0;
  qint64 lastWaitNs_ = 0;
  qint64 maxDelayNs_ = 0;
  qint64 maxOwnDelayNs_ = 0;
  int ticks_ = 0;
  int stalls_ = 0;
};

}  // namespace halvo
