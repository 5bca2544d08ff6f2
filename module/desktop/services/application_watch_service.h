// Timed screenshots of the applications the user chose ("定时截图" with an interval): while such
// an application is in front and the user is not idle, asks the capture callback (the desktop
// controller's watch capture) for a screenshot of the active window at most once per interval.
// The service only decides when; the callback captures and queues.
#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

#include "core/async/task.h"
#include "desktop/services/desktop_watch_service.h"

namespace halvo {

class Clock;
class ContextSamplingService;
class DesktopSettings;
class PeriodicTimer;

class ApplicationWatchService : public DesktopWatchService {
  Q_OBJECT

public:
  using Capture = std::function<Task<>(QString process)>;
  static constexpr int kTickIntervalMs = 30000;
  static constexpr int kIdleFromSeconds = 300;

  ApplicationWatchService(ContextSamplingService* context, Capture capture, DesktopSettings* settings,
                          Clock* clock = nullptr, QObject* parent = nullptr);
  ~ApplicationWatchService() override;

  // (Re)starts the 30-second due check; it does not check at once.
  void start() override;
  void stop();
  // After the watch applications changed: runs and checks at once while some application has
  // screenshots on; otherwise stops and forgets every attempt time.
  void syncNow() override;
  // One due check and at most one capture.
  Task<> tick();

  bool running() const { return timer_ != nullptr; }
  bool busy() const { return busy_; }
  int shotCount() const { return shotCount_; }
  const QHash<QString, qint64>& lastShotAt() const { return lastShotAt_; }

private:
  ContextSamplingService* context_;
  Capture capture_;
  DesktopSettings* settings_;
  Clock* clock_;
  std::unique_ptr<PeriodicTimer> timer_;
  QHash<QString, qint64> lastShotAt_;  // process -> epoch ms of the last attempt
  bool busy_ = false;
  int shotCount_ = 0;
};

}  // namespace halvo
