#include "features/account/password_page_states.h"

#include <QJsonObject>
#include <QPointer>
#include <QWidget>

#include "app/app_ui.h"
#include "app/navigator.h"
#include "core/network/api.h"
#include "design/paper_field.h"
#include "features/account/account_rules.h"
#include "features/account/account_world.h"
#include "services/auth_service.h"

namespace halvo::account {

// ---- ForgotPasswordPageState

ForgotPasswordPageState::ForgotPasswordPageState(QWidget* page, Clock* clock) : AccountFormState(page) {
  email_ = input();
  countdown_ = new CodeCountdown(clock, this);
  connect(countdown_, &CodeCountdown::changed, this, &AccountFormState::changed);
}

int ForgotPasswordPageState::countdown() const { return countdown_->seconds(); }

QString ForgotPasswordPageState::barLabel() const { return resendBarLabel(sending_, countdown()); }

Task<> ForgotPasswordPageState::sendCode() {
  if (countdown() > 0 || sending_) co_return;
  const QString email = email_->text().trimmed();
  if (!email.contains(QLatin1Char('@'))) {
    fail(QString::fromUtf8("请输入正确的邮箱"));
    co_return;
  }
  Api* api = apiOf(page());
  if (!api) co_return;
  QPointer<ForgotPasswordPageState> self(this);
  error_.clear();
  sending_ = true;
  emit changed();
  std::exception_ptr failure;
  try {
    co_await api->sendResetCode(email);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (!failure) {
    AppUi::success(QString::fromUtf8("验证码已发送，请查看邮箱"));
    self->countdown_->start(kCodeCooldownSeconds);
  } else {
    self->error_ = failureText(failure);
  }
  self->sending_ = false;
  emit self->changed();
}

void ForgotPasswordPageState::next() {
  const QString email = email_->text().trimmed();
  if (!email.contains(QLatin1Char('@'))) {
    fail(QStringLiteral("请输入正确的邮箱"));
    return;
  }
  if (Navigator* n = Navigator::of(page()))
    n->pushNamed(QString::fromLatin1(kResetRoute), QJsonObject{{QStringLiteral("email"), email}});
}

// ---- ResetPasswordPageState

ResetPasswordPageState::ResetPasswordPageState(QWidget* page, QString email)
    : AccountFormState(page), emailAddress_(std::move(email)) {
  code_ = input();
  password_ = input();
  repeat_ = input();
}

Task<> ResetPasswordPageState::submit() {
  const QString code = code_->text().trimmed();
  const QString password = password_->text();
  const QString problem = resetCheck(code, password, repeat_->text(), emailAddress_);
  if (!problem.isEmpty()) {
    fail(problem);
    co_return;
  }
  if (busy_) co_return;
  Api* api = apiOf(page());
  if (!api) co_return;
  QPointer<ResetPasswordPageState> self(this);
  begin();
  std::exception_ptr failure;
  try {
    co_await api->resetPassword(emailAddress_, code, password);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (!failure) {
    AppUi::success(QString::fromUtf8("密码重置成功"));
    backToSignIn(self->page());
  }
  if (self) self->end(failure);
}

// ---- ChangePasswordPageState

ChangePasswordPageState::ChangePasswordPageState(QWidget* page) : AccountFormState(page) {
  current_ = input();
  password_ = input();
  repeat_ = input();
}

Task<> ChangePasswordPageState::submit() {
  QPointer<AuthService> auth = sessionOf(page());
  const QString current = current_->text();
  const QString password = password_->text();
  const QString problem = changeCheck(current, password, repeat_->text(), auth ? auth->moruId() : QString());
  if (!problem.isEmpty()) {
    fail(problem);
    co_return;
  }
  if (busy_) co_return;
  Api* api = auth->api();
  if (!api) co_return;
  QPointer<ChangePasswordPageState> self(this);
  begin();
  std::exception_ptr failure;
  try {
    co_await api->changePassword(auth->moruId(), current, password);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (!failure) {
    AppUi::success(QString::fromUtf8("密码修改成功"));
    // The old session ends with the old password; the next entry needs the new one.
    if (auth) co_await auth->logout();
    backToSignIn(self ? self->page() : nullptr);
  }
  if (self) self->end(failure);
}

}  // namespace halvo::account
