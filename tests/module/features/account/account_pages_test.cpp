// The account pages driven as a user would, in a real navigator against a loopback server:
// sign-in, registration with its code pill, the three password pages, the welcome page and the
// privacy consent.
#include "account_fixture.h"

#include "core/storage/storage_service.h"
#include "design/motion.h"
#include "desktop/gates/desktop_consent_page.h"
#include "desktop/gates/gate_kit.h"
#include "features/account/account_rules.h"
#include "features/account/login_page.h"
#include "features/account/login_page_state.h"
#include "features/account/password_page_states.h"
#include "features/account/password_pages.h"
#include "features/account/privacy_consent_page.h"
#include "features/account/privacy_consent_page_state.h"
#include "features/account/register_page.h"
#include "features/account/register_page_state.h"
#include "features/account/welcome_page.h"

#include <QAbstractButton>
#include <QDialog>

using namespace halvo;
using namespace halvo::account;
using namespace halvo::test;
using namespace std::chrono_literals;

namespace {

QString u(const char* t) { return QString::fromUtf8(t); }

const char* kSignedIn = R"({"code":0,"moru_id":"10001","data":{"nickname":"小禾"}})";

class AccountPagesTest : public AccountFixture {};

// ---- Sign-in

TEST_F(AccountPagesTest, SignInSendsTheTrimmedAccountAndThePasswordAsTypedThenEntersTheApp) {
  answer("/login", kSignedIn);
  open(new WelcomePage);
  auto* page = open(new LoginPage);
  type(page->accountField(), u("  me@halvo.cn "));
  type(page->passwordField(), u(" "));
  submit(page->passwordField());
  EXPECT_TRUE(page->state()->busy());
  until([&] { return stack() == QStringList{u("MainShellPage")}; });
  const auto bodies = bodiesTo("/login");
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_EQ(bodies[0].value("account").toString(), u("me@halvo.cn"));
  EXPECT_EQ(bodies[0].value("password").toString(), u(" "));
  EXPECT_TRUE(auth.loggedIn());
  EXPECT_EQ(storage.getString(QString::fromLatin1(kLastAccountKey)), u("me@halvo.cn"));
  // The main shell is the only page: nothing to go back to.
  EXPECT_FALSE(navigator->canPop());
}

TEST_F(AccountPagesTest, ASignInThatEndsAfterThePageClosedStillEntersTheApp) {
  answer("/login", kSignedIn);
  open(new WelcomePage);
  auto* page = open(new LoginPage);
  type(page->accountField(), u("me@halvo.cn"));
  type(page->passwordField(), u("secret"));
  click(page->loginButton());
  navigator->pop(QVariant());
  until([&] { return stack() == QStringList{u("MainShellPage")}; });
  EXPECT_TRUE(auth.loggedIn());
}

TEST_F(AccountPagesTest, InTheDesktopProgramTheAccountPagesStepAsideForTheRoot) {
  // The desktop root follows the session itself: no mobile shell goes into its window.
  AppRoutes::setUnknownOpensRootGate(false);
  answer("/login", kSignedIn);
  navigator->pushNamed(QStringLiteral("/"));
  auto* page = open(new LoginPage);
  type(page->accountField(), u("me@halvo.cn"));
  type(page->passwordField(), u("secret"));
  click(page->loginButton());
  until([&] { return stack() == QStringList{u("RootGate")}; });
  EXPECT_TRUE(auth.loggedIn());
}

TEST_F(AccountPagesTest, MissingInputsShowTheLineAndSendNothing) {
  auto* page = open(new LoginPage);
  const std::pair<QString, QString> cases[] = {{u("   "), u("pw")}, {u("me"), QString()}};
  for (const auto& [account, password] : cases) {
    type(page->accountField(), account);
    type(page->passwordField(), password);
    click(page->loginButton());
    EXPECT_EQ(page->errorLine()->text(), u("请输入邮箱 / 沐如 ID 和密码"));
  }
  EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(AccountPagesTest, AFailedSignInKeepsTheFormAndTypingClearsTheLine) {
  answer("/login", R"({"code":1,"message":"账号或密码错误"})");
  auto* page = open(new LoginPage);
  type(page->accountField(), u("me@halvo.cn"));
  type(page->passwordField(), u("wrong"));
  click(page->loginButton());
  until([&] { return !page->state()->busy(); });
  EXPECT_EQ(page->errorLine()->text(), u("账号或密码错误"));
  EXPECT_EQ(page->accountField()->lineEdit()->text(), u("me@halvo.cn"));
  EXPECT_EQ(page->passwordField()->lineEdit()->text(), u("wrong"));
  EXPECT_TRUE(page->loginButton()->buttonEnabled());
  EXPECT_FALSE(auth.loggedIn());
  type(page->passwordField(), u("x"));
  EXPECT_TRUE(page->errorLine()->text().isEmpty());
}

TEST_F(AccountPagesTest, TheRememberedAccountIsFilledInAndThePasswordIsObscured) {
  halvo::waitFor(storage.setString(QString::fromLatin1(kLastAccountKey), u("10086")));
  auto* page = open(new LoginPage);
  EXPECT_EQ(page->accountField()->lineEdit()->text(), u("10086"));
  EXPECT_EQ(page->passwordField()->lineEdit()->echoMode(), QLineEdit::Password);
  halvo::waitFor(storage.setString(QString::fromLatin1(kLastAccountKey), QString()));
  auto* second = open(new LoginPage);
  EXPECT_TRUE(second->accountField()->lineEdit()->text().isEmpty());
}

TEST_F(AccountPagesTest, TheLinksOpenRegistrationAndRecoveryAbove) {
  auto* page = open(new LoginPage);
  click(page->registerLink());
  settleWidgets();
  EXPECT_EQ(stack(), (QStringList{u("LoginPage"), u("RegisterPage")}));
  navigator->pop(QVariant());
  click(page->forgotLink());
  settleWidgets();
  EXPECT_EQ(stack(), (QStringList{u("LoginPage"), u("ForgotPasswordPage")}));
}

// ---- Registration

TEST_F(AccountPagesTest, TheCodePillCountsDownAfterAnAcceptedRequestOnly) {
  answer("/send_register_code", R"({"code":1,"message":"发送太频繁"})");
  auto* page = open(new RegisterPage(&clock));
  type(page->emailField(), u("bad@"));
  click(page->codePill());
  EXPECT_EQ(page->errorLine()->text(), u("请输入正确的邮箱"));
  EXPECT_EQ(server.requestCount(), 0u);

  type(page->emailField(), u(" new@halvo.cn "));
  click(page->codePill());
  EXPECT_EQ(page->codePill()->label(), u("发送中"));
  until([&] { return !page->state()->sending(); });
  EXPECT_EQ(page->errorLine()->text(), u("发送太频繁"));
  EXPECT_EQ(page->codePill()->label(), u("获取验证码"));

  answer("/send_register_code", R"({"code":0})");
  click(page->codePill());
  until([&] { return !page->state()->sending(); });
  EXPECT_EQ(bodiesTo("/send_register_code").back().value("email").toString(), u("new@halvo.cn"));
  EXPECT_EQ(page->codePill()->label(), u("60s"));
  EXPECT_EQ(page->codePill()->role(), design::PaletteRole::InkFaint);
  clock.advance(1s);
  EXPECT_EQ(page->codePill()->label(), u("59s"));
  // A tap while counting sends nothing.
  click(page->codePill());
  settleWidgets();
  EXPECT_EQ(bodiesTo("/send_register_code").size(), 2u);
  clock.advance(59s);
  EXPECT_EQ(page->codePill()->label(), u("获取验证码"));
  EXPECT_EQ(page->codePill()->role(), design::PaletteRole::Accent);
  EXPECT_EQ(clock.activeTimers(), 0);
}

TEST_F(AccountPagesTest, LeavingDuringTheCountdownStopsItsTimer) {
  open(new WelcomePage);
  auto* page = open(new RegisterPage(&clock));
  type(page->emailField(), u("new@halvo.cn"));
  click(page->codePill());
  until([&] { return page->state()->countdown() == 60; });
  EXPECT_EQ(clock.activeTimers(), 1);
  navigator->pop(QVariant());
  settleWidgets();
  EXPECT_EQ(clock.activeTimers(), 0);
  auto* again = open(new RegisterPage(&clock));
  EXPECT_EQ(again->codePill()->label(), u("获取验证码"));
}

TEST_F(AccountPagesTest, TheCodeInputTakesSixDigitsOnly) {
  auto* page = open(new RegisterPage(&clock));
  type(page->codeField(), u("12a3456789"));
  EXPECT_EQ(page->codeField()->lineEdit()->text(), u("123456"));
}

TEST_F(AccountPagesTest, RegistrationSendsTheFormAndEntersTheApp) {
  answer("/register", R"({"code":0,"data":{"moru_id":"10002","status":"approved"}})");
  auto* page = open(new RegisterPage(&clock));
  type(page->emailField(), u(" new@halvo.cn "));
  type(page->codeField(), u("123456"));
  type(page->passwordField(), u("      "));
  submit(page->passwordField());
  until([&] { return stack() == QStringList{u("MainShellPage")}; });
  const auto bodies = bodiesTo("/register");
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_EQ(bodies[0].value("email").toString(), u("new@halvo.cn"));
  EXPECT_EQ(bodies[0].value("password").toString(), u("      "));
  EXPECT_EQ(bodies[0].value("nickname").toString(), QString());
  EXPECT_EQ(bodies[0].value("code").toString(), u("123456"));
  EXPECT_EQ(auth.moruId(), u("10002"));
}

TEST_F(AccountPagesTest, RegistrationChecksComeFirstAndAReplyWithoutANumberKeepsThePage) {
  auto* page = open(new RegisterPage(&clock));
  type(page->emailField(), u("new@halvo.cn"));
  click(page->registerButton());
  EXPECT_EQ(page->errorLine()->text(), u("请填写邮箱收到的验证码"));
  type(page->codeField(), u("12"));
  type(page->passwordField(), u("12345"));
  click(page->registerButton());
  EXPECT_EQ(page->errorLine()->text(), u("密码至少 6 位"));
  EXPECT_EQ(server.requestCount(), 0u);

  answer("/register", R"({"code":0,"data":{"status":"approved"}})");
  type(page->passwordField(), u("123456"));
  click(page->registerButton());
  until([&] { return !page->state()->busy(); });
  EXPECT_EQ(page->errorLine()->text(), u(AuthService::kRegisterFailedMessage));
  EXPECT_EQ(stack(), QStringList{u("RegisterPage")});
  EXPECT_TRUE(auth.moruId().isEmpty());
  EXPECT_FALSE(auth.loggedIn());
}

TEST_F(AccountPagesTest, ToSignInReplacesTheRegistrationPage) {
  auto* login = open(new LoginPage);
  click(login->registerLink());
  settleWidgets();
  auto* reg = qobject_cast<RegisterPage*>(navigator->currentPage());
  ASSERT_TRUE(reg);
  click(reg->loginLink());
  settleWidgets();
  EXPECT_EQ(stack(), (QStringList{u("LoginPage"), u("LoginPage")}));
}

// ---- Password pages

TEST_F(AccountPagesTest, TheForgotPageMailsACodeAndLeadsOnWithTheTrimmedAddress) {
  auto* page = open(new ForgotPasswordPage(&clock));
  type(page->emailField(), u("nobody"));
  click(page->nextButton());
  EXPECT_EQ(page->errorLine()->text(), u("请输入正确的邮箱"));
  type(page->emailField(), u(" name@ "));
  click(page->sendBar());
  until([&] { return page->state()->countdown() == 60; });
  EXPECT_EQ(bodiesTo("/send_reset_code").at(0).value("email").toString(), u("name@"));
  EXPECT_EQ(page->sendBar()->label(), u("60 秒后可重发"));
  click(page->nextButton());
  settleWidgets();
  auto* reset = qobject_cast<ResetPasswordPage*>(navigator->currentPage());
  ASSERT_TRUE(reset);
  EXPECT_EQ(reset->email(), u("name@"));
  ASSERT_TRUE(reset->addressLine());
  // Back to step 1: as it was, its countdown still running.
  navigator->pop(QVariant());
  clock.advance(1s);
  EXPECT_EQ(page->sendBar()->label(), u("59 秒后可重发"));
}

TEST_F(AccountPagesTest, AResetChecksItsFormAndEndsOnTheSignInPageAlone) {
  open(new ForgotPasswordPage(&clock));
  navigator->pushNamed(QString::fromLatin1(kResetRoute),
                       QJsonObject{{QStringLiteral("email"), u("me@halvo.cn")}});
  settleWidgets();
  auto* page = qobject_cast<ResetPasswordPage*>(navigator->currentPage());
  ASSERT_TRUE(page);
  type(page->codeField(), u("12345"));
  click(page->resetButton());
  EXPECT_EQ(page->errorLine()->text(), u("请输入 6 位验证码"));
  type(page->codeField(), u("123456"));
  type(page->passwordField(), u("abcdef"));
  type(page->repeatField(), u("abcdeg"));
  click(page->resetButton());
  EXPECT_EQ(page->errorLine()->text(), u("两次输入的密码不一致"));
  EXPECT_EQ(server.requestCount(), 0u);
  type(page->repeatField(), u("abcdef"));
  submit(page->repeatField());
  until([&] { return stack() == QStringList{u("LoginPage")}; });
  const auto bodies = bodiesTo("/reset_password");
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_EQ(bodies[0].value("email").toString(), u("me@halvo.cn"));
  EXPECT_EQ(bodies[0].value("code").toString(), u("123456"));
  EXPECT_EQ(bodies[0].value("new_password").toString(), u("abcdef"));
}

TEST_F(AccountPagesTest, AResetWithoutAnAddressIsNotSent) {
  auto* page = open(new ResetPasswordPage(QString()));
  EXPECT_FALSE(page->addressLine());
  type(page->codeField(), u("123456"));
  type(page->passwordField(), u("abcdef"));
  type(page->repeatField(), u("abcdef"));
  click(page->resetButton());
  settleWidgets();
  EXPECT_EQ(page->errorLine()->text(), u("缺少注册邮箱，请返回上一步填写"));
  EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(AccountPagesTest, AChangedPasswordEndsTheSessionAndLeadsToSignIn) {
  halvo::waitFor(storage.setString(QStringLiteral("moru_id"), u("10001")));
  auth.setUserInfo(UserInfo::fromJson(QJsonObject{{QStringLiteral("nickname"), u("小禾")}}));
  open(new WelcomePage);
  auto* page = open(new ChangePasswordPage);
  type(page->currentField(), u(" "));
  type(page->passwordField(), u("newpass"));
  type(page->repeatField(), u("newpass"));
  click(page->saveButton());
  until([&] { return stack() == QStringList{u("LoginPage")}; });
  const auto bodies = bodiesTo("/change_password");
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_EQ(bodies[0].value("moru_id").toString(), u("10001"));
  EXPECT_EQ(bodies[0].value("old_password").toString(), u(" "));
  EXPECT_EQ(bodies[0].value("new_password").toString(), u("newpass"));
  EXPECT_TRUE(auth.moruId().isEmpty());
  EXPECT_FALSE(auth.user().has_value());
}

TEST_F(AccountPagesTest, AChangeIsNotSentWhenSignedOutOrRefusedAndKeepsTheForm) {
  auto* page = open(new ChangePasswordPage);
  type(page->currentField(), u("old"));
  type(page->passwordField(), u("newpass"));
  type(page->repeatField(), u("newpass"));
  click(page->saveButton());
  EXPECT_EQ(page->errorLine()->text(), u("登录状态已失效，请重新登录"));
  EXPECT_EQ(server.requestCount(), 0u);

  halvo::waitFor(storage.setString(QStringLiteral("moru_id"), u("10001")));
  answer("/change_password", R"({"code":1,"message":"原密码不对"})");
  click(page->saveButton());
  until([&] { return !page->state()->busy(); });
  EXPECT_EQ(page->errorLine()->text(), u("原密码不对"));
  EXPECT_EQ(auth.moruId(), u("10001"));
  EXPECT_EQ(page->currentField()->lineEdit()->text(), u("old"));
}

// ---- Welcome

TEST_F(AccountPagesTest, TheWelcomeGlowStaysInItsBounds) {
  for (const double v : {0.0, 0.25, 0.5, 1.0}) {
    const double opacity = WelcomeBrandMark::glowOpacity(v);
    const double scale = WelcomeBrandMark::glowScale(v);
    EXPECT_GE(opacity, 0.5);
    EXPECT_LE(opacity, 0.95 + 1e-9);
    EXPECT_GE(scale, 0.94);
    EXPECT_LE(scale, 1.08 + 1e-9);
  }
  EXPECT_DOUBLE_EQ(WelcomeBrandMark::glowOpacity(1), 0.95);
  EXPECT_DOUBLE_EQ(WelcomeBrandMark::glowScale(1), 1.08);
  auto* page = open(new WelcomePage);
  ASSERT_TRUE(page->brandMark()->controller());
  EXPECT_TRUE(page->brandMark()->controller()->isRunning());
  EXPECT_EQ(page->brandMark()->controller()->duration(), WelcomeBrandMark::kBreathMs);
}

TEST_F(AccountPagesTest, WelcomeOpensRegistrationAndSignInAboveAndBrowsingLeavesTheRootAlone) {
  auto* page = open(new WelcomePage);
  click(page->startButton());
  settleWidgets();
  EXPECT_EQ(stack(), (QStringList{u("WelcomePage"), u("RegisterPage")}));
  navigator->pop(QVariant());
  click(page->loginButton());
  settleWidgets();
  EXPECT_EQ(stack(), (QStringList{u("WelcomePage"), u("LoginPage")}));
  navigator->pop(QVariant());
  settleWidgets();
  click(page->browseLink());
  settleWidgets();
  EXPECT_EQ(stack(), QStringList{u("RootGate")});
}

// ---- Privacy consent

TEST_F(AccountPagesTest, TwoQuickAgreesStoreTheConsentOnceAndReplaceThePageOnce) {
  auto* page = open(new PrivacyConsentPage);
  click(page->agreeButton());
  EXPECT_TRUE(page->state()->busy());
  EXPECT_EQ(page->agreeButton()->label(), u("正在进入…"));
  click(page->agreeButton());
  page->state()->agree();
  until([&] { return stack() == QStringList{u("RootGate")}; });
  spinFor(50);
  EXPECT_TRUE(storage.getBool(QString::fromLatin1(kConsentKey)));
  EXPECT_EQ(rootsBuilt, 1);
  EXPECT_FALSE(notifications.isPolling());
}

TEST_F(AccountPagesTest, AgreeingWithAStoredUserStartsThePolling) {
  halvo::waitFor(storage.setString(QStringLiteral("moru_id"), u("10001")));
  auto* page = open(new PrivacyConsentPage);
  click(page->agreeButton());
  until([&] { return stack() == QStringList{u("RootGate")}; });
  EXPECT_TRUE(auth.loggedIn());
  EXPECT_TRUE(notifications.isPolling());
}

TEST_F(AccountPagesTest, TheBusyStateEndsWithTheAgreeAction) {
  // The page stays when it is not its navigator's to replace (e.g. shown on its own).
  QWidget holder;
  Provider::on(&holder)->provide<StorageService>(&storage);
  new design::DQ(design::DPalette(false, QColor(0x7A, 0x99, 0x88)), &holder);
  auto* page = new PrivacyConsentPage(&holder);
  holder.show();
  settleWidgets();
  page->state()->agree();
  until([&] { return !page->state()->busy(); });
  EXPECT_TRUE(page->agreeButton()->buttonEnabled());
  EXPECT_EQ(page->agreeButton()->label(), u("同意并继续"));
}

TEST_F(AccountPagesTest, RefusingAsksAndOnlyLeavesOnExitWithoutStoringConsent) {
  int quits = 0;
  desktop::DesktopQuitHandle quit([&quits]() -> Task<> {
    ++quits;
    co_return;
  });
  Provider::on(root.get())->provide<desktop::DesktopQuitHandle>(&quit);
  auto* page = open(new PrivacyConsentPage);
  for (const bool leave : {false, true}) {
    click(page->rejectButton());
    until([] { return AppUi::confirmDialog() != nullptr; });
    const auto buttons = AppUi::confirmDialog()->findChildren<QAbstractButton*>();
    QAbstractButton* choice = nullptr;
    for (QAbstractButton* b : buttons)
      if (b->text() == (leave ? u("退出") : u("再想想"))) choice = b;
    ASSERT_TRUE(choice);
    click(choice);
    until([] { return AppUi::confirmDialog() == nullptr; });
    EXPECT_EQ(quits, leave ? 1 : 0);
    EXPECT_FALSE(page->state()->busy());
  }
  EXPECT_FALSE(storage.getBool(QString::fromLatin1(kConsentKey)));
}

TEST_F(AccountPagesTest, ADocumentThatCannotBeOpenedSaysSo) {
  QStringList opened;
  desktop::setUrlLauncher([&](const QUrl& url) -> bool {
    opened << url.toString();
    if (url.path() == QLatin1String("/terms")) throw std::runtime_error("no browser");
    return true;
  });
  auto* page = open(new PrivacyConsentPage);
  click(page->privacyLink());
  EXPECT_TRUE(shownToastText().isEmpty());
  click(page->termsLink());
  EXPECT_EQ(shownToastText(), u("打开失败，请检查网络或浏览器"));
  desktop::setUrlLauncher({});
  EXPECT_EQ(opened, (QStringList{u("https://halvo.space/privacy"), u("https://halvo.space/terms")}));
}

}  // namespace
