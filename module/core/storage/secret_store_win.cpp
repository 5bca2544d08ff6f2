#include <QtGlobal>

#ifdef Q_OS_WIN

#include "core/storage/secret_store.h"

#include <windows.h>
// windows.h first: wincred.h relies on its types.
#include <wincred.h>

#include <QByteArray>

namespace halvo::secrets {

namespace {

// One generic credential per secret, named "<service>/<key>" so the entry is easy to find in
// the system's credential manager. The calls are quick local ones, so they run inline.
std::wstring targetName(const QString& service, const QString& key) {
  return (service + QLatin1Char('/') + key).toStdWString();
}

Result failure(DWORD error) {
  Result result;
  result.status = error == ERROR_NOT_FOUND                                               ? Status::NotFound
                  : error == ERROR_NO_SUCH_LOGON_SESSION || error == ERROR_NOT_SUPPORTED ? Status::Unavailable
                                                                                         : Status::Refused;
  result.message = QStringLiteral("Windows credential store error %1").arg(error);
  return result;
}

}  // namespace

Task<Result> read(const QString& service, const QString& key) {
  const std::wstring target = targetName(service, key);
  PCREDENTIALW credential = nullptr;
  if (!CredReadW(target.c_str(), CRED_TYPE_GENERIC, 0, &credential)) co_return failure(GetLastError());
  Result result;
  // Stored as UTF-8 bytes.
  result.value = QString::fromUtf8(reinterpret_cast<const char*>(credential->CredentialBlob),
                                   static_cast<qsizetype>(credential->CredentialBlobSize));
  CredFree(credential);
  co_return result;
}

Task<Result> write(const QString& service, const QString& key, const QString& value) {
  std::wstring target = targetName(service, key);
  std::wstring user = key.toStdWString();
  QByteArray blob = value.toUtf8();
  if (blob.size() > CRED_MAX_CREDENTIAL_BLOB_SIZE) {
    co_return Result{Status::Refused, QString(),
                     QStringLiteral("the secret is too long for the credential store")};
  }
  CREDENTIALW credential{};
  credential.Type = CRED_TYPE_GENERIC;
  credential.TargetName = target.data();
  credential.UserName = user.data();
  credential.CredentialBlobSize = static_cast<DWORD>(blob.size());
  credential.CredentialBlob = reinterpret_cast<LPBYTE>(blob.data());
  credential.Persist = CRED_PERSIST_LOCAL_MACHINE;
  if (!CredWriteW(&credential, 0)) co_return failure(GetLastError());
  co_return Result{};
}

Task<Result> remove(const QString& service, const QString& key) {
  const std::wstring target = targetName(service, key);
  if (!CredDeleteW(target.c_str(), CRED_TYPE_GENERIC, 0)) {
    const DWORD error = GetLastError();
    if (error != ERROR_NOT_FOUND) co_return failure(error);
  }
  co_return Result{};
}

}  // namespace halvo::secrets

#endif
