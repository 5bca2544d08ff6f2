#include "api_fixture.h"

#include "features/tipcase/tipcase_records.h"

#include <QFile>
#include <QSysInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTimer>

#include <atomic>
#include <vector>

#ifdef Q_OS_LINUX
#include <arpa/inet.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

// How often the program asks the system's name: on Linux the test binary defines
// QSysInfo::productType and exports it (CMakeLists.txt), so every ask comes here before it
// reaches the toolkit's.
namespace {
std::atomic<int> g_systemNameAsks{0};
}  // namespace

#ifdef Q_OS_LINUX
QString QSysInfo::productType() {
  using ProductType = QString (*)();
  static const auto toolkit =
      reinterpret_cast<ProductType>(dlvsym(RTLD_NEXT, "_ZN8QSysInfo11productTypeEv", "Qt_6"));
  if (!toolkit) qFatal("api_client_test: QSysInfo::productType of Qt 6 not found");
  ++g_systemNameAsks;
  return toolkit();
}
#endif

using halvo::ApiClient;
using halvo::ApiException;
using namespace halvo::test;

namespace {

class ApiClientTest : public ApiFixture {};


TEST_F(ApiClientTest, EnvelopeAndStatusRules) {
  struct Case {
    int status;
    const char* body;
    const char* contentType;
    bool ok;
    const char* message;
    std::optional<int> code;
    const char* detail;
  } cases[] = {
      {200, R"({"code":0,"data":{"a":1}})", "application/json", true, "", {}, ""},
      {200, R"({"code":200})", "application/json", true, "", {}, ""},
      {200, R"({"success":true})", "application/json", true, "", {}, ""},
      {200, R"({"code":"0"})", "application/json", false, "请求失败", 200, ""},
      {200, R"({"code":"0","msg":"额度已满"})", "application/json", false, "额度已满", 200, ""},
      {200, R"({"code":1,"msg":"余额不足","error":" x "})", "application/json", false, "余额不足", 200, "x"},
      {200, R"({"code":1,"message":"先看这个","msg":"再看这个"})", "application/json", false, "先看这个", 200,
       ""},
      {200, R"({"success":false})", "application/json", false, "请求失败", 200, ""},
      {200, R"({"code":1,"msg":1234567.5,"error":12.3})", "application/json", false, "1234567.5", 200,
       "12.3"},
      {200, "ok", "text/plain", false, "请求失败", 200, ""},
      {200, "[1,2]", "application/json", false, "请求失败", 200, ""},
      {201, R"({"code":0})", "application/json", true, "", {}, ""},
      {400, R"({"detail":"page must be int"})", "application/json", false, "请求参数有误，请查看 [API] 日志",
       400, ""},
      {400, R"({})", "application/json", false, "请求参数错误", 400, ""},
      {403, R"({})", "application/json", false, "没有权限访问", 403, ""},
      {404, "not found", "text/plain", false, "请求的资源不存在", 404, ""},
      {418, R"({})", "application/json", false, "网络异常，请检查网络连接", 418, ""},
      {429, R"({})", "application/json", false, "操作太频繁，请稍后再试", 429, ""},
      {500, R"({"code":0})", "application/json", false, "服务器内部错误", 500, ""},
      {502, "", "text/plain", false, "网关错误", 502, ""},
      {503, R"({})", "application/json", false, "服务不可用，请稍后再试", 503, ""},
  };
  for (const auto& c : cases) {
    for (bool silent : {false, true}) {
      SCOPED_TRACE(std::to_string(c.status) + " " + c.body + (silent ? " silent" : ""));
      resetRecords();
      server.setResponse({c.status, c.body, c.contentType});
      const Outcome out =
          outcomeOf(client.post(QStringLiteral("/x"), {}, {.showLoading = false, .silent = silent}));
      EXPECT_EQ(out.reply.has_value(), c.ok);
      if (c.ok) {
        EXPECT_TRUE(toasts.isEmpty());
        continue;
      }
      ASSERT_TRUE(out.error.has_value());
      EXPECT_EQ(out.message(), QString::fromUtf8(c.message));
      EXPECT_EQ(out.error->code(), c.code);
      EXPECT_EQ(out.error->detail(), QString::fromUtf8(c.detail));
      EXPECT_TRUE(out.error->data().has_value()) << "a reply's failure carries the reply map";
      EXPECT_EQ(toasts, silent ? QStringList() : QStringList{QString::fromUtf8(c.message)});
    }
  }
}

TEST_F(ApiClientTest, SuccessReturnsTheWholeEnvelope) {
  reply(200, R"({"code":0,"message":"好","data":{"n":1},"extra":true})");
  const Outcome out = outcomeOf(client.post(QStringLiteral("/x"), {}));
  ASSERT_TRUE(out.reply);
  EXPECT_EQ(*out.reply, jsonOf(R"({"code":0,"message":"好","data":{"n":1},"extra":true})"));
}

// QJsonObject sorts a map's keys; a letter list's groups come in the order the service writes
// them, whatever lies between (strings holding braces, quotes and escapes, nested lists), at
// the top of the reply or under "data", small or decoded on a worker thread.
TEST_F(ApiClientTest, LetterGroupsKeepTheReplysOrder) {
  const QStringList order{QStringLiteral("工作学习"), QStringLiteral("a\"}b"), QStringLiteral("成长思考"),
                          QStringLiteral("Z")};
  const std::string groups =
      R"({"工作学习":[{"record_id":"1","t":"{[\"]}"}], "a\"}b" : [{"record_id":2}],)"
      R"("\u6210\u957f\u601d\u8003":[{"record_id":3,"x":[[],{}]}],"空":[],"Z":[{"record_id":4}]})";
  const std::string padding(300 * 1024, 'p');
  const std::string bodies[] = {
      R"({"code":0,"data":{"records":[{"id":1},{"id":2}],"groups":)" + groups + "}}",
      R"({"code":0,"data":[1],"groups":)" + groups + "}",
      R"({"code":0,"data":{"note":")" + padding + R"(","records":[],"groups":)" + groups + "}}",
  };
  for (const std::string& body : bodies) {
    SCOPED_TRACE(body.substr(0, 60));
    server.setResponse({200, body});
    const Outcome out = outcomeOf(client.post(QStringLiteral("/life_system/tipcase/list"), {}));
    ASSERT_TRUE(out.reply);
    const halvo::tipcase::Fetch f = halvo::tipcase::fetchOf(*out.reply);
    EXPECT_EQ(f.groupNames, order);
    EXPECT_EQ(f.recordToGroup.value(QStringLiteral("3")), QStringLiteral("成长思考"));
  }
  // A map built in code, without the filed order, reads in its own order.
  const halvo::tipcase::Fetch built =
      halvo::tipcase::fetchOf(jsonOf(R"({"data":{"groups":{"b":[{}],"a":[{}]}}})"));
  EXPECT_EQ(built.groupNames, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
}

TEST_F(ApiClientTest, PlainTextBodyBecomesRawEntry) {
  EXPECT_EQ(ApiClient::asMap("ok"), jsonOf(R"({"raw":"ok"})"));
  EXPECT_EQ(ApiClient::asMap("[1]"), jsonOf(R"({"raw":"[1]"})"));
  EXPECT_EQ(ApiClient::asMap(""), QJsonObject());
  EXPECT_EQ(ApiClient::asMap(R"({"a":1})"), jsonOf(R"({"a":1})"));
}

// Bodies of every size come back byte for byte, whether they are decoded on the event loop or,
// when large, taken in pieces as they arrive and decoded on a worker thread.
TEST_F(ApiClientTest, BodiesArriveWholeAtEverySize) {
  for (size_t size : {size_t(1), size_t(256 * 1024), size_t(256 * 1024 + 1), size_t(3 * 1024 * 1024 + 7)}) {
    SCOPED_TRACE(size);
    // Not JSON, so the whole text comes back as the reply's raw entry; the pattern shows a
    // piece lost, doubled or out of order.
    std::string text;
    text.reserve(size);
    for (size_t i = 0; text.size() < size; ++i) text += std::to_string(i) + ',';
    text.resize(size);
    server.setResponse({200, text, "text/plain"});
    const Outcome out = outcomeOf(client.get(QStringLiteral("/text"), {.silent = true}));
    ASSERT_TRUE(out.error && out.error->data());
    EXPECT_TRUE(out.error->data()->value(QStringLiteral("raw")).toString() == QString::fromStdString(text));

    std::string json = R"({"code":0,"data":{"list":[)";
    for (int i = 0; json.size() < size; ++i) json += (i ? "," : "") + std::to_string(i);
    json += "]}}";
    server.setResponse({200, json});
    const Outcome ok = outcomeOf(client.get(QStringLiteral("/json")));
    ASSERT_TRUE(ok.reply);
    EXPECT_EQ(ok.reply->value(QStringLiteral("data")).toObject(),
              ApiClient::withListAliases(jsonOf(json)).value(QStringLiteral("data")).toObject());
  }
}

// A reply past the cap is dropped as it arrives, whether it announces its length or never ends;
// the server sees the connection go.
TEST_F(ApiClientTest, RepliesPastTheCapAreDropped) {
  const std::string over(size_t(ApiClient::kMaxReplyBytes) + 1, ' ');
  // The endless one stops at twice the cap: a client without its cap takes it all and fails the
  // count below at once.
  const CannedResponse cases[] = {{.body = "{\"code\":0,\"data\":\"",
                                   .endless = true,
                                   .endlessUpTo = 2 * size_t(ApiClient::kMaxReplyBytes)},
                                  {200, over}};
  for (const CannedResponse& answer : cases) {
    SCOPED_TRACE(answer.endless);
    resetRecords();
    server.setResponse(answer);
    const Outcome out = outcomeOf(client.get(QStringLiteral("/big")));
    ASSERT_TRUE(out.error);
    EXPECT_EQ(out.message(), QStringLiteral("请求失败"));
    EXPECT_EQ(toasts, QStringList{QStringLiteral("请求失败")});
    ASSERT_TRUE(spinUntil([&] { return server.openStreams() == 0; }, 10000));
  }
  // What was sent before the stop: the cap and what the sockets between held.
  EXPECT_LT(server.streamedBytes(), size_t(ApiClient::kMaxReplyBytes) + 16u * 1024 * 1024);
}

// A large body (a picture sent as text) is encoded on a worker thread: the call hands control
// back before anything is sent, and the body arrives whole. A small one goes out at once.
TEST_F(ApiClientTest, LargeBodiesAreEncodedOffTheLoop) {
  reply(200, R"({"code":0})");
  const QString picture(4 * 1024 * 1024, QLatin1Char('A'));
  auto large =
      client.post(QStringLiteral("/upload"), {{QStringLiteral("image"), picture}}, {.showLoading = false});
  EXPECT_TRUE(timeouts.isEmpty()) << "encoded on the event loop";
  const Outcome out = outcomeOf(std::move(large));
  ASSERT_TRUE(out.reply);
  ASSERT_EQ(server.requestCount(), 1u);
  EXPECT_EQ(jsonOf(server.requests()[0].body).value(QStringLiteral("image")).toString(), picture);

  auto small = client.post(QStringLiteral("/form"), {{QStringLiteral("a"), 1}}, {.showLoading = false});
  EXPECT_EQ(timeouts.size(), 2);
  EXPECT_TRUE(outcomeOf(std::move(small)).reply);
}

TEST_F(ApiClientTest, ListAliases) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {R"({"code":0,"data":{"diaries":[1,2]}})",
       R"({"code":0,"data":{"diaries":[1,2],"items":[1,2],"list":[1,2],"records":[1,2],"rows":[1,2]}})"},
      {R"({"code":0,"data":{"a":[],"b":[]}})", R"({"code":0,"data":{"a":[],"b":[]}})"},
      {R"({"code":0,"data":{"n":1}})", R"({"code":0,"data":{"n":1}})"},
      {R"({"code":0,"data":[1]})", R"({"code":0,"data":[1]})"},
      {R"({"code":0,"data":{"list":[3],"total":1}})",
       R"({"code":0,"data":{"list":[3],"total":1,"items":[3],"records":[3],"rows":[3]}})"},
      {R"({"code":0,"data":{"rows":[4],"items":"x"}})",
       R"({"code":0,"data":{"rows":[4],"items":"x","list":[4],"records":[4]}})"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ApiClient::withListAliases(jsonOf(c.in)), jsonOf(c.out)) << c.in;
  }
  // Applied to replies on the way back.
  reply(200, R"({"code":0,"data":{"diaries":[1]}})");
  const Outcome out = outcomeOf(client.post(QStringLiteral("/x"), {}));
  ASSERT_TRUE(out.reply);
  EXPECT_EQ(out.reply->value("data").toObject().value("rows").toArray().size(), 1);
}

