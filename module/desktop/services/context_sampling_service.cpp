#include "desktop/services/context_sampling_service.h"

#include "core/platform/clock.h"
#include "desktop/desktop_bridge.h"
#include "desktop/desktop_constants.h"
#include "desktop/desktop_event.h"
#include "desktop/desktop_settings.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace halvo {

ContextSamplingService::ContextSamplingService(DesktopBridge* bridge, DesktopSettings* settings, Clock* clock,
                                               QObject* parent)
    : DesktopContextService(parent),
      bridge_(bridge),
      settings_(settings),
      clock_(clock ? clock : Clock::system()) {}

ContextSamplingService::~ContextSamplingService() = default;

Task<> ContextSamplingService::attach() {
  if (!subscription_) {
    subscription_ = connect(bridge_, &DesktopBridge::events, this, &ContextSamplingService::onEvent);
  }
  co_await syncSwitch();
}

Task<> ContextSamplingService::syncSwitch() {
  if (!bridge_->available()) {
    watching_ = false;
    emit changed();
    co_return;
  }
  QPointer<ContextSamplingService> self(this);
  // The host runs its foreground watch and its idle report under one switch. The clipboard watch
  // needs the foreground too (a copy made in a blocked program is dropped), and so does a scan.
  co_await bridge_->setContextWatch(
      settings_->contextWatch() || settings_->contextPace() || settings_->clipboardWatch() || scans_ > 0,
      settings_->contextTitle(), settings_->contextTitleAllow());
  if (!self) co_return;
  watching_ = settings_->contextWatch();
  if (!watching_) clearCurrent();
  if (!watching_ && !settings_->clipboardWatch() && scans_ == 0) foregroundApp_.clear();
  emit changed();
}

Task<> ContextSamplingService::setForegroundScan(bool on) {
  scans_ = std::max(0, scans_ + (on ? 1 : -1));
  co_await syncSwitch();
}

void ContextSamplingService::clearCurrent() {
  currentApp_.clear();
  currentTitle_.clear();
  currentSinceMs_.reset();
}

void ContextSamplingService::onEvent(const DesktopEvent& event) {
  if (event.type == QLatin1String("foreground")) {
    onForeground(event.app.value_or(QString()), event.title.value_or(QString()));
  } else if (event.type == QLatin1String("idle")) {
    const double seconds = event.seconds.value_or(-1.0);
    // Truncated toward zero; a value no int can hold is not a reading.
    if (!std::isfinite(seconds) || std::fabs(seconds) > 1e9) return;
    onIdle(static_cast<int>(std::trunc(seconds)));
  } else if (event.type == QLatin1String("session")) {
    clearCurrent();
    foregroundApp_.clear();
    emit changed();
  }
}

QString ContextSamplingService::mask(const QString& title) {
  // What the lists let this program keep is worked out once per program and per revision of the
  // settings, which moves the moment a value is set: a program blocked a moment ago has not one
  // more title kept. (Reading the lists at every report built them anew each time, most of a
  // report's cost.)
  if (!roomKnown_ || roomRevision_ != settings_->revision()) {
    titleRoom_ = ContextTrace::titleRoom(lower_, settings_->contextTitle(), settings_->contextTitleAllow(),
                                         settings_->effectiveBlocklist());
    roomRevision_ = settings_->revision();
    roomKnown_ = true;
  }
  return ContextTrace::cutTitle(title, titleRoom_);
}

void ContextSamplingService::onForeground(const QString& reportedApp, const QString& title) {
  const QString app = reportedApp.trimmed();
  if (settings_->contextWatch() || settings_->clipboardWatch() || scans_ > 0) foregroundApp_ = app;
  if (!settings_->contextWatch()) {
    if (scans_ > 0) emit changed();
    return;
  }
  if (app.isEmpty()) return;
  // The host reports the same program again and again: its name is lower-cased once.
  if (app != lowerOf_) {
    lowerOf_ = app;
    lower_ = app.toLower();
    ours_ = lower_.contains(QLatin1String("halvo")) || lower_.contains(QStringLiteral("禾沃"));
    roomKnown_ = false;
  }
  if (ours_) return;

  const QString masked = mask(title);
  const qint64 nowMs = clock_->nowMs();
  const bool changedApp = app != currentApp_;
  currentApp_ = app;
  currentTitle_ = masked;
  currentSinceMs_ = nowMs;
  trace_.addSample(app, masked, nowMs);
  if (changedApp) {
    if (!lastSwitchAtMs_ || nowMs - *lastSwitchAtMs_ > kSwitchDebounceMs) {
      lastSwitchAtMs_ = nowMs;
      ++switchCount_;
    }
  }
  emit changed();
}

void ContextSamplingService::onIdle(int seconds) {
  if (seconds < 0) return;
  const bool wasIdle = idleSeconds_ >= kIdleFromSeconds;
  const bool first = idleSeconds_ < 0;
  idleSeconds_ = seconds;
  if (settings_->contextPace()) trace_.addTick(clock_->nowMs(), seconds);
  if (first || (seconds >= kIdleFromSeconds) != wasIdle) emit changed();
}

QList<ContextBucket> ContextSamplingService::todayBuckets(int top) {
  return trace_.buckets(clock_->nowMs(), top);
}

PaceSummary ContextSamplingService::todayPace() { return trace_.pace(clock_->nowMs()); }

int ContextSamplingService::activeMinutes() {
  int total = 0;
  for (const ContextBucket& b : todayBuckets(1000)) total += b.minutes;
  return total;
}

int ContextSamplingService::todayAppSwitches() { return trace_.appChanges(clock_->nowMs()); }

QString ContextSamplingService::currentLine() const {
  if (!watching_) return QStringLiteral("未开启");
  if (currentApp_.isEmpty()) return QStringLiteral("还没捕捉到");
  QString line =
      ContextApp::categoryOf(currentApp_) + QStringLiteral(" · ") + ContextApp::prettyName(currentApp_);
  if (currentSinceMs_) {
    const qint64 minutes = (clock_->nowMs() - *currentSinceMs_) / 60000;
    if (minutes >= 1) line += QStringLiteral(" · %1 分钟").arg(minutes);
  }
  return line;
}

QString ContextSamplingService::draftText() {
  return trace_.draftText(clock_->now(), settings_->contextTitle(), settings_->contextTitleAllow(),
                          settings_->effectiveBlocklist());
}

void ContextSamplingService::clearToday() {
  trace_.clear();
  emit changed();
}

void ContextSamplingService::clearPace() {
  if (trace_.clearPace()) emit changed();
}

}  // namespace halvo
