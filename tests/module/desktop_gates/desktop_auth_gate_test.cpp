#include "desktop/gates/desktop_auth_gate.h"

#include "design/glass_dialog.h"
#include "design/paper_field.h"
#include "desktop/gates/gate_kit.h"
#include "desktop/gates/wechat_login_dialog.h"
#include "gate_fixture.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QJsonDocument>
#include <QLineEdit>
#include <QVBoxLayout>

#include <atomic>

using halvo::AppUi;
using halvo::desktop::DesktopAuthGate;
using halvo::desktop::WechatLoginDialog;
using namespace halvo::test;
using namespace std::chrono_literals;

namespace {

class AuthGateTest : public GateFixture {
protected:
  void makeGate() {
    gate = new DesktopAuthGate(root.get(), &clock);
    auto* l = new QVBoxLayout(root.get());
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(gate);
    gate->show();
    settleWidgets();
  }
  // Replaces the field's text by typing, as a user would.
  void type(halvo::design::PaperField* field, const QString& text) {
    QLineEdit* edit = field->lineEdit();
    if (!edit->text().isEmpty()) {
      QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClick(edit, Qt::Key_Backspace);
    }
    for (const QChar ch : text) {
      // keyClicks knows only ASCII keys; other characters arrive as text, as from an input method.
      QTest::sendKeyEvent(QTest::Click, edit,
                          ch.unicode() < 128 ? Qt::Key(ch.toUpper().unicode()) : Qt::Key_unknown, QString(ch),
                          Qt::NoModifier);
    }
    ASSERT_EQ(edit->text(), text);
  }
  // Waits for the running call to come back.
  void waitIdle() {
    ASSERT_TRUE(spinUntil([&] { return !gate->busy(); }));
    settleWidgets();
  }