TEST_F(ApiClientTest, UnauthorizedClearsTheSessionAlsoWhenSilent) {
  for (bool silent : {false, true}) {
    resetRecords();
    storage.setString(QStringLiteral("moru_id"), QStringLiteral("1001"));
    storage.setString(QStringLiteral("moru_token"), QStringLiteral("legacy"));
    halvo::waitFor(credentials.setToken(QStringLiteral("secret-token")));
    reply(401, R"({"code":401})");
    const Outcome out = outcomeOf(client.post(QStringLiteral("/x"), {}, {.silent = silent}));
    ASSERT_TRUE(out.error);
    EXPECT_EQ(out.message(), QStringLiteral("登录已过期，请重新登录"));
    EXPECT_EQ(out.error->code(), 401);
    EXPECT_EQ(storage.getString(QStringLiteral("moru_id")), QString());
    EXPECT_FALSE(storage.containsKey(QStringLiteral("moru_token")));
    EXPECT_EQ(credentials.token(), QString());
    EXPECT_EQ(unauthorized, 1);
    EXPECT_EQ(toasts.size(), silent ? 0 : 1);
  }
}

TEST_F(ApiClientTest, A401EndsOnlyTheSessionItsRequestWentOutUnder) {
  // The answer arrives after the session it was sent under is over; whatever holds then survives.
  struct Case {
    const char* name;
    QString userBefore, tokenBefore, userAfter, tokenAfter;
    bool ends;
  };
  const QString a = QStringLiteral("1001"), b = QStringLiteral("2002");
  const QString ta = QStringLiteral("tok-a"), tb = QStringLiteral("tok-b");
  const std::vector<Case> cases = {
      {"another user signed in meanwhile", a, ta, b, tb, false},
      {"the same user signed in again", a, ta, a, tb, false},
      {"sent while signed out", QString(), QString(), b, tb, false},
      {"the same session", a, ta, a, ta, true},
      {"the token was read from the keychain meanwhile", a, QString(), a, ta, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    resetRecords();
    ReplyGate gate;
    auto hold = gate.waiter();
    server.setHandler([hold](const RecordedRequest&) {
      hold();
      return CannedResponse{401, R"({"code":401})"};
    });
    storage.setString(QStringLiteral("moru_id"), c.userBefore);
    if (c.tokenBefore.isEmpty()) {
      halvo::waitFor(credentials.removeToken());
    } else {
      halvo::waitFor(credentials.setToken(c.tokenBefore));
    }
    auto pending = client.post(QStringLiteral("/x"), {}, {.showLoading = false});
    ASSERT_TRUE(spinUntil([&] { return server.requestCount() == 1; }));
    storage.setString(QStringLiteral("moru_id"), c.userAfter);
    halvo::waitFor(credentials.setToken(c.tokenAfter));
    gate.release();
    const Outcome out = outcomeOf(std::move(pending));
    ASSERT_TRUE(out.error);
    EXPECT_EQ(out.error->code(), 401);
    EXPECT_EQ(unauthorized, c.ends ? 1 : 0);
    EXPECT_EQ(storage.getString(QStringLiteral("moru_id")), c.ends ? QString() : c.userAfter);
    EXPECT_EQ(credentials.token(), c.ends ? QString() : c.tokenAfter);
    EXPECT_EQ(toasts.size(), c.ends ? 1 : 0) << "the next user is told their session expired";
  }
}

// The source header names the system, which is read once in the process (the toolkit reads a
// file each time it is asked: before, every request read /etc/os-release, four times before the
// signed-in home's first frame).
TEST_F(ApiClientTest, HeadersCarryTheSourceAndTheTokenOnlyWhenStored) {
  const int asksBefore = g_systemNameAsks.load();
  reply(200, R"({"code":0})");
  outcomeOf(client.post(QStringLiteral("/x"), QJsonObject{{"moru_id", "1001"}}));
  halvo::waitFor(credentials.setToken(QStringLiteral("tok-123")));
  outcomeOf(client.post(QStringLiteral("/x"), QJsonObject{{"moru_id", "1001"}}));
  const auto reqs = server.requests();
  ASSERT_EQ(reqs.size(), 2u);
  for (const auto& r : reqs) {
    EXPECT_EQ(r.header("Content-Type"), "application/json");
    EXPECT_EQ(r.header("source"), "android");
  }
  EXPECT_EQ(reqs[0].header("Authorization"), "");
  EXPECT_EQ(reqs[1].header("Authorization"), "Bearer tok-123");
  EXPECT_LE(g_systemNameAsks.load() - asksBefore, 1);
}

TEST_F(ApiClientTest, GetSendsParametersAsQueryAndPostAsJsonBody) {
  reply(200, R"({"code":0})");
  const QString tricky = QStringLiteral("a+b&c=d 中#");
  outcomeOf(client.get(QStringLiteral("/q"), {.params = QJsonObject{{"moru_id", tricky}, {"page", 2}}}));
  outcomeOf(client.post(QStringLiteral("/p"), QJsonObject{{"moru_id", tricky}, {"page", 2}}));
  const auto reqs = server.requests();
  ASSERT_EQ(reqs.size(), 2u);
  EXPECT_EQ(reqs[0].method, "GET");
  EXPECT_EQ(reqs[0].body, "");
  ASSERT_EQ(reqs[0].params.count("moru_id"), 1u);
  EXPECT_EQ(QString::fromStdString(reqs[0].params.find("moru_id")->second), tricky);
  EXPECT_EQ(reqs[0].params.find("page")->second, "2");
  EXPECT_EQ(reqs[1].method, "POST");
  EXPECT_EQ(reqs[1].query, "");
  EXPECT_EQ(jsonOf(reqs[1].body), (QJsonObject{{"moru_id", tricky}, {"page", 2}}));
  EXPECT_TRUE(shown.size() == 1 && hidden == 1) << "only the POST shows the loading overlay";
}

TEST_F(ApiClientTest, OverlappingCallsShowTheOverlayOnceAndHideItAfterTheLast) {
  server.setHandler([](const RecordedRequest& r) {
    if (r.path == "/fail")
      return CannedResponse{500, "{}", "application/json", std::chrono::milliseconds(50)};
    if (r.path == "/slow")
      return CannedResponse{200, R"({"code":0})", "application/json", std::chrono::milliseconds(300)};
    return CannedResponse{200, R"({"code":0})", "application/json", std::chrono::milliseconds(100)};
  });
  int finished = 0;
  int finishedWhenHidden = -1;
  client.onHideLoading = [&] {
    ++hidden;
    finishedWhenHidden = finished;
  };
  auto run = [&](QString path) -> halvo::Task<> {
    try {
      co_await client.post(path, {});
    } catch (const ApiException&) {
    }
    ++finished;
  };
  auto all = [&]() -> halvo::Task<> {
    auto a = run(QStringLiteral("/fast"));
    auto b = run(QStringLiteral("/fail"));
    auto c = run(QStringLiteral("/slow"));
    EXPECT_EQ(client.loadingCount(), 3);
    EXPECT_EQ(client.requestsInFlight(), 3);
    co_await a;
    co_await b;
    co_await c;
  };
  halvo::waitFor(all());
  EXPECT_EQ(shown, QStringList{QStringLiteral("加载中...")});
  EXPECT_EQ(hidden, 1);
  EXPECT_EQ(finishedWhenHidden, 2) << "hidden when the last call ends, before its caller resumes";
  EXPECT_EQ(client.loadingCount(), 0);
  EXPECT_EQ(client.requestsInFlight(), 0) << "answered and refused calls alike are no longer in flight";
}

TEST_F(ApiClientTest, TimeOutShorterThanTheReply) {
  reply(200, R"({"code":0})", std::chrono::milliseconds(1500));
  for (bool silent : {false, true}) {
    toasts.clear();
    const Outcome out =
        outcomeOf(client.post(QStringLiteral("/slow"), {}, {.silent = silent, .timeoutMs = 150}));
    ASSERT_TRUE(out.error);
    EXPECT_EQ(out.message(), QStringLiteral("请求超时，服务器响应较慢"));
    EXPECT_FALSE(out.error->code().has_value());
    EXPECT_FALSE(out.error->data().has_value());
    EXPECT_EQ(toasts.size(), silent ? 0 : 1);
  }
}

TEST_F(ApiClientTest, ConnectTimeOutDoesNotLimitWaitingForTheReply) {
  client.setConnectTimeoutMs(300);
  reply(200, R"({"code":0})", std::chrono::milliseconds(1000));
  const Outcome out = outcomeOf(client.post(QStringLiteral("/slow"), {}, {.timeoutMs = 5000}));
  EXPECT_TRUE(out.reply.has_value()) << out.message().toStdString();
}

TEST_F(ApiClientTest, TimeInTheQueueIsNotConnectTime) {
  // Six calls to one host hold every connection; a seventh waits for one of them without its
  // connect time-out running, and then goes out and succeeds.
  client.setConnectTimeoutMs(100);
  ReplyGate gate;
  auto hold = gate.waiter();
  server.setHandler([hold](const RecordedRequest& req) {
    if (req.path == "/slow") hold();
    return CannedResponse{200, R"({"code":0})"};
  });
  std::vector<halvo::Task<QJsonObject>> slow;
  for (int i = 0; i < 6; ++i)
    slow.push_back(client.post(QStringLiteral("/slow"), {}, {.showLoading = false, .timeoutMs = 20000}));
  ASSERT_TRUE(spinUntil([&] { return server.requestCount() == 6; }, 10000));
  auto fast = client.post(QStringLiteral("/fast"), {}, {.showLoading = false, .timeoutMs = 20000});
  spinFor(400);  // several connect time-outs pass while it waits for a connection
  EXPECT_FALSE(fast.isReady()) << "the queued call failed before it was sent";
  EXPECT_EQ(server.requestCount(), 6u);
  gate.release();
  const Outcome out = outcomeOf(std::move(fast));
  EXPECT_TRUE(out.reply.has_value()) << out.message().toStdString();
  for (auto& task : slow) EXPECT_TRUE(outcomeOf(std::move(task)).reply.has_value());
}

#ifdef Q_OS_LINUX
TEST_F(ApiClientTest, AConnectThatHangsEndsAtTheConnectTimeOut) {
  // A listener whose accept queue is full drops further connection attempts without an answer.
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), length), 0);
  ASSERT_EQ(::listen(listener, 0), 0);
  ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
  std::vector<int> fillers;
  for (int i = 0; i < 4; ++i) {
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    fillers.push_back(s);
  }
  spinFor(50);
  client.setBaseUrl(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(ntohs(address.sin_port))));
  client.setConnectTimeoutMs(200);
  const Outcome out =
      outcomeOf(client.post(QStringLiteral("/x"), {}, {.showLoading = false, .timeoutMs = 60000}));
  for (int s : fillers) ::close(s);
  ::close(listener);
  ASSERT_TRUE(out.error);
  EXPECT_EQ(out.message(), QStringLiteral("请求超时，服务器响应较慢"));
}
#endif

