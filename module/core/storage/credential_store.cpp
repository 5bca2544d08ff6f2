#include "core/storage/credential_store.h"

#include "core/storage/storage_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QSaveFile>

#include <qt6keychain/keychain.h>
#include "core/async/signal.h"

namespace halvo {

Q_LOGGING_CATEGORY(lcCredentials, "halvo.credentials")

namespace {

const QString kService = QStringLiteral("HalvoSpace");
const QString kFileName = QStringLiteral("credentials.json");

bool keychainUnavailable(QKeychain::Error error) {
  return error == QKeychain::NoBackendAvailable || error == QKeychain::NotImplemented ||
         error == QKeychain::OtherError;
}

}  // namespace

CredentialStore::CredentialStore(QString fallbackDir, Backend backend, QObject* parent)
    : QObject(parent), fallbackDir_(std::move(fallbackDir)), backend_(backend) {}

QString CredentialStore::defaultFallbackDir() {
  return QFileInfo(StorageService::defaultFilePath()).absolutePath();
}

QString CredentialStore::fallbackFilePath() const { return QDir(fallbackDir_).filePath(kFileName); }

Task<> CredentialStore::load() {
  if (backend_ == Backend::Keychain) {
    QKeychain::ReadPasswordJob job(kService);
    job.setAutoDelete(false);
    job.setKey(QLatin1String(kTokenKey));
    job.start();
    co_await awaitSignal(&job, &QKeychain::Job::finished);
    if (job.error() == QKeychain::NoError) {
      token_ = job.textData();
      co_return;
    }
    if (job.error() == QKeychain::EntryNotFound) {
      token_.clear();
      co_return;
    }
    if (!keychainUnavailable(job.error())) {
      // Denied by the user or similar: no token, but do not fall back to a weaker store.
      qCWarning(lcCredentials) << "credential store refused the read:" << job.errorString();
      co_return;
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
    const bool ok = co_await keychainWrite(token, false);
    if (ok || backend_ == Backend::Keychain) co_return ok;
  }
  co_return fileWrite(token, false);
}

Task<bool> CredentialStore::removeToken() {
  const bool had = !token_.isEmpty();
  token_.clear();
  if (had) emit tokenChanged();
  bool ok = true;
  if (backend_ == Backend::Keychain) ok = co_await keychainWrite(QString(), true);
  // The file may hold a token from a session that ran without a keychain: remove it too.
  if (QFile::exists(fallbackFilePath())) ok = fileWrite(QString(), true) && ok;
  co_return ok;
}

Task<bool> CredentialStore::keychainWrite(const QString& value, bool remove) {
  std::unique_ptr<QKeychain::Job> job;
  if (remove) {
    auto* del = new QKeychain::DeletePasswordJob(kService);
    del->setKey(QLatin1String(kTokenKey));
    job.reset(del);
  } else {
    auto* write = new QKeychain::WritePasswordJob(kService);
    write->setKey(QLatin1String(kTokenKey));
    write->setTextData(value);
    job.reset(write);
  }
  job->setAutoDelete(false);
  job->start();
  co_await awaitSignal(job.get(), &QKeychain::Job::finished);
  const QKeychain::Error error = job->error();
  if (error == QKeychain::NoError || (remove && error == QKeychain::EntryNotFound)) co_return true;
  if (keychainUnavailable(error)) {
    qCInfo(lcCredentials) << "no credential service; using the owner-only file";
    backend_ = Backend::File;
  } else {
    qCWarning(lcCredentials) << "credential store write failed:" << job->errorString();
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
