#include "services/auth_service.h"

#include "../core/api_fixture.h"
#include "core/platform/clock.h"

#include <QCoreApplication>

using halvo::ApiException;
using halvo::AuthService;
using halvo::ManualClock;
using namespace halvo::test;

namespace {

// Lets fire-and-forget work (profile fetch, reward, refresh) finish.
void drain(LoopbackHttpServer& server, size_t requests) {
  spinUntil([&] { return server.requestCount() >= requests; });
  spinFor(100);
}

class AuthServiceTest : public ApiFixture {
protected:
  AuthServiceTest() : auth(&storage, &api, &credentials, &clock) {
    QObject::connect(&auth, &AuthService::changed, [this] { ++changes; });
  }
  // Routes by path; anything unlisted succeeds with an empty envelope.
  void routes(std::map<std::string, std::string> bodies) {
    server.setHandler([bodies](const RecordedRequest& r) {
      const auto it = bodies.find(r.path);
      return CannedResponse{200, it == bodies.end() ? R"({"code":0})" : it->second};
    });
  }
  size_t countOf(const std::string& path) const {
    size_t n = 0;
    for (const auto& r : server.requests()) n += r.path == path;
    return n;
  }
  void login(const char* account = "me@x.cn") {
    halvo::waitFor([](AuthService& a, QString acc) -> halvo::Task<> {
      co_await a.login(acc, QStringLiteral("pw"));
    }(auth, QString::fromUtf8(account)));
  }
  std::optional<ApiException> loginError() {
    return outcomeOf([](AuthService& a) -> halvo::Task<QJsonObject> {
             co_await a.login(QStringLiteral("a"), QStringLiteral("b"));
             co_return QJsonObject();
           }(auth))
        .error;
  }

