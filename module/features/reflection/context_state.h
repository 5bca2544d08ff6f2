// The context pages' states: handing a link or a pasted text to the service for analysis with
// the list of earlier analyses (ContextParseState), and one analysis with its conversation and
// the settling into the knowledge base (ContextDetailState).
#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QStringList>

#include "widgets/reflection_common.h"

namespace halvo::design {
class TextController;
}

namespace halvo::reflection {

inline const QColor kContextTeal{0x45, 0xB5, 0xA3};
inline constexpr const char* kDetailRoute = "/pkgFeature/pages/context/context-detail";
// The arguments that open one analysis on the detail page.
QJsonObject detailArgs(const QString& contextId);

struct HistoryItem {
  QString contextId;
  QString title;
  QString platform;
  QString createdAt;
  static HistoryItem of(const QJsonObject& map);
  // The platform, " · " and the date cut to its first 10 characters.
  QString detailLine() const;
};

class ContextParseState : public QObject {
  Q_OBJECT
public:
  static constexpr int kDetectAbove = 6;  // characters after trimming
  static const QStringList& platforms();  // the chips, in order

  explicit ContextParseState(PageHooks hooks, QObject* parent = nullptr);

  design::TextController* input;
  QString platform;
  bool parsing = false;
  bool loadingHistory = true;
  QList<HistoryItem> history;

  // The label of the platform a link or text comes from ("网页" when none is recognised).
  static QString detectPlatform(const QString& text);
  static QString contextIdOf(const QJsonObject& reply);
  static QList<HistoryItem> historyOf(const QJsonObject& reply);

  // A tap on a chip: the selected one clears the choice, another one is chosen.
  void tapChip(const QString& label);
  Task<> parse();
  Task<> loadHistory();

signals:
  void changed();

private:
  void onInput(const QString& text);
  PageHooks hooks_;
};

struct ChatMsg {
  QString role;  // "user" or anything else (an answer)
  QString content;
};

class ContextDetailState : public QObject {
  Q_OBJECT
public:
  ContextDetailState(QString contextId, PageHooks hooks, QObject* parent = nullptr);

  design::TextController* input;
  bool loading = true;
  QString title;
  QString platform;
  QString summary;
  QStringList keyPoints;
  QList<ChatMsg> messages;
  bool sending = false;
  bool sedimented = false;

  QString contextId() const { return contextId_; }
  // The opening message the page shows when the service holds no conversation yet.
  static QString greeting(const QString& title, const QStringList& keyPoints);
  static QString answerOf(const QJsonObject& reply);

  Task<> load();
  // Sends the question in the field. Nothing while an answer is pending or the text is blank.
  Task<> send();
  Task<> sediment();

signals:
  void changed();
  // The conversation grew: the page scrolls it to its end.
  void toBottom();

private:
  // Takes the analysis from a detail reply; WrongKind when its points or messages are no list.
  void apply(const QJsonObject& reply);
  void addMessage(const QString& role, const QString& content);
  QString contextId_;
  PageHooks hooks_;
};

}  // namespace halvo::reflection