  DesktopAuthGate* gate = nullptr;
};

TEST_F(AuthGateTest, SignInTrimsTheAccountKeepsThePasswordAndRemembersTheAccount) {
  routes({{"/login", R"({"code":0,"moru_id":"42","data":{"nickname":"远方"}})"}});
  makeGate();
  type(gate->accountField(), QStringLiteral("  me@halvo.cn "));
  type(gate->passwordField(), QStringLiteral(" pass word "));
  QTest::keyClick(gate->passwordField()->lineEdit(), Qt::Key_Return);
  EXPECT_TRUE(gate->busy());
  EXPECT_FALSE(gate->mainButton()->isEnabled());
  EXPECT_FALSE(gate->wechatButton()->isEnabled());
  waitIdle();
  const auto logins = requestsTo("/login");
  ASSERT_EQ(logins.size(), 1u);
  EXPECT_EQ(bodyOf(logins[0]).value("account").toString(), QStringLiteral("me@halvo.cn"));
  EXPECT_EQ(bodyOf(logins[0]).value("password").toString(), QStringLiteral(" pass word "));
  EXPECT_TRUE(auth.loggedIn());
  EXPECT_EQ(shownToastText(), QStringLiteral("登录成功"));
  spinUntil([&] { return !storage.getString(DesktopAuthGate::kLastAccountKey).isEmpty(); });
  EXPECT_EQ(storage.getString(DesktopAuthGate::kLastAccountKey), QStringLiteral("me@halvo.cn"));
  EXPECT_TRUE(gate->mainButton()->isEnabled());
}

TEST_F(AuthGateTest, TheLastAccountIsFilledInAgain) {
  halvo::waitFor(storage.setString(DesktopAuthGate::kLastAccountKey, QStringLiteral("10086")));
  makeGate();
  EXPECT_EQ(gate->accountField()->lineEdit()->text(), QStringLiteral("10086"));
}

TEST_F(AuthGateTest, MissingInputsAreReportedBeforeAnyCall) {
  struct Case {
    int tab;
    QString account, password, nickname, code;
    QString message;
  };
  const QString fill = QStringLiteral("请把信息填完整");
  const Case cases[] = {
      {0, QStringLiteral("   "), QStringLiteral("pw"), {}, {}, QStringLiteral("请填写账号和密码")},
      {0, QStringLiteral("a@b.c"), QString(), {}, {}, QStringLiteral("请填写账号和密码")},
      {1, QStringLiteral("a@b.c"), QStringLiteral("pw"), QStringLiteral("  "), QStringLiteral("1234"), fill},
      {1, QStringLiteral("a@b.c"), QStringLiteral("pw"), QStringLiteral("禾"), QStringLiteral(" "), fill},
      {1, QString(), QStringLiteral("pw"), QStringLiteral("禾"), QStringLiteral("1234"), fill},
  };
  makeGate();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message.toStdString() + " tab " + std::to_string(c.tab));
    AppUi::dismissTransient();
    click(c.tab == 0 ? gate->signInTab() : gate->registerTab());
    type(gate->accountField(), c.account);
    type(gate->passwordField(), c.password);
    if (c.tab == 1) {
      type(gate->nicknameField(), c.nickname);
      type(gate->codeField(), c.code);
    }
    click(gate->mainButton());
    EXPECT_EQ(shownToastText(), c.message);
    EXPECT_FALSE(gate->busy());
  }
  EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(AuthGateTest, FailuresShowTheServiceMessageOrTheFallbackAndKeepTheForm) {
  struct Case {
    int tab;
    int status;
    std::string body;
    QString message;
  };
  const Case cases[] = {
      {0, 200, R"({"code":1,"message":"密码不对"})", QStringLiteral("密码不对")},
      {0, 200, R"({"code":0,"data":{}})", QStringLiteral("登录失败，请重试")},  // no user number
      {1, 200, R"({"code":1,"message":"验证码错误"})", QStringLiteral("验证码错误")},
  };
  makeGate();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message.toStdString());
    reply(c.status, c.body);
    AppUi::dismissTransient();
    click(c.tab == 0 ? gate->signInTab() : gate->registerTab());
    type(gate->accountField(), QStringLiteral("me@halvo.cn"));
    type(gate->passwordField(), QStringLiteral("pw"));
    if (c.tab == 1) {
      type(gate->nicknameField(), QStringLiteral("禾"));
      type(gate->codeField(), QStringLiteral("1234"));
    }
    click(gate->mainButton());
    waitIdle();
    EXPECT_EQ(shownToastText(), c.message);
    EXPECT_FALSE(auth.loggedIn());
    EXPECT_EQ(gate->accountField()->lineEdit()->text(), QStringLiteral("me@halvo.cn"));
    EXPECT_TRUE(gate->mainButton()->isEnabled());
  }
  EXPECT_TRUE(storage.getString(DesktopAuthGate::kLastAccountKey).isEmpty());
}

TEST_F(AuthGateTest, RegistrationSignsInWithTrimmedFieldsAndRemembersNothing) {
  routes({{"/register", R"({"code":0,"data":{"moru_id":"31"}})"}});
  makeGate();
  click(gate->registerTab());
  EXPECT_EQ(gate->mainButton()->text(), QStringLiteral("注册并登录"));
  EXPECT_EQ(gate->accountField()->lineEdit()->placeholderText(), QStringLiteral("邮箱"));
  EXPECT_FALSE(gate->wechatButton()->isVisible());
  type(gate->accountField(), QStringLiteral(" new@halvo.cn "));
  type(gate->passwordField(), QStringLiteral(" pw "));
  type(gate->nicknameField(), QStringLiteral(" 小禾 "));
  type(gate->codeField(), QStringLiteral(" 123456 "));
  QTest::keyClick(gate->passwordField()->lineEdit(), Qt::Key_Return);
  EXPECT_EQ(server.requestCount(), 0u) << "Enter signs in only on the sign-in tab";
  click(gate->mainButton());
  waitIdle();
  const auto sent = requestsTo("/register");
  ASSERT_EQ(sent.size(), 1u);
  const QJsonObject body = bodyOf(sent[0]);
  EXPECT_EQ(body.value("email").toString(), QStringLiteral("new@halvo.cn"));
  EXPECT_EQ(body.value("password").toString(), QStringLiteral(" pw "));
  EXPECT_EQ(body.value("nickname").toString(), QStringLiteral("小禾"));
  EXPECT_EQ(body.value("code").toString(), QStringLiteral("123456"));
  EXPECT_TRUE(auth.loggedIn());
  EXPECT_EQ(shownToastText(), QStringLiteral("注册成功，已自动登录"));
  spinFor(50);
  EXPECT_TRUE(storage.getString(DesktopAuthGate::kLastAccountKey).isEmpty());
}

