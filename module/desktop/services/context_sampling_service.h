// The desktop program's sense of what the user is doing. With the user's consent the host reports
// which application comes to the foreground (and, where allowed, its window title) and, about once
// a minute, the seconds since the last input. This service turns those reports into today's trace
// (ContextTrace: samples, idle ticks, buckets, pace, a draft text), keeps the current application
// and a counter of application switches for the floating ball's pulse, and tells the host which
// observations to send. Nothing is written to disk; the day's data ends with the process or at
// local midnight. Window titles are masked before they are kept.
#pragma once

#include <QDateTime>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

#include "core/async/task.h"
#include "desktop/services/context_trace.h"
#include "desktop/services/desktop_context_service.h"

namespace halvo {

class Clock;
class DesktopBridge;
class DesktopSettings;
struct DesktopEvent;

class ContextSamplingService : public DesktopContextService {
  Q_OBJECT

public:
  static constexpr qint64 kSwitchDebounceMs = 1200;
  static constexpr int kIdleFromSeconds = 300;

  ContextSamplingService(DesktopBridge* bridge, DesktopSettings* settings, Clock* clock = nullptr,
                         QObject* parent = nullptr);
  ~ContextSamplingService() override;

  // Subscribes to the bridge's events (once), then pushes the awareness switches to the host.
  Task<> attach() override;
  Task<> syncSwitch() override;
  Task<> setForegroundScan(bool on) override;

  QList<ContextBucket> todayBuckets(int top = 8);
  PaceSummary todayPace();
  int activeMinutes();
  // Today's changes of application (not of title).
  int todayAppSwitches();
  QString currentLine() const;
  QString draftText();
  static QString humanMinutes(int minutes) { return ContextTrace::humanMinutes(minutes); }

  void clearToday() override;
  void clearPace() override;

  const QList<ContextSample>& samples() const { return trace_.samples(); }
  const QList<PaceTick>& paceTicks() const { return trace_.paceTicks(); }
  QString currentApp() const override { return currentApp_; }
  QString foregroundApp() const override { return foregroundApp_; }
  QString currentTitle() const override { return currentTitle_; }
  int idleSeconds() const { return idleSeconds_; }
  int switchCount() const override { return switchCount_; }
  bool watching() const { return watching_; }
  int sampleVersion() const { return trace_.sampleVersion(); }

private:
  void onEvent(const DesktopEvent& event);
  void onForeground(const QString& app, const QString& title);
  void onIdle(int seconds);
  QString mask(const QString& title);
  void clearCurrent();

  DesktopBridge* bridge_;
  DesktopSettings* settings_;
  Clock* clock_;
  QMetaObject::Connection subscription_;
  ContextTrace trace_;
  QString currentApp_;
  QString foregroundApp_;
  QString currentTitle_;
  std::optional<qint64> currentSinceMs_;  // epoch milliseconds
  QString lowerOf_;  // the last reported name and its lower case
  QString lower_;
  bool ours_ = false;  // the name is this program's own: nothing of it is kept
  // How much of a title the lists let the last reported program keep, and the settings'
  // revision it was worked out at.
  int titleRoom_ = 0;
  quint64 roomRevision_ = 0;
  bool roomKnown_ = false;
  int idleSeconds_ = -1;
  int switchCount_ = 0;
  bool watching_ = false;
  int scans_ = 0;
  std::optional<qint64> lastSwitchAtMs_;
};

}  // namespace halvo
