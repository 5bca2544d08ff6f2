// What the account pages (me page, profile editor, message centre, feedback, report, membership,
// about, contact and deletion) ask of the world beyond the page hooks of the other pages: a
// yes/no question, the clipboard, the system browser, closing the page, and the session's
// services. Tests hand in their own; the app's come from the view tree.
#pragma once

#include <QString>
#include <QUrl>

#include <functional>

#include "widgets/reflection_common.h"

namespace halvo {
class AuthService;
class NotificationService;
class ScreenDiaryInbox;
class StorageService;
}  // namespace halvo

namespace halvo::me {

using reflection::errorText;
using reflection::PageHooks;

struct AccountHooks : PageHooks {
  std::function<Task<bool>(QString title, QString content, QString okText)> confirm;
  // Puts a text on the clipboard; false when it could not.
  std::function<bool(const QString&)> copy;
  // Hands an address to the system browser: false when it did not take it; throws when the
  // launcher itself failed.
  std::function<bool(const QUrl&)> launch;
  // Closes the page (no result).
  std::function<void()> close;
  // Opens a page by name on the page's navigator, removing every page below it.
  std::function<void(const QString&)> openAlone;
  std::function<AuthService*()> auth;
  std::function<NotificationService*()> notifications;
  std::function<StorageService*()> storage;
  std::function<ScreenDiaryInbox*()> inbox;
};

// The hooks of a page in the app: the services provided above `page`, AppUi's messages and
// question, the system clipboard and browser, the navigator that holds the page.
AccountHooks accountHooksOf(QWidget* page);

enum class LinkResult { Opened, Declined, Failed, Refused };
// Opens an address through the launcher. Only http and https addresses are handed over; any
// other is refused without reaching the launcher.
LinkResult openLink(const AccountHooks& hooks, const QString& address);

// The page's own failure text for a service call: the service's message, else the error's text.
QString failureText(const std::exception& e);

}  // namespace halvo::me
