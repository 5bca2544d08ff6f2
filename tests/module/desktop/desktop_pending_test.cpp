#include "desktop/desktop_controller.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include "controller_fixture.h"
#include "desktop/channel_read.h"
#include "desktop/services/waiting_store.h"

#include <condition_variable>
#include <mutex>

using namespace halvo;
using namespace halvo::test;
using namespace std::chrono_literals;
using channel::Map;

namespace {

class DesktopPendingTest : public ControllerFixture {
protected:
  void SetUp() override {
    boot();
    waitFor(settings.setSilentSettle(false));
    waitFor(settings.setClipboardWatch(true));
    screen.draft =
        ScreenDraft{"dr1", "done", "午后", "今天读完了一整本书，很满足", "平静", "读书", {"https://img/1"}};
  }
  void copy(const QString& text) {
    rig.host.event("onClipboard", Map{{"text", toChannel(text)}});
    drainEvents();
  }
  void copyImage(const char* path) {
    rig.host.event("onClipboardImage", Map{{"path", path}});
    drainEvents();
  }
  QStringList ingested() const {
    QStringList list;
    for (const TopicMaterial& m : topic.materials()) list << m.text;
    return list;
  }
  QStringList settled() const {
    QStringList list;
    for (const SettleItem& item : settle.queue()) list << item.text;
    return list;
  }
  QStringList texts() const {
    QStringList list;
    for (const PendingCapture& p : controller.pendingItems())
      list << (p.kind == PendingKind::Text ? p.text : p.imagePath);
    return list;
  }
};

TEST_F(DesktopPendingTest, CopiedTextsAreQueuedOnceNewestFirst) {
  waitFor(topic.createTopic("周报", "", {}, {}));
  for (const char* t : {"甲", "甲", "乙", "甲", "   ", ""}) copy(QString::fromUtf8(t));
  EXPECT_EQ(texts(), (QStringList{"甲", "乙", "甲"}));
  EXPECT_TRUE(controller.pendingFlag());
  EXPECT_EQ(ingested(), (QStringList{"甲", "乙", "甲"}));

  copy(QString(5000, QChar('x')) + "  ");
  copy(QString(5001, QChar('y')));
  EXPECT_EQ(controller.pendingItems().size(), 4);
  EXPECT_EQ(controller.pendingItems()[0].text.size(), 5000);
  EXPECT_EQ(controller.pendingItems()[0].statusText(), "待确认");
  EXPECT_EQ(controller.pendingItems()[0].id, 4);
  EXPECT_EQ(balloons(), std::vector<std::string>(4, "已收下一段复制的内容"));  // full mode shows them
  EXPECT_EQ(clock.activeTimers(), 0);                                          // texts get no timer

  adopt("ball");
  copy("丙");
  EXPECT_EQ(balloons().size(), 4u);  // none over the ball
}

TEST_F(DesktopPendingTest, SilentSettlingTakesTextsAndImagesPastTheQueue) {
  waitFor(settings.setSilentSettle(true));
  controller.setSettle(&settle);
  copy("一段安静收下的文字");
  copyImage("/c/silent.png");
  ASSERT_TRUE(spinUntil([&] { return settle.queueCount() == 2; }));
  EXPECT_EQ(settled(), (QStringList{"一段安静收下的文字", "今天读完了一整本书，很满足"}));
  EXPECT_FALSE(controller.hasPending());
  EXPECT_FALSE(controller.pendingFlag());
  EXPECT_EQ(clock.activeTimers(), 0);
  EXPECT_TRUE(balloons().empty());
  EXPECT_EQ(controller.settleCount(), 2);

  // The text took no id; the image took one.
  waitFor(settings.setSilentSettle(false));
  copy("再来一段");
  EXPECT_EQ(controller.pendingItems()[0].id, 2);

  // Switching settling off first writes what was gathered.
  waitFor(settings.setSilentSettle(true));
  waitFor(controller.setSilentSettle(false));
  ASSERT_EQ(screen.submits.size(), 1u);
  EXPECT_TRUE(screen.submits[0].content.contains("一段安静收下的文字"));
  EXPECT_EQ(settle.queueCount(), 0);
  EXPECT_FALSE(settings.silentSettle());
}

TEST_F(DesktopPendingTest, CapturesFromABlockedApplicationAreDropped) {
  // Only the clipboard watch is on: the context watch is off and keeps no trace, yet the guard
  // still knows which program is in front.
  ASSERT_FALSE(settings.contextWatch());
  waitFor(controller.setClipboardWatch(true));
  EXPECT_TRUE(rig.host.last("setContextWatch")->argumentsMap()->find("value")->asBool())
      << "the host reports the foreground for the clipboard watch";
  waitFor(topic.createTopic("周报", "", {}, {}));
  foreground("WeChat.exe");
  copy("验证码 123456");
  copyImage("/c/chat.png");
  EXPECT_FALSE(controller.hasPending());
  EXPECT_TRUE(ingested().isEmpty());
  EXPECT_EQ(screen.creates, 0);
  EXPECT_TRUE(context.samples().isEmpty()) << "nothing is traced while the context watch is off";
  EXPECT_EQ(context.currentApp(), QString());
  foreground("code.exe");
  copy("验证码 123456");  // not remembered while blocked: taken now
  EXPECT_EQ(controller.pendingItems().size(), 1);
}

// The host writes a copied picture before the app decides: one it drops (a blocked program in
// front, the watch off) leaves no file behind in the captures folder, while a file outside it
// is never touched.
TEST_F(DesktopPendingTest, ADroppedPictureLeavesNoFileInTheCaptures) {
  QTemporaryDir appData;
  ASSERT_TRUE(appData.isValid());
  qputenv("LOCALAPPDATA", appData.path().toUtf8());
  const QString captures = appData.filePath(QStringLiteral("HalvoSpace/captures"));
  ASSERT_TRUE(QDir().mkpath(captures));
  QTemporaryDir elsewhere;
  const auto written = [](const QString& path) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write("jpeg") == 4;
  };
  const QString chat = captures + QStringLiteral("/cap_20261216_101500.jpg");
  const QString outside = elsewhere.filePath(QStringLiteral("cap_20261216_101500.jpg"));
  const QString afterOff = captures + QStringLiteral("/cap_20261216_101501.jpg");
  const QString kept = captures + QStringLiteral("/cap_20261216_101502.jpg");
  for (const QString& p : {chat, outside, afterOff, kept}) ASSERT_TRUE(written(p));

