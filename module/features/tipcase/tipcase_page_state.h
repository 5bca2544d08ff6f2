// The state of the advice-letter page: the two letter lists and their grouping and filters, the
// ask card's flow (question, clarifying questions, answers), the request in flight with its
// elapsed ticker and its detail polls. Plain logic with no drawing: the page binds its views to
// it and redraws on changed(). Timers run on the injected clock.
#pragma once

#include <QHash>
#include <QJsonArray>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "core/async/task.h"
#include "features/tipcase/tipcase_records.h"

namespace halvo {
class Api;
class Clock;
class PeriodicTimer;
namespace design {
class TextController;
}
}  // namespace halvo

namespace halvo::tipcase {

class TipcasePageState : public QObject {
  Q_OBJECT
public:
  // Poll timing: 1.5 s apart for attempts 0..13, then 3 s up to attempt 80.
  static constexpr int kFastAttempts = 14;
  static constexpr int kLastAttempt = 80;
  static constexpr std::chrono::milliseconds kFastPoll{1500};
  static constexpr std::chrono::milliseconds kSlowPoll{3000};
  static constexpr int kTapGuardMs = 1200;
  static constexpr int kMinQuestionLength = 5;

  // What the page hands in: the service, the user number read at each use, the clock, and the
  // page's own steps (the messages, opening the reading page, scrolling the body to the top).
  struct Hooks {
    std::function<Api*()> api;
    std::function<QString()> moruId;
    std::function<void(const QString&)> toast;
    std::function<void(const QString&)> success;
    // Opens the reading page and completes when it closes.
    std::function<Task<>(QString requestId, QString recordId, QString title)> openLetter;
    std::function<void(int delayMs, int durationMs)> scrollToTop;
    // A question went out, its questions were answered or its letter was written: the other
    // views of the letters read theirs again.
    std::function<void()> lettersChanged;
  };

  TipcasePageState(Hooks hooks, Clock* clock, QObject* parent = nullptr);
  ~TipcasePageState() override;

  // Lists.
  bool loading = true;
  bool loadError = false;
  QList<TipcasePageBag> active;
  QList<TipcasePageBag> completed;
  // The letters grouped for the view and the letter filter chosen, and for all letters (the seal
  // index): never null; a new object whenever what they hold changes, so a page that keeps one
  // knows it still shows the state's groups by comparing the pointers.
  std::shared_ptr<const LetterGroups> shownGroups;
  std::shared_ptr<const LetterGroups> allGroups;
  QStringList serverGroupOrder;
  QHash<QString, QString> recordToGroup;
  int view = 0;  // 0 all, 1 in progress, 2 collected
  QString letterFilter;

  // The request in flight.
  std::optional<Pending> pending;
  int elapsed = 0;
  QString lastKickedId;
  qint64 tapGuardUntil = 0;

  // The ask card.
  bool askOpen = false;
  bool busy = false;
  QString askMode;  // "", "questions", "submitting"
  QList<AskQ> askQs;
  int qIndex = 0;
  QJsonArray answers;
  // After a failed send the last question shows again with its answer in the field; that answer
  // is still the last of `answers` and is taken back from there when the question is answered
  // again, so it is never sent twice.
  bool lastAnswerInField = false;
  QString currentRequestId;
  design::TextController* questionField;
  design::TextController* answerField;

  // One list call's reply; never fails (a failed list answers an empty map, and a failed active
  // list sets loadError).
  Task<QJsonObject> listReply(QString moruId, QString status);
  void mergeServerGroups(const Fetch& activeFetch, const Fetch& completedFetch);
  LetterGroups groupItems(const QList<TipcasePageBag>& letters) const;

  Task<> load(bool silent = false, bool withPendingCheck = true);
  // The pending check. A request it finds ready or being written gets a polling run of its own
  // from attempt 0 (every load, ask and start of generation), so a slow letter is still
  // announced; `firstAttempt` carries on the run of a poll that reported "asking" instead.
  Task<> refreshPending(int firstAttempt = 0);
  void pollGenerate(const QString& requestId, int attempt);
  Task<> kickCheckOnce(QString requestId);
  void startElapsedTicker();
  void stopElapsedTicker();
  void stopPoll();
  Task<> ask();
  Task<> answerNext(bool skip = false);
  Task<> submitAnswers();
  Task<> startGenerating(QString requestId);
  Task<> continueQuestions(QString requestId);
  void openPending();
  Task<> openById(QString id);
  Task<> open(TipcasePageBag letter);
  // The page's start: the first load, the `ask` argument, then the `openId` argument.
  // `answerId`: a request whose clarifying questions open after the first load.
  Task<> start(QString openId, QString askText, QString answerId = QString());

  // List area.
  void rebuildGroups();
  void applyFilter();
  // Shows `groups` (the view's letters grouped), kept to the chosen seal letter's.
  void filterGroups(std::shared_ptr<const LetterGroups> groups);
  void setView(int index);
  void setLetter(const QString& letter);
  void clearFilters();
  QStringList indexLetters() const;
  QString groupNameOfLetter(const QString& letter) const;
  int shownCount() const;
  QString listHeadline() const;

  // Pending card.
  QString pendingTitle() const;
  QString pendingSub() const;
  QString pendingLine() const;
  bool pendingSpinning() const;

  bool pollScheduled() const { return bool(pollTimer_); }
  bool tickerRunning() const { return bool(ticker_); }
  int pollsMade(const QString& requestId) const;  // over the page's life, for diagnostics

  // The module's clock, found once the page is in its window; timers started later use it.
  void setClock(Clock* clock) {
    if (clock) clock_ = clock;
  }

signals:
  void changed();

private:
  Task<> poll(QString requestId, int attempt);
  // Takes a reload's lists and groups in one step and shows them; what was shown before is let
  // go of on a worker thread.
  void showListing(Listing listing);
  void toast(const QString& text) const;
  static QString errorText(const std::exception& e);

  Hooks hooks_;
  Clock* clock_;
  bool lastQuestionAnswered_ = false;  // the send under way carries an answer to the last question
  std::unique_ptr<PeriodicTimer> ticker_;
  std::unique_ptr<PeriodicTimer> pollTimer_;
  std::map<QString, int> polls_;
  // Loads overlap (a reload while one is under way): only the newest one's lists are shown.
  quint64 loadGeneration_ = 0;
};

}  // namespace halvo::tipcase
