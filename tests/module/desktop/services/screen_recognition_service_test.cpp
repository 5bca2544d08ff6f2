#include "desktop/services/screen_recognition_service.h"

#include "../../core/api_fixture.h"
#include "core/platform/clock.h"
#include "desktop/desktop_settings.h"
#include "desktop/services/capture_services.h"
#include "services/auth_service.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>

#include <mutex>

using halvo::ApiException;
using halvo::AuthService;
using halvo::ManualClock;
using halvo::ScreenDraft;
using halvo::ScreenRecognitionService;
using namespace halvo::test;
using namespace std::chrono_literals;

namespace {

QStringList readLines(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

// The message of a log line, without its time stamp.
QString messageOf(const QString& line) { return line.mid(line.indexOf(QStringLiteral("] ")) + 2); }

class ScreenRecognitionTest : public ApiFixture {
protected:
  ScreenRecognitionTest() : auth(&storage, &api, &credentials, &clock), service(&api, &auth, &clock) {
    qputenv("LOCALAPPDATA", appData.path().toUtf8());
    storage.setString(QStringLiteral("moru_id"), QStringLiteral("u7"));
    reply(200,
          R"({"code":0,"data":{"draft_id":"d1","status":"done","draft_content":"今天看了一下午的文档"}})");
  }
  ~ScreenRecognitionTest() override { qunsetenv("LOCALAPPDATA"); }

  QString logPath() const { return appData.filePath(QStringLiteral("HalvoSpace/screen_diary.log")); }
  QStringList logMessages() {
    service.waitForLog();
    QStringList out;
    for (const QString& line : readLines(logPath())) out << messageOf(line);
    return out;
  }
  QString writeFile(const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
  }
  std::optional<ScreenDraft> create(const QString& app, const QString& path, const QString& title = {}) {
    return halvo::waitFor(service.createDraft(app, path, title));
  }
  QJsonObject lastBody() const { return jsonOf(server.requests().back().body); }

  // Drives a poll on the manual clock: each time the poll waits, two seconds pass. Gives the
  // number of requests the poll made.
  std::optional<ScreenDraft> drivePoll(halvo::Task<std::optional<ScreenDraft>>& task) {
    for (int round = 0; round < 100 && !task.isReady(); ++round) {
      const size_t before = server.requestCount();
      if (!spinUntil([&] { return clock.activeTimers() > 0 || task.isReady(); })) break;
      if (task.isReady()) break;
      clock.advance(2s);
      spinUntil([&] { return server.requestCount() > before || task.isReady(); });
    }
    return halvo::waitFor(task);
  }

  QTemporaryDir appData;
  ManualClock clock{QDateTime(QDate(2026, 3, 8), QTime(14, 5, 9))};
  AuthService auth;
  ScreenRecognitionService service;
};

TEST(ScreenDraftTest, ReadsEveryFieldAsText) {
  const auto d = ScreenDraft::fromJson(QJsonObject{{"draft_id", 42},
                                                   {"status", "done"},
                                                   {"draft_title", true},
                                                   {"draft_content", "  "},
                                                   {"draft_mood", QJsonValue()},
                                                   {"image_urls", QJsonArray{"", "https://x/a.jpg", 3}},
                                                   {"model_used", "m"},
                                                   {"draft_category", "work"}});
  EXPECT_EQ(d.draftId, "42");
  EXPECT_EQ(d.title, "true");
  EXPECT_EQ(d.mood, "");
  EXPECT_EQ(d.imageUrls, (QStringList{"https://x/a.jpg", "3"}));
  EXPECT_EQ(d.firstImageUrl(), "https://x/a.jpg");
  EXPECT_FALSE(d.hasText());
  EXPECT_TRUE(d.hasId());
  EXPECT_TRUE(ScreenDraft::fromJson(QJsonObject{{"image_urls", "https://x/a.jpg"}}).imageUrls.isEmpty());
}

TEST(ScreenDraftTest, StateGetters) {
  struct Case {
    const char* status;
    const char* error;
    const char* content;
    bool processing, failed, hasText;
  };
  const Case cases[] = {
      {"processing", "", "", true, false, false},
      {"failed", "", "有内容", false, true, true},
      {"done", "模型超时", "", false, true, false},
      {"done", "", " 写好了 ", false, false, true},
  };
  for (const Case& c : cases) {
    const auto d = ScreenDraft::fromJson(
        QJsonObject{{"status", c.status}, {"error_msg", c.error}, {"draft_content", c.content}});
    EXPECT_EQ(d.processing(), c.processing) << c.status;
    EXPECT_EQ(d.failed(), c.failed) << c.status << c.error;
    EXPECT_EQ(d.hasText(), c.hasText) << c.content;
  }
}

TEST(ScreenDraftTest, MimeTypeFollowsTheEnding) {
  const std::pair<const char*, const char*> cases[] = {
      {"C:/caps/cap.PNG", "image/png"}, {"a.webp", "image/webp"}, {"a.jpeg", "image/jpeg"},
      {"a.jpg", "image/jpeg"},          {"noext", "image/jpeg"},  {"a.png.jpg", "image/jpeg"},
  };
  for (const auto& [path, mime] : cases) EXPECT_EQ(ScreenRecognitionService::mimeTypeOf(path), mime) << path;
}

TEST_F(ScreenRecognitionTest, CreateDraftUploadsTheImageWithItsMeta) {
  const QByteArray png("\x89PNG\r\n\x1a\n-pixels-", 17);
  service.setTitleMask([](const QString& title, const QString& app) { return app + "|" + title.left(3); });
  const auto draft = create(QString(), writeFile("shot.PNG", png), QStringLiteral("机密文件标题"));

  ASSERT_TRUE(draft);
  EXPECT_EQ(draft->draftId, "d1");
  ASSERT_EQ(server.requestCount(), 1u);
  EXPECT_EQ(server.requests()[0].path, "/diary_v2/screenshot/draft");
  EXPECT_EQ(timeouts, QList<int>{120000});
  const QJsonObject body = lastBody();
  EXPECT_EQ(body["moru_id"], "u7");
  EXPECT_EQ(body["images"].toArray(),
            QJsonArray{"data:image/png;base64," + QString::fromLatin1(png.toBase64())});
  const QJsonObject meta = body["meta"].toObject();
  EXPECT_EQ(meta["app_name"], "禾沃笺匣");
  EXPECT_EQ(meta["window_title"], "|机密文");  // only what the mask lets through
  EXPECT_EQ(meta["captured_at"], "2026-03-08 14:05:09");
  EXPECT_EQ(meta["source"], "desktop");
  EXPECT_FALSE(meta["timezone"].toString().isEmpty());
  EXPECT_TRUE(toasts.isEmpty());  // silent

  EXPECT_EQ(logMessages(), QStringList{"createDraft 成功：draftId=d1 status=done hasText=true model= err="});
  EXPECT_TRUE(readLines(logPath()).first().startsWith("[2026-03-08T14:05:09.000] "));
}

TEST_F(ScreenRecognitionTest, WindowTitleStaysHomeWithoutAMask) {
  ASSERT_TRUE(create(QStringLiteral("code.exe"), writeFile("a.jpg", "jpeg"), QStringLiteral("secret.txt")));
  EXPECT_EQ(lastBody()["meta"].toObject()["window_title"], "");
  EXPECT_EQ(lastBody()["meta"].toObject()["app_name"], "code.exe");
}

TEST_F(ScreenRecognitionTest, UnreadableCapturesAreNeverUploaded) {
  QDir(dir.path()).mkdir(QStringLiteral("folder.jpg"));
  const QString big = dir.filePath(QStringLiteral("big.jpg"));
  {
    QFile file(big);
    file.open(QIODevice::WriteOnly);
    file.resize(ScreenRecognitionService::kMaxImageBytes + 1);
  }
  const QString link = dir.filePath(QStringLiteral("link.jpg"));
  QFile::link(writeFile("real.jpg", "jpeg"), link);
  const QString cases[] = {dir.filePath(QStringLiteral("missing.jpg")), writeFile("empty.jpg", ""),
                           dir.filePath(QStringLiteral("folder.jpg")), big, link};
  for (const QString& path : cases) {
    EXPECT_FALSE(create(QStringLiteral("x.exe"), path)) << path.toStdString();
    EXPECT_EQ(logMessages().last(), "createDraft 放弃：读不出图片（" + path + "）且没有文字提示");
  }
  EXPECT_FALSE(create(QStringLiteral("x.exe"), QString()));
  EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(ScreenRecognitionTest, NothingIsUploadedSignedOutOrWithRecognitionOff) {
  const QString path = writeFile("a.jpg", "jpeg");
  bool allowed = false;
  service.setUploadAllowed([&] { return allowed; });
  EXPECT_FALSE(create(QStringLiteral("x.exe"), path));
  storage.remove(QStringLiteral("moru_id"));
  allowed = true;
  EXPECT_FALSE(create(QStringLiteral("x.exe"), path));
  EXPECT_FALSE(halvo::waitFor(service.pollDraft(QStringLiteral("d1"))));
  EXPECT_EQ(halvo::waitFor(service.confirm(QStringLiteral("这段内容足够十个字了吧"), "d1", "", "", "", "")),
            "");
  EXPECT_EQ(halvo::waitFor(service.submitDirect(QStringLiteral("这段内容足够十个字了吧"), "", "")), "");
  halvo::waitFor(service.feedback(QStringLiteral("accept"), QStringLiteral("d1")));

  EXPECT_EQ(server.requestCount(), 0u);
  EXPECT_EQ(logMessages(), (QStringList{"createDraft 放弃：截图自动识别已关闭",
                                        "createDraft 放弃：moruId 为空（没登录？）"}));
}

TEST_F(ScreenRecognitionTest, FailedOrEmptyRepliesAreLogged) {
  const QString path = writeFile("a.jpg", "jpeg");
  reply(500, R"({"detail":null})");
  try {
    create(QStringLiteral("x.exe"), path);
    ADD_FAILURE() << "no error raised";
  } catch (const ApiException& e) {
    EXPECT_EQ(e.message(), "服务器内部错误");
  }
  reply(200, R"({"code":0,"data":"queued"})");
  EXPECT_FALSE(create(QStringLiteral("x.exe"), path));
  reply(200, R"({"code":0,"msg":"稍后"})");
  EXPECT_FALSE(create(QStringLiteral("x.exe"), path));
  EXPECT_EQ(logMessages(), (QStringList{"createDraft 抛异常：服务器内部错误",
                                        "createDraft 响应里没有 data 对象：code=0 msg=null",
                                        "createDraft 响应里没有 data 对象：code=0 msg=稍后"}));
  for (const auto& r : server.requests()) EXPECT_EQ(r.path, "/diary_v2/screenshot/draft");
}

TEST_F(ScreenRecognitionTest, LogNeedsItsVariableAndCreatesItsFolder) {
  qunsetenv("LOCALAPPDATA");
  EXPECT_TRUE(create(QStringLiteral("x.exe"), writeFile("a.jpg", "jpeg")));
  service.waitForLog();
  EXPECT_FALSE(QDir(appData.filePath(QStringLiteral("HalvoSpace"))).exists());

  qputenv("LOCALAPPDATA", appData.filePath(QStringLiteral("deeper/local")).toUtf8());
  EXPECT_TRUE(create(QStringLiteral("x.exe"), writeFile("a.jpg", "jpeg")));
  service.waitForLog();
  EXPECT_EQ(readLines(appData.filePath(QStringLiteral("deeper/local/HalvoSpace/screen_diary.log"))).size(),
            1);
}

TEST_F(ScreenRecognitionTest, LogIsRotatedPastItsCap) {
  const QString path = logPath();
  QDir().mkpath(QFileInfo(path).absolutePath());
  {
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.resize(ScreenRecognitionService::kMaxLogBytes + 1);
  }
  storage.remove(QStringLiteral("moru_id"));
  EXPECT_FALSE(create(QStringLiteral("x.exe"), QString()));
  EXPECT_EQ(logMessages(), QStringList{"createDraft 放弃：moruId 为空（没登录？）"});
  EXPECT_EQ(QFileInfo(path + ".1").size(), ScreenRecognitionService::kMaxLogBytes + 1);
}

TEST_F(ScreenRecognitionTest, PollSkipsFailuresUntilADraftSettles) {
  std::mutex m;
  int served = 0;
  server.setHandler([&](const RecordedRequest&) {
    std::lock_guard lock(m);
    ++served;
    if (served <= 3) return CannedResponse{503, "{}"};
    return CannedResponse{200, R"({"code":0,"data":{"draft_id":"d 1","status":"failed"}})"};
  });
  auto task = service.pollDraft(QStringLiteral("d 1"));
  const auto draft = drivePoll(task);
  ASSERT_TRUE(draft);
  EXPECT_TRUE(draft->failed());
  ASSERT_EQ(server.requestCount(), 4u);
  const auto r = server.requests().back();
  EXPECT_EQ(r.method, "GET");
  EXPECT_EQ(r.path, "/diary_v2/screenshot/draft/d 1");  // sent encoded, read back decoded
  EXPECT_EQ(r.params.find("moru_id")->second, "u7");
  EXPECT_EQ(timeouts.back(), 30000);
  EXPECT_TRUE(toasts.isEmpty());
}

TEST_F(ScreenRecognitionTest, PollGivesUpAfterTwentyRequests) {
  reply(200, R"({"code":0,"data":{"draft_id":"d1","status":"processing"}})");
  auto task = service.pollDraft(QStringLiteral("d1"));
  EXPECT_FALSE(drivePoll(task));
  EXPECT_EQ(server.requestCount(), 20u);
  EXPECT_EQ(clock.activeTimers(), 0);

  EXPECT_FALSE(halvo::waitFor(service.pollDraft(QString())));
  EXPECT_EQ(server.requestCount(), 20u);
}

TEST_F(ScreenRecognitionTest, ShortContentIsNotSent) {
  struct Case {
    QString content;
    bool sent;
  };
  const Case cases[] = {{"  一二三四五六七八九 \n", false}, {" 一二三四五六七八九十 ", true}};
  for (const Case& c : cases) {
    resetRecords();
    const QString confirmed = halvo::waitFor(service.confirm(c.content, "d1", "", "", "", ""));
    const QString submitted = halvo::waitFor(service.submitDirect(c.content, "", ""));
    EXPECT_EQ(server.requestCount(), c.sent ? 2u : 0u) << c.content.toStdString();
    EXPECT_EQ(confirmed.isEmpty(), !c.sent);
    EXPECT_EQ(submitted.isEmpty(), !c.sent);
  }
  EXPECT_EQ(jsonOf(server.requests()[0].body)["content"], "一二三四五六七八九十");
}

TEST_F(ScreenRecognitionTest, SavedRepliesAnswerTheIdOrOk) {
  struct Case {
    const char* reply;
    const char* answer;
  };
  const Case cases[] = {
      {R"({"code":0,"data":{"diary_id":42}})", "42"},
      {R"({"code":0,"data":{}})", "ok"},
      // The client let it through, so it is saved: saying otherwise would make a second entry.
      {R"({"code":200})", "ok"},
      {R"({"code":0,"data":{"diary_id":""}})", "ok"},
  };
  for (const Case& c : cases) {
    reply(200, c.reply);
    EXPECT_EQ(halvo::waitFor(service.submitDirect(QStringLiteral("今天的桌面记录写到这里"), "t", "标题")),
              c.answer)
        << c.reply;
    EXPECT_EQ(halvo::waitFor(service.confirm(QStringLiteral("今天的桌面记录写到这里"), "d1", "u", "🙂",
                                             " a,b ", " 题 ")),
              c.answer)
        << c.reply;
  }
  const auto requests = server.requests();
  const QJsonObject submit = jsonOf(requests[requests.size() - 2].body);
  EXPECT_EQ(requests[requests.size() - 2].path, "/diary_v2/submit");
  EXPECT_EQ(submit["title"], "标题");
  EXPECT_EQ(submit["tags"], "t");
  const QJsonObject confirm = jsonOf(requests.back().body);
  EXPECT_EQ(requests.back().path, "/diary_v2/screenshot/confirm");
  EXPECT_EQ(confirm["tags"], "a,b");
  EXPECT_EQ(confirm["title"], "题");
  EXPECT_EQ(confirm["source"], "desktop");
  EXPECT_EQ(confirm["image_url"], "u");
}

TEST_F(ScreenRecognitionTest, FailuresOfTheTwoSavesDiffer) {
  reply(200, R"({"code":5,"message":"内容不合规"})");
  EXPECT_EQ(halvo::waitFor(service.submitDirect(QStringLiteral("今天的桌面记录写到这里"), "", "")), "");
  EXPECT_EQ(toasts, QStringList{"内容不合规"});  // submitDirect is not silent
  try {
    halvo::waitFor(service.confirm(QStringLiteral("今天的桌面记录写到这里"), "d1", "", "", "", ""));
    ADD_FAILURE() << "no error raised";
  } catch (const ApiException& e) {
    EXPECT_TRUE(halvo::DesktopScreenService::refusedByService(e));
  }
  EXPECT_EQ(toasts.size(), 1);  // confirm is silent

  // A connection that never answers may have saved the entry: not a refusal.
  client.setBaseUrl(QUrl(QStringLiteral("http://127.0.0.1:1")));
  try {
    halvo::waitFor(service.confirm(QStringLiteral("今天的桌面记录写到这里"), "d1", "", "", "", ""));
    ADD_FAILURE() << "no error raised";
  } catch (const ApiException& e) {
    EXPECT_FALSE(halvo::DesktopScreenService::refusedByService(e));
  }
}

TEST_F(ScreenRecognitionTest, FeedbackNeedsADraftIdAndIgnoresFailures) {
  halvo::waitFor(
      service.feedback(QStringLiteral("edit"), QString(), QStringLiteral("改过"), QStringLiteral("错了")));
  EXPECT_EQ(server.requestCount(), 0u);
  reply(500, "{}");
  halvo::waitFor(service.feedback(QStringLiteral("edit"), QStringLiteral("d1"), QStringLiteral("改过")));
  ASSERT_EQ(server.requestCount(), 1u);
  EXPECT_EQ(lastBody()["edited_content"], "改过");
  EXPECT_EQ(timeouts, QList<int>{15000});
}

TEST_F(ScreenRecognitionTest, BuiltServicesUploadOnlyWhileRecognitionIsOn) {
  halvo::DesktopSettings settings(&storage, &clock);
  settings.load();
  QObject owner;
  const auto built = halvo::buildCaptureServices(
      {.api = &api, .auth = &auth, .settings = &settings, .clock = &clock, .parent = &owner});
  const QString path = writeFile("a.jpg", "jpeg");
  // The title goes through the context watch's mask: with titles off (the default) nothing of it.
  EXPECT_TRUE(
      halvo::waitFor(built.screen->createDraft(QStringLiteral("x.exe"), path, QStringLiteral("secret.txt"))));
  EXPECT_EQ(lastBody()["meta"].toObject()["window_title"], "");
  halvo::waitFor(settings.setContextTitle(true));
  EXPECT_TRUE(
      halvo::waitFor(built.screen->createDraft(QStringLiteral("x.exe"), path, QStringLiteral("notes.txt"))));
  EXPECT_EQ(lastBody()["meta"].toObject()["window_title"], "notes.txt");
  halvo::waitFor(settings.setScreenAutoParse(false));
  EXPECT_FALSE(halvo::waitFor(built.screen->createDraft(QStringLiteral("x.exe"), path)));
  EXPECT_EQ(server.requestCount(), 2u);
  // Only the user's own request for this picture goes up while automatic recognition is off.
  EXPECT_TRUE(halvo::waitFor(built.screen->createDraft(QStringLiteral("x.exe"), path, QString(), true)));
  EXPECT_EQ(server.requestCount(), 3u);
}

}  // namespace