  foreground("WeChat.exe");
  copyImage(chat.toUtf8().constData());
  copyImage(outside.toUtf8().constData());
  EXPECT_FALSE(QFile::exists(chat)) << "the blocked program's picture stayed in the captures";
  EXPECT_TRUE(QFile::exists(outside));
  foreground("code.exe");
  waitFor(controller.setClipboardWatch(false));
  copyImage(afterOff.toUtf8().constData());
  EXPECT_FALSE(QFile::exists(afterOff));
  waitFor(controller.setClipboardWatch(true));
  copyImage(kept.toUtf8().constData());
  EXPECT_TRUE(QFile::exists(kept));
  EXPECT_EQ(texts(), (QStringList{kept}));
  qunsetenv("LOCALAPPDATA");
}

// A report the host sends after the user turned the watch off (a late one, or a host that kept
// watching) is dropped: nothing is queued, settled or collected for a topic.
TEST_F(DesktopPendingTest, CopiesReportedWhileTheClipboardWatchIsOffAreDropped) {
  waitFor(topic.createTopic("周报", "", {}, {}));
  waitFor(controller.setClipboardWatch(false));
  copy("关掉监听之后复制的一段文字");
  copyImage("/c/after.png");
  waitFor(settings.setSilentSettle(true));
  controller.setSettle(&settle);
  copy("静默模式下也不收的一段文字");
  EXPECT_FALSE(controller.hasPending());
  EXPECT_TRUE(settled().isEmpty());
  EXPECT_TRUE(ingested().isEmpty());
  EXPECT_EQ(screen.creates, 0);

  waitFor(controller.setClipboardWatch(true));
  copy("关掉监听之后复制的一段文字");  // not remembered while off: taken now
  EXPECT_EQ(settled(), (QStringList{"关掉监听之后复制的一段文字"}));
}

