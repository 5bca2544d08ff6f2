// The capture sheet's logic against a loopback server on a manual clock: the service error
// brief, the time text, the progress, recognition replies and their failure texts, the save with
// its confirmation, feedback and fallbacks, which pictures are removed, and replies that arrive
// after the sheet was closed.
#include "widgets/capture_sheet_state.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTimeZone>

#include "design/paper_field.h"
#include "feature_fixture.h"
#include "widgets/screen_shots.h"

using namespace halvo;
using namespace halvo::feature;
using namespace halvo::test;
using namespace std::chrono_literals;

namespace {

QString u(const char* t) { return QString::fromUtf8(t); }

constexpr const char* kDraft = "/diary_v2/screenshot/draft";
constexpr const char* kConfirm = "/diary_v2/screenshot/confirm";
constexpr const char* kFeedback = "/diary_v2/screenshot/feedback";
constexpr const char* kSubmit = "/diary_v2/submit";
constexpr const char* kAvatar = "/upload_avatar";
constexpr const char* kGoodDraft = R"({"code":0,"data":{"draft_id":"d1","draft_title":"  开会  ",
    "draft_content":"  下午和团队对齐了下季度的计划  ","draft_tags":"工作,会议","draft_mood":"平静",
    "image_urls":["https://img.example/1.jpg"]}})";

class CaptureSheetTest : public FeatureFixture {
protected:
  CaptureSheetTest() {
    clock.setNow(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));
    captures = QDir(dir.path()).filePath(QStringLiteral("captures"));
    QDir().mkpath(captures);
    picture = writePng(QDir(captures).filePath(QStringLiteral("cap_20240506_070809.jpg")));
  }

  static QString writePng(const QString& path) {
    QImage img(12, 8, QImage::Format_RGB32);
    img.fill(Qt::darkCyan);
    img.save(path, "PNG");
    return path;
  }

  std::unique_ptr<ScreenCaptureSheetState> sheet(bool autoSave = false, bool quiet = false,
                                                 QString path = QString()) {
    ScreenCaptureSheetState::Hooks hooks;
    hooks.api = [this] { return &api; };
    hooks.moruId = [this] { return moruId(); };
    hooks.toast = [this](const QString& t) { sheetToasts << t; };
    hooks.savedHaptic = [this] { ++haptics; };
    hooks.isSystemCapture = [this](const QString& p) { return diary::isSystemCapture(p, captures); };
    return std::make_unique<ScreenCaptureSheetState>(
        path.isEmpty() ? picture : path, [this] { ++doneCalls; }, autoSave, quiet, hooks, &clock);
  }

  // A sheet whose recognition has ended.
  std::unique_ptr<ScreenCaptureSheetState> recognised(const char* draftReply, int status = 200) {
    answer(kDraft, draftReply, status);
    auto s = sheet();
    halvo::waitFor(s->recognize());
    return s;
  }

  QString captures;
  QString picture;
  QStringList sheetToasts;
  int haptics = 0;
  int doneCalls = 0;
};

TEST(CaptureSheetText, BriefTakesTheFirstClauseCutTo18) {
  const struct {
    const char* error;
    const char* expected;
  } cases[] = {
      {"图片太模糊，请重试", "没认出内容：图片太模糊"},
      {"图片太模糊,请重试", "没认出内容：图片太模糊"},
      {"无法识别！", "没认出内容：无法识别"},
      {"  超时了?再来", "没认出内容：超时了"},
      {"第一行\n第二行", "没认出内容：第一行"},
      {"一二三四五六七八九十一二三四五六七八九十。后面", "没认出内容：一二三四五六七八九十一二三四五六七八…"},
      {"一二三四五六七八九十一二三四五六七八", "没认出内容：一二三四五六七八九十一二三四五六七八"},
      {"：开头就是标点", "没认出内容："},
      {"", "没认出内容："},
  };
  for (const auto& c : cases) EXPECT_EQ(ScreenCaptureSheetState::brief(u(c.error)), u(c.expected)) << c.error;
}

TEST(CaptureSheetText, NowTextPadsEveryPartButTheYear) {
  EXPECT_EQ(ScreenCaptureSheetState::nowText(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9))),
            u("2024-05-06 07:08:09"));
  EXPECT_EQ(ScreenCaptureSheetState::nowText(QDateTime(QDate(2025, 12, 31), QTime(23, 59, 58))),
            u("2025-12-31 23:59:58"));
}

