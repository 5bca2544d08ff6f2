#include "services/notification_service.h"

#include "../core/api_fixture.h"
#include "core/platform/clock.h"
#include "services/auth_service.h"

#include <QCoreApplication>

using halvo::AuthService;
using halvo::ManualClock;
using halvo::NotificationService;
using namespace halvo::test;
using namespace std::chrono_literals;

namespace {

class NotificationServiceTest : public ApiFixture {
protected:
  NotificationServiceTest() : auth(&storage, &api, &credentials, &clock), service(&api, &auth, &clock) {
    service.onNew = [this](const QJsonObject& n) { newest << n; };
    server.setHandler([this](const RecordedRequest& r) {
      if (r.path == "/get_notifications")
        return CannedResponse{200, R"({"code":0,"data":{"notifications":[{"id":9,"title":"新消息"}]}})"};
      std::lock_guard lock(mutex);
      return CannedResponse{200, countReply};
    });
  }
  void setCount(std::string reply) {
    std::lock_guard lock(mutex);
    countReply = std::move(reply);
  }
  size_t polls() const {
    size_t n = 0;
    for (const auto& r : server.requests()) n += r.path == "/get_notification_unread_count";
    return n;
  }
  // Lets polls that were started without waiting finish.
  void drain() { spinFor(100); }
  void signIn(const char* id) {
    setCount(R"({"code":0,"unread_count":0})");
    server.setHandler([this, id = std::string(id)](const RecordedRequest& r) {
      if (r.path == "/login") return CannedResponse{200, R"({"code":0,"moru_id":")" + id + R"(","user":{}})"};
      if (r.path == "/get_notifications")
        return CannedResponse{200, R"({"code":0,"data":{"notifications":[{"id":9,"title":"新消息"}]}})"};
      std::lock_guard lock(mutex);
      return CannedResponse{200, countReply};
    });
    halvo::waitFor([](AuthService& a) -> halvo::Task<> {
      co_await a.login(QStringLiteral("a"), QStringLiteral("b"));
    }(auth));
  }

  std::mutex mutex;
  std::string countReply = R"({"code":0,"unread_count":0})";
  ManualClock clock;
  AuthService auth;
  NotificationService service;
  QList<QJsonObject> newest;
};

TEST_F(NotificationServiceTest, SignedOutStartAsksNothing) {
  service.start();
  EXPECT_TRUE(service.isPolling());
  clock.advance(5min);
  drain();
  EXPECT_EQ(server.requestCount(), 0u);
  EXPECT_EQ(halvo::waitFor(service.pollNow(true)), 0);
}

TEST_F(NotificationServiceTest, NewestIsFetchedOnlyForARiseFromNonZero) {
  storage.setString(QStringLiteral("moru_id"), QStringLiteral("5"));
  for (const char* reply : {R"({"code":0,"unread_count":0})", R"({"code":0,"unread_count":3})",
                            R"({"code":0,"unread_count":5})"}) {
    setCount(reply);
    halvo::waitFor(service.pollNow(true));
  }
  EXPECT_TRUE(spinUntil([&] { return !newest.isEmpty(); }));
  drain();
  EXPECT_EQ(service.unreadCount(), 5);
  ASSERT_EQ(newest.size(), 1);
  EXPECT_EQ(newest[0].value("id").toInt(), 9);
}

TEST_F(NotificationServiceTest, UnforcedPollsAreSpaced) {
  storage.setString(QStringLiteral("moru_id"), QStringLiteral("5"));
  halvo::waitFor(service.pollNow());
  clock.advance(10s);
  halvo::waitFor(service.pollNow());
  EXPECT_EQ(polls(), 1u);
  halvo::waitFor(service.pollNow(true));
  EXPECT_EQ(polls(), 2u);
  clock.advance(15s);
  halvo::waitFor(service.pollNow());
  EXPECT_EQ(polls(), 3u);
}

TEST_F(NotificationServiceTest, CountReplies) {
  storage.setString(QStringLiteral("moru_id"), QStringLiteral("5"));
  struct Case {
    const char* reply;
    int expected;
  } cases[] = {
      {R"({"code":0,"unread_count":2.0})", 2}, {R"({"code":0})", 0}, {R"({"code":0,"unread_count":4})", 4},
      {R"({"code":0,"unread_count":"2"})", 4}, {R"({"code":1})", 4}, {R"({"code":0,"unread_count":null})", 0},
  };
  for (const auto& c : cases) {
    setCount(c.reply);
    EXPECT_EQ(halvo::waitFor(service.pollNow(true)), c.expected) << c.reply;
  }
}

TEST_F(NotificationServiceTest, TimerPollsEveryMinute) {
  storage.setString(QStringLiteral("moru_id"), QStringLiteral("5"));
  service.start();
  EXPECT_TRUE(spinUntil([&] { return polls() >= 1; })) << "the first poll runs at once";
  for (int minute = 1; minute <= 3; ++minute) {
    clock.advance(60s);
    EXPECT_TRUE(spinUntil([&] { return polls() >= size_t(1 + minute); }));
    drain();
    EXPECT_EQ(polls(), size_t(1 + minute));
  }
  service.stop();
  clock.advance(10min);
  drain();
  EXPECT_EQ(polls(), 4u);
}

TEST_F(NotificationServiceTest, SessionDrivesPollingAndSignOutResetsTheCount) {
  signIn("5");
  drain();
  EXPECT_TRUE(service.isPolling()) << "a sign-in in the running program starts polling";
  setCount(R"({"code":0,"unread_count":7})");
  halvo::waitFor(service.pollNow(true));
  EXPECT_EQ(service.unreadCount(), 7);

  halvo::waitFor(auth.logout());
  EXPECT_FALSE(service.isPolling());
  EXPECT_EQ(service.unreadCount(), 0) << "the next user must not see this count";

  signIn("6");
  drain();
  EXPECT_TRUE(service.isPolling());
  EXPECT_EQ(service.unreadCount(), 0);
}

TEST_F(NotificationServiceTest, AReplyForAUserWhoLeftIsDropped) {
  storage.setString(QStringLiteral("moru_id"), QStringLiteral("5"));
  server.setHandler([](const RecordedRequest&) {
    return CannedResponse{200, R"({"code":0,"unread_count":8})", "application/json", 200ms};
  });
  auto poll = service.pollNow(true);
  server.waitForRequests(1);
  storage.remove(QStringLiteral("moru_id"));
  storage.setString(QStringLiteral("moru_id"), QStringLiteral("6"));
  halvo::waitFor(poll);
  EXPECT_EQ(service.unreadCount(), 0);
}

}  // namespace
