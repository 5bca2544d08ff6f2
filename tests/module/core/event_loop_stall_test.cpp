// The event loop stays responsive while the service misbehaves: slow answers, connections
// dropped mid-reply, 5 MB replies, replies that never end, bodies that are not JSON or JSON of
// the wrong kinds, all at once. A probe timer measures the loop's largest delay meanwhile (less the time the
// machine gave the thread no processor), and the user sees nothing but the client's own error texts (toast
// and loading overlay on a real root window).
#include "api_fixture.h"

#include "app/app_ui.h"
#include "core/platform/event_loop_probe.h"

#include <QJsonArray>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QWidget>

#include <set>
#include <string>
#include <vector>

using halvo::ApiClient;
using halvo::AppUi;
using halvo::EventLoopProbe;
using namespace halvo::test;
using namespace std::chrono_literals;

namespace {

// A 5 MB success reply: one list of records, as a page of history would bring.
std::string bigList() {
  std::string body = R"({"code":0,"data":{"total":50000,"list":[)";
  for (int i = 0; body.size() < 5u * 1024u * 1024u; ++i) {
    if (i) body += ',';
    body += R"({"id":)" + std::to_string(i) + R"(,"title":"第)" + std::to_string(i) +
            R"(条记录","content":"今天的天气很好，出门散步。","tags":["生活","日记"],"done":false})";
  }
  return body + "]}}";
}

struct Scenario {
  const char* path;
  CannedResponse response;
  std::optional<int> timeoutMs;
  const char* message;  // "" for success
};

std::vector<Scenario> scenarios() {
  const std::string big = bigList();
  return {
      {"/slow", {200, R"({"code":0})", "application/json", 1500ms}, 300, "请求超时，服务器响应较慢"},
      {"/dropped",
       {200, R"({"code":0,"data":{}})", "application/json", 0ms, size_t(0)},
       {},
       "网络异常，请检查网络连接"},
      {"/big", {200, big}, {}, ""},
      {"/big-cut", {200, big.substr(0, big.size() / 2)}, {}, "请求失败"},
      // A reply that never ends is dropped at the client's cap.
      {"/endless",
       {.body = "{\"code\":0,\"data\":\"",
        .endless = true,
        .endlessUpTo = 2 * size_t(ApiClient::kMaxReplyBytes)},
       {},
       "请求失败"},
      {"/big-text", {200, std::string(5u * 1024u * 1024u, 'x'), "text/plain"}, {}, "请求失败"},
      {"/malformed", {200, R"({"code":0,"data":{"list":[1,2)"}, {}, "请求失败"},
      {"/array", {200, "[1,2,3]"}, {}, "请求失败"},
      {"/null", {200, "null"}, {}, "请求失败"},
      {"/empty", {200, ""}, {}, "请求失败"},
      {"/code-text", {200, R"({"code":"0","data":{}})"}, {}, "请求失败"},
      {"/message-kinds", {200, R"({"code":1,"message":{"a":1},"msg":["x"],"error":7})"}, {}, "请求失败"},
      {"/data-kinds", {200, R"({"code":0,"data":{"list":"x","items":[null,1,"a",{}]}})"}, {}, ""},
      {"/gateway", {502, "<html>502 Bad Gateway</html>", "text/html"}, {}, "网关错误"},
      {"/detail-kind",
       {422, R"({"detail":[{"loc":["body"],"msg":"bad"}]})"},
       {},
       "请求参数有误，请查看 [API] 日志"},
  };
}

// Every text the client itself may show for a failure.
const std::set<QString>& clientTexts() {
  static const std::set<QString> texts = [] {
    std::set<QString> t{QStringLiteral("请求超时，服务器响应较慢"),
                        QStringLiteral("网络连接失败，请检查网络设置"),
                        QStringLiteral("网络异常，请检查网络连接"),
                        QStringLiteral("请求参数有误，请查看 [API] 日志"),
                        QStringLiteral("请求失败"),
                        QStringLiteral("加载中...")};
    for (int status : {400, 401, 403, 404, 429, 500, 502, 503}) t.insert(ApiClient::errorMessage(status));
    return t;
  }();
  return texts;
}

class EventLoopStallTest : public ApiFixture {
protected:
  EventLoopStallTest() {
    root.resize(960, 640);
    root.show();
    AppUi::attach(&root);
    client.onToast = [this](const QString& t) {
      toasts << t;
      AppUi::toast(t);
      checkShown();
    };
    client.onShowLoading = [this](const QString& t) {
      AppUi::showLoading(t);
      checkShown();
    };
    client.onHideLoading = [] { AppUi::hideLoading(); };
  }
  ~EventLoopStallTest() override { AppUi::attach(nullptr); }

  // What the toast and the loading overlay show must be the client's own texts.
  void checkShown() {
    for (QWidget* w : {AppUi::currentToast(), AppUi::loadingOverlay()}) {
      if (!w) continue;
      for (const QLabel* label : w->findChildren<QLabel*>()) {
        if (!label->text().isEmpty() && !clientTexts().count(label->text()))
          shownOther << label->text().left(80);
      }
    }
  }

