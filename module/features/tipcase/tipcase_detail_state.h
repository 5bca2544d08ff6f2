// The state of the letter reading page: fetching the letter (waiting while it is still being
// written), its three layers and brief form, and its actions: like, feedback, to-do steps and
// the follow-up questions. Plain logic: the page draws it and supplies the dialogs as hooks.
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "core/async/task.h"
#include "services/records_written.h"

namespace halvo {
class Api;
class Clock;
class PeriodicTimer;
}  // namespace halvo

namespace halvo::tipcase {

// One step of a letter's solve layer.
struct SolveStep {
  QString title;
  QString detail;
  friend bool operator==(const SolveStep&, const SolveStep&) = default;
};

// The steps of a solve layer: numbered lines start steps, other lines join the last step's
// detail; at most 8.
QList<SolveStep> parseSolveSteps(const QString& text);

// One layer of a letter.
struct Layer {
  const char* key;      // "problem", "deconstruct", "solve"
  const char* tab;      // "interpret", "deconstruct", "solve"
  const char* number;   // "1".."3"
  const char* heading;  // brief-card heading
  const char* tabLabel;
};
const QList<Layer>& layers();

// A card of the brief view.
struct BriefCard {
  QString tab;
  QString number;
  QString heading;
  QString shortText;
  int count = 0;  // characters of the layer's plain text
};

struct FollowupAnswer {
  QString option;
  QString note;
};

class TipcaseDetailPageState : public QObject {
  Q_OBJECT
public:
  static constexpr int kMaxRetries = 40;  // requests carry retries 0..40: at most 41
  static constexpr std::chrono::milliseconds kRetryDelay{3000};

  struct Hooks {
    std::function<Api*()> api;
    std::function<QString()> moruId;
    std::function<void(const QString&)> toast;
    std::function<void(const QString&)> success;
    // The feedback sheet: the trimmed text, or none when dismissed.
    std::function<Task<std::optional<QString>>()> askFeedback;
    // The to-do preview: the chosen step indexes in order, or none when cancelled.
    std::function<Task<std::optional<QList<int>>>(QList<SolveStep>)> pickSteps;
    // The follow-up sheet: the chosen option and note, or none when dismissed.
    std::function<Task<std::optional<FollowupAnswer>>(QString prompt, QStringList options)> askFollowup;
    // Opens the diary entry and completes when it closes.
    std::function<Task<>(QString diaryId)> openDiary;
    // Records of other views were written from here (to-dos added, the letter liked or answered,
    // a diary entry made of the answer): those views read theirs again.
    std::function<void(RecordKind)> wrote;
  };

  TipcaseDetailPageState(QString requestId, QString recordId, QString title, Hooks hooks, Clock* clock,
                         QObject* parent = nullptr);
  ~TipcaseDetailPageState() override;

  const QString requestId;
  const QString recordId;
  const QString title;
  QString effectiveId() const { return requestId.isEmpty() ? recordId : requestId; }

  QJsonObject letter;
  bool loading = true;
  bool generating = false;
  QString error;
  bool canRetry = false;
  QString tab = QStringLiteral("interpret");
  bool brief = true;
  QString answeredFollowupId;
  bool todoRunning = false;

  Task<> load(int retries = 0);
  bool retryScheduled() const { return bool(retryTimer_); }

  // The letter record of a detail reply's data.
  static QJsonObject letterOf(const QJsonObject& data, const QString& openerTitle);
  static bool isReady(const QJsonObject& data);

  QStringList tabList() const;
  // The tab to show: `tab`, or the first present one when `tab` has no text.
  QString shownTab();
  QString currentContent() const;
  QString layerText(const char* key) const;
  QList<BriefCard> briefCards() const;
  QString quote() const;
  QString caseText() const;
  QString titleLine() const;
  bool isLiked() const;

  // Follow-ups.
  QList<QJsonObject> fuAll() const;
  QJsonObject fu() const;
  QList<QJsonObject> fuDone() const;
  QString fuId() const;
  QString fuPrompt() const;
  static QStringList fuOptions(const QJsonObject& item);
  bool hasFollowup() const;
  static QString fuAnswer(const QJsonObject& item);
  static QString fuStageLabel(const QJsonObject& item);
  // What the page says when the service refuses a follow-up answer, by the error word.
  struct RefusalAction {
    QString message;
    bool markAnswered = false;
    bool reload = false;
  };
  static RefusalAction followupRefusal(const QString& detail, const QString& message);

  Task<> toggleLike();
  Task<> feedback();
  Task<> addToTodo();
  Task<> openFollow();
  Task<> openFollowDiary(QString diaryId);

  // The module's clock, found once the page is in its window; timers started later use it.
  void setClock(Clock* clock) {
    if (clock) clock_ = clock;
  }

signals:
  void changed();

private:
  void toast(const QString& text) const;
  void success(const QString& text) const;

  Hooks hooks_;
  Clock* clock_;
  std::unique_ptr<PeriodicTimer> retryTimer_;
};

}  // namespace halvo::tipcase
