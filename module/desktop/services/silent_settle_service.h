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
// is bounded: past kMaxQueue items the oldest are dropped, with a log line.
//
// With a WaitingStore set, the signed-in user's queue and the batches on their way are kept on
// disk as they change, and taken up again when that user is signed in next (at the next start):
// waiting texts are sent at once, a batch that was on its way when the program ended may have
// been saved and goes to `onUnanswered` like a batch whose answer was lost. A change of user
// drops the previous user's items from memory only; they stay in that user's file.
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
class WaitingStore;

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

  // Where the signed-in user's waiting texts are kept (none: in memory only). Set before the
  // first user is signed in; the store outlives the service.
  void setStore(WaitingStore* store) { store_ = store; }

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

  // The part of the user's waiting file this service keeps.
  static constexpr const char* kStorePart = "settle";

private:
  // A batch handed to `submit` and not answered yet, whoever is signed in now.
  struct Sending {
    QString id;
    QString user;
    QList<SettleItem> items;
  };

  QString owner() const { return currentUser ? currentUser() : QString(); }
  bool isDup(const QString& cleaned) const;
  void trimToCap();
  // Writes the loaded user's queue and batches on their way to the store.
  void persist();
  // Takes up what the store kept for `user` (the loaded user now).
  void restore(const QString& user);
  // The batch `id` of `user` got its answer: it leaves the batches on their way; `putBack` goes
  // to the front of the queue. For a user no longer loaded, their file is changed instead.
  void endSending(const QString& user, const QString& id, const QList<SettleItem>& putBack);

  WaitingStore* store_ = nullptr;
  QString loadedFor_;  // whose file the queue mirrors ("" for nobody)
  QList<Sending> sending_;
  qint64 sendSeq_ = 0;
  DesktopSettings* settings_;
  Clock* clock_;
  QList<SettleItem> queue_;
  std::unique_ptr<PeriodicTimer> timer_;
  // A save failed: the next attempt waits for the due check.
  bool retryPending_ = false;
};

}  // namespace halvo
