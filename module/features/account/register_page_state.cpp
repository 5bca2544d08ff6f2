#include "features/account/register_page_state.h"

#include <QPointer>
#include <QWidget>

#include "app/app_ui.h"
#include "core/network/api.h"
#include "design/paper_field.h"
#include "features/account/account_rules.h"
#include "features/account/account_world.h"
#include "services/auth_service.h"

namespace halvo::account {

RegisterPageState::RegisterPageState(QWidget* page, Clock* clock) : QObject(page) {
  email_ = new design::TextController(QString(), this);
  code_ = new design::TextController(QString(), this);
  nickname_ = new design::TextController(QString(), this);
  password_ = new design::TextController(QString(), this);
  for (design::TextController* text : {email_, code_, nickname_, password_}) {
    connect(text, &design::TextController::textChanged, this, [this] {
      if (error_.isEmpty()) return;
      error_.clear();
      emit changed();
    });
  }
  countdown_ = new CodeCountdown(clock, this);
  connect(countdown_, &CodeCountdown::changed, this, &RegisterPageState::changed);
}

QWidget* RegisterPageState::page() const { return qobject_cast<QWidget*>(parent()); }

int RegisterPageState::countdown() const { return countdown_->seconds(); }

QString RegisterPageState::pillLabel() const { return codePillLabel(sending_, countdown()); }

void RegisterPageState::fail(const QString& text) {
  error_ = text;
  emit changed();
}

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
  error_.clear();
  busy_ = true;
  emit changed();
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
  } else if (self) {
    self->error_ = failureText(failure);
  }
  if (!self) co_return;
  self->busy_ = false;
  emit self->changed();
}

}  // namespace halvo::account
