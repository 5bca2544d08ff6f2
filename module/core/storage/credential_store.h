// Secrets (the bearer token) live in the platform's credential store, never in the preferences
// file: the Windows credential store (called directly), or the Secret Service on Linux through
// QtKeychain. Where no such service runs (a bare session, CI) they go to a small file that only
// the user can read.
// The value is cached in memory after load() so request headers can be built synchronously.
#pragma once

#include <QObject>
#include <QString>

#include "core/async/task.h"

namespace halvo {

class CredentialStore : public QObject {
  Q_OBJECT

public:
  enum class Backend { Keychain, File };
  static constexpr const char* kTokenKey = "moru_token";

  // `fallbackDir` holds the owner-only file used when the keychain is unavailable (or always,
  // with Backend::File).
  explicit CredentialStore(QString fallbackDir, Backend backend = Backend::Keychain,
                           QObject* parent = nullptr);

  static QString defaultFallbackDir();  // beside the preferences file

  Task<> load();
  QString token() const { return token_; }
  Task<bool> setToken(const QString& token);
  Task<bool> removeToken();
  bool usesFileFallback() const { return backend_ == Backend::File; }
  QString fallbackFilePath() const;

signals:
  void tokenChanged();

private:
  Task<bool> keychainWrite(const QString& value, bool remove);
  bool fileWrite(const QString& value, bool remove);
  QString fileRead() const;

  QString fallbackDir_;
  Backend backend_;
  QString token_;
};

}  // namespace halvo
