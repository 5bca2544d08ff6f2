// The account forms' rules as tables: the e-mail pattern, the code input, the code controls'
// labels, each form's checks in their order, and the words of a failure.
#include "features/account/account_rules.h"

#include "core/network/api_exception.h"
#include "core/platform/clock.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace halvo;
using namespace halvo::account;

namespace {

QString u(const char* t) { return QString::fromUtf8(t); }

TEST(AccountRulesTest, TheEmailPattern) {
  struct Case {
    const char* text;
    bool ok;
  };
  const Case cases[] = {
      {"a.b+c-d_e9@mail.cn", true},
      {"me@halvo.space", true},
      {"x@a-b.c.d", true},  // a hyphen before the domain's first dot
      {"x@a.b-c", false},   // ... but not after it
      {"@halvo.cn", false},
      {"me@halvo", false},
      {"me@.cn", false},
      {"m e@halvo.cn", false},
      {"me@@halvo.cn", false},
      {"名字@halvo.cn", false},  // letters outside ASCII are not "\w" here
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(isEmailAddress(u(c.text)), c.ok) << c.text;
}

TEST(AccountRulesTest, TheCodeInputKeepsSixDigitsAtMost) {
  struct Case {
    const char* old;
    const char* typed;
    const char* kept;
  };
  const Case cases[] = {
      {"", "1", "1"},        {"12", "12a", "12"},        {"123456", "1234567", "123456"},
      {"", "12 34", "1234"}, {"", "98765432", "987654"}, {"", "１２", ""},  // full-width digits are not taken
  };
  for (const Case& c : cases) EXPECT_EQ(codeInputFilter(u(c.old), u(c.typed)), u(c.kept)) << c.typed;
}

TEST(AccountRulesTest, TheCodeControlsLabels) {
  EXPECT_EQ(codePillLabel(true, 0), u("发送中"));
  EXPECT_EQ(codePillLabel(true, 30), u("发送中"));
  EXPECT_EQ(codePillLabel(false, 0), u("获取验证码"));
  EXPECT_EQ(codePillLabel(false, 60), u("60s"));
  EXPECT_EQ(codePillLabel(false, 1), u("1s"));
  EXPECT_EQ(resendBarLabel(true, 5), u("发送中"));
  EXPECT_EQ(resendBarLabel(false, 0), u("获取验证码"));
  EXPECT_EQ(resendBarLabel(false, 60), u("60 秒后可重发"));
}

TEST(AccountRulesTest, EachFormChecksInItsOrder) {
  struct Case {
    const char* form;
    QString got;
    const char* expected;
  };
  const QString ok = QStringLiteral("me@halvo.cn");
  const Case cases[] = {
      {"login: no account", loginCheck(QString(), u("pw")), "请输入邮箱 / 沐如 ID 和密码"},
      {"login: no password", loginCheck(u("me"), QString()), "请输入邮箱 / 沐如 ID 和密码"},
      {"login: one space", loginCheck(u("me"), u(" ")), ""},
      {"register: bad mail first", registerCheck(u("me@"), QString(), QString()), "请输入正确的邮箱"},
      {"register: no code", registerCheck(ok, QString(), u("123456")), "请填写邮箱收到的验证码"},
      {"register: short code passes", registerCheck(ok, u("12"), u("123456")), ""},
      {"register: short password", registerCheck(ok, u("123456"), u("12345")), "密码至少 6 位"},
      {"register: six spaces", registerCheck(ok, u("123456"), u("      ")), ""},
      {"reset: five digits", resetCheck(u("12345"), u("abcdef"), u("abcdef"), ok), "请输入 6 位验证码"},
      {"reset: short before repeat", resetCheck(u("123456"), u("abcde"), u("x"), ok), "密码至少 6 位"},
      {"reset: repeat differs", resetCheck(u("123456"), u("abcdef"), u("abcdeg"), ok),
       "两次输入的密码不一致"},
      {"reset: no address", resetCheck(u("123456"), u("abcdef"), u("abcdef"), QString()),
       "缺少注册邮箱，请返回上一步填写"},
      {"reset: fine", resetCheck(u("123456"), u("abcdef"), u("abcdef"), ok), ""},
      {"change: no current", changeCheck(QString(), u("abcdef"), u("abcdef"), u("1")), "请填写当前密码"},
      {"change: short", changeCheck(u(" "), u("abc"), u("abc"), u("1")), "新密码至少 6 位"},
      {"change: repeat", changeCheck(u(" "), u("abcdef"), u("abcdeF"), u("1")), "两次输入的新密码不一致"},
      {"change: signed out last", changeCheck(u(" "), u("abcdef"), u("abcdef"), QString()),
       "登录状态已失效，请重新登录"},
      {"change: fine", changeCheck(u(" "), u("abcdef"), u("abcdef"), u("1")), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, u(c.expected)) << c.form;
}

TEST(AccountRulesTest, AFailureShowsTheServiceMessageOrTheErrorText) {
  EXPECT_EQ(failureText(std::make_exception_ptr(ApiException(u("账号或密码错误")))), u("账号或密码错误"));
  EXPECT_EQ(failureText(std::make_exception_ptr(std::runtime_error("Exception: 坏了"))), u("坏了"));
  EXPECT_EQ(failureText(std::make_exception_ptr(std::runtime_error("plain"))), u("plain"));
}

TEST(AccountRulesTest, TheCountdownRunsDownOncePerSecondAndStops) {
  ManualClock clock;
  CodeCountdown countdown(&clock);
  int notes = 0;
  QObject::connect(&countdown, &CodeCountdown::changed, [&] { ++notes; });
  countdown.start();
  EXPECT_EQ(countdown.seconds(), 60);
  clock.advance(std::chrono::seconds(1));
  EXPECT_EQ(countdown.seconds(), 59);
  clock.advance(std::chrono::seconds(58));
  EXPECT_EQ(countdown.seconds(), 1);
  EXPECT_TRUE(countdown.running());
  clock.advance(std::chrono::seconds(1));
  EXPECT_EQ(countdown.seconds(), 0);
  EXPECT_FALSE(countdown.running());
  EXPECT_EQ(clock.activeTimers(), 0);
  clock.advance(std::chrono::seconds(5));
  EXPECT_EQ(countdown.seconds(), 0);
  EXPECT_EQ(notes, 61);
  // A count that goes with its page leaves no timer.
  {
    CodeCountdown other(&clock);
    other.start();
    EXPECT_EQ(clock.activeTimers(), 1);
  }
  EXPECT_EQ(clock.activeTimers(), 0);
}

}  // namespace
