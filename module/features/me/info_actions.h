// What the about, contact and account-deletion pages do: open the service's web pages, copy its
// mailboxes, and the deletion page's one state (the mailbox has been copied).
#pragma once

#include <QObject>

#include "widgets/account_hooks.h"

namespace halvo::me {

// The about page's rows and card: "privacy", "terms", "official" open the web site's pages,
// "delete" opens the deletion page; a launcher that declines or fails says so.
struct AboutActions {
  static constexpr const char* kDeleteRoute = "/pages/account-delete/account-delete";
  static QString addressOf(const QString& action);  // "" for "delete" and unknown actions
  static void onRowTap(const AccountHooks& hooks, const QString& action);
  static void openLink(const AccountHooks& hooks, const QString& address);
};

// The contact page: links whose launcher declines say nothing; copied addresses are announced.
struct ContactActions {
  static void open(const AccountHooks& hooks, const QString& address);
  static void copy(const AccountHooks& hooks, const QString& address, const QString& label);
};

class AccountDeleteState : public QObject {
  Q_OBJECT
public:
  explicit AccountDeleteState(AccountHooks hooks, QObject* parent = nullptr);
  bool copied = false;
  QString buttonLabel() const;
  void copyEmail();

signals:
  void changed();

private:
  AccountHooks hooks_;
};

}  // namespace halvo::me