TEST_F(DesktopPendingTest, ImagesAreRecordedAutomaticallyByTheirTimer) {
  Gate gate;
  screen.hold = &gate;
  copyImage("/c/a.png");
  ASSERT_EQ(controller.pendingItems().size(), 1);
  EXPECT_EQ(controller.pendingItems()[0].statusText(), "正在认图…");
  EXPECT_EQ(balloons(), std::vector<std::string>{"截图已收好"});
  clock.advance(300s);  // still recognising: another 300 s
  drainEvents();
  EXPECT_TRUE(screen.confirms.empty());
  EXPECT_EQ(clock.activeTimers(), 1);
  gate.open();
  drainEvents();
  EXPECT_EQ(controller.pendingItems()[0].state, PendingState::Ready);
  EXPECT_EQ(controller.pendingItems()[0].headline(), "午后");
  clock.advance(299s);
  drainEvents();
  EXPECT_TRUE(screen.confirms.empty());
  clock.advance(1s);
  ASSERT_TRUE(spinUntil([&] { return balloons().back() == "已自动记进日记"; }));
  EXPECT_FALSE(controller.hasPending());
  ASSERT_EQ(screen.confirms.size(), 1u);
  EXPECT_EQ(screen.confirms[0].tags, "读书,自动记录");
  EXPECT_EQ(screen.confirms[0].imageUrl, "https://img/1");
  EXPECT_EQ(screen.feedbacks, (std::vector<std::pair<QString, QString>>{{"accept", "dr1"}}));
  EXPECT_EQ(bus.diaryRevision(), 1);
  EXPECT_EQ(clock.activeTimers(), 0);
}

TEST_F(DesktopPendingTest, AutoRecordingNeedsTenCharactersAndRetriesAnEmptyAnswer) {
  struct Case {
    const char* content;
    bool recorded;
  } cases[] = {{"一二三四五六七八九", false}, {"一二三四五六七八九十", true}};
  for (const Case& c : cases) {
    screen.draft->content = QString::fromUtf8(c.content);
    screen.confirms.clear();
    copyImage("/c/x.png");
    clock.advance(300s);
    drainEvents();
    EXPECT_FALSE(controller.hasPending()) << c.content;
    EXPECT_EQ(screen.confirms.size(), c.recorded ? 1u : 0u) << c.content;
  }
  EXPECT_EQ(screen.feedbacks.front(), (std::pair<QString, QString>{"discard", "dr1"}));

  screen.confirmAnswer.clear();  // nothing saved: armed again
  copyImage("/c/y.png");
  clock.advance(300s);
  drainEvents();
  EXPECT_TRUE(controller.hasPending());
  EXPECT_EQ(clock.activeTimers(), 1);

  screen.confirmThrows = true;  // a failure keeps the item where the user can still act on it
  clock.advance(300s);
  drainEvents();
  EXPECT_TRUE(controller.hasPending());
}

TEST_F(DesktopPendingTest, AnImageThatIsNotRecognisedLeavesTheQueue) {
  screen.draft.reset();
  copyImage("/c/blank.png");
  EXPECT_FALSE(controller.hasPending());
  screen.draft = ScreenDraft{"dr9", "done", "", "   ", "", "", {}};
  copyImage("/c/empty.png");
  screen.createThrows = true;
  copyImage("/c/down.png");
  EXPECT_FALSE(controller.hasPending());
  EXPECT_FALSE(controller.pendingFlag());
  EXPECT_EQ(clock.activeTimers(), 0);
}