TEST_F(AuthGateTest, SwitchingTabsHidesThePasswordAgainAndKeepsTheTexts) {
  makeGate();
  type(gate->accountField(), QStringLiteral("me"));
  type(gate->passwordField(), QStringLiteral("secret"));
  EXPECT_EQ(gate->passwordField()->lineEdit()->echoMode(), QLineEdit::Password);
  click(gate->eyeButton());
  EXPECT_FALSE(gate->obscure());
  EXPECT_EQ(gate->passwordField()->lineEdit()->echoMode(), QLineEdit::Normal);
  click(gate->registerTab());
  EXPECT_TRUE(gate->obscure());
  EXPECT_EQ(gate->passwordField()->lineEdit()->echoMode(), QLineEdit::Password);
  click(gate->signInTab());
  EXPECT_EQ(gate->accountField()->lineEdit()->text(), QStringLiteral("me"));
  EXPECT_EQ(gate->passwordField()->lineEdit()->text(), QStringLiteral("secret"));
  EXPECT_EQ(gate->accountField()->lineEdit()->placeholderText(), QStringLiteral("邮箱 / 账号"));
}

TEST_F(AuthGateTest, ACodeNeedsAnAtSignAndThenCountsDownFromSixty) {
  routes({});
  makeGate();
  click(gate->registerTab());
  for (const QString& text : {QStringLiteral("halvo.cn"), QStringLiteral("  ")}) {
    AppUi::dismissTransient();
    type(gate->accountField(), text);
    click(gate->codeButton());
    EXPECT_EQ(shownToastText(), QStringLiteral("请先填写正确的邮箱"));
  }
  EXPECT_EQ(server.requestCount(), 0u);

  type(gate->accountField(), QStringLiteral(" x@y "));  // any text with an at sign passes
  click(gate->codeButton());
  waitIdle();
  const auto sent = requestsTo("/send_register_code");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(bodyOf(sent[0]).value("email").toString(), QStringLiteral("x@y"));
  EXPECT_EQ(shownToastText(), QStringLiteral("验证码已发送到邮箱"));
  EXPECT_EQ(gate->codeButton()->text(), QStringLiteral("60s"));
  EXPECT_FALSE(gate->codeButton()->isEnabled());
  clock.advance(1s);
  EXPECT_EQ(gate->codeButton()->text(), QStringLiteral("59s"));
  clock.advance(58s);
  EXPECT_EQ(gate->codeButton()->text(), QStringLiteral("1s"));
  clock.advance(1s);
  EXPECT_EQ(gate->codeButton()->text(), QStringLiteral("获取验证码"));
  EXPECT_TRUE(gate->codeButton()->isEnabled());
  EXPECT_EQ(clock.activeTimers(), 0);
}

TEST_F(AuthGateTest, AFailedCodeRequestStartsNoCountdown) {
  reply(200, R"({"code":1,"message":"发太频繁了"})");
  makeGate();
  click(gate->registerTab());
  type(gate->accountField(), QStringLiteral("x@y.cn"));
  click(gate->codeButton());
  waitIdle();
  EXPECT_EQ(shownToastText(), QStringLiteral("发太频繁了"));
  EXPECT_EQ(gate->countdown(), 0);
  EXPECT_TRUE(gate->codeButton()->isEnabled());
}

