// The one state of the letters home: the letter list and the waiting letter, asking and
// triggering a letter with the generation steps and the wait for a letter written later, the
// letter just received, the note, and saving the day's trace as a diary entry. Plain logic with
// no drawing: the page draws from it on changed(). Timers run on the injected clock.
//
// Every reply is applied only while the state is alive (the page owns it), and a list reply only
// when it answers the newest load.
#pragma once

#include <QDateTime>
#include <QObject>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "core/async/task.h"
#include "desktop/widgets/letters_home/jianxia_home_records.h"

namespace halvo {
class Api;
class Clock;
class PeriodicTimer;
class StorageService;
namespace design {
class TextController;
}
}  // namespace halvo

namespace halvo::desktop {

class JianxiaHomeState : public QObject {
  Q_OBJECT
public:
  static constexpr int kMaxBags = 8;
  static constexpr int kMinQuestionLength = 2;
  static constexpr std::chrono::milliseconds kGenStepEvery{2200};
  static constexpr std::chrono::milliseconds kStatusPollEvery{2500};
  static constexpr int kStatusPolls = 14;
  static constexpr int kLongWaitSeconds = 15;

  static const QStringList& genStepLabels();

  struct Hooks {
    std::function<Api*()> api;
    std::function<QString()> moruId;  // read afresh before every request
    std::function<void(const QString&)> toast;
    std::function<void(const QString&)> success;
    // The unfold animation, then the reading page; completes when the page is closed.
    std::function<Task<>(QString id)> openLetter;
    // The letters page on the clarifying questions of a request that waits for the user's
    // answers; completes when that page is closed. Without it such a request opens as a letter.
    std::function<Task<>(QString requestId)> answerQuestions;
    // Saving the day's trace.
    std::function<QString()> draftText;
    std::function<Task<std::optional<QString>>(QString draft)> editDigest;  // none: cancelled
    // The new diary id, "ok", or "" on any failure; never throws.
    std::function<Task<QString>(QString content, QString tags, QString title)> submitDiary;
    // After a saved digest: the diary revision and the forced metric upload. Errors are ignored.
    std::function<Task<>()> afterDigestSaved;
    // A letter was asked for, triggered, written or answered: pages that list letters read again.
    std::function<void()> lettersChanged;
    // The preferences store that keeps the last list shown, per user (none: nothing is kept).
    std::function<StorageService*()> storage;
    // Whether the user is still on the page that asked: a reply that comes later opens its
    // letter or its questions only then, and otherwise waits on a card (none: always here).
    std::function<bool()> userIsHere;
  };

  // A written letter or clarifying questions that came while the user was elsewhere: they wait
  // on the note card for a click instead of taking the page and the keyboard.
  struct LateReply {
    bool questions = false;  // the request's questions; otherwise the written letter
    QString id;
  };

  // The store's key of the last list and waiting letter shown, followed by "@" and the user's
  // number.
  static constexpr const char* kLastShownKey = "desktop_home_last";

  JianxiaHomeState(Hooks hooks, Clock* clock, QObject* parent = nullptr);
  ~JianxiaHomeState() override;

  // ---- State read by the page
  int mode = 1;  // 0 ask, 1 trigger
  design::TextController* question;
  bool asking = false;
  bool triggering = false;
  QString note;
  QString resultTitle, resultMessage, resultDimension, resultId, resultAuspiciousTime;
  int genStep = 0;
  std::optional<QDateTime> genStartedAt;
  bool loading = true;
  QList<JianxiaHomeBag> bags;
  QString pendingId, pendingQuestion;
  std::optional<LateReply> late;
  bool digesting = false;

  bool requestRunning() const { return asking || triggering; }
  bool genTimerRunning() const { return bool(genTimer_); }
  // The line under the generation steps.
  QString waitingLine() const;
  // The letter on the result card.
  WardrobeItem resultItem() const;

  // ---- Actions
  // The letters and the waiting letter the signed-in user was last shown, at once and without a
  // request, until the next load answers; false (and nothing changed) when none are kept for
  // this user.
  bool restoreLastShown();
  Task<> load();
  Task<> openDetail(QString id);
  // A request that waits for the user's answers: its clarifying questions, then a reload.
  Task<> openQuestions(QString requestId);
  // The late reply waiting on the note card (nothing when there is none).
  Task<> openLate();
  Task<> ask();
  // The id of the letter written for `question`, or "" when none came within the polls.
  // The written letter (Found), a request waiting for answers (Asking), or nothing.
  Task<StatusVerdict> waitGenerated(Api* api, QString moruId, QString question);
  Task<> trigger();
  Task<> digest();
  void setMode(int index);
  // "收起来": hides the result card (its question has left the field already, when it was sent).
  void foldResult();
  void startGenSteps();
  void stopGenSteps();

  int loadGeneration() const { return loadGeneration_; }
  void setClock(Clock* clock);

signals:
  void changed();

private:
  void clearResult();
  // A reply that opens a page: opened while the user is still here, else kept as `late`.
  Task<> openReply(bool questions, QString id);
  void failed(const std::exception& e, bool& flag);
  void toast(const QString& text) const;
  // Keeps what a load brought for `moru`, when it differs from what is kept.
  void keepLastShown(const QString& moru);

  Hooks hooks_;
  Clock* clock_;
  std::unique_ptr<PeriodicTimer> genTimer_;
  int loadGeneration_ = 0;
};

}  // namespace halvo::desktop
