// The sign-in form's state: account and password, the remembered account, and the sign-in.
#pragma once

#include "core/async/task.h"
#include "features/account/account_form_state.h"

namespace halvo::account {

class LoginPageState : public AccountFormState {
  Q_OBJECT
public:
  explicit LoginPageState(QWidget* page);

  design::TextController* account() const { return account_; }
  design::TextController* password() const { return password_; }

  // Puts the remembered account into an empty account input; once, when the page first shows.
  void prefill();
  // Checks, then signs in; a second call while one runs does nothing.
  Task<> login();

private:
  design::TextController* account_;
  design::TextController* password_;
};

}  // namespace halvo::account