TEST_F(ApiClientTest, AReplyCutShortIsANetworkFailure) {
  // The status line and headers arrived, the body did not: no refusal by the service, no code.
  const std::string body = R"({"code":0,"data":{"text":"0123456789abcdefghijklmnopqrstuvwxyz"}})";
  for (int status : {200, 500}) {
    SCOPED_TRACE(status);
    resetRecords();
    server.setResponse({.status = status, .body = body, .cutBodyAfter = 12});
    const Outcome out = outcomeOf(client.post(QStringLiteral("/x"), {}, {.showLoading = false}));
    ASSERT_TRUE(out.error);
    EXPECT_EQ(out.message(), QStringLiteral("网络异常，请检查网络连接"));
    EXPECT_FALSE(out.error->code().has_value());
    EXPECT_FALSE(out.error->data().has_value());
    EXPECT_EQ(toasts, QStringList{QStringLiteral("网络异常，请检查网络连接")});
    EXPECT_EQ(unauthorized, 0);
  }
}

TEST_F(ApiClientTest, RefusedConnection) {
  QTcpServer probe;
  ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
  const quint16 port = probe.serverPort();
  probe.close();  // nothing listens there now
  client.setBaseUrl(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)));
  const Outcome out = outcomeOf(client.post(QStringLiteral("/x"), {}));
  ASSERT_TRUE(out.error);
  EXPECT_EQ(out.message(), QStringLiteral("网络连接失败，请检查网络设置"));
  EXPECT_FALSE(out.error->code().has_value());
  EXPECT_EQ(toasts, QStringList{QStringLiteral("网络连接失败，请检查网络设置")});
  EXPECT_EQ(hidden, 1);
}

