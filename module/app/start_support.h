// What both start-ups of the app module (desktop and mobile) do alike: the platform's credential
// store, the service client's messages through AppUi, a root view that fills the engine's view,
// and one line of text for an error whatever its kind.
#pragma once

#include <QString>

#include <exception>

class QObject;
class QWidget;

namespace halvo {

class ApiClient;
class CredentialStore;

// The platform's store, read in the background (a keychain that answers slowly never holds up
// the window).
CredentialStore* platformCredentials(QObject* parent);
// Loading overlay and toasts of the client go through AppUi.
void showClientFeedback(ApiClient& client);
// Puts `view` into `root`, filling it.
void fillRoot(QWidget* root, QWidget* view);
// The error's text for logs and the start-up's failure line: a service error by its user message
// only (its detail may quote a reply), any other by what(); never throws.
QString errorText(std::exception_ptr error);

}  // namespace halvo
