// Settles what the desktop picks up in the background (copied texts, recognised screenshot texts)
// into the diary without asking: each text is cleaned, noise and near-duplicates are dropped, the
// rest waits in a queue in memory, and from time to time the whole queue becomes one diary entry
// (the lines grouped by application, titled with the day and the part of the day).
//
// Saving goes through `submit`, set by the desktop start-up. A batch that is not saved goes back
// to the front of the queue and is tried again at the next due check, never at once. Every item
// belongs to the user signed in when it was offered (`currentUser`): nothing is taken while nobody
// is signed in, a batch is only ever submitted for its owner, and a change of user drops what the
// previous one left (their copied texts never reach the next account). A batch whose answer was
// lost may have been saved: it is handed to `onUnanswered` instead of being sent again. The queue
// is bounded: past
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
  QString app;   // trimmed; may be empty
  QString user;  // who was signed in when it was copied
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

  // The signed-in user, "" while nobody is. Unset: one anonymous owner (tools and tests).
  std::function<QString()> currentUser;

  void start() override;
  bool offer(QString text, QString app) override;
  // Drops every item that is not the current user's (called whenever the session changes).
  void userChanged() override;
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
  QString owner() const { return currentUser ? currentUser() : QString(); }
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
