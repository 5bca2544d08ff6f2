#include "desktop/services/application_watch_service.h"

#include "core/platform/clock.h"
#include "desktop/desktop_settings.h"
#include "desktop/desktop_watch_app.h"
#include "desktop/services/context_sampling_service.h"
#include "desktop/services/context_trace.h"

#include <QPointer>

namespace halvo {

ApplicationWatchService::ApplicationWatchService(ContextSamplingService* context, Capture capture,
                                                 DesktopSettings* settings, Clock* clock, QObject* parent)
    : DesktopWatchService(parent),
      context_(context),
      capture_(std::move(capture)),
      settings_(settings),
      clock_(clock ? clock : Clock::system()) {}

ApplicationWatchService::~ApplicationWatchService() = default;

void ApplicationWatchService::start() {
  timer_.reset();
  timer_ = clock_->startPeriodic(std::chrono::milliseconds(kTickIntervalMs), [this] { tick(); });
}

void ApplicationWatchService::stop() { timer_.reset(); }

void ApplicationWatchService::syncNow() {
  if (!settings_->watchShotApps().isEmpty()) {
    start();
    tick();
    return;
  }
  lastShotAt_.clear();
  stop();
}

Task<> ApplicationWatchService::tick() {
  if (busy_) co_return;
  const QList<DesktopWatchApp> apps = settings_->watchShotApps();
  if (apps.isEmpty() || !settings_->contextWatch()) co_return;
  const QString process = context_->currentApp().trimmed().toLower();
  // Before the first idle reading (-1) captures are allowed.
  if (process.isEmpty() || context_->idleSeconds() >= kIdleFromSeconds) co_return;

  const DesktopWatchApp* chosen = nullptr;
  for (const DesktopWatchApp& app : apps) {
    if (app.process == process) {
      chosen = &app;
      break;
    }
  }
  if (!chosen) co_return;
  // A block-listed application is never captured, even when chosen.
  if (ContextTrace::containsAny(process, settings_->effectiveBlocklist())) co_return;

  const qint64 now = clock_->nowMs();
  const qint64 last = lastShotAt_.value(process, 0);
  if (last > 0 && now - last < qint64(chosen->intervalMin) * 60 * 1000) co_return;

  busy_ = true;
  // Noted before the capture, so an attempt that captures nothing also waits a full interval.
  lastShotAt_.insert(process, now);
  QPointer<ApplicationWatchService> self(this);
  try {
    co_await capture_(process);
    if (!self) co_return;
    ++shotCount_;
  } catch (...) {
    if (!self) co_return;
  }
  busy_ = false;
}

}  // namespace halvo
