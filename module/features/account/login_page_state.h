// The sign-in form's state: account and password, the busy flag and the error line, the
// remembered account, and the sign-in itself.
#pragma once

#include <QObject>
#include <QString>

#include "core/async/task.h"

class QWidget;

namespace halvo::design {
class TextController;
}

namespace halvo::account {

class LoginPageState : public QObject {
  Q_OBJECT
public:
  // `page` is the page the state belongs to (its parent): services are found above it.
  explicit LoginPageState(QWidget* page);

  design::TextController* account() const { return account_; }
  design::TextController* password() const { return password_; }
  bool busy() const { return busy_; }
  QString error() const { return error_; }

  // Puts the remembered account into an empty account input; once, when the page first shows.
  void prefill();
  // Checks, then signs in; a second call while one runs does nothing.
  Task<> login();

signals:
  void changed();

private:
  QWidget* page() const;
  void setError(const QString& error);

  design::TextController* account_;
  design::TextController* password_;
  bool busy_ = false;
  QString error_;
};

}  // namespace halvo::account