  QWidget root;
  QStringList shownOther;
};

// Besides the decoding, the large replies catch the client reading a body whole when it
// finishes: copying (and paging in) several megabytes at once on the loop stalled it 100-560 ms.
TEST_F(EventLoopStallTest, HostileRepliesNeverStallTheLoop) {
  const auto cases = scenarios();
  server.setHandler([&cases](const RecordedRequest& r) {
    for (const auto& c : cases)
      if (r.path == c.path) return c.response;
    return CannedResponse{404, "{}"};
  });

  // A real stall comes back on most attempts; a hiccup of a loaded machine does not. So the
  // loop must stay under the threshold on three attempts before it stalls on three.
  constexpr int kAttempts = 5;
  constexpr int kNeeded = kAttempts / 2 + 1;
  std::vector<std::string> worst;
  int calm = 0;
  for (int attempt = 0; attempt < kAttempts && calm < kNeeded && int(worst.size()) - calm < kNeeded;
       ++attempt) {
    resetRecords();
    shownOther.clear();
    // Fresh connections: the server closes idle ones after a few seconds, and a POST sent on
    // one it has just closed fails as it should, which is not what this test is about.
    client.transport()->clearConnectionCache();
    EventLoopProbe probe;
    probe.start();
    // Each scenario twice, all at once; the dropped connections in a second batch: Qt also
    // fails the requests queued behind a connection the server dropped (with a client text,
    // "网络异常…"), which would hide the answer each of those scenarios is about.
    std::vector<const Scenario*> order;
    for (bool dropping : {false, true}) {
      for (const auto& c : cases) {
        if (c.response.cutBodyAfter.has_value() == dropping) order.insert(order.end(), 2, &c);
      }
    }
    std::vector<std::optional<Outcome>> outcomes(order.size());
    std::vector<halvo::Task<>> calls;
    // GET only: a POST that meets a kept-alive connection the server has just closed fails, as
    // it must (it is not repeated), and that race is not what this test is about. The options
    // are built before the co_await: GCC 12 mishandles braced initialisers there.
    auto call = [](ApiClient& client, const Scenario& c, std::optional<Outcome>& out) -> halvo::Task<> {
      Outcome o;
      halvo::ApiGetOptions options;
      options.timeoutMs = c.timeoutMs;
      try {
        o.reply = co_await client.get(QString::fromUtf8(c.path), options);
      } catch (const halvo::ApiException& e) {
        o.error = e;
      }
      out = std::move(o);
    };
    for (bool dropping : {false, true}) {
      for (size_t i = 0; i < order.size(); ++i) {
        if (order[i]->response.cutBodyAfter.has_value() == dropping)
          calls.push_back(call(client, *order[i], outcomes[i]));
      }
      ASSERT_TRUE(spinUntil(
          [&] {
            for (size_t i = 0; i < order.size(); ++i)
              if (order[i]->response.cutBodyAfter.has_value() == dropping && !outcomes[i]) return false;
            return true;
          },
          60000));
    }
    probe.stop();
    worst.push_back(std::to_string(probe.maxOwnDelay().count()) + " ms (" +
                    std::to_string(probe.maxDelay().count()) + " ms in real time)");

    for (size_t i = 0; i < outcomes.size(); ++i) {
      const Scenario& c = *order[i];
      SCOPED_TRACE(c.path);
      EXPECT_EQ(outcomes[i]->message(), QString::fromUtf8(c.message));
      EXPECT_EQ(outcomes[i]->reply.has_value(), *c.message == '\0');
    }
    // The 5 MB list arrives whole, with its aliases, however it was decoded.
    const auto bigAt = std::find_if(order.begin(), order.end(),
                                    [](const Scenario* c) { return c->path == std::string("/big"); });
    const auto& big = outcomes[size_t(bigAt - order.begin())]->reply;
    ASSERT_TRUE(big.has_value());
    const QJsonObject data = big->value(QStringLiteral("data")).toObject();
    EXPECT_GT(data.value(QStringLiteral("list")).toArray().size(), 10000);
    EXPECT_EQ(data.value(QStringLiteral("items")), data.value(QStringLiteral("list")));
    for (const QString& t : toasts) EXPECT_TRUE(clientTexts().count(t)) << t.left(80).toStdString();
    EXPECT_TRUE(shownOther.isEmpty()) << shownOther.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(client.loadingCount(), 0);
    EXPECT_FALSE(AppUi::loadingShown());
    if (probe.maxOwnDelay() < EventLoopProbe::kStallThreshold) ++calm;
  }
  EXPECT_GE(calm, kNeeded) << "the event loop stalled on most attempts; its largest delays: "
                           << ::testing::PrintToString(worst);
}

}  // namespace
