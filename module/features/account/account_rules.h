// The rules the sign-in, registration and password forms share: the e-mail pattern, the code
// input's filter, the labels of the code controls, each form's checks in their order, the
// words a failure is shown with, and the one-second countdown after a code was mailed.
#pragma once

#include <QObject>
#include <QString>

#include <exception>
#include <memory>

namespace halvo {
class Clock;
class PeriodicTimer;
}  // namespace halvo

namespace halvo::account {

inline constexpr int kCodeCooldownSeconds = 60;
inline constexpr int kCodeLength = 6;
inline constexpr int kMinPasswordLength = 6;

inline constexpr const char* kSignInRoute = "/pkgAccount/pages/sign/sign";
inline constexpr const char* kRegisterRoute = "/pkgAccount/pages/register/register";
inline constexpr const char* kForgotRoute = "/pkgAccount/pages/forgot-pwd/forgot-pwd";
inline constexpr const char* kResetRoute = "/pkgAccount/pages/reset-pwd/reset-pwd";
inline constexpr const char* kHomeRoute = "/pages/home/home";
inline constexpr const char* kLastAccountKey = "login_last_account";
inline constexpr const char* kConsentKey = "privacy_policy_agreed";

// The registration form's address check on the trimmed text: a local part of ASCII letters,
// digits, "_", ".", "+" and "-", one "@", a domain label of letters, digits, "_" and "-", a dot,
// then letters, digits, "_" and dots only.
bool isEmailAddress(const QString& trimmed);

// The code input keeps ASCII digits only, at most six of them.
QString codeInputFilter(const QString& oldText, const QString& newText);

// The registration page's round pill: "发送中", "获取验证码", or the seconds left ("60s").
QString codePillLabel(bool sending, int countdown);
// The forgot-password page's bar: "发送中", "获取验证码", or "60 秒后可重发".
QString resendBarLabel(bool sending, int countdown);

// Each form's checks in their order; the text of the first that fails, empty when all pass.
QString loginCheck(const QString& trimmedAccount, const QString& password);
QString registerCheck(const QString& trimmedEmail, const QString& trimmedCode, const QString& password);
QString resetCheck(const QString& trimmedCode, const QString& password, const QString& repeat,
                   const QString& email);
QString changeCheck(const QString& current, const QString& password, const QString& repeat,
                    const QString& moruId);

// What a failed request shows: the service's message for its errors, any other error's text
// without a leading "Exception: ".
QString failureText(std::exception_ptr error);

// The cool-down after a code was mailed: counts whole seconds down to 0 on the clock, one a
// second, and stops there; it stops when it goes, so a closed page leaves no timer behind.
class CodeCountdown : public QObject {
  Q_OBJECT
public:
  explicit CodeCountdown(Clock* clock, QObject* parent = nullptr);
  ~CodeCountdown() override;

  int seconds() const { return seconds_; }
  bool running() const { return timer_ != nullptr; }
  // Starts again from `seconds`, replacing a running count.
  void start(int seconds = kCodeCooldownSeconds);

signals:
  void changed();

private:
  Clock* clock_;
  int seconds_ = 0;
  std::unique_ptr<PeriodicTimer> timer_;
};

}  // namespace halvo::account
