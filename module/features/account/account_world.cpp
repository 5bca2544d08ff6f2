#include "features/account/account_world.h"

#include "app/app_routes.h"
#include "app/navigator.h"
#include "core/network/api.h"
#include "core/provider.h"
#include "core/storage/storage_service.h"
#include "features/account/account_rules.h"
#include "services/auth_service.h"
#include "services/notification_service.h"

namespace halvo::account {

AuthService* sessionOf(const QWidget* page) { return page ? Provider::of<AuthService>(page) : nullptr; }

StorageService* storeOf(const QWidget* page) {
  if (!page) return nullptr;
  if (auto* store = Provider::of<StorageService>(page)) return store;
  AuthService* auth = sessionOf(page);
  return auth ? auth->storage() : nullptr;
}

Api* apiOf(const QWidget* page) {
  if (!page) return nullptr;
  if (auto* api = Provider::of<Api>(page)) return api;
  AuthService* auth = sessionOf(page);
  return auth ? auth->api() : nullptr;
}

NotificationService* notificationsOf(const QWidget* page) {
  return page ? Provider::of<NotificationService>(page) : nullptr;
}

Navigator* appNavigatorFor(const QWidget* page) {
  if (Navigator* app = Navigator::app()) return app;
  return page ? Navigator::rootOf(page) : nullptr;
}

bool isMobileEntry() { return AppRoutes::unknownOpensRootGate(); }

namespace {

void unwindToRoot(Navigator* navigator) {
  while (navigator->depth() > 1) {
    if (!navigator->removeRoute(navigator->pageAt(navigator->depth() - 1))) break;
  }
}

void leaveFor(const QWidget* page, const char* route) {
  Navigator* navigator = appNavigatorFor(page);
  if (!navigator) return;
  if (isMobileEntry()) {
    navigator->pushNamedAndRemoveAll(QString::fromLatin1(route));
  } else {
    unwindToRoot(navigator);
  }
}

}  // namespace

void enterApp(const QWidget* page) { leaveFor(page, kHomeRoute); }

void backToSignIn(const QWidget* page) { leaveFor(page, kSignInRoute); }

}  // namespace halvo::account
