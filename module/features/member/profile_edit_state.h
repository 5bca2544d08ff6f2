// The profile editor's state: the profile as the service keeps it, loaded once, saved whole,
// and the bound e-mail address changed with a code mailed to the new one.
#pragma once

#include <QObject>
#include <QString>

#include <memory>

#include "design/paper_field.h"
#include "widgets/account_hooks.h"

namespace halvo {
class Clock;
class PeriodicTimer;
}  // namespace halvo

namespace halvo::member {

using me::AccountHooks;

class ProfileEditState : public QObject {
  Q_OBJECT
public:
  static constexpr int kNicknameLimit = 24;
  static constexpr int kCodeSeconds = 60;

  ProfileEditState(AccountHooks hooks, Clock* clock = nullptr, QObject* parent = nullptr);
  ~ProfileEditState() override;

  design::TextController nicknameInput;
  design::TextController phoneInput;
  design::TextController cityInput;
  design::TextController flowerNameInput;
  design::TextController animalInput;
  design::TextController knowLikeInput;
  design::TextController knowSkillInput;
  design::TextController newEmailInput;
  design::TextController emailCodeInput;
  QString boundEmail;
  int avatarId = 1;
  bool loading = true;
  // The last load did not reach the profile: saving stays off until a retry succeeds, so a
  // failed load never blanks the profile the service keeps.
  bool loadFailed = false;
  bool saving = false;
  bool emailOpen = false;
  bool sendingCode = false;
  bool submittingEmail = false;
  int countdown = 0;

  // The avatar id a reply gives: its "avatar_id" (number or text) when 1..4, else the cached
  // id when 1..4, else 1.
  static int avatarIdOf(const QJsonObject& profile, int cachedId);
  // A new address worth a code: its first "@" after the first character, 5 characters or more.
  static bool plausibleEmail(const QString& trimmed);
  // What the code control reads: "42s" while counting, else "发送中" / "发验证码".
  QString codeLabel() const;
  bool canSave() const { return !loading && !loadFailed && !saving; }

  Task<> load();
  Task<> save();
  Task<> sendEmailCode();
  Task<> submitEmail();
  void chooseAvatar(int id);
  void toggleEmail();

signals:
  void changed();
  // The countdown moved by one second (nothing else changed).
  void ticked();

private:
  void tick();
  AccountHooks hooks_;
  Clock* clock_;
  std::unique_ptr<PeriodicTimer> countdownTimer_;
};

}  // namespace halvo::member
