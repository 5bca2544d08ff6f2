// The consent page's state: recording the consent once and moving on to the root, leaving the
// application after a confirmation, and opening the policy documents.
#pragma once

#include <QObject>
#include <QString>

#include "core/async/task.h"

class QWidget;

namespace halvo::account {

class PrivacyConsentPageState : public QObject {
  Q_OBJECT
public:
  explicit PrivacyConsentPageState(QWidget* page);

  bool busy() const { return busy_; }

  // Stores the consent, starts the session (and, when signed in, the notification polling)
  // and replaces the page with the root. A tap while busy does nothing; busy ends with the
  // action, whatever its outcome.
  Task<> agree();
  // Asks, and on "退出" closes the application; consent is not stored either way.
  Task<> reject();
  // Opens a page of the service's web site ("/privacy", "/terms") in the browser.
  void openLink(const QString& path);

signals:
  void changed();

private:
  QWidget* page() const;
  bool busy_ = false;
};

}  // namespace halvo::account