TEST_F(DesktopPendingTest, ConfirmingRecordsOnceWithTheUsersEdits) {
  copy("一段没有草稿的文字，足够十个字");
  copyImage("/c/a.png");
  QList<PendingCapture> items = controller.pendingItems();
  ASSERT_EQ(items.size(), 2);

  // The image, edited: confirmed with its draft, "edit" feedback with the content.
  EXPECT_TRUE(waitFor(
      controller.confirmPending(items[0], {.content = "  我改过的内容，也够十个字了  ", .tags = "工作"})));
  ASSERT_EQ(screen.confirms.size(), 1u);
  EXPECT_EQ(screen.confirms[0].content, "我改过的内容，也够十个字了");
  EXPECT_EQ(screen.confirms[0].tags, "工作,自动记录");
  EXPECT_EQ(screen.feedbacks.back(), (std::pair<QString, QString>{"edit", "dr1"}));
  EXPECT_EQ(screen.lastEdited, "我改过的内容，也够十个字了");
  EXPECT_FALSE(waitFor(controller.confirmPending(items[0])));  // gone: not saved twice

  // The text has no draft: plain submission.
  EXPECT_FALSE(waitFor(controller.confirmPending(items[1], {.content = "太短"})));
  EXPECT_TRUE(waitFor(controller.confirmPending(items[1])));
  ASSERT_EQ(screen.submits.size(), 1u);
  EXPECT_EQ(screen.submits[0].tags, "自动记录");
  EXPECT_EQ(bus.diaryRevision(), 2);
  EXPECT_FALSE(controller.pendingFlag());

  // A confirmation the service refused falls back to plain submission; an empty answer keeps
  // the item.
  copyImage("/c/b.png");
  screen.confirmRefused = true;
  screen.submitAnswer.clear();
  EXPECT_FALSE(waitFor(controller.confirmPending(controller.pendingItems()[0])));
  EXPECT_EQ(screen.submits.size(), 2u);
  EXPECT_TRUE(controller.hasPending());

  // A confirmation that may have been saved (no answer) is not sent again another way.
  screen.confirmRefused = false;
  screen.confirmThrows = true;
  screen.submitAnswer = "d3";
  EXPECT_FALSE(waitFor(controller.confirmPending(controller.pendingItems()[0])));
  EXPECT_EQ(screen.submits.size(), 2u);
  EXPECT_TRUE(controller.hasPending());
}

TEST_F(DesktopPendingTest, AConfirmationInFlightIsNotRepeatedByTheTimer) {
  Gate gate;
  screen.holdConfirm = &gate;
  copyImage("/c/a.png");
  Task<bool> confirming = controller.confirmPending(controller.pendingItems()[0]);
  clock.advance(300s);  // the timer fires while the user's confirmation waits
  drainEvents();
  gate.open();
  EXPECT_TRUE(waitFor(confirming));
  drainEvents();
  EXPECT_EQ(screen.confirms.size(), 1u);
  EXPECT_EQ(bus.diaryRevision(), 1);
}

TEST_F(DesktopPendingTest, BatchDiscardAndClear) {
  Gate gate;
  copyImage("/c/ready.png");
  screen.hold = &gate;
  copyImage("/c/slow.png");
  EXPECT_EQ(waitFor(controller.confirmAllPending()), 1);
  ASSERT_EQ(controller.pendingItems().size(), 1);
  EXPECT_EQ(controller.pendingItems()[0].state, PendingState::Recognizing);

  copy("一段会被丢掉的复制文字");
  const int before = controller.revision();
  waitFor(controller.discardPending(controller.pendingItems()[0]));
  EXPECT_EQ(controller.revision(), before + 1);
  EXPECT_EQ(controller.pendingItems().size(), 1);

  // Switching the clipboard watch off empties the queue and stops every timer.
  waitFor(controller.setClipboardWatch(false));
  EXPECT_FALSE(controller.hasPending());
  EXPECT_EQ(clock.activeTimers(), 0);
  gate.open();  // the late recognition finds nothing to update
  drainEvents();
  EXPECT_FALSE(controller.hasPending());
}

