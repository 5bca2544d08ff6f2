#include "features/account/login_page_state.h"

#include <QPointer>

#include "app/app_ui.h"
#include "core/storage/storage_service.h"
#include "design/paper_field.h"
#include "features/account/account_rules.h"
#include "features/account/account_world.h"
#include "services/auth_service.h"

namespace halvo::account {

LoginPageState::LoginPageState(QWidget* page)
    : AccountFormState(page), account_(input()), password_(input()) {}

void LoginPageState::prefill() {
  StorageService* store = storeOf(page());
  if (!store) return;
  try {
    const QString last = store->getString(QString::fromLatin1(kLastAccountKey));
    if (!last.isEmpty() && account_->text().isEmpty()) account_->setText(last);
  } catch (...) {
    // A store that cannot answer leaves the input empty.
  }
}

Task<> LoginPageState::login() {
  const QString account = account_->text().trimmed();
  const QString password = password_->text();
  const QString problem = loginCheck(account, password);
  if (!problem.isEmpty()) {
    fail(problem);
    co_return;
  }
  if (busy_) co_return;
  QPointer<AuthService> auth = sessionOf(page());
  QPointer<StorageService> store = storeOf(page());
  if (!auth) co_return;
  QPointer<LoginPageState> self(this);
  begin();
  std::exception_ptr failure;
  try {
    co_await auth->login(account, password);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) {
    AppUi::success(QString::fromUtf8("登录成功"));
    if (store) store->setString(QString::fromLatin1(kLastAccountKey), account);
    // Also when the page was closed meanwhile: the signed-in user goes into the app.
    enterApp(self ? self->page() : nullptr);
  }
  if (self) self->end(failure);
}

}  // namespace halvo::account