TEST_F(ApiClientTest, CancelledRequestIsNotATimeOut) {
  reply(200, R"({"code":0})", std::chrono::milliseconds(800));
  QTimer::singleShot(100, &client, [this] {
    for (auto* r : client.transport()->findChildren<QNetworkReply*>()) r->abort();
  });
  const Outcome out = outcomeOf(client.post(QStringLiteral("/x"), {}));
  ASSERT_TRUE(out.error);
  EXPECT_EQ(out.message(), QStringLiteral("网络异常，请检查网络连接"));
}

TEST_F(ApiClientTest, TlsToAPlainServerIsAnErrorNotIgnored) {
  client.setBaseUrl(QUrl(QStringLiteral("https://127.0.0.1:%1").arg(server.port())));
  reply(200, R"({"code":0})");
  const Outcome out = outcomeOf(client.post(QStringLiteral("/x"), {}, {.showLoading = false}));
  ASSERT_TRUE(out.error);
  EXPECT_EQ(out.message(), QStringLiteral("网络异常，请检查网络连接"));
}

TEST_F(ApiClientTest, AnUntrustedCertificateIsAnError) {
  if (!QSslSocket::supportsSsl()) GTEST_SKIP() << "no TLS backend";
  auto read = [](const char* name) {
    QFile f(QStringLiteral(HALVO_CORE_FIXTURES "/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  };
  QSslConfiguration config = QSslConfiguration::defaultConfiguration();
  config.setLocalCertificate(QSslCertificate(read("self_signed_cert.pem")));
  config.setPrivateKey(QSslKey(read("self_signed_key.pem"), QSsl::Rsa));
  ASSERT_FALSE(config.localCertificate().isNull());
  QSslServer tls;
  tls.setSslConfiguration(config);
  int connections = 0;
  QByteArray received;
  QObject::connect(&tls, &QSslServer::startedEncryptionHandshake, [&] { ++connections; });
  QObject::connect(&tls, &QSslServer::pendingConnectionAvailable, [&] {
    while (auto* socket = tls.nextPendingConnection()) {
      QObject::connect(socket, &QIODevice::readyRead, [&, socket] { received += socket->readAll(); });
    }
  });
  ASSERT_TRUE(tls.listen(QHostAddress::LocalHost));
  client.setBaseUrl(QUrl(QStringLiteral("https://127.0.0.1:%1").arg(tls.serverPort())));
  const Outcome out = outcomeOf(client.post(QStringLiteral("/login"), QJsonObject{{"password", "pw"}}));
  ASSERT_TRUE(out.error);
  EXPECT_EQ(out.message(), QStringLiteral("网络异常，请检查网络连接"));
  EXPECT_GE(connections, 1) << "the client reached the TLS server";
  EXPECT_TRUE(received.isEmpty()) << "nothing of the request may cross an untrusted connection";
}

TEST_F(ApiClientTest, SecretsAndBodiesStayOutOfTheLog) {
  static QStringList logged;
  logged.clear();
  const auto previous =
      qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& msg) { logged << msg; });
  halvo::waitFor(credentials.setToken(QStringLiteral("tok-SECRET")));
  const QJsonObject body{{"moru_id", "USER-77"}, {"password", "PW-SECRET"}};
  for (int status : {200, 500}) {
    reply(status, R"({"code":1,"msg":"no"})");
    outcomeOf(client.post(QStringLiteral("/login"), body));
    outcomeOf(client.get(QStringLiteral("/q"), {.params = body}));
  }
  qInstallMessageHandler(previous);
  EXPECT_FALSE(logged.isEmpty()) << "failures are logged";
  for (const QString& line : logged) {
    for (const char* secret : {"tok-SECRET", "PW-SECRET", "USER-77"}) {
      EXPECT_FALSE(line.contains(QLatin1String(secret))) << line.toStdString();
    }
  }
}

TEST(ApiClientBaseUrl, OnlyHttpsOrThisMachine) {
  struct Case {
    const char* text;
    bool accepted;
  } cases[] = {
      {"https://api.example.org", true},
      {"https://api.example.org/v2", true},
      {"http://127.0.0.1:8080", true},
      {"http://localhost:9000/api", true},
      {"http://[::1]:9000", true},
      {"http://api.example.org", false},
      {"ftp://127.0.0.1", false},
      {"not a url", false},
      {"https://", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ApiClient::acceptableBaseUrl(QString::fromUtf8(c.text)).has_value(), c.accepted) << c.text;
  }
  EXPECT_EQ(QUrl(QString::fromLatin1(ApiClient::kProductionBaseUrl)).scheme(), QStringLiteral("https"));
}

}  // namespace
