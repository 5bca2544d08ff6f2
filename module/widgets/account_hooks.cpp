#include "widgets/account_hooks.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>

#include "app/app_ui.h"
#include "app/navigator.h"
#include "core/provider.h"
#include "core/storage/storage_service.h"
#include "services/auth_service.h"
#include "services/notification_service.h"
#include "services/screen_diary_inbox.h"
#include "services/url_launcher.h"

namespace halvo::me {

AccountHooks accountHooksOf(QWidget* page) {
  AccountHooks h;
  static_cast<PageHooks&>(h) = reflection::hooksOf(page);
  QPointer<QWidget> asking(page);
  h.confirm = [asking](QString title, QString content, QString okText) -> Task<bool> {
    co_return co_await AppUi::confirm(asking.data(), std::move(title), std::move(content), std::move(okText));
  };
  h.copy = [](const QString& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return false;
    clipboard->setText(text);
    return clipboard->text() == text;
  };
  h.launch = [](const QUrl& url) { return desktop::launchUrl(url); };
  h.close = [page] {
    if (Navigator* nav = Navigator::of(page)) nav->removeRoute(page, QVariant());
  };
  h.openAlone = [page](const QString& route) {
    if (Navigator* nav = Navigator::of(page)) nav->pushNamedAndRemoveAll(route, {});
  };
  h.auth = [page] { return Provider::of<AuthService>(page); };
  h.notifications = [page] { return Provider::of<NotificationService>(page); };
  h.storage = [page] { return Provider::of<StorageService>(page); };
  h.inbox = [page] { return Provider::of<ScreenDiaryInbox>(page); };
  return h;
}

LinkResult openLink(const AccountHooks& hooks, const QString& address) {
  const QUrl url(address, QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || url.host().isEmpty() ||
      (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
    return LinkResult::Refused;
  if (!hooks.launch) return LinkResult::Declined;
  try {
    return hooks.launch(url) ? LinkResult::Opened : LinkResult::Declined;
  } catch (...) {
    return LinkResult::Failed;
  }
}

QString failureText(const std::exception& e) { return errorText(e); }

}  // namespace halvo::me
