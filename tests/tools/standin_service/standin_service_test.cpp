// The stand-in service as the app sees it: started as its own process on a free loopback port
// and driven by the app module's real ApiClient, Api, AuthService and NotificationService.
#include "standin_process.h"

#include "core/network/api.h"
#include "core/network/api_client.h"
#include "core/platform/clock.h"
#include "core/storage/credential_store.h"
#include "core/storage/storage_service.h"
#include "core/storage/user_keys.h"
#include "design/paper_field.h"
#include "desktop/widgets/letters_home/jianxia_home_state.h"
#include "features/home/home_page_state.h"
#include "features/reflection/growth_state.h"
#include "features/tipcase/tipcase_detail_state.h"
#include "features/tipcase/tipcase_page_state.h"
#include "models/app_notification.h"
#include "module/core/api_fixture.h"
#include "services/auth_service.h"
#include "services/notification_service.h"

#include <httplib.h>

#include <QImage>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace halvo;
using namespace halvo::test;

namespace {

QString u(const char* text) { return QString::fromUtf8(text); }

class StandinServiceTest : public ::testing::Test {
protected:
  StandinServiceTest()
      : standin(QStringLiteral(HALVO_STANDIN_BINARY), dir.path()),
        storage(dir.filePath(QStringLiteral("prefs.json"))),
        credentials(dir.path(), CredentialStore::Backend::File),
        client(&storage, &credentials),
        api(&client),
        auth(&storage, &api, &credentials, &clock),
        notifications(&api, &auth, &clock) {
    storage.initSync();
    client.onToast = [this](const QString& t) { toasts << t; };
  }

  void SetUp() override {
    ASSERT_TRUE(standin.start()) << "the stand-in did not start";
    client.setBaseUrl(QUrl(standin.baseUrl()));
  }

  // Every call of the session as an Outcome, so a refusal is a value to check.
  static Outcome done(Task<> task) {
    return outcomeOf([](Task<> t) -> Task<QJsonObject> {
      co_await std::move(t);
      co_return QJsonObject();
    }(std::move(task)));
  }
  Outcome signIn(const QString& account, const QString& password) {
    return done(auth.login(account, password));
  }
  Outcome signOut() { return done(auth.clear()); }
  Outcome adminPost(const char* path, QJsonObject body) {
    return outcomeOf(client.post(QString::fromLatin1(path), body, ApiPostOptions{false, true, {}}));
  }
  httplib::Result httpGet(const std::string& path) {
    httplib::Client http("127.0.0.1", standin.port());
    return http.Get(path);
  }
  // Requests logged for a path (events excluded).
  std::vector<QJsonObject> logged(const QString& path) const {
    std::vector<QJsonObject> out;
    for (const auto& line : standin.logLines()) {
      if (line.value(QStringLiteral("path")).toString() == path) out.push_back(line);
    }
    return out;
  }
  // Lets fire-and-forget work of the session (profile fetch, daily reward) reach the stand-in.
  void settle() { spinFor(300); }

