// The message centre's state: the first page of the user's notifications without drift-bottle,
// membership and mall notices; marking read one by one or all at once, deleting, and opening
// the letter a letter notification points to.
#pragma once

#include <QList>
#include <QObject>

#include "models/app_notification.h"
#include "widgets/account_hooks.h"

namespace halvo::message {

using me::AccountHooks;

class MessageCenterState : public QObject {
  Q_OBJECT
public:
  explicit MessageCenterState(AccountHooks hooks, QObject* parent = nullptr);

  QList<AppNotification> items;
  bool loading = true;
  int unread = 0;

  // The notifications of a list reply in its order, without the filtered ones.
  static QList<AppNotification> listOf(const QJsonObject& reply);
  // Drift-bottle, membership and mall notices belong elsewhere.
  static bool filteredOut(const AppNotification& n);
  static QString shortTime(const QString& text);
  QString subtitle() const;

  Task<> load();
  Task<> open(AppNotification notification);
  Task<> markRead(AppNotification notification);
  Task<> remove(AppNotification notification);
  Task<> markAll();

  static constexpr const char* kLetterRoute = "/pkgFeature/pages/tipcase-detail/tipcase-detail";

signals:
  void changed();

private:
  void recount();
  void pollNow();
  AccountHooks hooks_;
};

}  // namespace halvo::message