  ManualClock clock{QDateTime(QDate(2026, 3, 9), QTime(23, 30))};
  AuthService auth;
  int changes = 0;
};

TEST_F(AuthServiceTest, BootstrapWithStoredNumberAndNoProfile) {
  storage.setString(QStringLiteral("moru_id"), QStringLiteral("12345"));
  routes({{"/get_user_info", R"({"code":0,"data":{"nickname":"远方"}})"}});
  bool loggedInBeforeReady = false;
  QObject::connect(&auth, &AuthService::changed, [&] {
    if (!auth.ready() && auth.loggedIn() && !auth.user()) loggedInBeforeReady = true;
  });
  halvo::waitFor(auth.bootstrap());
  EXPECT_TRUE(loggedInBeforeReady);
  EXPECT_TRUE(auth.ready());
  drain(server, 3);
  spinUntil([&] { return auth.user().has_value(); });
  ASSERT_TRUE(auth.user().has_value());
  EXPECT_EQ(auth.user()->nickname, QStringLiteral("远方"));
  EXPECT_EQ(countOf("/refresh_login"), 1u);
  EXPECT_EQ(countOf("/change_points"), 1u);
}

TEST_F(AuthServiceTest, BootstrapSignedOutOnlyBecomesReady) {
  halvo::waitFor(auth.bootstrap());
  EXPECT_TRUE(auth.ready());
  EXPECT_FALSE(auth.loggedIn());
  EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(AuthServiceTest, LoginStoresTheNumberAsTextAndCachesTheProfile) {
  routes({{"/login", R"({"code":0,"moru_id":88,"data":{"nickname":"  小禾 "}})"}});
  login();
  EXPECT_EQ(storage.getString(QStringLiteral("moru_id")), QStringLiteral("88"));
  ASSERT_TRUE(auth.user());
  EXPECT_EQ(auth.user()->nickname, QStringLiteral("小禾"));
  EXPECT_EQ(auth.user()->flowerName, QStringLiteral("小禾"));
  EXPECT_EQ(auth.user()->avatarId, 1);
  EXPECT_TRUE(auth.loggedIn());
  EXPECT_TRUE(storage.getJson(QStringLiteral("userInfo")).has_value());
  drain(server, 2);
  EXPECT_EQ(countOf("/change_points"), 1u);
  EXPECT_EQ(countOf("/get_user_info"), 0u) << "the reply carried the profile";
}

TEST_F(AuthServiceTest, LoginFetchesTheProfileWhenTheReplyHasNone) {
  routes({{"/login", R"({"code":0,"moruId":"7"})"},
          {"/get_user_info", R"({"code":0,"data":{"nickname":"n"}})"}});
  login();
  ASSERT_TRUE(auth.user());
  EXPECT_EQ(auth.user()->nickname, QStringLiteral("n"));
}

TEST_F(AuthServiceTest, RefusedSignInsStoreNothing) {
  struct Case {
    const char* reply;
    const char* message;
  } cases[] = {
      {R"({"code":0,"is_expired":true,"moru_id":"9"})", "登录已过期"},
      {R"({"code":0,"data":{"nickname":"无编号"}})", AuthService::kLoginFailedMessage},
      {R"({"code":0,"moru_id":"  "})", AuthService::kLoginFailedMessage},
      {R"({"code":1,"msg":"密码错误"})", "密码错误"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    routes({{"/login", c.reply}});
    const auto error = loginError();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message(), QString::fromUtf8(c.message));
    EXPECT_FALSE(auth.loggedIn());
    EXPECT_EQ(auth.moruId(), QString());
    EXPECT_FALSE(auth.user().has_value());
  }
}

TEST_F(AuthServiceTest, MiniProgramCodeWithoutNumber) {
  routes({{"/wx_login", R"({"code":0,"data":{}})"}});
  const Outcome out = outcomeOf([](AuthService& a) -> halvo::Task<QJsonObject> {
    co_await a.loginWithWxCode(QStringLiteral("  c0de "));
    co_return QJsonObject();
  }(auth));
  ASSERT_TRUE(out.error);
  EXPECT_EQ(out.message(), QStringLiteral("登录码无效或已过期，请回小程序重新生成"));
  EXPECT_EQ(auth.moruId(), QString());
  EXPECT_EQ(jsonOf(server.requests().at(0).body), jsonOf(R"({"code":"c0de"})"));
}

TEST_F(AuthServiceTest, RegistrationNeedsANumber) {
  routes({{"/register", R"({"code":0,"data":{"moruId":"31","status":"pending"}})"}});
  const QString id = halvo::waitFor(auth.registerSimple(QStringLiteral("e@x.cn"), QStringLiteral("pw"),
                                                        QStringLiteral("新人"), QStringLiteral("1")));
  EXPECT_EQ(id, QStringLiteral("31"));
  ASSERT_TRUE(auth.user());
  EXPECT_EQ(auth.user()->flowerName, QStringLiteral("沃青春"));
  EXPECT_EQ(auth.user()->status, QStringLiteral("pending"));
  EXPECT_EQ(auth.user()->email, QString());
  EXPECT_TRUE(auth.loggedIn());

  halvo::waitFor(auth.clear());
  routes({{"/register", R"({"code":0,"data":{"status":"ok"}})"}});
  const Outcome out = outcomeOf([](AuthService& a) -> halvo::Task<QJsonObject> {
    co_await a.registerSimple(QStringLiteral("e"), QStringLiteral("p"), QStringLiteral("n"),
                              QStringLiteral("c"));
    co_return QJsonObject();
  }(auth));
  ASSERT_TRUE(out.error);
  EXPECT_EQ(out.message(), QString::fromUtf8(AuthService::kRegisterFailedMessage));
  EXPECT_FALSE(auth.loggedIn());
  EXPECT_EQ(auth.moruId(), QString());
}

TEST_F(AuthServiceTest, ClearRemovesEverySessionKeyAndTheToken) {
  routes({{"/login", R"({"code":0,"moru_id":"5","user":{"nickname":"n"}})"}});
  login();
  drain(server, 2);
  storage.setString(QStringLiteral("hasMoruId"), QStringLiteral("1"));
  halvo::waitFor(credentials.setToken(QStringLiteral("t")));
  halvo::waitFor(auth.logout());
  for (const char* key : {"moru_token", "moru_id", "userInfo", "hasMoruId"})
    EXPECT_FALSE(storage.containsKey(QString::fromUtf8(key))) << key;
  EXPECT_EQ(credentials.token(), QString());
  EXPECT_FALSE(auth.loggedIn());
  EXPECT_FALSE(auth.user());
}

TEST_F(AuthServiceTest, SignOutWinsOverAProfileReplyThatStartedBeforeIt) {
  storage.setString(QStringLiteral("moru_id"), QStringLiteral("12345"));
  ASSERT_TRUE(halvo::waitFor(storage.flush()));
  ReplyGate gate;
  auto hold = gate.waiter();
  server.setHandler([hold](const RecordedRequest& r) {
    if (r.path == "/get_user_info") hold();
    return CannedResponse{200, R"({"code":0,"data":{"nickname":"旧人"}})"};
  });
  auto fetch = auth.fetchUserInfo();
  ASSERT_TRUE(spinUntil([&] { return countOf("/get_user_info") == 1; }));
  // The reply lands while the sign-out is still on its way to the disk.
  bool landed = false;
  const auto connection = QObject::connect(&storage, &halvo::StorageService::writeFinished, [&] {
    if (landed) return;
    landed = true;
    gate.release();
    spinUntil([&] { return fetch.isReady(); }, 10000);
  });
  halvo::waitFor(auth.clear());
  QObject::disconnect(connection);
  ASSERT_TRUE(landed);
  EXPECT_TRUE(fetch.isReady());
  EXPECT_FALSE(auth.loggedIn());
  EXPECT_FALSE(auth.user().has_value()) << "the old user's profile came back";
  EXPECT_TRUE(halvo::waitFor(storage.flush()));
  EXPECT_FALSE(storage.containsKey(QStringLiteral("userInfo")));
  EXPECT_EQ(auth.moruId(), QString());
}

TEST_F(AuthServiceTest, DailyRewardOncePerLocalDayAndRetriedAfterFailure) {
  storage.setString(QStringLiteral("moru_id"), QStringLiteral("5"));
  routes({{"/change_points", R"({"code":1,"msg":"稍后"})"}});
  halvo::waitFor(auth.dailyLoginReward());
  EXPECT_EQ(storage.getString(QStringLiteral("daily_login_date@5")), QString()) << "a refusal is tried again";
  routes({{"/change_points", R"({"success":true})"}});
  halvo::waitFor(auth.dailyLoginReward());
  EXPECT_EQ(storage.getString(QStringLiteral("daily_login_date@5")), QStringLiteral("2026-03-09"));
  halvo::waitFor(auth.dailyLoginReward());
  EXPECT_EQ(countOf("/change_points"), 2u) << "nothing more the same day";
  clock.advance(std::chrono::minutes(31));  // past local midnight
  halvo::waitFor(auth.dailyLoginReward());
  EXPECT_EQ(countOf("/change_points"), 3u);
  EXPECT_EQ(storage.getString(QStringLiteral("daily_login_date@5")), QStringLiteral("2026-03-10"));
}

TEST_F(AuthServiceTest, RefreshLoginStatus) {
  struct Case {
    int status;
    const char* reply;
    bool result;
    bool cleared;
  } cases[] = {
      {200, R"({"code":0})", true, false},
      {200, R"({"code":200})", false, true},
      {200, R"({"code":1})", false, false},
      {500, R"({})", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    storage.setString(QStringLiteral("moru_id"), QStringLiteral("5"));
    server.setResponse({c.status, c.reply});
    EXPECT_EQ(halvo::waitFor(auth.refreshLoginStatus()), c.result);
    EXPECT_EQ(auth.moruId().isEmpty(), c.cleared);
  }
}

TEST_F(AuthServiceTest, ProfilePatchAndDisplayValues) {
  halvo::UserInfo u;
  u.avatarId = 3;
  u.animal = QStringLiteral("crane");
  auth.setUserInfo(u);
  EXPECT_EQ(auth.avatarUrl(), QStringLiteral("/images/p3.jpg"));
  EXPECT_EQ(auth.animalLabel(), QStringLiteral("一身正气的丹顶鹤"));
  auth.patchUserInfo(QJsonObject{{"avatar_emoji", "🐧"}, {"animal", "dragon"}});
  EXPECT_EQ(auth.avatarUrl(), QString()) << "the emoji is the avatar";
  EXPECT_EQ(auth.animalLabel(), QString());
  EXPECT_EQ(auth.user()->avatarId, 3);
  EXPECT_EQ(storage.getJson(QStringLiteral("userInfo"))->value("avatar_emoji").toString(),
            QStringLiteral("🐧"));
}

}  // namespace
