#include "features/account/register_page_state.h"

#include <QPointer>

#include "app/app_ui.h"
#include "core/network/api.h"
#include "design/paper_field.h"
#include "features/account/account_rules.h"
#include "features/account/account_world.h"
#include "services/auth_service.h"

namespace halvo::account {

RegisterPageState::RegisterPageState(QWidget* page, Clock* clock)
    : AccountFormState(page), email_(input()), code_(input()), nickname_(input()), password_(input()) {
  countdown_ = new CodeCountdown(clock, this);
  connect(countdown_, &CodeCountdown::changed, this, &AccountFormState::changed);
}

int RegisterPageState::countdown() const { return countdown_->seconds(); }

QString RegisterPageState::pillLabel() const { return codePillLabel(sending_, countdown()); }

Task<> RegisterPageState::sendCode() {
  if (countdown() > 0 || sending_) co_return;
  const QString email = email_->text().trimmed();
  if (!isEmailAddress(email)) {
    fail(QString::fromUtf8("请输入正确的邮箱"));
    co_return;
  }
  Api* api = apiOf(page());
  if (!api) co_return;
  QPointer<RegisterPageState> self(this);
  error_.clear();
  sending_ = true;
  emit changed();
  std::exception_ptr failure;
  try {
    co_await api->sendRegisterCode(email);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (!failure) {
    AppUi::success(QString::fromUtf8("验证码已发送"));
    self->countdown_->start(kCodeCooldownSeconds);
  } else {
    self->error_ = failureText(failure);
  }
  self->sending_ = false;
  emit self->changed();
}

Task<> RegisterPageState::registerAccount() {
  const QString email = email_->text().trimmed();
  const QString code = code_->text().trimmed();
  const QString nickname = nickname_->text().trimmed();
  const QString password = password_->text();
  const QString problem = registerCheck(email, code, password);
  if (!problem.isEmpty()) {
    fail(problem);
    co_return;
  }
  if (busy_) co_return;
  QPointer<AuthService> auth = sessionOf(page());
  if (!auth) co_return;
  QPointer<RegisterPageState> self(this);
  begin();
  std::exception_ptr failure;
  try {
    // A reply without a user number fails here: nobody would be signed in.
    co_await auth->registerSimple(email, password, nickname, code);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) {
    AppUi::success(QString::fromUtf8("注册成功"));
    enterApp(self ? self->page() : nullptr);
  }
  if (self) self->end(failure);
}

}  // namespace halvo::account