TEST_F(CaptureSheetTest, ProgressRunsTo68ThenCreepsTo93) {
  auto s = sheet();
  s->startPct();
  const struct {
    int atMs;
    double expected;
  } steps[] = {{750, 34}, {1500, 68}, {4800, 86}, {9000, 93}, {30000, 93}};
  int now = 0;
  for (const auto& step : steps) {
    clock.advance(std::chrono::milliseconds(step.atMs - now));
    now = step.atMs;
    EXPECT_NEAR(s->progress, step.expected, 0.01) << step.atMs;
  }
  s->fail(u("x"));
  EXPECT_EQ(s->progress, 100);
  EXPECT_EQ(clock.activeTimers(), 0);
}

TEST_F(CaptureSheetTest, ADraftFillsTheInputsAndTheRequestCarriesThePictureAndThePlatform) {
  auto s = recognised(kGoodDraft);
  EXPECT_FALSE(s->recognizing);
  EXPECT_EQ(s->progress, 100);
  EXPECT_EQ(s->draftId, u("d1"));
  EXPECT_EQ(s->titleCtrl->text(), u("开会"));
  EXPECT_EQ(s->textCtrl->text(), u("下午和团队对齐了下季度的计划"));
  EXPECT_EQ(s->tagsLine(), u("#工作  #会议"));
  EXPECT_EQ(s->mood, u("平静"));
  EXPECT_EQ(s->imageUrl, u("https://img.example/1.jpg"));
  EXPECT_EQ(s->statusLine(), u("认好了，改两句就存"));
  EXPECT_EQ(clock.activeTimers(), 0);

  const QJsonObject sent = bodiesTo(kDraft).at(0);
  EXPECT_EQ(sent.value("moru_id").toString(), u("10001"));
  // The file is named .jpg but holds a PNG: the data URL says what it holds.
  QFile f(picture);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(sent.value("images").toArray().at(0).toString(),
            u("data:image/png;base64,") + QString::fromLatin1(f.readAll().toBase64()));
  const QJsonObject meta = sent.value("meta").toObject();
  EXPECT_EQ(meta.value("captured_at").toString(), u("2024-05-06 07:08:09"));
  EXPECT_EQ(meta.value("timezone").toString(), QString::fromUtf8(QTimeZone::systemTimeZoneId()));
  EXPECT_EQ(meta.value("device").toString(), ScreenCaptureSheetState::deviceName());
  EXPECT_EQ(meta.value("source").toString(), u("desktop"));
  EXPECT_EQ(meta.value("app_name").toString(), u("禾沃空间"));
}

TEST_F(CaptureSheetTest, TheTextFallsBackToTheRecognisedWords) {
  auto s = recognised(R"({"code":0,"data":{"draft_id":"d2","draft_content":"   ","ocr_text":" 原文的字 "}})");
  EXPECT_EQ(s->textCtrl->text(), u("原文的字"));
  EXPECT_TRUE(s->titleCtrl->text().isEmpty());
}

TEST_F(CaptureSheetTest, RecognitionFailuresSayWhy) {
  const struct {
    const char* reply;
    int status;
    const char* message;
    const char* draftId;
  } cases[] = {
      {R"({"code":0,"data":{"draft_id":"d1","error_msg":"模糊"}})", 200, "这次没认出来，改两句自己写吧", ""},
      {R"({"code":0,"data":[]})", 200, "这次没认出来，改两句自己写吧", ""},
      {R"({"detail":"busy"})", 503, "服务器这会儿有点忙（503），改两句自己写吧", ""},
      {R"({"code":500,"message":"失败"})", 200, "网络不太好，改两句自己写吧", ""},
      {R"({"code":500,"message":"失败","data":{"draft_id":"d9","error_msg":"图片太模糊，请重拍"}})", 200,
       "没认出内容：图片太模糊", "d9"},
      {R"({"code":500,"data":{"draft_id":"d9","status":"failed","draft_tags":"a","draft_mood":"累"}})", 200,
       "这次没认出来，改两句自己写吧", ""},
  };
  for (const auto& c : cases) {
    sheetToasts.clear();
    auto s = recognised(c.reply, c.status);
    EXPECT_FALSE(s->recognizing) << c.reply;
    EXPECT_EQ(s->failMsg, u(c.message)) << c.reply;
    EXPECT_EQ(s->draftId, u(c.draftId)) << c.reply;
    EXPECT_EQ(sheetToasts.value(0), u(c.message)) << c.reply;
    EXPECT_EQ(s->statusLine(), u("没认出来，自己写两句"));
    EXPECT_TRUE(s->textCtrl->text().isEmpty());
  }
  // A failed draft keeps its tags and mood for the direct save.
  answer(kSubmit, R"({"code":0})");
  auto s = recognised(
      R"({"code":500,"data":{"draft_id":"d9","status":"failed","draft_tags":"a","draft_mood":"累"}})");
  EXPECT_EQ(s->tags, u("a"));
  EXPECT_EQ(s->mood, u("累"));
  s->textCtrl->setText(u("自己写的十个字以上的正文"));
  halvo::waitFor(s->save());
  EXPECT_TRUE(bodiesTo(kConfirm).empty());
  EXPECT_TRUE(bodiesTo(kFeedback).empty());
  ASSERT_EQ(bodiesTo(kSubmit).size(), 1u);
  EXPECT_EQ(bodiesTo(kSubmit)[0].value("mood").toString(), u("累"));
}