TEST_F(DesktopPendingTest, TheQueueKeepsTheNewestFifty) {
  for (int i = 1; i <= DesktopController::kMaxPending + 1; ++i) copy(QString::number(i) + "号");
  const QList<PendingCapture> items = controller.pendingItems();
  ASSERT_EQ(items.size(), DesktopController::kMaxPending);
  EXPECT_EQ(items.first().text, "51号");
  EXPECT_EQ(items.last().text, "2号");
}

TEST_F(DesktopPendingTest, ItemsNeverOutliveTheirUser) {
  copy("u1 的一段复制文字，十个字以上");
  copyImage("/c/a.png");
  // Signed in as someone else before the session change reached the controller.
  waitFor(storage.setString("moru_id", "u2"));
  EXPECT_FALSE(waitFor(controller.confirmPending(controller.pendingItems()[0])));
  clock.advance(300s);
  drainEvents();
  EXPECT_TRUE(screen.confirms.empty());
  EXPECT_TRUE(screen.submits.empty());
  controller.userChanged();
  EXPECT_FALSE(controller.hasPending());

  signIn("u1");
  copy("另一段复制文字，也有十个字");
  signOut();
  EXPECT_FALSE(controller.hasPending());
}

TEST_F(DesktopPendingTest, WatchShotsSkipTheSameWindowTwice) {
  rig.host.reply("captureScreen", Map{{"path", "/c/w.jpg"}, {"reason", "ok"}, {"app_name", "WINWORD.EXE"}});
  waitFor(settings.setContextWatch(true));
  waitFor(settings.setContextTitle(true));
  foreground("winword.exe", "报告.docx");
  waitFor(controller.captureForWatch("winword.exe"));
  waitFor(controller.captureForWatch("winword.exe"));
  EXPECT_EQ(rig.host.count("captureScreen"), 1);
  EXPECT_EQ(*rig.host.last("captureScreen")->argumentsMap(), (Map{{"mode", "active"}}));
  foreground("winword.exe");
  waitFor(controller.captureForWatch("winword.exe"));
  waitFor(controller.captureForWatch("winword.exe"));
  EXPECT_EQ(rig.host.count("captureScreen"), 3);
  drainEvents();
  EXPECT_EQ(controller.pendingItems().size(), 3);
  EXPECT_EQ(balloons().size(), 0u);  // watch shots are quiet
}

