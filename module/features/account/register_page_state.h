// The registration form's state: e-mail, code, nickname and password, the code request with its
// 60-second cool-down, and the registration itself.
#pragma once

#include "core/async/task.h"
#include "features/account/account_form_state.h"

namespace halvo {
class Clock;
}

namespace halvo::account {

class CodeCountdown;

class RegisterPageState : public AccountFormState {
  Q_OBJECT
public:
  RegisterPageState(QWidget* page, Clock* clock);

  design::TextController* email() const { return email_; }
  design::TextController* code() const { return code_; }
  design::TextController* nickname() const { return nickname_; }
  design::TextController* password() const { return password_; }
  bool sending() const { return sending_; }
  int countdown() const;
  CodeCountdown* cooldown() const { return countdown_; }
  // The pill's label for the current state.
  QString pillLabel() const;

  // Asks the service to mail a registration code; ignored while one is sent or counting down.
  Task<> sendCode();
  // Creates the account (the Part's "register", a keyword here).
  Task<> registerAccount();

private:
  design::TextController* email_;
  design::TextController* code_;
  design::TextController* nickname_;
  design::TextController* password_;
  bool sending_ = false;
  CodeCountdown* countdown_;
};

}  // namespace halvo::account
