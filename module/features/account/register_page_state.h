// The registration form's state: e-mail, code, nickname and password, the code request with its
// 60-second cool-down, the registration itself and the error line.
#pragma once

#include <QObject>
#include <QString>

#include "core/async/task.h"

class QWidget;

namespace halvo {
class Clock;
}
namespace halvo::design {
class TextController;
}

namespace halvo::account {

class CodeCountdown;

class RegisterPageState : public QObject {
  Q_OBJECT
public:
  RegisterPageState(QWidget* page, Clock* clock);

  design::TextController* email() const { return email_; }
  design::TextController* code() const { return code_; }
  design::TextController* nickname() const { return nickname_; }
  design::TextController* password() const { return password_; }
  bool sending() const { return sending_; }
  bool busy() const { return busy_; }
  int countdown() const;
  CodeCountdown* cooldown() const { return countdown_; }
  QString error() const { return error_; }
  // The pill's label for the current state.
  QString pillLabel() const;

  // Asks the service to mail a registration code; ignored while one is sent or counting down.
  Task<> sendCode();
  Task<> registerAccount();
  // Every failure of the page, from a check or from the service, is shown through this.
  void fail(const QString& text);

signals:
  void changed();

private:
  QWidget* page() const;

  design::TextController* email_;
  design::TextController* code_;
  design::TextController* nickname_;
  design::TextController* password_;
  bool sending_ = false;
  bool busy_ = false;
  QString error_;
  CodeCountdown* countdown_;
};

}  // namespace halvo::account