// The program ends (no quit, no flush) at points of a pending capture's life; the next run's
// controller, over the store's folder as it was then, gives the queue back to its user only: the
// copied text, the recognised picture (recorded by its timer), the picture whose confirmation was
// out (back, but recorded by nothing: it may be in the diary).
TEST_F(DesktopPendingTest, PendingCapturesComeBackForTheirUserAfterTheProgramEnded) {
  const QString live = dir.filePath("waiting");
  WaitingStore store(live);
  controller.setWaitingStore(&store);
  controller.userChanged();
  qputenv("LOCALAPPDATA", dir.path().toUtf8());
  const QString picture = dir.filePath("HalvoSpace/captures/a.png");
  QDir().mkpath(dir.filePath("HalvoSpace/captures"));
  {
    QFile f(picture);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("png");
  }
  // The program ends once the change made last is on disk.
  auto snapshot = [&](const QString& name) {
    store.flush();
    const QString to = dir.filePath(name);
    QDirIterator it(live, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString file = it.next();
      const QString target = QDir(to).filePath(QDir(live).relativeFilePath(file));
      QDir().mkpath(QFileInfo(target).path());
      QFile::copy(file, target);
    }
    return to;
  };
  copy("u1 复制的一段文字，十个字以上");
  copyImage(picture.toUtf8().constData());
  ASSERT_EQ(controller.pendingItems().size(), 2);
  const QString recognised = snapshot("at-recognised");
  Gate gate;
  screen.holdConfirm = &gate;
  Task<bool> confirming = controller.confirmPending(controller.pendingItems()[0]);
  drainEvents();
  const QString confirmingAt = snapshot("at-confirming");
  gate.open();
  ASSERT_TRUE(waitFor(confirming));
  screen.holdConfirm = nullptr;

  struct Case {
    const char* what;
    QString folder;
    const char* user;
    int items;
    size_t recordedByTimer;  // confirmations sent 300 s after the start
  } cases[] = {
      {"recognised", recognised, "u1", 2, 1},
      {"its confirmation out", confirmingAt, "u1", 2, 0},
      {"another user", recognised, "u2", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WaitingStore kept(c.folder);
    DesktopController next(&rig.bridge, &settings, &clock);
    next.setScreen(&screen);
    next.setWaitingStore(&kept);
    next.currentUser = [&] { return QString::fromLatin1(c.user); };
    screen.confirms.clear();
    next.userChanged();
    drainEvents();
    const QList<PendingCapture> items = next.pendingItems();
    ASSERT_EQ(items.size(), c.items);
    if (c.items == 0) continue;
    // Newest first, as they were queued, each the user's.
    EXPECT_EQ(items[0].kind, PendingKind::Image);
    EXPECT_EQ(items[0].imagePath, picture);
    EXPECT_EQ(items[0].state, PendingState::Ready);
    EXPECT_EQ(items[0].headline(), "午后");
    EXPECT_EQ(items[1].text, "u1 复制的一段文字，十个字以上");
    for (const PendingCapture& item : items) EXPECT_EQ(item.user, "u1");
    clock.advance(300s);
    drainEvents();
    ASSERT_TRUE(spinUntil([&] { return screen.confirms.size() >= c.recordedByTimer; }));
    drainEvents();
    EXPECT_EQ(screen.confirms.size(), c.recordedByTimer);
  }
  qunsetenv("LOCALAPPDATA");
}

// The waiting file is read back like any outside input: a picture it names is taken up only when
// it is our own capture inside the captures folder. A file elsewhere (a text of secrets named
// directly, through "..", or through a link inside the captures folder) is never sent to
// recognition, and leaves the waiting file.
TEST_F(DesktopPendingTest, AWaitingPictureOutsideTheCapturesIsNotTakenUp) {
  qputenv("LOCALAPPDATA", dir.path().toUtf8());
  const QString captures = dir.filePath("HalvoSpace/captures");
  ASSERT_TRUE(QDir().mkpath(captures));
  const auto written = [](const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
  };
  const QString own = captures + "/cap_20261217_090000.jpg";
  const QString secrets = dir.filePath("secrets.txt");
  ASSERT_TRUE(written(own, "jpeg"));
  ASSERT_TRUE(written(secrets, "password=hunter2"));
  ASSERT_TRUE(QFile::link(secrets, captures + "/cap_20261217_090001.jpg"));

  WaitingStore store(dir.filePath("waiting"));
  QJsonArray items;
  const QStringList named{own, secrets, captures + "/../../secrets.txt", captures + "/cap_20261217_090001.jpg"};
  for (const QString& path : named)
    items.append(QJsonObject{{"key", QFileInfo(path).fileName() + QString::number(items.size())},
                             {"kind", "image"},
                             {"createdAt", 1765962000000.0},
                             {"ready", false},
                             {"imagePath", path}});
  ASSERT_TRUE(store.save("u1", DesktopController::kStorePart, QJsonObject{{"items", items}}));

  DesktopController next(&rig.bridge, &settings, &clock);
  next.setScreen(&screen);
  next.setWaitingStore(&store);
  next.currentUser = [] { return QStringLiteral("u1"); };
  next.userChanged();
  drainEvents();
  QStringList taken;
  for (const PendingCapture& item : next.pendingItems()) taken << item.imagePath;
  EXPECT_EQ(taken.join('\n').toStdString(), own.toStdString());
  QStringList uploaded(screen.uploaded.begin(), screen.uploaded.end());
  EXPECT_EQ(uploaded.join('\n').toStdString(), own.toStdString()) << "sent to recognition";
  store.flush();
  const QJsonArray kept = store.load("u1", DesktopController::kStorePart).value("items").toArray();
  ASSERT_EQ(kept.size(), 1);
  EXPECT_EQ(kept[0].toObject().value("imagePath").toString().toStdString(), own.toStdString());
  qunsetenv("LOCALAPPDATA");
}

// The same account signs out and in again while a settle batch is on its way to the service
// (held at a real HTTP server on 127.0.0.1 until the second sign-in is done): the batch is not
// handed back to the user by the sign-in. Its answer alone decides where it goes: saved, it is
// never offered again; a gateway's failure (it may have been saved) offers it once; a refusal
// puts it back in the queue for the next due check. In every case it went out once.
TEST_F(DesktopPendingTest, ASettleBatchOnItsWayIsNotHandedBackByASecondSignInOfItsUser) {
  struct Case {
    const char* what;
    int status;
    const char* body;
    int offered;  // pending items holding the batch
    int queued;   // texts back in the settle queue
  } cases[] = {
      {"slow, then saved", 200, R"({"code":0,"data":{"diary_id":"d9"}})", 0, 0},
      {"a gateway's failure", 500, R"({"code":500,"message":"bad gateway"})", 1, 0},
      {"refused", 400, R"({"code":400,"message":"bad request"})", 0, 6},
  };
  const QStringList texts{
      QStringLiteral("清晨在地铁上读完一篇关于耐心的长文"),   QStringLiteral("下午和设计组讨论了首页的新配色方案"),
      QStringLiteral("晚饭后沿着河边散步，看见很多人放风筝"), QStringLiteral("给妈妈打电话聊到院子里的柿子树"),
      QStringLiteral("整理书架时翻出大学时写的一首小诗"),     QStringLiteral("计划周末去郊外爬山，记得带上相机"),
  };
  waitFor(settings.setSilentSettle(true));
  controller.setSettle(&settle);
  ScreenRecognitionService real(&api, &auth, &clock);
  int answers = 0;
  {
    auto inner = settleSubmitter(&real, &auth);
    settle.submit = [inner, &answers](SettleDraft draft) -> Task<QString> {
      try {
        const QString id = co_await inner(draft);
        ++answers;
        co_return id;
      } catch (...) {
        ++answers;
        throw;
      }
    };
  }
  // The submit requests are held until released, then answered as the case says.
  struct Held {
    std::mutex m;
    std::condition_variable cv;
    bool released = false;
    CannedResponse answer;
    std::atomic<int> submits{0};
  };
  auto held = std::make_shared<Held>();
  server.setHandler([held](const RecordedRequest& r) {
    if (r.path == "/login") {
      const QJsonObject body = QJsonDocument::fromJson(QByteArray::fromStdString(r.body)).object();
      const QJsonObject reply{{"code", 0}, {"moru_id", body.value("account")}, {"user", QJsonObject()}};
      return CannedResponse{200, QJsonDocument(reply).toJson(QJsonDocument::Compact).toStdString()};
    }
    if (r.path != "/diary_v2/submit") return CannedResponse{200, R"({"code":0,"data":{}})"};
    ++held->submits;
    std::unique_lock lock(held->m);
    held->cv.wait_for(lock, 10s, [&] { return held->released; });
    return held->answer;
  });
  std::atomic<int>& submits = held->submits;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir folder;
    WaitingStore store(folder.filePath("waiting"));
    controller.setWaitingStore(&store);
    settle.setStore(&store);
    signOut();
    signIn("u1");
    answers = 0;
    {
      std::lock_guard lock(held->m);
      held->released = false;
      held->answer = CannedResponse{c.status, c.body};
    }
    submits = 0;
    for (const QString& text : texts) copy(text);
    ASSERT_TRUE(spinUntil([&] { return submits == 1; })) << "the sixth text sends the batch";

    // The same account again while the batch is on its way.
    signOut();
    signIn("u1");
    drainEvents();
    {
      std::lock_guard lock(held->m);
      held->released = true;
    }
    held->cv.notify_all();
    ASSERT_TRUE(spinUntil([&] { return answers == 1; }));
    drainEvents();

    int offered = 0;
    for (const PendingCapture& p : controller.pendingItems())
      if (p.text.contains(texts.first())) ++offered;
    EXPECT_EQ(offered, c.offered) << this->texts().join('|').toStdString();
    EXPECT_EQ(settle.queueCount(), c.queued);
    EXPECT_EQ(submits, 1) << "the batch went out again";

    // Nothing more is offered at a later sign-in either (a refused batch, queued again, goes out
    // again then: it was not saved).
    signOut();
    signIn("u1");
    drainEvents();
    if (c.queued > 0) ASSERT_TRUE(spinUntil([&] { return answers == 2; }));
    drainEvents();
    offered = 0;
    for (const PendingCapture& p : controller.pendingItems())
      if (p.text.contains(texts.first())) ++offered;
    EXPECT_EQ(offered, c.offered);
    if (c.queued == 0) EXPECT_EQ(submits, 1);

    controller.clearPending();
    settle.setStore(nullptr);
    controller.setWaitingStore(nullptr);
    signOut();
    controller.userChanged();
  }
}

