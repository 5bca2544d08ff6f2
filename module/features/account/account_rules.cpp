#include "features/account/account_rules.h"

#include <QRegularExpression>

#include "core/network/api_exception.h"
#include "core/platform/clock.h"

namespace halvo::account {

bool isEmailAddress(const QString& trimmed) {
  // Spelled out instead of "\w": Qt's "\w" would also take letters outside ASCII.
  static const QRegularExpression pattern(
      QStringLiteral("^[A-Za-z0-9_.+\\-]+@[A-Za-z0-9_\\-]+\\.[A-Za-z0-9_.]+$"));
  return pattern.match(trimmed).hasMatch();
}

QString codeInputFilter(const QString& oldText, const QString& newText) {
  QString digits;
  for (const QChar ch : newText)
    if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) digits.append(ch);
  if (digits.size() <= kCodeLength) return digits;
  // A full code stays as it is; a longer paste keeps its first six digits.
  return oldText.size() == kCodeLength ? oldText : digits.left(kCodeLength);
}

QString codePillLabel(bool sending, int countdown) {
  if (sending) return QStringLiteral("发送中");
  if (countdown <= 0) return QStringLiteral("获取验证码");
  return QString::number(countdown) + QStringLiteral("s");
}

QString resendBarLabel(bool sending, int countdown) {
  if (sending) return QStringLiteral("发送中");
  if (countdown <= 0) return QStringLiteral("获取验证码");
  return QString::number(countdown) + QStringLiteral(" 秒后可重发");
}

QString loginCheck(const QString& trimmedAccount, const QString& password) {
  if (trimmedAccount.isEmpty() || password.isEmpty()) return QStringLiteral("请输入邮箱 / 沐如 ID 和密码");
  return QString();
}

QString registerCheck(const QString& trimmedEmail, const QString& trimmedCode, const QString& password) {
  if (!isEmailAddress(trimmedEmail)) return QStringLiteral("请输入正确的邮箱");
  if (trimmedCode.isEmpty()) return QStringLiteral("请填写邮箱收到的验证码");
  if (password.size() < kMinPasswordLength) return QStringLiteral("密码至少 6 位");
  return QString();
}

QString resetCheck(const QString& trimmedCode, const QString& password, const QString& repeat,
                   const QString& email) {
  if (trimmedCode.size() != kCodeLength) return QStringLiteral("请输入 6 位验证码");
  if (password.size() < kMinPasswordLength) return QStringLiteral("密码至少 6 位");
  if (repeat != password) return QStringLiteral("两次输入的密码不一致");
  // Without the address the service cannot tell whose password to reset.
  if (email.trimmed().isEmpty()) return QStringLiteral("缺少注册邮箱，请返回上一步填写");
  return QString();
}

QString changeCheck(const QString& current, const QString& password, const QString& repeat,
                    const QString& moruId) {
  if (current.isEmpty()) return QStringLiteral("请填写当前密码");
  if (password.size() < kMinPasswordLength) return QStringLiteral("新密码至少 6 位");
  if (repeat != password) return QStringLiteral("两次输入的新密码不一致");
  if (moruId.isEmpty()) return QStringLiteral("登录状态已失效，请重新登录");
  return QString();
}

QString failureText(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const ApiException& e) {
    return e.message();
  } catch (const std::exception& e) {
    QString text = QString::fromUtf8(e.what());
    if (text.startsWith(QLatin1String("Exception: "))) text = text.mid(11);
    return text;
  } catch (...) {
    return QStringLiteral("出了点问题，请重试");
  }
}

CodeCountdown::CodeCountdown(Clock* clock, QObject* parent)
    : QObject(parent), clock_(clock ? clock : Clock::system()) {}

CodeCountdown::~CodeCountdown() = default;

void CodeCountdown::start(int seconds) {
  seconds_ = seconds;
  timer_.reset();
  if (seconds_ > 0) {
    timer_ = clock_->startPeriodic(std::chrono::seconds(1), [this] {
      if (seconds_ > 0) --seconds_;
      // At 0 the timer ends itself; nothing of the tick runs after that.
      const bool done = seconds_ == 0;
      emit changed();
      if (done) timer_.reset();
    });
  }
  emit changed();
}

}  // namespace halvo::account
