// "注册": a new account from an e-mail address, the code mailed to it, an optional nickname and
// a password; the new user is signed in at once.
#pragma once

#include "features/account/account_views.h"

namespace halvo {
class Clock;
}
namespace halvo::design {
class GlowButton;
class PaperField;
class PaperHint;
}  // namespace halvo::design

namespace halvo::account {

class RegisterPageState;

class RegisterPage : public AccountPage {
  Q_OBJECT
public:
  // `clock` drives the code cool-down (the system clock when none is given).
  explicit RegisterPage(Clock* clock = nullptr, QWidget* parent = nullptr);

  RegisterPageState* state() const { return state_; }
  design::PaperField* emailField() const { return emailField_; }
  design::PaperField* codeField() const { return codeField_; }
  design::PaperField* nicknameField() const { return nicknameField_; }
  design::PaperField* passwordField() const { return passwordField_; }
  SunkenButton* codePill() const { return pill_; }
  design::PaperHint* errorLine() const { return error_; }
  design::GlowButton* registerButton() const { return button_; }
  TextLink* loginLink() const { return login_; }

protected:
  design::PaperScaffold* build() override;
  void sync() override;

private:
  RegisterPageState* state_;
  design::PaperField* emailField_ = nullptr;
  design::PaperField* codeField_ = nullptr;
  design::PaperField* nicknameField_ = nullptr;
  design::PaperField* passwordField_ = nullptr;
  SunkenButton* pill_ = nullptr;
  design::PaperHint* error_ = nullptr;
  design::GlowButton* button_ = nullptr;
  TextLink* login_ = nullptr;
};

}  // namespace halvo::account
