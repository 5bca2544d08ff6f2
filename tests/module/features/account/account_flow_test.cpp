// Registration and sign-in against the real stand-in service (in this process, on loopback):
// the registration page asks for a code, reads nothing but what the stand-in mailed (its
// console line), registers and enters the app; after signing out, the sign-in page signs in
// with the new account; a changed password ends the session and only the new one signs in.
#include "account_fixture.h"

#include "features/account/account_rules.h"
#include "features/account/login_page.h"
#include "features/account/login_page_state.h"
#include "features/account/password_page_states.h"
#include "features/account/password_pages.h"
#include "features/account/register_page.h"
#include "features/account/register_page_state.h"
#include "standin_service.h"

#include <QRegularExpression>

#include <mutex>
#include <thread>

using namespace halvo;
using namespace halvo::account;
using namespace halvo::test;

namespace {

QString u(const char* t) { return QString::fromUtf8(t); }

class Standin {
public:
  explicit Standin(const QString& folder)
      : service_(options(folder), [this](const QString& line) {
          std::lock_guard<std::mutex> lock(mutex_);
          lines_ << line;
        }) {
    service_.bind();
    thread_ = std::thread([this] { service_.run(); });
  }
  ~Standin() {
    service_.stop();
    thread_.join();
  }
  QString baseUrl() const { return service_.baseUrl(); }
  // The newest code the stand-in mailed to the address for the purpose.
  QString mailedCode(const QString& email, const QString& purpose) {
    std::lock_guard<std::mutex> lock(mutex_);
    const QRegularExpression line(QStringLiteral("^mail to (.+): (\\w+) code (\\d{6})$"));
    for (auto it = lines_.crbegin(); it != lines_.crend(); ++it) {
      const auto m = line.match(*it);
      if (m.hasMatch() && m.captured(1) == email && m.captured(2) == purpose) return m.captured(3);
    }
    return QString();
  }

private:
  static standin::StandinOptions options(const QString& folder) {
    standin::StandinOptions o;
    o.port = 0;
    o.dataFile = folder + QStringLiteral("/standin.sqlite");
    o.logFile = folder + QStringLiteral("/requests.jsonl");
    return o;
  }
  std::mutex mutex_;
  QStringList lines_;
  standin::StandinService service_;
  std::thread thread_;
};

class AccountFlowTest : public AccountFixture {
protected:
  AccountFlowTest() : standin(dir.path()) { client.setBaseUrl(QUrl(standin.baseUrl())); }
  Standin standin;
};

TEST_F(AccountFlowTest, RegisterWithTheMailedCodeSignOutSignInChangeThePassword) {
  const QString email = u("flow@halvo.local");
  auto* reg = open(new RegisterPage(&clock));
  type(reg->emailField(), email);
  click(reg->codePill());
  until([&] { return reg->state()->countdown() == 60; });
  const QString code = standin.mailedCode(email, u("register"));
  ASSERT_EQ(code.size(), 6);
  type(reg->codeField(), code);
  type(reg->nicknameField(), u("新朋友"));
  type(reg->passwordField(), u("first-pass"));
  click(reg->registerButton());
  until([&] { return stack() == QStringList{u("MainShellPage")}; });
  const QString number = auth.moruId();
  EXPECT_FALSE(number.isEmpty());
  EXPECT_TRUE(auth.loggedIn());

  halvo::waitFor(auth.logout());
  navigator->pushNamedAndRemoveAll(QString::fromLatin1(kSignInRoute));
  settleWidgets();
  auto* login = qobject_cast<LoginPage*>(navigator->currentPage());
  ASSERT_TRUE(login);
  type(login->accountField(), email);
  type(login->passwordField(), u("first-pass"));
  click(login->loginButton());
  until([&] { return stack() == QStringList{u("MainShellPage")}; });
  EXPECT_EQ(auth.moruId(), number);

  auto* change = open(new ChangePasswordPage);
  type(change->currentField(), u("first-pass"));
  type(change->passwordField(), u("second-pass"));
  type(change->repeatField(), u("second-pass"));
  click(change->saveButton());
  until([&] { return stack() == QStringList{u("LoginPage")}; });
  EXPECT_TRUE(auth.moruId().isEmpty());

  login = qobject_cast<LoginPage*>(navigator->currentPage());
  ASSERT_TRUE(login);
  EXPECT_EQ(login->accountField()->lineEdit()->text(), email);
  type(login->passwordField(), u("first-pass"));
  click(login->loginButton());
  until([&] { return !login->state()->busy(); });
  EXPECT_EQ(login->state()->error(), u("账号或密码错误"));
  type(login->passwordField(), u("second-pass"));
  click(login->loginButton());
  until([&] { return stack() == QStringList{u("MainShellPage")}; });
  EXPECT_EQ(auth.moruId(), number);
}

}  // namespace