// The QR dialog against the real endpoints: the code, the polls and the sign-in with the token.
class WechatDialogTest : public AuthGateTest {
protected:
  void SetUp() override {
    server.setHandler([this](const RecordedRequest& r) {
      if (r.path == "/wx_login/qrcode")
        return CannedResponse{
            200, R"({"code":0,"data":{"session_id":"s1","qrcode_url":"data:image/png;base64,)" + pngBase64() +
                     R"("}})"};
      if (r.path == "/wx_login/poll") {
        if (holdPolls) pollGate.waiter()();
        std::lock_guard lock(mutex);
        return CannedResponse{pollStatus, pollBody};
      }
      if (r.path == "/wx_login")
        return CannedResponse{200, R"({"code":0,"moru_id":"9","data":{"nickname":"禾"}})"};
      return CannedResponse{200, R"({"code":0})"};
    });
    makeGate();
    click(gate->wechatButton());
    ASSERT_TRUE(gate->wechatDialog());
    dialog = gate->wechatDialog();
    ASSERT_TRUE(spinUntil([&] { return !dialog->loading(); }));
  }
  static std::string pngBase64() {
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(Qt::black);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return bytes.toBase64().toStdString();
  }
  void answerPolls(int status, std::string body) {
    std::lock_guard lock(mutex);
    pollStatus = status;
    pollBody = std::move(body);
  }
  // One tick of the poll timer, and its answer handled.
  void tick() {
    const int before = dialog->answeredPolls();
    clock.advance(std::chrono::milliseconds(WechatLoginDialog::kPollMs));
    spinUntil([&] { return !dialog || dialog->answeredPolls() > before; });
    settleWidgets();
  }

  QPointer<WechatLoginDialog> dialog;
  std::mutex mutex;
  int pollStatus = 200;
  std::string pollBody = R"({"code":0,"data":{"status":"waiting"}})";
  std::atomic<bool> holdPolls{false};
  ReplyGate pollGate;
};

TEST_F(WechatDialogTest, AnUnconfirmedCodeExpiresAfterTheThirtyFirstAnswer) {
  EXPECT_EQ(dialog->sessionId(), QStringLiteral("s1"));
  EXPECT_EQ(dialog->statusText(), QStringLiteral("等待扫码…"));
  for (int i = 0; i < 30; ++i) tick();
  EXPECT_TRUE(dialog->polling());
  EXPECT_EQ(dialog->status(), QStringLiteral("waiting"));
  tick();
  EXPECT_FALSE(dialog->polling());
  EXPECT_EQ(dialog->status(), QStringLiteral("expired"));
  EXPECT_EQ(dialog->statusText(), QStringLiteral("二维码已过期，"));
  EXPECT_TRUE(dialog->renewButton()->isVisible());
  clock.advance(30s);
  spinFor(50);
  EXPECT_EQ(requestsTo("/wx_login/poll").size(), 31u);

  click(dialog->renewButton());  // starts again from a new code
  ASSERT_TRUE(spinUntil([&] { return dialog->polling(); }));
  EXPECT_EQ(requestsTo("/wx_login/qrcode").size(), 2u);
  EXPECT_EQ(dialog->status(), QStringLiteral("waiting"));
}

TEST_F(WechatDialogTest, RepeatedFailedPollsEndThePolling) {
  answerPolls(500, "oops");
  for (int i = 0; i < WechatLoginDialog::kMaxFailedPolls - 1; ++i) tick();
  EXPECT_TRUE(dialog->polling()) << "a few failures are tried again";
  tick();
  EXPECT_FALSE(dialog->polling());
  EXPECT_EQ(dialog->status(), QStringLiteral("expired"));
  EXPECT_EQ(clock.activeTimers(), 0);
}

