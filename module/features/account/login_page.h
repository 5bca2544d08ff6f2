// "登录": sign-in with the registered e-mail address or the user number and the password.
#pragma once

#include "features/account/account_views.h"

namespace halvo::design {
class GlowButton;
class PaperField;
class PaperHint;
}  // namespace halvo::design

namespace halvo::account {

class LoginPageState;

class LoginPage : public AccountPage {
  Q_OBJECT
public:
  explicit LoginPage(QWidget* parent = nullptr);

  LoginPageState* state() const { return state_; }
  design::PaperField* accountField() const { return accountField_; }
  design::PaperField* passwordField() const { return passwordField_; }
  design::PaperHint* errorLine() const { return error_; }
  design::GlowButton* loginButton() const { return button_; }
  TextLink* registerLink() const { return register_; }
  TextLink* forgotLink() const { return forgot_; }

protected:
  design::PaperScaffold* build() override;
  void sync() override;
  void showEvent(QShowEvent* event) override;

private:
  LoginPageState* state_;
  bool prefilled_ = false;
  design::PaperField* accountField_ = nullptr;
  design::PaperField* passwordField_ = nullptr;
  design::PaperHint* error_ = nullptr;
  design::GlowButton* button_ = nullptr;
  TextLink* register_ = nullptr;
  TextLink* forgot_ = nullptr;
};

}  // namespace halvo::account
