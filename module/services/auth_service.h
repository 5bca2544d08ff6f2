// The session: whether a user is signed in, the user number every request carries, and the
// cached profile. Views listen to changed().
#pragma once

#include "models/user_info.h"

#include <QJsonObject>
#include <QObject>
#include <QString>

#include <optional>

#include "core/async/task.h"
#include "core/session_scope.h"

namespace halvo {

class Api;
class Clock;
class CredentialStore;
class StorageService;

// The session number (SessionScope) changes at every sign-out and every sign-in.
class AuthService : public SessionScope {
  Q_OBJECT

public:
  static constexpr const char* kLoginFailedMessage = "登录失败，请重试";
  static constexpr const char* kRegisterFailedMessage = "注册失败，请重试";

  AuthService(StorageService* storage, Api* api, CredentialStore* credentials = nullptr,
              Clock* clock = nullptr, QObject* parent = nullptr);

  StorageService* storage() const { return storage_; }
  Api* api() const { return api_; }
  QString moruId() const;  // read from the store at every use; "" means signed out
  const std::optional<UserInfo>& user() const { return user_; }
  bool loggedIn() const { return loggedIn_; }
  bool ready() const { return ready_; }

  Task<> bootstrap();
  Task<> fetchUserInfo();
  void setUserInfo(const UserInfo& info);
  void patchUserInfo(const QJsonObject& changes);
  Task<bool> refreshLoginStatus();
  // A reply without a user number is a failure: nothing is stored, the session stays signed out.
  Task<> login(QString account, QString password);
  Task<> loginWithWxCode(QString code);
  Task<QString> registerSimple(QString email, QString password, QString nickname, QString code);
  Task<> clear();
  Task<> logout() { return clear(); }
  // The once-a-day sign-in reward; started after bootstrap and sign-ins, never awaited there.
  Task<> dailyLoginReward();

  QString avatarUrl() const;
  QString animalLabel() const;

signals:
  void changed();

private:
  QString today() const;
  // The common end of both sign-ins: expiry, the user number (required), the profile.
  Task<> completeSignIn(QJsonObject reply, QString noNumberMessage, bool profileMustHoldKeys);

  StorageService* storage_;
  Api* api_;
  CredentialStore* credentials_;
  Clock* clock_;
  std::optional<UserInfo> user_;
  bool loggedIn_ = false;
  bool ready_ = false;
  // Bumped by every sign-out: a reply to anything started before it is dropped.
  quint64 signOuts_ = 0;
};

}  // namespace halvo
