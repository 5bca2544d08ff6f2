// The feedback page's state: two channels (the diary features, or product ideas and
// cooperation), the message with an optional contact, and the user's earlier feedback.
#pragma once

#include <QList>
#include <QObject>

#include "core/list_load.h"
#include "design/paper_field.h"
#include "widgets/account_hooks.h"

namespace halvo::member {

using me::AccountHooks;

struct Channel {
  QString key;
  QString title;
  QString subtitle;
};

// One earlier feedback as its row shows it.
struct FeedbackItem {
  QString title;
  QString content;
  QString createdAt;
  QString status;
  static FeedbackItem fromJson(const QJsonObject& map);
};

class FeedbackState : public QObject {
  Q_OBJECT
public:
  static constexpr int kMinLength = 5;

  explicit FeedbackState(AccountHooks hooks, QObject* parent = nullptr);

  QString channel = QStringLiteral("diary");
  design::TextController contentInput;
  design::TextController contactInput;
  bool busy = false;
  QList<FeedbackItem> history;
  // The history could not be read and none is shown: its place offers "重新加载".
  bool historyFailed = false;

  static const QList<Channel>& channels();
  static QList<FeedbackItem> historyOf(const QJsonObject& reply);

  void choose(const QString& key);
  Task<> loadHistory();
  void retryHistory();
  Task<> submit();

signals:
  void changed();

private:
  AccountHooks hooks_;
  ListLoad historyLoad_;
};

// The report page's state: the kind of report, a description, optional evidence and contact.
class ReportState : public QObject {
  Q_OBJECT
public:
  static constexpr int kMinLength = 10;

  explicit ReportState(AccountHooks hooks, QObject* parent = nullptr);

  QString reportType;
  design::TextController descriptionInput;
  design::TextController evidenceInput;
  design::TextController contactInput;
  bool busy = false;

  static const QStringList& types();
  void choose(const QString& type);
  Task<> submit();

signals:
  void changed();

private:
  AccountHooks hooks_;
};

// A list from a reply: the reply's own `key`, then `key` inside a "data" map, then the fallback
// keys inside it; "data" itself when it is not a map. Anything but a list is empty; elements
// that are not maps are skipped.
QList<QJsonObject> listAt(const QJsonObject& reply, const QString& key, const QStringList& fallbacks);

}  // namespace halvo::member
