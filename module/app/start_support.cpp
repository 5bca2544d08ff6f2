#include "app/start_support.h"

#include <QLayout>
#include <QVBoxLayout>
#include <QWidget>

#include "app/app_ui.h"
#include "core/network/api_client.h"
#include "core/network/api_exception.h"
#include "core/storage/credential_store.h"

namespace halvo {

CredentialStore* platformCredentials(QObject* parent) {
  auto* credentials =
      new CredentialStore(CredentialStore::defaultFallbackDir(), CredentialStore::Backend::Keychain, parent);
  credentials->load();
  return credentials;
}

void showClientFeedback(ApiClient& client) {
  client.onShowLoading = [](const QString& text) { AppUi::showLoading(text); };
  client.onHideLoading = [] { AppUi::hideLoading(); };
  client.onToast = [](const QString& text) { AppUi::toast(text); };
}

void fillRoot(QWidget* root, QWidget* view) {
  if (!root->layout()) {
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
  }
  root->layout()->addWidget(view);
  view->show();
}

QString errorText(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const ApiException& e) {
    return e.message();
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
    return QStringLiteral("unknown error");
  }
}

}  // namespace halvo
