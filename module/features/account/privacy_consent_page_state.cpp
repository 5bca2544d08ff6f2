#include "features/account/privacy_consent_page_state.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

#include "app/app_ui.h"
#include "app/navigator.h"
#include "core/provider.h"
#include "core/storage/storage_service.h"
#include "features/account/account_rules.h"
#include "features/account/account_world.h"
#include "services/auth_service.h"
#include "services/desktop_quit_handle.h"
#include "services/notification_service.h"
#include "services/url_launcher.h"

namespace halvo::account {

PrivacyConsentPageState::PrivacyConsentPageState(QWidget* page) : QObject(page) {}

QWidget* PrivacyConsentPageState::page() const { return qobject_cast<QWidget*>(parent()); }

Task<> PrivacyConsentPageState::agree() {
  if (busy_) co_return;
  QPointer<PrivacyConsentPageState> self(this);
  QPointer<StorageService> store = storeOf(page());
  QPointer<AuthService> auth = sessionOf(page());
  QPointer<NotificationService> notifications = notificationsOf(page());
  busy_ = true;
  emit changed();
  try {
    if (store) co_await store->setBool(QString::fromLatin1(kConsentKey), true);
  } catch (...) {
    // Kept in memory all the same: the user has agreed for this run.
  }
  try {
    if (auth) {
      co_await auth->bootstrap();
      if (auth && auth->loggedIn() && notifications) notifications->start();
    }
  } catch (...) {
    // The way into the app never waits on the session or the polling.
  }
  if (!self) co_return;
  if (Navigator* n = Navigator::of(self->page())) n->pushReplacementNamed(QString::fromUtf8("/"));
  if (!self) co_return;
  self->busy_ = false;
  emit self->changed();
}

Task<> PrivacyConsentPageState::reject() {
  if (busy_) co_return;
  QPointer<PrivacyConsentPageState> self(this);
  const bool leave =
      co_await AppUi::confirm(page(), QString::fromUtf8("退出应用"),
                              QString::fromUtf8("不同意隐私政策将无法使用本应用。确定退出吗？"),
                              QString::fromUtf8("退出"), QString::fromUtf8("再想想"));
  if (!leave || !self) co_return;
  if (auto* quit = Provider::of<desktop::DesktopQuitHandle>(self->page())) {
    co_await quit->quit();
  } else {
    QCoreApplication::quit();
  }
}

void PrivacyConsentPageState::openLink(const QString& path) { desktop::openSiteLink(path, true); }

}  // namespace halvo::account
