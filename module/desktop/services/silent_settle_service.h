// Settles what the desktop picks up in the background (copied texts, recognised screenshot texts)
// into the diary without asking: each text is cleaned, noise and near-duplicates are dropped, the
// rest waits in a queue in memory, and from time to time the whole queue becomes one diary entry
// (the lines grouped by application, titled with the day and the part of the day).
//
// Saving goes through `submit`, set by the desktop start-up. A batch that is not saved goes back
// to the front of the queue and is tried again at the next due check, never at once; nothing is
// taken out of the queue while `canSubmit` says no (signed out). The queue is bounded: past
// kMaxQueue items the oldest are dropped, with a log line.
#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "core/async/task.h"
#include "desktop/services/desktop_settle_service.h"

namespace halvo {

class Clock;
class DesktopSettings;
class PeriodicTimer;

struct SettleItem {
  QString text;  // cleaned
  QDateTime time;
  QString app;  // trimmed; may be empty
};

class SilentSettleService : public DesktopSettleService {
  Q_OBJECT

public:
  static constexpr int kFlushAtItems = 6;
  static constexpr int kDueAfterMinutes = 20;
  static constexpr int kCheckIntervalMs = 180000;
  static constexpr int kDupWindow = 20;
  static constexpr double kDupRatio = 0.82;
  static constexpr int kMaxQueue = 300;
  static constexpr const char* kTags = "自动记录,静默沉淀";

  explicit SilentSettleService(DesktopSettings* settings, Clock* clock = nullptr, QObject* parent = nullptr);
  ~SilentSettleService() override;

  // False while nothing can be saved (signed out); flushes then leave the queue alone.
  std::function<bool()> canSubmit;

  void start() override;
  bool offer(QString text, QString app) override;
  Task<> flushIfDue();
  Task<> flush() override;
  int queueCount() const override { return static_cast<int>(queue_.size()); }
  const QList<SettleItem>& queue() const { return queue_; }
  bool retryPending() const { return retryPending_; }

  static std::optional<SettleDraft> buildDraft(QList<SettleItem> items);
  // The cleaned text, or none for noise.
  static std::optional<QString> qualityClean(const QString& text);
  static QString titleOf(const QDateTime& first, const QDateTime& last);
  static QString norm(const QString& text);

private:
  bool isDup(const QString& cleaned) const;
  void trimToCap();

  DesktopSettings* settings_;
  Clock* clock_;
  QList<SettleItem> queue_;
  std::unique_ptr<PeriodicTimer> timer_;
  // A save failed: the next attempt waits for the due check.
  bool retryPending_ = false;
};

}  // namespace halvo
