// Where the account pages find the session and its services (up the view tree), and how they
// leave: into the app after a sign-in, back to sign-in when the session ends. The mobile entry
// replaces its whole stack with a page; in the desktop program the root follows the session by
// itself, so the account pages above it only step aside.
#pragma once

#include <QString>

class QWidget;

namespace halvo {
class Api;
class AuthService;
class Navigator;
class NotificationService;
class StorageService;
}  // namespace halvo

namespace halvo::account {

AuthService* sessionOf(const QWidget* page);
StorageService* storeOf(const QWidget* page);
Api* apiOf(const QWidget* page);
NotificationService* notificationsOf(const QWidget* page);

// The app-wide navigator, else the outermost one above `page` (null when there is neither).
Navigator* appNavigatorFor(const QWidget* page);

// The mobile entry runs the route table with unknown names going to its root gate; the desktop
// program does not.
bool isMobileEntry();

// After a sign-in or a registration: the main shell as the only page in the mobile entry; in the
// desktop program every page above the root goes (the root shows the shell for the session).
// `page` may be gone already; the app-wide navigator is used then.
void enterApp(const QWidget* page);
// After the session ended here (a changed password) or a reset password: the sign-in page as the
// only page in the mobile entry; in the desktop program every page above the root goes (the
// root shows its sign-in gate while nobody is signed in).
void backToSignIn(const QWidget* page);

}  // namespace halvo::account
