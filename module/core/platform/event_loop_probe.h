// Watches the responsiveness of the event loop it lives on: a precise timer asks to run every
// `interval`, and how late each tick comes is how long the loop was busy with something else
// (a long decode, a blocking call). The largest lateness is the longest time the program
// could not answer the user. It reads the monotonic clock on purpose: what it measures is real
// time lost, so it is a diagnostic and test instrument, not something periodic work waits on.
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

  void start();  // starts (again) with the figures cleared
  void stop();
  bool isRunning() const { return timer_.isActive(); }

  // The largest lateness of a tick since start().
  std::chrono::milliseconds maxDelay() const;
  int ticks() const { return ticks_; }
  // Ticks later than kStallThreshold since start(); each is also logged.
  int stalls() const { return stalls_; }

private:
  void tick();

  std::chrono::milliseconds interval_;
  QTimer timer_;
  QElapsedTimer elapsed_;
  qint64 lastNs_ = 0;
  qint64 maxDelayNs_ = 0;
  int ticks_ = 0;
  int stalls_ = 0;
};

}  // namespace halvo
