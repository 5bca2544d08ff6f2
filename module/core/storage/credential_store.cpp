#include "core/storage/credential_store.h"

#include "core/storage/secret_store.h"
#include "core/storage/storage_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QPointer>
#include <QSaveFile>

namespace halvo {

Q_LOGGING_CATEGORY(lcCredentials, "halvo.credentials")

namespace {

const QString kService = QStringLiteral("HalvoSpace");
const QString kFileName = QStringLiteral("credentials.json");

}  // namespace

CredentialStore::CredentialStore(QString fallbackDir, Backend backend, QObject* parent)
    : QObject(parent), fallbackDir_(std::move(fallbackDir)), backend_(backend) {}

QString CredentialStore::defaultFallbackDir() {
  return QFileInfo(StorageService::defaultFilePath()).absolutePath();
}

QString CredentialStore::fallbackFilePath() const { return QDir(fallbackDir_).filePath(kFileName); }

// The keychain answers on a later turn of the event loop, by which time the module may have shut
// down and freed the store: each step after a keychain call first checks that the store is still
// there.

Task<> CredentialStore::load() {
  if (backend_ == Backend::Keychain) {
    QPointer<CredentialStore> self(this);
    const secrets::Result read = co_await secrets::read(kService, QLatin1String(kTokenKey));
    if (!self) co_return;
    switch (read.status) {
      case secrets::Status::Ok:
        token_ = read.value;
        co_return;
      case secrets::Status::NotFound:
        token_.clear();
        co_return;
      case secrets::Status::Refused:
        // Denied by the user or similar: no token, but do not fall back to a weaker store.
        qCWarning(lcCredentials) << "credential store refused the read:" << read.message;
        co_return;
      case secrets::Status::Unavailable:
        break;
    }
    qCInfo(lcCredentials) << "no credential service; using the owner-only file";
    backend_ = Backend::File;
  }
  token_ = fileRead();
}

Task<bool> CredentialStore::setToken(const QString& token) {
  if (token.isEmpty()) co_return co_await removeToken();
  token_ = token;
  emit tokenChanged();
  if (backend_ == Backend::Keychain) {
    QPointer<CredentialStore> self(this);
    const bool ok = co_await keychainWrite(token, false);
    if (!self) co_return false;
    if (ok || backend_ == Backend::Keychain) co_return ok;
  }
  co_return fileWrite(token, false);
}

Task<bool> CredentialStore::removeToken() {
  const bool had = !token_.isEmpty();
  token_.clear();
  if (had) emit tokenChanged();
  bool ok = true;
  if (backend_ == Backend::Keychain) {
    QPointer<CredentialStore> self(this);
    ok = co_await keychainWrite(QString(), true);
    if (!self) co_return false;
    // No credential service after all: the owner-only file is the store, and its removal below
    // is the answer.
    if (!ok && backend_ == Backend::File) ok = true;
  }
  // The file may hold a token from a session that ran without a keychain: remove it too.
  if (QFile::exists(fallbackFilePath())) ok = fileWrite(QString(), true) && ok;
  co_return ok;
}

Task<bool> CredentialStore::keychainWrite(const QString& value, bool remove) {
  const QString key = QLatin1String(kTokenKey);
  // One co_await per branch: GCC 12 runs both arms of an awaited conditional expression (and
  // frees the task twice).
  QPointer<CredentialStore> self(this);
  secrets::Result result;
  if (remove) {
    result = co_await secrets::remove(kService, key);
  } else {
    result = co_await secrets::write(kService, key, value);
  }
  if (!self) co_return false;
  if (result.status == secrets::Status::Ok) co_return true;
  if (result.status == secrets::Status::Unavailable) {
    qCInfo(lcCredentials) << "no credential service; using the owner-only file";
    backend_ = Backend::File;
  } else {
    qCWarning(lcCredentials) << "credential store write failed:" << result.message;
  }
  co_return false;
}

QString CredentialStore::fileRead() const {
  QFile file(fallbackFilePath());
  if (!file.open(QIODevice::ReadOnly)) return QString();
  return QJsonDocument::fromJson(file.readAll()).object().value(QLatin1String(kTokenKey)).toString();
}

bool CredentialStore::fileWrite(const QString& value, bool remove) {
  const QString path = fallbackFilePath();
  if (remove) return !QFile::exists(path) || QFile::remove(path);
  if (!QDir().mkpath(fallbackDir_)) return false;
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  // Restrict the temporary file before the secret is written into it.
  file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  const QJsonObject object{{QLatin1String(kTokenKey), value}};
  file.write(QJsonDocument(object).toJson(QJsonDocument::Compact));
  if (!file.commit()) {
    qCWarning(lcCredentials) << "credential file write failed:" << file.errorString();
    return false;
  }
  QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  return true;
}

}  // namespace halvo
