#include "desktop/services/desktop_context_digest.h"

#include "../../core/api_fixture.h"
#include "core/platform/clock.h"
#include "desktop/desktop_bridge.h"
#include "desktop/desktop_event.h"
#include "desktop/desktop_settings.h"
#include "desktop/services/context_sampling_service.h"
#include "services/auth_service.h"

#include <QJsonDocument>

#include <mutex>
#include <set>

using namespace halvo;
using namespace halvo::test;
using namespace std::chrono_literals;

namespace {

constexpr const char* kMetricPath = "/context/hub/metric/add";

QDateTime at(int h, int m) { return QDateTime(QDate(2026, 3, 9), QTime(h, m)); }

QList<qint64> values(const QList<ContextMetric>& metrics) {
  QList<qint64> list;
  for (const ContextMetric& m : metrics) list << m.value;
  return list;
}

TEST(ContextDigestMetricsTest, MetricsOfBucketsAndPace) {
  const QList<ContextBucket> buckets{{"code.exe", "写代码", 30}, {"chrome.exe", "看网页", 20}};
  PaceSummary withTicks;
  withTicks.activeTicks = 40;
  withTicks.rests = 2;
  withTicks.lateTicks = 5;
  withTicks.firstAt = at(8, 59);
  withTicks.lastAt = at(23, 1);
  PaceSummary busy = withTicks;
  busy.activeTicks = 125;
  struct Case {
    const char* what;
    PaceSummary pace;
    int switches;
    QList<qint64> expected;
  } cases[] = {
      {"no ticks: focus is in-seat time", PaceSummary::empty(), 11, {50, 50, 11, 0, 0, 30, 2, 100}},
      {"40 of 50 minutes active", withTicks, 3, {50, 40, 3, 2, 5, 30, 2, 80, 8, 23}},
      {"more ticks than minutes reads 100 %", busy, 3, {50, 125, 3, 2, 5, 30, 2, 100, 8, 23}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(values(DesktopContextDigest::metricsOf(buckets, c.pace, c.switches)), c.expected) << c.what;
  }
  const QList<ContextMetric> metrics = DesktopContextDigest::metricsOf(buckets, withTicks, 0);
  EXPECT_EQ(metrics[7].key, QStringLiteral("desktop_active_ratio"));
  EXPECT_EQ(metrics[7].valueType, QStringLiteral("percent"));
  EXPECT_EQ(metrics[9].name, QStringLiteral("收工时段"));
  EXPECT_TRUE(DesktopContextDigest::metricsOf({}, withTicks, 4).isEmpty());

  EXPECT_EQ(DesktopContextDigest::directionOf("desktop_rest_count"), QStringLiteral("up"));
  EXPECT_EQ(DesktopContextDigest::directionOf("desktop_late_night_minutes"), QStringLiteral("neutral"));
  EXPECT_EQ(DesktopContextDigest::directionOf("desktop_first_active_hour"), QStringLiteral("neutral"));
  EXPECT_EQ(DesktopContextDigest::dayKey(QDateTime(QDate(2025, 3, 7), QTime(23, 59))),
            QStringLiteral("2025-03-07"));
}

TEST(ContextDigestMetricsTest, DetailLine) {
  auto metric = [](const char* key, qint64 v) { return ContextMetric{key, {}, v, {}, "number"}; };
  const QList<ContextMetric> day{metric("desktop_focus_minutes", 95), metric("desktop_switch_count", 12),
                                 metric("desktop_rest_count", 0), metric("desktop_late_night_minutes", 20),
                                 metric("desktop_category_kinds", 3)};
  EXPECT_EQ(DesktopContextDigest::detailLineOf(day),
            QStringLiteral("专注 1 小时 35 分 · 切换 12 次 · 深夜 20 分钟 · 涉及 3 类事"));
  EXPECT_EQ(DesktopContextDigest::detailLineOf({metric("desktop_rest_count", 2)}),
            QStringLiteral("专注 0 分钟 · 休息 2 次"));
  EXPECT_EQ(DesktopContextDigest::detailLineOf({}), QString());
}

class ContextDigestTest : public ApiFixture {
protected:
  ContextDigestTest()
      : settings(&storage, &clock),
        auth(&storage, &api, &credentials, &clock),
        context(&bridge, &settings, &clock),
        digest(&api, &auth, &context, &settings, &clock) {
    settings.load();
    // Both observations are off until the user turns them on.
    waitFor(settings.setContextWatch(true));
    waitFor(settings.setContextPace(true));
    server.setHandler([this](const RecordedRequest& r) {
      if (r.path == "/login") return CannedResponse{200, R"({"code":0,"moru_id":"77","user":{}})"};
      std::lock_guard lock(mutex);
      if (r.path == kMetricPath && failing.count(jsonOf(r.body).value("metric_key").toString().toStdString()))
        return CannedResponse{500, "{}"};
      return CannedResponse{200, R"({"code":0})"};
    });
    waitFor(context.attach());
  }

  void signIn() {
    waitFor(
        [](AuthService& a) -> Task<> { co_await a.login(QStringLiteral("a"), QStringLiteral("b")); }(auth));
    spinFor(50);
    server.clearRequests();
  }
  // Two programs in the morning: 30 minutes of code, then 20 of browsing.
  void workMorning() {
    auto report = [this](const char* app, const char* title) {
      DesktopEvent e;
      e.type = "foreground";
      e.app = app;
      e.title = title;
      emit bridge.events(e);
    };
    for (int i = 0; i < 3; ++i) {
      report("Code.exe", "secret-project.cpp");
      clock.advance(10min);
    }
    report("chrome.exe", "private page");
    clock.advance(10min);
    report("chrome.exe", "another page");
    clock.advance(10min);
  }
  std::vector<QJsonObject> uploads() const {
    std::vector<QJsonObject> list;
    for (const RecordedRequest& r : server.requests()) {
      if (r.path == kMetricPath) list.push_back(jsonOf(r.body));
    }
    return list;
  }
  void setFailing(std::set<std::string> keys) {
    std::lock_guard lock(mutex);
    failing = std::move(keys);
  }

  ManualClock clock{at(9, 0)};
  DesktopSettings settings;
  AuthService auth;
  DesktopBridge bridge;  // no host: events are fed directly
  ContextSamplingService context;
  DesktopContextDigest digest;
  std::mutex mutex;
  std::set<std::string> failing;
};

TEST_F(ContextDigestTest, UploadsOnlyNumbersAndOnlyChangedValues) {
  signIn();
  workMorning();
  waitFor(digest.flush());
  const auto first = uploads();
  ASSERT_EQ(first.size(), 8u);
  EXPECT_EQ(
      first[0],
      jsonOf(R"({"moru_id":"77","metric_key":"desktop_in_seat_minutes","metric_name":"桌面在座时长",)"
             R"("category":"desktop","value_type":"number","value":50,"unit":"分钟","direction":"up"})"));
  EXPECT_EQ(first[2].value("value").toInt(), 1) << "one change of program, title changes are no switch";
  for (const RecordedRequest& r : server.requests()) {
    EXPECT_EQ(r.body.find("secret"), std::string::npos);
    EXPECT_EQ(r.body.find("chrome"), std::string::npos);
  }
  EXPECT_EQ(digest.detailLine(), QStringLiteral("专注 50 分钟 · 切换 1 次 · 涉及 2 类事"));

  server.clearRequests();
  waitFor(digest.flush());
  EXPECT_TRUE(uploads().empty()) << "nothing changed";
  waitFor(digest.flush(true));
  EXPECT_EQ(uploads().size(), 8u) << "forced";

  server.clearRequests();
  clock.advance(5min);  // chrome's open span grows only with a new sample
  DesktopEvent e;
  e.type = "foreground";
  e.app = "chrome.exe";
  emit bridge.events(e);
  clock.advance(5min);
  waitFor(digest.flush());
  std::set<QString> keys;
  for (const QJsonObject& u : uploads()) keys.insert(u.value("metric_key").toString());
  EXPECT_EQ(keys, (std::set<QString>{"desktop_in_seat_minutes", "desktop_focus_minutes"}));
}

TEST_F(ContextDigestTest, AFailedMetricIsTriedAgainAndANewDaySendsEverything) {
  signIn();
  workMorning();
  setFailing({"desktop_rest_count"});
  waitFor(digest.flush());
  EXPECT_EQ(uploads().size(), 8u) << "one failure does not stop the others";
  setFailing({});
  server.clearRequests();
  waitFor(digest.flush());
  ASSERT_EQ(uploads().size(), 1u);
  EXPECT_EQ(uploads()[0].value("metric_key").toString(), QStringLiteral("desktop_rest_count"));

  // Just after midnight with the same values (yesterday's trace is gone, so a fresh morning).
  clock.setNow(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
  workMorning();
  server.clearRequests();
  waitFor(digest.flush());
  EXPECT_EQ(uploads().size(), 8u);
}

TEST_F(ContextDigestTest, NothingIsSentSignedOutWatchOffWithoutDataOrWhileBusy) {
  workMorning();
  waitFor(digest.flush());
  EXPECT_TRUE(uploads().empty()) << "signed out";

  signIn();
  waitFor(settings.setContextWatch(false));
  waitFor(digest.flush());
  EXPECT_TRUE(uploads().empty()) << "watch off";
  waitFor(settings.setContextWatch(true));

  context.clearToday();
  waitFor(digest.flush());
  EXPECT_TRUE(uploads().empty()) << "no data";

  workMorning();
  Task<> running = digest.flush();
  EXPECT_TRUE(digest.busy());
  waitFor(digest.flush(true));  // returns at once
  waitFor(running);
  EXPECT_EQ(uploads().size(), 8u);
  EXPECT_FALSE(digest.busy());
}

TEST_F(ContextDigestTest, TheTimerUploadsEveryFiveMinutes) {
  signIn();
  workMorning();
  digest.attach();
  digest.attach();
  clock.advance(299s);
  spinFor(50);
  EXPECT_TRUE(uploads().empty());
  clock.advance(1s);
  EXPECT_TRUE(spinUntil([&] { return uploads().size() == 8u; }));
}

}  // namespace
