// The three password pages, one form shape: "找回密码" (step 1: mail a reset code), "设置新密码"
// (step 2: the code and a new password) and "修改密码" (the signed-in user's password).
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

class ChangePasswordPageState;
class ForgotPasswordPageState;
class ResetPasswordPageState;

class ForgotPasswordPage : public AccountPage {
  Q_OBJECT
public:
  explicit ForgotPasswordPage(Clock* clock = nullptr, QWidget* parent = nullptr);

  ForgotPasswordPageState* state() const { return state_; }
  design::PaperField* emailField() const { return emailField_; }
  SunkenButton* sendBar() const { return bar_; }
  design::PaperHint* errorLine() const { return error_; }
  design::GlowButton* nextButton() const { return button_; }

protected:
  design::PaperScaffold* build() override;
  void sync() override;

private:
  ForgotPasswordPageState* state_;
  design::PaperField* emailField_ = nullptr;
  SunkenButton* bar_ = nullptr;
  design::PaperHint* error_ = nullptr;
  design::GlowButton* button_ = nullptr;
};

class ResetPasswordPage : public AccountPage {
  Q_OBJECT
public:
  explicit ResetPasswordPage(QString email, QWidget* parent = nullptr);

  QString email() const { return email_; }
  ResetPasswordPageState* state() const { return state_; }
  design::PaperField* codeField() const { return codeField_; }
  design::PaperField* passwordField() const { return passwordField_; }
  design::PaperField* repeatField() const { return repeatField_; }
  design::PaperHint* errorLine() const { return error_; }
  design::GlowButton* resetButton() const { return button_; }
  // The "正在为 … 重置密码" line; null when there is no address.
  QWidget* addressLine() const { return addressLine_; }

protected:
  design::PaperScaffold* build() override;
  void sync() override;

private:
  QString email_;
  ResetPasswordPageState* state_;
  design::PaperField* codeField_ = nullptr;
  design::PaperField* passwordField_ = nullptr;
  design::PaperField* repeatField_ = nullptr;
  design::PaperHint* error_ = nullptr;
  design::GlowButton* button_ = nullptr;
  QWidget* addressLine_ = nullptr;
};

class ChangePasswordPage : public AccountPage {
  Q_OBJECT
public:
  explicit ChangePasswordPage(QWidget* parent = nullptr);

  ChangePasswordPageState* state() const { return state_; }
  design::PaperField* currentField() const { return currentField_; }
  design::PaperField* passwordField() const { return passwordField_; }
  design::PaperField* repeatField() const { return repeatField_; }
  design::PaperHint* errorLine() const { return error_; }
  design::GlowButton* saveButton() const { return button_; }

protected:
  design::PaperScaffold* build() override;
  void sync() override;

private:
  ChangePasswordPageState* state_;
  design::PaperField* currentField_ = nullptr;
  design::PaperField* passwordField_ = nullptr;
  design::PaperField* repeatField_ = nullptr;
  design::PaperHint* error_ = nullptr;
  design::GlowButton* button_ = nullptr;
};

}  // namespace halvo::account