  QTemporaryDir dir;
  StandinProcess standin;
  StorageService storage;
  CredentialStore credentials;
  ApiClient client;
  Api api;
  ManualClock clock{QDateTime::currentDateTime()};
  AuthService auth;
  NotificationService notifications;
  QStringList toasts;
};

TEST_F(StandinServiceTest, SignInWithAccountAndPassword) {
  struct Case {
    const char* name;
    QString account;
    QString password;
    const char* refusal;  // nullptr: signs in
  };
  const QString email = standin.demoEmail();
  const QString password = standin.demoPassword();
  const Case cases[] = {
      {"e-mail", email, password, nullptr},
      {"e-mail in other letter case", email.toUpper(), password, nullptr},
      {"user number", standin.demoMoruId(), password, nullptr},
      {"wrong password", email, password + QStringLiteral("x"), "账号或密码错误"},
      {"password is sent as typed", email, password + QStringLiteral(" "), "账号或密码错误"},
      {"unknown account", QStringLiteral("nobody@halvo.local"), password, "账号或密码错误"},
      {"empty password", email, QString(), "账号或密码错误"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome out = signIn(c.account, c.password);
    if (c.refusal) {
      ASSERT_TRUE(out.error);
      EXPECT_EQ(out.message(), u(c.refusal));
      EXPECT_EQ(out.error->code(), 200);
      EXPECT_FALSE(auth.loggedIn());
    } else {
      ASSERT_FALSE(out.error) << out.message().toStdString();
      EXPECT_EQ(auth.moruId(), standin.demoMoruId());
      ASSERT_TRUE(auth.user());
      EXPECT_EQ(auth.user()->nickname, u("小禾"));
      EXPECT_EQ(auth.user()->email, email);
    }
    settle();
    signOut();
  }
}

TEST_F(StandinServiceTest, RegistrationWithTheCodeFromTheLog) {
  const QString email = QStringLiteral("new.user@halvo.local");
  auto registerWith = [&](const QString& code) {
    Outcome out;
    QString number;
    out = outcomeOf([](AuthService& a, QString e, QString c, QString& n) -> Task<QJsonObject> {
      n = co_await a.registerSimple(e, QStringLiteral("first-pass"), QStringLiteral("新朋友"), c);
      co_return QJsonObject();
    }(auth, email, code, number));
    return std::make_pair(out, number);
  };

  EXPECT_EQ(outcomeOf(api.sendRegisterCode(QStringLiteral("no-at-sign"))).message(), u("请先填写正确的邮箱"));
  ASSERT_FALSE(outcomeOf(api.sendRegisterCode(email)).error);
  const QString code = standin.mailedCode(email, QStringLiteral("register"));
  ASSERT_EQ(code.size(), 6);

  const QString wrong =
      code == QStringLiteral("000000") ? QStringLiteral("111111") : QStringLiteral("000000");
  EXPECT_EQ(registerWith(wrong).first.message(), u("验证码不对或已过期，请重新获取"));
  EXPECT_FALSE(auth.loggedIn());

  const auto [out, number] = registerWith(code);
  ASSERT_FALSE(out.error) << out.message().toStdString();
  EXPECT_EQ(number.toLongLong(), standin.demoMoruId().toLongLong() + 1);
  EXPECT_TRUE(auth.loggedIn());

  // The address is taken now: neither a new code nor the old one registers it again.
  signOut();
  EXPECT_EQ(outcomeOf(api.sendRegisterCode(email)).message(), u("这个邮箱已经注册过了，请直接登录"));
  EXPECT_TRUE(registerWith(code).first.error);

  ASSERT_FALSE(signIn(email, QStringLiteral("first-pass")).error);
  EXPECT_EQ(auth.moruId(), number);
  ASSERT_TRUE(auth.user());
  EXPECT_EQ(auth.user()->nickname, u("新朋友"));
}

TEST_F(StandinServiceTest, PasswordChangeAndReset) {
  const QString email = standin.demoEmail();
  const QString id = standin.demoMoruId();
  EXPECT_EQ(outcomeOf(api.changePassword(id, QStringLiteral("not-it"), QStringLiteral("second"))).message(),
            u("原密码不对"));
  ASSERT_FALSE(outcomeOf(api.changePassword(id, standin.demoPassword(), QStringLiteral("second"))).error);
  EXPECT_TRUE(signIn(email, standin.demoPassword()).error);
  ASSERT_FALSE(signIn(email, QStringLiteral("second")).error);
  settle();
  signOut();

  // Unknown addresses get the same answer and no mail.
  ASSERT_FALSE(outcomeOf(api.sendResetCode(QStringLiteral("ghost@halvo.local"))).error);
  EXPECT_EQ(standin.mailedCode(QStringLiteral("ghost@halvo.local"), QStringLiteral("reset")), QString());
  ASSERT_FALSE(outcomeOf(api.sendResetCode(email)).error);
  const QString code = standin.mailedCode(email, QStringLiteral("reset"));
  ASSERT_FALSE(code.isEmpty());
  ASSERT_FALSE(outcomeOf(api.resetPassword(email, code, QStringLiteral("third"))).error);
  EXPECT_TRUE(outcomeOf(api.resetPassword(email, code, QStringLiteral("fourth"))).error)
      << "a code works once";
  EXPECT_TRUE(signIn(email, QStringLiteral("second")).error);
  EXPECT_FALSE(signIn(email, QStringLiteral("third")).error);
}

TEST_F(StandinServiceTest, ProfileUpdateIsStoredAsSent) {
  ASSERT_FALSE(signIn(standin.demoEmail(), standin.demoPassword()).error);
  const QString id = auth.moruId();
  const QString quoted = u("O'Neil\"); DROP TABLE users; --");
  QJsonObject changes{{QStringLiteral("moru_id"), id},
                      {QStringLiteral("nickname"), quoted},
                      {QStringLiteral("city"), u("杭州")},
                      {QStringLiteral("avatar_id"), 3},
                      {QStringLiteral("email"), QStringLiteral("taken@elsewhere")}};
  ASSERT_FALSE(outcomeOf(api.updateUserInfo(changes)).error);
  done(auth.fetchUserInfo());
  ASSERT_TRUE(auth.user());
  EXPECT_EQ(auth.user()->nickname, quoted);
  EXPECT_EQ(auth.user()->city, u("杭州"));
  EXPECT_EQ(auth.user()->avatarId, 3);
  EXPECT_EQ(auth.user()->email, standin.demoEmail()) << "the e-mail address is not a profile field";

  // A value of the wrong kind is refused and nothing of the request is applied.
  QJsonObject bad{{QStringLiteral("moru_id"), id},
                  {QStringLiteral("nickname"), QStringLiteral("changed")},
                  {QStringLiteral("avatar_id"), QStringLiteral("x")}};
  EXPECT_TRUE(outcomeOf(api.updateUserInfo(bad)).error);
  done(auth.fetchUserInfo());
  EXPECT_EQ(auth.user()->nickname, quoted);

  EXPECT_EQ(outcomeOf(api.getUserInfo(QStringLiteral("99999"))).message(), u("用户不存在，请重新登录"));
}

TEST_F(StandinServiceTest, AvatarUploadKeepsThePicture) {
  const QString id = standin.demoMoruId();
  QByteArray png("\x89PNG\r\n\x1a\n", 8);
  png.append(QByteArray(2 * 1024 * 1024 - png.size(), 'p'));  // exactly the largest size
  const Outcome out = outcomeOf(api.uploadAvatar(id, QString::fromLatin1(png.toBase64())));
  ASSERT_FALSE(out.error) << out.message().toStdString();
  const QString url = out.reply->value(QStringLiteral("url")).toString();
  EXPECT_EQ(out.reply->value(QStringLiteral("data")).toObject().value(QStringLiteral("url")).toString(), url);
  ASSERT_TRUE(url.startsWith(standin.baseUrl()));
  const auto got = httpGet(url.mid(standin.baseUrl().size()).toStdString());
  ASSERT_TRUE(got);
  EXPECT_EQ(got->status, 200);
  EXPECT_EQ(got->get_header_value("Content-Type"), "image/png");
  EXPECT_EQ(QByteArray::fromStdString(got->body), png);

  const struct {
    const char* name;
    QString image;
    const char* refusal;
  } refused[] = {
      {"one byte too many", QString::fromLatin1(png.append('p').toBase64()), "图片太大了，换一张 2MB 以内的"},
      {"not Base64", QStringLiteral("@@not base64@@"), "图片没有读出来，请换一张"},
      {"empty", QString(), "图片没有读出来，请换一张"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(outcomeOf(api.uploadAvatar(id, c.image)).message(), u(c.refusal));
  }
  EXPECT_EQ(httpGet("/files/avatars/../../standin.sqlite")->status, 404);
}

TEST_F(StandinServiceTest, NotificationsBelongToTheirUser) {
  ASSERT_FALSE(signIn(standin.demoEmail(), standin.demoPassword()).error);
  const QString id = auth.moruId();
  EXPECT_EQ(waitFor(notifications.pollNow(true)), 2) << "a new account has two welcome notifications";
  ASSERT_FALSE(adminPost("/_standin/notifications", {{QStringLiteral("moru_id"), id},
                                                     {QStringLiteral("title"), u("新消息")},
                                                     {QStringLiteral("content"), u("内容")},
                                                     {QStringLiteral("msg_type"), QStringLiteral("reply")}})
                   .error);
  EXPECT_EQ(waitFor(notifications.pollNow(true)), 3);

  const Outcome list = outcomeOf(api.getNotifications(id));
  ASSERT_FALSE(list.error);
  const auto items = AppNotification::listFromJson(
      list.reply->value(QStringLiteral("data")).toObject().value(QStringLiteral("notifications")).toArray());
  ASSERT_EQ(items.size(), 3);
  EXPECT_EQ(items[0].title, u("新消息")) << "newest first";
  EXPECT_EQ(items[0].type, QStringLiteral("reply"));
  EXPECT_EQ(items[0].content, u("内容"));
  EXPECT_FALSE(items[0].isRead);
  EXPECT_EQ(items[0].notifyId, QString::number(items[0].id));

  ASSERT_FALSE(outcomeOf(api.markNotificationRead(id, items[0].id)).error);
  EXPECT_EQ(waitFor(notifications.pollNow(true)), 2);

  // Another user can neither read nor change them.
  ASSERT_FALSE(outcomeOf(api.sendRegisterCode(QStringLiteral("other@halvo.local"))).error);
  const Outcome other = outcomeOf(
      api.registerUser({{QStringLiteral("email"), QStringLiteral("other@halvo.local")},
                        {QStringLiteral("password"), QStringLiteral("pw")},
                        {QStringLiteral("nickname"), QStringLiteral("o")},
                        {QStringLiteral("code"), standin.mailedCode(QStringLiteral("other@halvo.local"),
                                                                    QStringLiteral("register"))}}));
  ASSERT_FALSE(other.error);
  const QString otherId =
      other.reply->value(QStringLiteral("data")).toObject().value(QStringLiteral("moru_id")).toString();
  EXPECT_EQ(outcomeOf(api.deleteNotification(otherId, items[1].id)).message(), u("这条通知不存在"));
  EXPECT_EQ(outcomeOf(api.markNotificationRead(otherId, items[1].id)).message(), u("这条通知不存在"));
  EXPECT_EQ(waitFor(notifications.pollNow(true)), 2);

  ASSERT_FALSE(outcomeOf(api.deleteNotification(id, items[1].id)).error);
  ASSERT_FALSE(outcomeOf(api.markAllNotificationsRead(id)).error);
  EXPECT_EQ(waitFor(notifications.pollNow(true)), 0);
  const Outcome after = outcomeOf(api.getNotifications(id));
  EXPECT_EQ(after.reply->value(QStringLiteral("data")).toObject().value(QStringLiteral("total")).toInt(), 2);
}

TEST_F(StandinServiceTest, DailyRewardOncePerDay) {
  auto balance = [&] {
    const Outcome out = outcomeOf(api.getPoints(standin.demoMoruId()));
    return out.reply
               ? out.reply->value(QStringLiteral("data")).toObject().value(QStringLiteral("points")).toInt()
               : -1;
  };
  // The signed-in account's own record of the day it took its reward.
  auto rewardKey = [&] { return userKey(storage, QStringLiteral("daily_login_date")); };
  ASSERT_FALSE(signIn(standin.demoEmail(), standin.demoPassword()).error);
  ASSERT_TRUE(spinUntil([&] { return !storage.getString(rewardKey()).isEmpty(); }));
  EXPECT_EQ(balance(), 1);

  // Another computer (nothing stored locally) asks again the same day: answered as done, no
  // second point, and the day is recorded so it is not asked again.
  storage.remove(rewardKey());
  waitFor(auth.dailyLoginReward());
  EXPECT_FALSE(storage.getString(rewardKey()).isEmpty());
  EXPECT_EQ(balance(), 1);
  EXPECT_EQ(logged(QStringLiteral("/change_points")).size(), 2u);
  EXPECT_TRUE(toasts.isEmpty()) << toasts.join(QLatin1Char('|')).toStdString();
}

// The growth board's counts are the user's own writing: a new account starts at zero, and two
// entries written today count as two entries on one day with their characters.
TEST_F(StandinServiceTest, WritingCountsAreTheUsersOwn) {
  ASSERT_FALSE(signIn(standin.demoEmail(), standin.demoPassword()).error);
  const QString id = standin.demoMoruId();
  auto data = [&](Api::Reply reply) {
    const Outcome out = outcomeOf(std::move(reply));
    return out.reply ? out.reply->value(QStringLiteral("data")).toObject() : QJsonObject();
  };
  const QJsonObject before = data(api.getReviewStats(id));
  EXPECT_EQ(before.value(QStringLiteral("total_diaries")).toInt(), 0);
  EXPECT_EQ(before.value(QStringLiteral("total_words")).toInt(), 0);

  for (const char* text : {"今天很好", "abc"})
    ASSERT_FALSE(outcomeOf(api.submitDiaryV2(id, QString::fromUtf8(text), QString(), QString())).error);
  const QJsonObject after = data(api.getReviewStats(id));
  EXPECT_EQ(after.value(QStringLiteral("total_diaries")).toInt(), 2);
  EXPECT_EQ(after.value(QStringLiteral("total_days")).toInt(), 1);
  EXPECT_EQ(after.value(QStringLiteral("total_words")).toInt(), 7);
  EXPECT_EQ(after.value(QStringLiteral("month_count")).toInt(), 2);
  EXPECT_EQ(data(api.getLifeSystemStatus(id)).value(QStringLiteral("total_diaries")).toInt(), 2);
}

TEST_F(StandinServiceTest, QrSignInFollowsTheStatesItIsToldToTake) {
  auto poll = [&](const QString& session) {
    const Outcome out = outcomeOf(api.wxLoginPoll(session));
    return out.reply ? out.reply->value(QStringLiteral("data")).toObject() : QJsonObject();
  };
  auto advance = [&](const QString& session, const char* status) {
    return adminPost("/_standin/wx_login/advance", {{QStringLiteral("session_id"), session},
                                                    {QStringLiteral("status"), QLatin1String(status)}});
  };
  const Outcome qr = outcomeOf(api.wxLoginQrcode());
  ASSERT_FALSE(qr.error);
  const QJsonObject data = qr.reply->value(QStringLiteral("data")).toObject();
  const QString session = data.value(QStringLiteral("session_id")).toString();
  const QString picture = data.value(QStringLiteral("qrcode_url")).toString();
  ASSERT_FALSE(session.isEmpty());
  ASSERT_TRUE(picture.startsWith(standin.baseUrl()));
  const auto image = httpGet(picture.mid(standin.baseUrl().size()).toStdString());
  ASSERT_TRUE(image);
  EXPECT_FALSE(QImage::fromData(QByteArray::fromStdString(image->body)).isNull());

  EXPECT_EQ(poll(session).value(QStringLiteral("status")).toString(), QStringLiteral("waiting"));
  ASSERT_FALSE(advance(session, "scanned").error);
  EXPECT_EQ(poll(session).value(QStringLiteral("status")).toString(), QStringLiteral("scanned"));
  EXPECT_EQ(advance(session, "waiting").message(),
            QStringLiteral("status must be scanned, confirmed or expired"));
  ASSERT_FALSE(advance(session, "confirmed").error);
  const QJsonObject confirmed = poll(session);
  EXPECT_EQ(confirmed.value(QStringLiteral("status")).toString(), QStringLiteral("confirmed"));
  const QString token = confirmed.value(QStringLiteral("token")).toString();
  ASSERT_FALSE(token.isEmpty());
  EXPECT_EQ(poll(session).value(QStringLiteral("token")).toString(), token)
      << "a repeated poll sees the same";

  ASSERT_FALSE(done(auth.loginWithWxCode(token)).error);
  EXPECT_EQ(auth.moruId(), standin.demoMoruId());
  settle();
  signOut();
  EXPECT_EQ(done(auth.loginWithWxCode(token)).message(), u("登录码无效或已过期，请回小程序重新生成"))
      << "a token signs in once";

  // A second code is given up; an unknown session reads as expired.
  const QString second = outcomeOf(api.wxLoginQrcode())
                             .reply->value(QStringLiteral("data"))
                             .toObject()
                             .value(QStringLiteral("session_id"))
                             .toString();
  ASSERT_FALSE(advance(second, "expired").error);
  EXPECT_EQ(poll(second).value(QStringLiteral("status")).toString(), QStringLiteral("expired"));
  EXPECT_TRUE(advance(second, "confirmed").error);
  EXPECT_EQ(poll(QStringLiteral("no-such-session")).value(QStringLiteral("status")).toString(),
            QStringLiteral("expired"));
}

TEST_F(StandinServiceTest, UnservedRequestsAreNamed) {
  // A path no area serves (every real one gets its endpoints sooner or later).
  const Outcome unserved = outcomeOf(client.post(QStringLiteral("/not/an/endpoint"), QJsonObject()));
  ASSERT_TRUE(unserved.error);
  EXPECT_TRUE(unserved.message().contains(QStringLiteral("POST /not/an/endpoint")))
      << unserved.message().toStdString();
  EXPECT_EQ(toasts.value(0), unserved.message()) << "the user sees which path is missing";

  const Outcome wrongMethod = outcomeOf(client.get(QStringLiteral("/login")));
  EXPECT_EQ(wrongMethod.message(), u("接口 /login 只接受 POST"));

  httplib::Client http("127.0.0.1", standin.port());
  const auto notJson = http.Post("/login", "account=a&password=b", "application/x-www-form-urlencoded");
  ASSERT_TRUE(notJson);
  EXPECT_EQ(notJson->status, 400);
  const QJsonObject body = jsonOf(notJson->body);
  EXPECT_EQ(body.value(QStringLiteral("code")).toInt(), 400);
  EXPECT_TRUE(body.contains(QStringLiteral("detail"))) << "the client reads it as a malformed request";
}

// A fault set through /_standin/faults: the next request to the path fails with the status and
// does nothing, the one after is served; a held one is told in the log when it arrives and
// served after the hold.
TEST_F(StandinServiceTest, AFaultMakesAPathFailOrWaitForItsNextRequests) {
  ASSERT_FALSE(signIn(standin.demoEmail(), standin.demoPassword()).error);
  const QString user = storage.getString(QStringLiteral("moru_id"));
  ASSERT_FALSE(adminPost("/_standin/faults", {{"path", "/user/todo/add"}, {"status", 500}}).error);
  EXPECT_TRUE(outcomeOf(api.addTodo(user, u("买菜"), QString())).error);
  EXPECT_FALSE(outcomeOf(api.addTodo(user, u("做饭"), QString())).error);
  const Outcome list = outcomeOf(api.getTodoList(user));
  ASSERT_TRUE(list.reply);
  const QByteArray text = QJsonDocument(*list.reply).toJson();
  EXPECT_FALSE(text.contains(u("买菜").toUtf8())) << "a failed request was handled";
  EXPECT_TRUE(text.contains(u("做饭").toUtf8()));

  ASSERT_FALSE(adminPost("/_standin/faults", {{"path", "/user/todo/add"}, {"hold_ms", 200}}).error);
  EXPECT_FALSE(outcomeOf(api.addTodo(user, u("洗碗"), QString())).error);
  bool held = false;
  for (const QJsonObject& line : standin.logLines())
    held |= line.value(QStringLiteral("event")).toString() == QLatin1String("held");
  EXPECT_TRUE(held);
}

// The development endpoints take JSON only: what a web page may post without asking (a form,
// plain text, no type at all) is refused before it does anything.
TEST_F(StandinServiceTest, DevelopmentEndpointsTakeOnlyJson) {
  httplib::Client http("127.0.0.1", standin.port());
  const std::string body = R"({"status":"confirmed"})";
  const std::pair<const char*, int> cases[] = {
      {"text/plain", 415},
      {"application/x-www-form-urlencoded", 415},
      {"", 415},
      {"multipart/form-data", 400}};  // a body that is no multipart never passes the HTTP layer
  for (const auto& [type, status] : cases) {
    SCOPED_TRACE(type);
    const auto refused = http.Post("/_standin/wx_login/advance", body, type);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, status);
  }
  const auto taken = http.Post("/_standin/wx_login/advance", body, "Application/JSON; charset=utf-8");
  ASSERT_TRUE(taken);
  EXPECT_NE(taken->status, 415);
}

TEST_F(StandinServiceTest, TheLogHoldsEveryRequestButNoSecret) {
  const QString password = QStringLiteral("Pw-4f9d2c");
  const QString changed = QStringLiteral("Pw-7b1e88");
  const QString email = QStringLiteral("secret.keeper@halvo.local");
  ASSERT_FALSE(outcomeOf(api.sendRegisterCode(email)).error);
  const QString code = standin.mailedCode(email, QStringLiteral("register"));
  const QString number = waitFor(auth.registerSimple(email, password, QStringLiteral("k"), code));
  ASSERT_FALSE(number.isEmpty());
  ASSERT_FALSE(outcomeOf(api.changePassword(number, password, changed)).error);
  signOut();
  EXPECT_TRUE(signIn(email, password).error);
  ASSERT_FALSE(signIn(email, changed).error);
  settle();

  const QString session = outcomeOf(api.wxLoginQrcode())
                              .reply->value(QStringLiteral("data"))
                              .toObject()
                              .value(QStringLiteral("session_id"))
                              .toString();
  adminPost("/_standin/wx_login/advance", {{QStringLiteral("session_id"), session},
                                           {QStringLiteral("status"), QStringLiteral("confirmed")}});
  const QString token = outcomeOf(api.wxLoginPoll(session))
                            .reply->value(QStringLiteral("data"))
                            .toObject()
                            .value(QStringLiteral("token"))
                            .toString();
  ASSERT_FALSE(token.isEmpty());
  ASSERT_FALSE(done(auth.loginWithWxCode(token)).error);

  const QByteArray raw = standin.rawLog();
  for (const QString& secret : {password, changed, token}) {
    EXPECT_FALSE(raw.contains(secret.toUtf8())) << "the log holds " << secret.toStdString();
  }
  const auto logins = logged(QStringLiteral("/login"));
  ASSERT_EQ(logins.size(), 2u);
  for (const QJsonObject& line : logins) {
    const QJsonObject fields = line.value(QStringLiteral("fields")).toObject();
    EXPECT_EQ(fields.value(QStringLiteral("account")).toString(), email);
    EXPECT_EQ(fields.value(QStringLiteral("password")).toString(), QStringLiteral("***"));
    EXPECT_EQ(line.value(QStringLiteral("source")).toString(), QStringLiteral("android"));
  }
  EXPECT_EQ(logins[0].value(QStringLiteral("code")).toInt(), 1);
  EXPECT_EQ(logins[1].value(QStringLiteral("code")).toInt(), 0);
  const auto changes = logged(QStringLiteral("/change_password"));
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(
      changes[0].value(QStringLiteral("fields")).toObject().value(QStringLiteral("old_password")).toString(),
      QStringLiteral("***"));
}

TEST_F(StandinServiceTest, AccountsSurviveARestart) {
  const QString email = QStringLiteral("stays@halvo.local");
  ASSERT_FALSE(outcomeOf(api.sendRegisterCode(email)).error);
  ASSERT_FALSE(waitFor(auth.registerSimple(email, QStringLiteral("kept"), QStringLiteral("k"),
                                           standin.mailedCode(email, QStringLiteral("register"))))
                   .isEmpty());
  signOut();
  standin.stop();
  EXPECT_EQ(standin.exitCode(), 0) << "SIGTERM ends it cleanly";
  ASSERT_TRUE(standin.start());
  client.setBaseUrl(QUrl(standin.baseUrl()));
  EXPECT_FALSE(signIn(email, QStringLiteral("kept")).error);
  settle();
  signOut();
  EXPECT_FALSE(signIn(standin.demoEmail(), standin.demoPassword()).error)
      << "the printed account still works";
}

}  // namespace

// One advice letter through the stand-in, as the letter page's state asks for it: the question,
// one answered and one skipped clarifying question, the polls until the letter is written, the
// letter's detail, a like, a follow-up answer and feedback.
TEST_F(StandinServiceTest, AdviceLetterFromQuestionToFollowUp) {
  ASSERT_FALSE(signIn(standin.demoEmail(), standin.demoPassword()).error);
  settle();
  ASSERT_FALSE(
      adminPost("/_standin/tipcase/script", QJsonObject{{QStringLiteral("polls_until_ready"), 3}}).error);

  tipcase::TipcasePageState::Hooks hooks;
  hooks.api = [this] { return &api; };
  hooks.moruId = [this] { return auth.moruId(); };
  QStringList successes;
  hooks.success = [&](const QString& t) { successes << t; };
  tipcase::TipcasePageState state(hooks, &clock);
  waitFor(state.load());
  EXPECT_TRUE(state.active.isEmpty());

  state.questionField->setText(u("我要怎么给这本书写一个作者简介？"));
  waitFor(state.ask());
  ASSERT_EQ(state.askQs.size(), 2);
  ASSERT_TRUE(state.pending);
  EXPECT_EQ(state.pending->status, u("asking"));
  state.answerField->setText(u("怕写得太自夸"));
  waitFor(state.answerNext());
  waitFor(state.answerNext(true));
  ASSERT_TRUE(state.pending);
  EXPECT_EQ(state.pending->status, u("generating"));
  for (int i = 0; i < 3 && state.pending->status != u("generated"); ++i) {
    clock.advance(std::chrono::milliseconds(1500));
    spinUntil([&] { return state.pollScheduled() || state.pending->status == u("generated"); });
  }
  ASSERT_TRUE(spinUntil([&] { return state.pending && state.pending->status == u("generated"); }));
  EXPECT_EQ(successes, QStringList{u("笺匣写好了")});
  ASSERT_EQ(state.active.size(), 1);
  EXPECT_EQ(state.active[0].groupLabel, u("工作学习"));
  // The list's line is plain text, whole (the layers are the Markdown).
  EXPECT_TRUE(state.active[0].message.startsWith(u("你问的是「"))) << state.active[0].message.toStdString();
  EXPECT_FALSE(state.active[0].message.contains(u("**")));
  const QString id = state.pending->requestId;

  const Outcome detail = outcomeOf(api.getTipcaseDetail(auth.moruId(), id));
  ASSERT_FALSE(detail.error) << detail.message().toStdString();
  const QJsonObject letter = detail.reply->value(QStringLiteral("data")).toObject();
  EXPECT_TRUE(letter.value(QStringLiteral("problem")).toString().contains(u("怕写得太自夸")));
  EXPECT_FALSE(letter.value(QStringLiteral("solve")).toString().isEmpty());
  ASSERT_EQ(letter.value(QStringLiteral("followups")).toArray().size(), 1);

  EXPECT_FALSE(outcomeOf(api.toggleTipcaseLike(auth.moruId(), id, true)).error);
  const Outcome answered =
      outcomeOf(api.tipcaseFollowup(auth.moruId(), id, QString(), u("做了一部分"), u("immediate")));
  EXPECT_FALSE(answered.error) << answered.message().toStdString();
  const Outcome again =
      outcomeOf(api.tipcaseFollowup(auth.moruId(), id, QString(), u("做到了"), u("immediate")));
  ASSERT_TRUE(again.error);
  EXPECT_EQ(again.error->detail(), u("already_answered"));
  EXPECT_FALSE(
      outcomeOf(api.submitDiaryFeedback(auth.moruId(), u("有用"), QString(), u("tipcase_feedback"))).error);

  const QJsonObject after =
      outcomeOf(api.getTipcaseDetail(auth.moruId(), id)).reply->value(QStringLiteral("data")).toObject();
  EXPECT_TRUE(after.value(QStringLiteral("is_liked")).toBool());
  const QJsonObject fu = after.value(QStringLiteral("followups")).toArray().at(0).toObject();
  EXPECT_EQ(fu.value(QStringLiteral("status")).toString(), u("answered"));
  EXPECT_EQ(fu.value(QStringLiteral("response")).toString(), u("partial"));
  // Opened once, the letter moves to the collected list.
  waitFor(state.load(true));
  EXPECT_TRUE(state.active.isEmpty());
  ASSERT_EQ(state.completed.size(), 1);
  EXPECT_TRUE(state.completed[0].completed);
}

// The desktop letters home against the stand-in: a question asked without clarifying questions is
// written after a few status polls and found by its question; a trigger brings a letter at once,
// which then waits in the list and as the pending letter; the growth rings count it. Every ask,
// written letter, trigger that brings something and answered request tells the letter lists.
TEST_F(StandinServiceTest, LettersHomeAskTriggerAndRings) {
  // A loaded machine answers slowly: the waits are generous, and none of them is asserted.
  constexpr int kPatience = 20000;
  ASSERT_FALSE(signIn(standin.demoEmail(), standin.demoPassword()).error);
  settle();
  ASSERT_FALSE(adminPost("/_standin/tipcase/script", QJsonObject{{QStringLiteral("polls_until_ready"), 3},
                                                                 {QStringLiteral("questions"), QJsonArray()}})
                   .error);
  desktop::JianxiaHomeState::Hooks hooks;
  hooks.api = [this] { return &api; };
  hooks.moruId = [this] { return auth.moruId(); };
  QStringList opened, successes, messages;
  hooks.openLetter = [&](QString id) -> Task<> {
    opened << id;
    co_return;
  };
  hooks.success = [&](const QString& t) { successes << t; };
  hooks.toast = [&](const QString& t) { messages << t; };
  int lettersChanged = 0;
  hooks.lettersChanged = [&] { ++lettersChanged; };
  desktop::JianxiaHomeState state(hooks, &clock);
  waitFor(state.load());
  EXPECT_TRUE(state.bags.isEmpty());
  EXPECT_TRUE(state.pendingId.isEmpty());

  state.question->setText(u("我要怎么给这本书写一个作者简介？"));
  auto asking = state.ask();
  ASSERT_TRUE(
      spinUntil([&] { return logged(QStringLiteral("/life_system/tipcase/ask")).size() == 1; }, kPatience));
  for (int n = 1; n <= 3 && opened.isEmpty(); ++n) {
    // The pause before a status poll starts only once the last reply is read, which the
    // service's log cannot tell: move the clock on until the poll goes out.
    ASSERT_TRUE(spinUntil(
        [&] {
          if (int(logged(QStringLiteral("/life_system/tipcase/ask_status")).size()) >= n || !opened.isEmpty())
            return true;
          clock.advance(desktop::JianxiaHomeState::kStatusPollEvery);
          return false;
        },
        kPatience));
  }
  waitFor(std::move(asking));
  ASSERT_EQ(opened.size(), 1) << "written after the third status poll";
  EXPECT_EQ(successes, QStringList{u("笺匣写好了")});
  ASSERT_TRUE(spinUntil([&] { return !state.loading; }, kPatience));
  ASSERT_EQ(state.bags.size(), 1) << "written, not opened yet: it is in the list";
  EXPECT_EQ(state.bags[0].id, opened[0]);
  EXPECT_EQ(state.bags[0].dimension, u("career"));
  EXPECT_EQ(state.pendingId, opened[0]) << "and waits to be opened";
  EXPECT_EQ(lettersChanged, 2) << "asked, then written";

  waitFor(state.trigger());
  ASSERT_FALSE(state.resultMessage.isEmpty());
  EXPECT_EQ(state.resultAuspiciousTime, u("21:00"));
  ASSERT_TRUE(spinUntil([&] { return !state.loading; }, kPatience));
  spinFor(50);
  EXPECT_EQ(state.bags.size(), 2);
  EXPECT_EQ(lettersChanged, 3);

  ASSERT_FALSE(adminPost("/_standin/letters_home/script",
                         QJsonObject{{QStringLiteral("trigger"), QStringLiteral("wait")},
                                     {QStringLiteral("signal"), u("你今天很专注")}})
                   .error);
  waitFor(state.trigger());
  EXPECT_EQ(state.note, u("你今天很专注\n再等等，时机到了它主动来。"));
  EXPECT_EQ(lettersChanged, 3) << "nothing came";
  ASSERT_FALSE(adminPost("/_standin/letters_home/script",
                         QJsonObject{{QStringLiteral("trigger"), QStringLiteral("ask_first")}})
                   .error);
  waitFor(state.trigger());
  EXPECT_EQ(messages.last(), u("它想先问你几个问题"));
  EXPECT_EQ(opened.size(), 2);
  EXPECT_EQ(lettersChanged, 4) << "a request waits for answers";

  // A question the service answers with clarifying questions first: the home stops waiting at the first
  // status poll and takes the user to the questions of that request instead of a letter.
  QStringList questioned;
  hooks.answerQuestions = [&](QString requestId) -> Task<> {
    questioned << requestId;
    co_return;
  };
  desktop::JianxiaHomeState withQuestions(hooks, &clock);
  ASSERT_FALSE(adminPost("/_standin/tipcase/script",
                         QJsonObject{{QStringLiteral("questions"),
                                      QJsonArray{QJsonObject{{QStringLiteral("question"), u("你卡在哪一步？")}}}}})
                   .error);
  withQuestions.question->setText(u("周末怎么安排才不累？"));
  const qsizetype statusPolls = logged(QStringLiteral("/life_system/tipcase/ask_status")).size();
  auto questionsAsked = withQuestions.ask();
  ASSERT_TRUE(spinUntil(
      [&] {
        if (!questioned.isEmpty()) return true;
        if (logged(QStringLiteral("/life_system/tipcase/ask")).size() == 2)
          clock.advance(desktop::JianxiaHomeState::kStatusPollEvery);
        return false;
      },
      kPatience));
  waitFor(std::move(questionsAsked));
  EXPECT_EQ(logged(QStringLiteral("/life_system/tipcase/ask_status")).size(), statusPolls + 1);
  EXPECT_EQ(messages.last(), u("它想先问你几个问题"));
  EXPECT_TRUE(withQuestions.note.isEmpty());
  EXPECT_FALSE(withQuestions.asking);
  EXPECT_EQ(lettersChanged, 6) << "asked, then answered";
  const Outcome checked = outcomeOf(api.checkTipcase(auth.moruId(), questioned.value(0)));
  ASSERT_FALSE(checked.error) << "the request the home opened is the user's own";
  EXPECT_EQ(checked.reply->value(QStringLiteral("data")).toObject().value(QStringLiteral("questions")).toArray().size(),
            1);
  ASSERT_TRUE(spinUntil([&] { return !withQuestions.loading; }, kPatience));

  const Outcome rings = outcomeOf(api.getDimensionsProgress(auth.moruId()));
  ASSERT_FALSE(rings.error) << rings.message().toStdString();
  const desktop::GrowthProgress progress = desktop::growthProgressOf(*rings.reply);
  ASSERT_EQ(progress.slices.size(), 7);
  EXPECT_DOUBLE_EQ(progress.slices[3].value, 0.4) << "two career letters";
  EXPECT_EQ(progress.roundLabel, u("第 1 圈"));

  // The growth board reads the same reply: named dimensions at their own percent, and the one
  // overall figure the rings and the home page show too (two fifths of one of seven: 6 %).
  const QJsonObject data = rings.reply->value(QStringLiteral("data")).toObject();
  const QJsonArray dims = data.value(QStringLiteral("dimensions")).toArray();
  ASSERT_EQ(dims.size(), 7);
  const reflection::Dim career = reflection::Dim::fromJson(dims.at(3).toObject());
  EXPECT_EQ(career.name, u("职业发展"));
  EXPECT_EQ(career.percent, 40);
  for (const QJsonValue& d : dims) EXPECT_NE(reflection::Dim::fromJson(d.toObject()).name, u("维度"));
  EXPECT_EQ(desktop::roundPercent(progress.overall), 6);
  EXPECT_EQ(qRound(reflection::GrowthState::overallOf(data)), 6);
  const QJsonObject hub = data.value(QStringLiteral("hub_progress")).toObject();
  EXPECT_EQ(home::HomePageState::percentOf(hub.value(QStringLiteral("total"))), 6);
}
namespace {

TEST_F(StandinServiceTest, LetterStepsBecomeToDos) {
  ASSERT_FALSE(signIn(standin.demoEmail(), standin.demoPassword()).error);
  settle();
  ASSERT_FALSE(adminPost("/_standin/tipcase/script", QJsonObject{{QStringLiteral("polls_until_ready"), 1},
                                                                 {QStringLiteral("questions"), QJsonArray()}})
                   .error);
  const Outcome asked = outcomeOf(api.askTipcase(auth.moruId(), u("周末总是睡过头，怎么调整作息？")));
  ASSERT_FALSE(asked.error) << asked.message().toStdString();
  const QString id =
      asked.reply->value(QStringLiteral("data")).toObject().value(QStringLiteral("request_id")).toString();
  ASSERT_FALSE(id.isEmpty());
  ASSERT_FALSE(outcomeOf(api.checkTipcase(auth.moruId(), id)).error);

  QStringList successes, messages;
  tipcase::TipcaseDetailPageState::Hooks hooks;
  hooks.api = [this] { return &api; };
  hooks.moruId = [this] { return auth.moruId(); };
  hooks.success = [&](const QString& t) { successes << t; };
  hooks.toast = [&](const QString& t) { messages << t; };
  int offered = 0;
  hooks.pickSteps = [&](QList<tipcase::SolveStep> steps) -> Task<std::optional<QList<int>>> {
    offered = int(steps.size());
    QList<int> all;
    for (int i = 0; i < steps.size(); ++i) all << i;
    co_return all;
  };
  tipcase::TipcaseDetailPageState letter(id, QString(), QString(), hooks, &clock);
  waitFor(letter.load());
  for (int i = 0; i < 3 && letter.generating; ++i) {
    clock.advance(tipcase::TipcaseDetailPageState::kRetryDelay);
    spinUntil([&] { return !letter.loading; });
  }
  ASSERT_FALSE(letter.generating);
  ASSERT_FALSE(letter.layerText("solve").isEmpty());

  waitFor(letter.addToTodo());
  EXPECT_EQ(offered, 3);
  EXPECT_EQ(successes, QStringList{u("已同步 3 项到待办")}) << messages.join(u(" / ")).toStdString();
  const auto added = logged(QStringLiteral("/user/todo/add"));
  ASSERT_EQ(added.size(), 3u);
  for (const QJsonObject& line : added) {
    EXPECT_EQ(line.value(QStringLiteral("code")).toInt(-1), 0);
    const QJsonObject fields = line.value(QStringLiteral("fields")).toObject();
    EXPECT_TRUE(fields.value(QStringLiteral("title")).toString().startsWith(u("【笺匣】")));
    EXPECT_EQ(fields.value(QStringLiteral("moru_id")).toString(), auth.moruId());
  }

  // What the stand-in refuses: no title, nobody it knows.
  const Outcome untitled = outcomeOf(api.addTodo(auth.moruId(), u("  "), u("笺匣"), QString()));
  ASSERT_TRUE(untitled.error);
  EXPECT_EQ(untitled.message(), u("标题不能为空"));
  const Outcome stranger = outcomeOf(api.addTodo(QStringLiteral("999999"), u("好"), u("笺匣"), QString()));
  EXPECT_TRUE(stranger.error);
}

}  // namespace
