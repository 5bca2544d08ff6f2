// The account pages' world for tests: the loopback service of the letter pages, a session, the
// unread-count poller and the screen-diary inbox, and hooks that record what a page asks of the
// world (its toasts, questions, copies, links, pages opened and closes).
#pragma once

#include "module/features/tipcase/tipcase_fixture.h"

#include <QUrl>

#include "services/auth_service.h"
#include "services/notification_service.h"
#include "services/screen_diary_inbox.h"
#include "widgets/account_hooks.h"

namespace halvo::test {

class AccountFixture : public TipcaseFixture {
protected:
  AccountFixture() : auth(&storage, &api, &credentials, &clock), notifications(&api, &auth, &clock) {}

  me::AccountHooks hooks() {
    me::AccountHooks h;
    h.api = [this] { return &api; };
    h.moruId = [this] { return auth.moruId(); };
    h.toast = [this](const QString& t) { pageToasts << t; };
    h.success = [this](const QString& t) { successes << t; };
    h.open = [this](QString route, QJsonObject args) -> Task<QVariant> {
      opened << qMakePair(route, args);
      co_return QVariant();
    };
    h.confirm = [this](QString title, QString content, QString okText) -> Task<bool> {
      questions << QStringList{title, content, okText};
      co_return answerYes;
    };
    h.copy = [this](const QString& text) {
      if (!clipboardWorks) return false;
      copied << text;
      return true;
    };
    h.launch = [this](const QUrl& url) {
      launched << url.toString();
      if (launcherThrows) throw std::runtime_error("launcher failed");
      return launcherOpens;
    };
    h.close = [this] { ++closes; };
    h.openAlone = [this](const QString& route) { openedAlone << route; };
    h.auth = [this] { return &auth; };
    h.notifications = [this] { return &notifications; };
    h.storage = [this] { return &storage; };
    h.inbox = [this] { return &inbox; };
    return h;
  }
  void signOut() { halvo::waitFor(auth.clear()); }
  QStringList routesOpened() const {
    QStringList out;
    for (const auto& [route, args] : opened) out << route;
    return out;
  }

  AuthService auth;
  NotificationService notifications;
  ScreenDiaryInbox inbox;
  QStringList pageToasts;
  QStringList successes;
  QList<QPair<QString, QJsonObject>> opened;
  QList<QStringList> questions;
  bool answerYes = true;
  bool clipboardWorks = true;
  QStringList copied;
  bool launcherOpens = true;
  bool launcherThrows = false;
  QStringList launched;
  int closes = 0;
  QStringList openedAlone;
};

}  // namespace halvo::test
