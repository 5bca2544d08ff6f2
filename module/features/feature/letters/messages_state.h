// The in-app letters ("站内信"): the letters read from the service, their unread count and the
// read mark of one letter. Plain logic with no drawing: the page redraws on changed().
#pragma once

#include <QObject>

#include "core/async/task.h"
#include "core/list_load.h"
#include "widgets/reflection_common.h"

namespace halvo::feature {

struct Msg {
  QString id;
  QString title;
  QString content;
  QString createdAt;
  bool isRead = false;
  static Msg fromJson(const QJsonObject& map);
  Msg read() const;
};

QList<Msg> messagesOf(const QJsonObject& reply);
// The count of an unread-count reply; none when it holds no whole number.
std::optional<int> unreadCountOf(const QJsonObject& reply);

class MessagesPageState : public QObject {
  Q_OBJECT
public:
  explicit MessagesPageState(reflection::PageHooks hooks, QObject* parent = nullptr);

  bool loading = true;
  // The list could not be read and nothing is shown: the failure view with "重新加载".
  bool failed = false;
  QList<Msg> items;
  int unread = 0;

  Task<> load();
  Task<> read(Msg msg);
  // "重新加载" on the failure view.
  void retry();
  static QString shortDate(const QString& text);
  QString subtitle() const;
  // A selection tick before a tap's change (none in tests).
  std::function<void()> haptic;

signals:
  void changed();

private:
  int countUnread() const;
  ListLoad load_;
  reflection::PageHooks hooks_;
};

}  // namespace halvo::feature