TEST_F(WechatDialogTest, AConfirmedAnswerWithoutTokenIsRefusedAndANewCodeCanBeUsed) {
  answerPolls(200, R"({"code":0,"data":{"status":"confirmed","token":""}})");
  tick();
  EXPECT_FALSE(dialog->polling());
  EXPECT_EQ(shownToastText(), QStringLiteral("登录凭证无效，请重新扫码"));
  EXPECT_EQ(dialog->status(), QStringLiteral("expired"));
  EXPECT_FALSE(dialog->finishing());
  EXPECT_TRUE(requestsTo("/wx_login").empty());
  EXPECT_FALSE(auth.loggedIn());
}

TEST_F(WechatDialogTest, AConfirmedTokenSignsInOnceAndClosesTheDialog) {
  answerPolls(200, R"({"code":0,"data":{"status":"confirmed","token":" tk "}})");
  tick();
  ASSERT_TRUE(spinUntil([&] { return shownToastText() == QStringLiteral("登录成功"); }));
  settleWidgets();
  EXPECT_TRUE(auth.loggedIn());
  EXPECT_TRUE(!dialog || dialog->closed());
  EXPECT_EQ(shownToastText(), QStringLiteral("登录成功"));
  const auto signIns = requestsTo("/wx_login");
  ASSERT_EQ(signIns.size(), 1u);
  EXPECT_EQ(bodyOf(signIns[0]).value("code").toString(), QStringLiteral("tk"));
  EXPECT_TRUE(storage.getString(DesktopAuthGate::kLastAccountKey).isEmpty());
  EXPECT_EQ(clock.activeTimers(), 0);
}

TEST_F(WechatDialogTest, ClosingWhileAPollIsOnItsWayDropsTheAnswerAndPollsNoMore) {
  holdPolls = true;
  answerPolls(200, R"({"code":0,"data":{"status":"confirmed","token":"tk"}})");
  clock.advance(std::chrono::milliseconds(WechatLoginDialog::kPollMs));
  ASSERT_TRUE(spinUntil([&] { return requestsTo("/wx_login/poll").size() == 1; }));
  click(dialog->cancelButton());
  EXPECT_EQ(clock.activeTimers(), 0);
  pollGate.release();
  spinFor(150);
  clock.advance(30s);
  spinFor(50);
  EXPECT_EQ(requestsTo("/wx_login/poll").size(), 1u);
  EXPECT_TRUE(requestsTo("/wx_login").empty()) << "the late confirmation signs nobody in";
  EXPECT_FALSE(auth.loggedIn());
}

TEST(WechatDialogReplies, ACodeReplyWithoutSessionOrPictureIsReportedAsMissing) {
  struct Case {
    QJsonObject reply;
    QString error;
  };
  const Case cases[] = {
      {QJsonObject{{"data", QJsonObject{{"session_id", "s"}}}},
       QStringLiteral("后端还没上线扫码接口，请稍后再试")},
      {QJsonObject{{"qrcode_url", "https://x/q.png"}}, QStringLiteral("后端还没上线扫码接口，请稍后再试")},
      // An inline picture: the test reaches no network, and no request outlives the dialog.
      {QJsonObject{{"sessionId", "s"}, {"qrcode_url", "data:image/png;base64,iVBORw0KGgo="}}, QString()},
  };
  halvo::ManualClock clock;
  for (const Case& c : cases) {
    WechatLoginDialog dialog([r = c.reply]() -> halvo::Task<QJsonObject> { co_return r; },
                             [](QString) -> halvo::Task<QJsonObject> { co_return QJsonObject(); },
                             [](QString) -> halvo::Task<> { co_return; }, &clock);
    dialog.requestCode();
    EXPECT_FALSE(dialog.loading());
    EXPECT_EQ(dialog.error(), c.error);
    EXPECT_EQ(dialog.polling(), c.error.isEmpty());
  }
}

}  // namespace