// A capture the user confirmed is on its way when the same account signs out and in again: the
// sign-in does not hand it back as a copy. Saved, it leaves the queue; not saved, it is there
// once, as itself (not marked as one that may have been saved).
TEST_F(DesktopPendingTest, ACaptureOnItsWayIsNotHandedBackByASecondSignInOfItsUser) {
  for (const bool saved : {true, false}) {
    SCOPED_TRACE(saved ? "saved" : "not saved");
    QTemporaryDir folder;
    WaitingStore store(folder.filePath("waiting"));
    controller.setWaitingStore(&store);
    controller.userChanged();
    copy("u1 复制的一段文字，十个字以上");
    ASSERT_EQ(controller.pendingItems().size(), 1);
    Gate gate;
    screen.holdSubmit = &gate;
    screen.submitAnswer = saved ? QStringLiteral("d2") : QString();
    screen.submits.clear();
    Task<bool> confirming = controller.confirmPending(controller.pendingItems()[0]);
    drainEvents();
    ASSERT_EQ(screen.submits.size(), 1u);

    signOut();
    signIn("u1");
    drainEvents();
    gate.open();
    ASSERT_TRUE(spinUntil([&] { return confirming.isReady(); }));
    screen.holdSubmit = nullptr;
    drainEvents();

    const QList<PendingCapture> items = controller.pendingItems();
    ASSERT_EQ(items.size(), saved ? 0 : 1);
    if (!saved) EXPECT_FALSE(items[0].maybeSaved);
    EXPECT_EQ(screen.submits.size(), 1u);

    controller.clearPending();
    controller.setWaitingStore(nullptr);
  }
}

TEST(DesktopPendingTextTest, DesktopTagIsAddedOnce) {
  struct Case {
    const char* tags;
    const char* tagged;
  } cases[] = {
      {"", "自动记录"},
      {"  ", "自动记录"},
      {"工作, 自动记录", "工作, 自动记录"},
      {"  工作  ", "工作,自动记录"},
      {"自动记录的,工作", "自动记录的,工作,自动记录"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DesktopController::withDesktopTag(QString::fromUtf8(c.tags)), QString::fromUtf8(c.tagged))
        << c.tags;
  }
}

}  // namespace