TEST_F(CaptureSheetTest, NothingIsSentWithoutAUserOrAReadablePicture) {
  QTemporaryDir other;
  const QString text = other.filePath(QStringLiteral("notes.jpg"));
  QFile f(text);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("not a picture at all");
  f.close();
  const QString big = other.filePath(QStringLiteral("big.jpg"));
  QFile b(big);
  ASSERT_TRUE(b.open(QIODevice::WriteOnly));
  ASSERT_TRUE(b.resize(kMaxPictureBytes + 1));
  b.close();
  for (const QString& path : {text, big, other.filePath(QStringLiteral("gone.jpg"))}) {
    auto s = sheet(false, false, path);
    halvo::waitFor(s->recognize());
    EXPECT_EQ(s->failMsg, u("截图读不出来，重新双击一次球")) << path.toStdString();
  }
  signOut();
  auto s = sheet();
  halvo::waitFor(s->recognize());
  EXPECT_EQ(s->failMsg, u("还没登录，先登录再记"));
  EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(CaptureSheetTest, SaveChecksTheTextConfirmsTheDraftAndRemovesTheCapture) {
  auto s = recognised(kGoodDraft);
  answer(kConfirm, R"({"code":0,"data":{"diary_id":"77"}})");
  s->textCtrl->setText(u("一二三四五六七八九"));
  halvo::waitFor(s->save());
  EXPECT_EQ(sheetToasts.last(), u("正文太短了，再补两句（至少 10 字）"));
  EXPECT_TRUE(bodiesTo(kConfirm).empty());

  s->textCtrl->setText(u(" 一二三四五六七八九十 "));
  halvo::waitFor(s->save());
  ASSERT_EQ(bodiesTo(kConfirm).size(), 1u);
  const QJsonObject confirm = bodiesTo(kConfirm)[0];
  EXPECT_EQ(confirm.value("content").toString(), u("一二三四五六七八九十"));
  EXPECT_EQ(confirm.value("draft_id").toString(), u("d1"));
  EXPECT_EQ(confirm.value("title").toString(), u("开会"));
  EXPECT_EQ(confirm.value("image_url").toString(), u("https://img.example/1.jpg"));
  EXPECT_EQ(confirm.value("tags").toString(), u("工作,会议"));
  ASSERT_TRUE(spinUntil([&] { return server.requestCount() >= 3u; }));
  ASSERT_EQ(bodiesTo(kFeedback).size(), 1u);
  EXPECT_EQ(bodiesTo(kFeedback)[0].value("action").toString(), u("accept"));
  EXPECT_TRUE(bodiesTo(kFeedback)[0].value("edited_content").toString().isEmpty());
  EXPECT_TRUE(bodiesTo(kSubmit).empty());
  EXPECT_TRUE(bodiesTo(kAvatar).empty());
  EXPECT_FALSE(QFile::exists(picture));
  EXPECT_EQ(doneCalls, 1);
  EXPECT_EQ(haptics, 1);
  EXPECT_EQ(sheetToasts.last(), u("已存进手记"));
}

TEST_F(CaptureSheetTest, OnlyTheHostsOwnCaptureIsRemoved) {
  answer(kDraft, R"({"code":0,"data":{}})");
  answer(kSubmit, R"({"code":0})");
  answer(kAvatar, R"({"code":0,"url":"https://img.example/up.jpg"})");
  QTemporaryDir other;
  const QString outside = writePng(other.filePath(QStringLiteral("cap_1.jpg")));
  // A capture inside the captures folder goes however the user reached the sheet with it (on
  // the desktop, through the screen diary page's picker); a picture anywhere else stays.
  const struct {
    QString path;
    bool removed;
  } cases[] = {
      {outside, false},
      {picture, true},
  };
  for (const auto& c : cases) {
    auto s = sheet(false, false, c.path);
    halvo::waitFor(s->recognize());
    s->textCtrl->setText(u("这张截图记下的是今天的计划"));
    halvo::waitFor(s->save());
    EXPECT_EQ(doneCalls > 0, true);
    EXPECT_EQ(QFile::exists(c.path), !c.removed) << c.path.toStdString();
  }
}

TEST_F(CaptureSheetTest, APictureWithoutAnAddressIsUploadedAndKeptUntilItIsStored) {
  const struct {
    const char* what;
    const char* draft;
    const char* upload;
    const char* savedWith;  // the path that saved the entry
    QString url;
    bool removed;
  } cases[] = {
      {"no draft, the address at the top", R"({"code":0,"data":{}})",
       R"({"code":0,"url":" https://img.example/up.jpg "})", kSubmit, u("https://img.example/up.jpg"), true},
      {"a draft without pictures, the address in data",
       R"({"code":0,"data":{"draft_id":"d5","draft_content":"一段认出来的足够长的文字"}})",
       R"({"code":0,"data":{"url":"https://img.example/d.jpg"}})", kConfirm, u("https://img.example/d.jpg"),
       true},
      // The entry is still saved, but the picture exists nowhere else: the file stays.
      {"a refused upload", R"({"code":0,"data":{}})", R"({"code":1,"message":"图片太大"})", kSubmit,
       QString(), false},
      {"an upload without an address", R"({"code":0,"data":{}})", R"({"code":0,"data":{}})", kSubmit,
       QString(), false},
  };
  for (const auto& c : cases) {
    server.clearRequests();
    doneCalls = 0;
    picture = writePng(picture);
    QFile file(picture);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString base64 = QString::fromLatin1(file.readAll().toBase64());
    file.close();
    answer(kAvatar, c.upload);
    answer(kSubmit, R"({"code":0})");
    answer(kConfirm, R"({"code":0,"data":{"diary_id":"9"}})");
    auto s = recognised(c.draft);
    s->textCtrl->setText(u("这张截图记下的是今天的计划"));
    halvo::waitFor(s->save());
    EXPECT_EQ(doneCalls, 1) << c.what;
    const auto uploads = bodiesTo(kAvatar);
    ASSERT_EQ(uploads.size(), 1u) << c.what;
    EXPECT_EQ(uploads[0].value("moru_id").toString(), u("10001"));
    EXPECT_EQ(uploads[0].value("image").toString(), base64) << c.what;
    const auto saves = bodiesTo(c.savedWith);
    ASSERT_EQ(saves.size(), 1u) << c.what;
    EXPECT_EQ(saves[0].value("image_url").toString(), c.url) << c.what;
    EXPECT_EQ(QFile::exists(picture), !c.removed) << c.what;
  }
}

TEST_F(CaptureSheetTest, ConfirmationOutcomesDecideWhetherTheTextIsSentAgain) {
  const struct {
    const char* confirmReply;
    int status;
    size_t submits;
    bool saved;
  } cases[] = {
      // Taken without a diary id: saved, and not sent a second time.
      {R"({"code":0,"data":{}})", 200, 0, true},
      // Refused by the service: nothing was saved, so the entry goes in directly.
      {R"({"code":500,"message":"草稿过期"})", 200, 1, true},
      // A gateway failure may have saved it: not sent again, the user is told and may retry.
      {R"({"detail":"bad gateway"})", 502, 0, false},
  };
  for (const auto& c : cases) {
    server.clearRequests();
    sheetToasts.clear();
    doneCalls = 0;
    answer(kSubmit, R"({"code":0})");
    auto s = recognised(kGoodDraft);
    answer(kConfirm, c.confirmReply, c.status);
    s->textCtrl->setText(u("我自己改过的一段正文内容"));
    s->userTyped();
    halvo::waitFor(s->save());
    spinFor(50);
    EXPECT_EQ(bodiesTo(kSubmit).size(), c.submits) << c.confirmReply;
    EXPECT_EQ(doneCalls, c.saved ? 1 : 0) << c.confirmReply;
    EXPECT_EQ(s->saving, c.saved) << c.confirmReply;
    if (!c.saved) {
      EXPECT_EQ(sheetToasts.last(), u("没存上，稍后再试"));
    }
    const auto feedback = bodiesTo(kFeedback);
    if (c.status == 200 && c.submits == 0) {
      ASSERT_EQ(feedback.size(), 1u);
      EXPECT_EQ(feedback[0].value("action").toString(), u("edit"));
      EXPECT_EQ(feedback[0].value("edited_content").toString(), u("我自己改过的一段正文内容"));
    } else {
      EXPECT_TRUE(feedback.empty()) << c.confirmReply;
    }
    if (c.saved) picture = writePng(picture);
  }
}

TEST_F(CaptureSheetTest, ARetryKeepsWhatTheUserTyped) {
  auto s = recognised(R"({"code":0,"data":{"draft_id":"d1","error_msg":"x"}})");
  s->textCtrl->setText(u("我先自己写了一段"));
  s->userTyped();
  answer(kDraft, kGoodDraft);
  halvo::waitFor(s->retry());
  EXPECT_EQ(s->draftId, u("d1"));
  EXPECT_EQ(s->textCtrl->text(), u("我先自己写了一段"));
  EXPECT_TRUE(s->titleCtrl->text().isEmpty());
  EXPECT_EQ(bodiesTo(kDraft).size(), 2u);
}

TEST_F(CaptureSheetTest, AutoSaveSavesAGoodDraftQuietlyAndWaitsForAShortOne) {
  answer(kDraft, kGoodDraft);
  answer(kConfirm, R"({"code":0,"data":{"diary_id":"5"}})");
  auto s = sheet(true, true);
  halvo::waitFor(s->recognize());
  ASSERT_TRUE(spinUntil([&] { return doneCalls == 1; }));
  EXPECT_FALSE(sheetToasts.contains(u("已存进手记")));

  picture = writePng(picture);
  answer(kDraft, R"({"code":0,"data":{"draft_id":"d3","draft_content":"太短"}})");
  auto shortOne = sheet(true, true);
  halvo::waitFor(shortOne->recognize());
  spinFor(50);
  EXPECT_EQ(doneCalls, 1);
  EXPECT_FALSE(shortOne->saving);
  EXPECT_EQ(bodiesTo(kConfirm).size(), 1u);
}

TEST_F(CaptureSheetTest, SaveRefusesWhileRecognisingAndWhenSignedOut) {
  auto s = sheet();
  s->textCtrl->setText(u("十个字以上的一段正文内容"));
  halvo::waitFor(s->save());
  EXPECT_EQ(sheetToasts.last(), u("还在认字，稍等一下"));
  s->fail(u("x"));
  signOut();
  halvo::waitFor(s->save());
  EXPECT_EQ(sheetToasts.last(), u("登录状态失效了，重新登录再试"));
  EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(CaptureSheetTest, ALateRecognitionChangesNothingAfterADiscard) {
  ReplyGate gate;
  hold(kDraft, gate);
  answer(kDraft, kGoodDraft);
  auto s = sheet();
  auto running = s->recognize();
  ASSERT_TRUE(spinUntil([&] { return server.requestCount() >= 1u; }));
  s->discard();
  EXPECT_EQ(doneCalls, 1);
  gate.release();
  halvo::waitFor(std::move(running));
  spinFor(30);
  EXPECT_TRUE(s->draftId.isEmpty());
  EXPECT_TRUE(s->textCtrl->text().isEmpty());
  EXPECT_TRUE(sheetToasts.isEmpty());
  EXPECT_TRUE(bodiesTo(kFeedback).empty());
  EXPECT_TRUE(QFile::exists(picture));
}

TEST_F(CaptureSheetTest, DiscardingDuringASaveKeepsThePictureAndSaysNothing) {
  auto s = recognised(kGoodDraft);
  ReplyGate gate;
  hold(kConfirm, gate);
  answer(kConfirm, R"({"code":0,"data":{"diary_id":"8"}})");
  s->textCtrl->setText(u("一段足够长的正文内容啊"));
  auto saving = s->save();
  ASSERT_TRUE(spinUntil([&] { return server.requestCount() >= 2u; }));
  s->discard();
  ASSERT_TRUE(spinUntil([&] { return server.requestCount() >= 3u; }));
  EXPECT_EQ(bodiesTo(kFeedback).back().value("action").toString(), u("discard"));
  EXPECT_EQ(bodiesTo(kFeedback).back().value("reason").toString(), u("user_discard"));
  gate.release();
  halvo::waitFor(std::move(saving));
  spinFor(30);
  EXPECT_EQ(doneCalls, 1);
  EXPECT_TRUE(QFile::exists(picture));
  EXPECT_FALSE(sheetToasts.contains(u("已存进手记")));
}

}  // namespace
