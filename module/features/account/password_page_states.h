// The states of the three password forms: the forgot page (mail a reset code, then step 2), the
// reset page (code and new password) and the change page (current and new password of the
// signed-in user).
#pragma once

#include "core/async/task.h"
#include "features/account/account_form_state.h"

namespace halvo {
class Clock;
}

namespace halvo::account {

class CodeCountdown;

class ForgotPasswordPageState : public AccountFormState {
  Q_OBJECT
public:
  ForgotPasswordPageState(QWidget* page, Clock* clock);

  design::TextController* email() const { return email_; }
  bool sending() const { return sending_; }
  int countdown() const;
  CodeCountdown* cooldown() const { return countdown_; }
  QString barLabel() const;

  Task<> sendCode();
  // Step 2 with the trimmed address, whether or not a code was asked for.
  void next();

private:
  design::TextController* email_;
  bool sending_ = false;
  CodeCountdown* countdown_;
};

class ResetPasswordPageState : public AccountFormState {
  Q_OBJECT
public:
  ResetPasswordPageState(QWidget* page, QString email);

  QString emailAddress() const { return emailAddress_; }
  design::TextController* code() const { return code_; }
  design::TextController* password() const { return password_; }
  design::TextController* repeat() const { return repeat_; }

  Task<> submit();

private:
  QString emailAddress_;
  design::TextController* code_;
  design::TextController* password_;
  design::TextController* repeat_;
};

class ChangePasswordPageState : public AccountFormState {
  Q_OBJECT
public:
  explicit ChangePasswordPageState(QWidget* page);

  design::TextController* current() const { return current_; }
  design::TextController* password() const { return password_; }
  design::TextController* repeat() const { return repeat_; }

  // After the service took the new password the session ends here, as the page tells the user,
  // and the way leads back to sign-in.
  Task<> submit();

private:
  design::TextController* current_;
  design::TextController* password_;
  design::TextController* repeat_;
};

}  // namespace halvo::account
