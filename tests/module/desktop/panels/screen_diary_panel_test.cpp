#include "desktop/panels/screen_diary_panel.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVariantAnimation>

#include "desktop/channel_read.h"
#include "panel_fixture.h"

using halvo::CaptureScope;
using halvo::PendingCapture;
using halvo::PendingKind;
using halvo::ScreenDraft;
using halvo::ShellMode;
using halvo::channel::Map;
using halvo::desktop::ScreenDiaryPanel;
using namespace halvo::test;

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

class ScreenDiaryTest : public PanelFixture {
protected:
  void SetUp() override {
    boot();
    waitFor(settings.setSilentSettle(false));
    waitFor(settings.setClipboardWatch(true));
    shot = dir.filePath(QStringLiteral("cap_1.jpg"));
    QImage img(320, 200, QImage::Format_RGB32);
    img.fill(QColor(90, 140, 200));
    img.save(shot, "JPG");
    screen.draft = ScreenDraft{"dr1",
                               "done",
                               u("午后"),
                               u("今天读完了一整本书，很满足"),
                               u("😌"),
                               u("读书，安静"),
                               {QStringLiteral("https://img/1")}};
  }
  // The host hands back a screenshot; the controller enters capture mode with it.
  void takeShot(const QString& path) {
    rig.host.reply("captureScreen", Map{{"path", halvo::toChannel(path)}, {"app_name", "code.exe"}});
    run(controller.startScreenDiary());
  }
  ScreenDiaryPanel* show() {
    panel = new ScreenDiaryPanel(services(), root.get());
    panel->setGeometry(root->rect());
    panel->show();
    drainEvents();
    return panel;
  }
  void copy(const QString& text) {
    rig.host.event("onClipboard", Map{{"text", halvo::toChannel(text)}});
    drainEvents();
  }
  void openQueue() {
    run(controller.openPending());
    show();
  }
  void clickIn(const char* name) {
    QWidget* w = child(panel, name);
    ASSERT_TRUE(w) << name;
    click(w);
  }
  // Starts a save and runs it up to its end or to the wait before closing.
  void saveNow() {
    panel->save();
    ASSERT_TRUE(spinUntil([&] { return !panel->saving(); }));
    drainEvents();
  }
  bool closed() {
    return spinUntil([&] { return controller.mode() != ShellMode::Capture; });
  }

  QString shot;
  ScreenDiaryPanel* panel = nullptr;
};

TEST_F(ScreenDiaryTest, SplitTagsAndAgo) {
  struct Case {
    const char* text;
    QStringList tags;
  };
  const Case cases[] = {
      {"读书，散步、 晚饭,,早睡", {u("读书"), u("散步"), u("晚饭"), u("早睡")}},
      {"  \t\n ", {}},
      {"一个", {u("一个")}},
  };
  for (const Case& c : cases) EXPECT_EQ(ScreenDiaryPanel::splitTags(u(c.text)), c.tags) << c.text;

  const QDateTime now(QDate(2026, 3, 5), QTime(12, 0));
  struct Age {
    qint64 secondsAgo;
    const char* text;
  };
  const Age ages[] = {{59, "刚刚"},          {60, "1 分钟前"},
                      {61 * 60, "1 小时前"}, {(23 * 60 + 59) * 60, "23 小时前"},
                      {24 * 3600, "1 天前"}, {-5, "刚刚"}};
  for (const Age& a : ages) EXPECT_EQ(ScreenDiaryPanel::ago(now.addSecs(-a.secondsAgo), now), u(a.text));
}

TEST_F(ScreenDiaryTest, AFreshShotIsRecognisedAndSavedThroughItsDraft) {
  takeShot(shot);
  show();
  ASSERT_TRUE(spinUntil([&] { return !panel->draftId().isEmpty(); }));
  EXPECT_FALSE(panel->listMode());
  EXPECT_EQ(panel->titleField()->text(), u("午后"));
  EXPECT_EQ(panel->contentField()->toPlainText(), u("今天读完了一整本书，很满足"));
  EXPECT_EQ(panel->tags(), (QStringList{u("读书"), u("安静")}));
  EXPECT_EQ(panel->notice(), u("认出来了，看一眼就能存"));
  EXPECT_FALSE(panel->edited());
  // A click on the picture grows it from 124 to 240 over 160 ms, and back.
  auto* shotView = panel->findChild<QWidget*>(QStringLiteral("shot"));
  ASSERT_TRUE(shotView);
  EXPECT_EQ(shotView->height(), 124);
  QTest::mouseClick(shotView, Qt::LeftButton, {}, shotView->rect().center());
  EXPECT_TRUE(panel->shotExpanded());
  auto* grow = shotView->findChild<QVariantAnimation*>(QStringLiteral("shotHeight"));
  ASSERT_TRUE(grow);
  EXPECT_EQ(grow->duration(), 160);
  EXPECT_EQ(grow->endValue().toInt(), 240);
  EXPECT_LT(shotView->height(), 240);  // not at once
  EXPECT_TRUE(spinUntil([&] { return shotView->height() == 240; }));
  QTest::mouseClick(shotView, Qt::LeftButton, {}, shotView->rect().center());
  EXPECT_TRUE(spinUntil([&] { return shotView->height() == 124; }));
  panel->setMood(u("😌"));  // the selected mood again clears it
  saveNow();
  ASSERT_EQ(screen.confirms.size(), 1u);
  EXPECT_EQ(screen.confirms[0].draftId, QStringLiteral("dr1"));
  EXPECT_EQ(screen.confirms[0].tags, u("读书,安静"));
  EXPECT_EQ(screen.confirms[0].mood, QString());
  EXPECT_EQ(screen.feedbacks.back(), std::make_pair(QStringLiteral("accept"), QStringLiteral("dr1")));
  EXPECT_EQ(bus.diaryRevision(), 1);
  EXPECT_EQ(panel->notice(), u("已存进日记"));
  advance(ScreenDiaryPanel::kFreshCloseDelayMs);
  EXPECT_TRUE(closed());
}

TEST_F(ScreenDiaryTest, SaveBranches) {
  struct Case {
    const char* name;
    bool confirmRefused;
    const char* typed;  // appended by the user; empty: not edited
    const char* submitAnswer;
    size_t submits;
    const char* feedback;
    const char* notice;
  };
  const Case cases[] = {
      {"draft confirmed, typed", false, "！", "d2", 0, "edit", "已存进日记"},
      {"draft refused, plain submit", true, "", "d2", 1, "accept", "已存进日记"},
      {"both fail", true, "", "", 1, "", "没存上，网络或服务端出了点问题，稍后再试"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    screen.confirms.clear();
    screen.submits.clear();
    screen.feedbacks.clear();
    screen.confirmRefused = c.confirmRefused;
    screen.submitAnswer = u(c.submitAnswer);
    takeShot(shot);
    show();
    ASSERT_TRUE(spinUntil([&] { return !panel->draftId().isEmpty(); }));
    if (*c.typed) panel->contentField()->insertPlainText(u(c.typed));
    saveNow();
    EXPECT_EQ(screen.submits.size(), c.submits);
    if (*c.feedback) {
      ASSERT_FALSE(screen.feedbacks.empty());
      EXPECT_EQ(screen.feedbacks.back().first, QString::fromLatin1(c.feedback));
    } else {
      EXPECT_TRUE(screen.feedbacks.empty());
    }
    EXPECT_EQ(panel->notice(), u(c.notice));
    EXPECT_FALSE(panel->saving());
    if (c.submits) {
      EXPECT_EQ(screen.submits[0].imageUrl, QStringLiteral("https://img/1"));
    }
    advance(ScreenDiaryPanel::kFreshCloseDelayMs);
    if (controller.mode() == ShellMode::Capture) run(controller.closeScreenDiary());
    delete panel;
    settleEvents();
  }
}

TEST_F(ScreenDiaryTest, ShortContentIsRefusedWithItsCount) {
  screen.draft.reset();
  show();  // the controller holds no screenshot
  EXPECT_EQ(panel->notice(), u("没能截到图，直接写两句也行"));
  EXPECT_TRUE(panel->noticeIsError());
  for (const char* text : {"", "  一二三四五六七八九 "}) {
    panel->contentField()->setPlainText(u(text));
    saveNow();
    EXPECT_TRUE(panel->noticeIsError());
    EXPECT_EQ(panel->notice(), u("至少写 10 个字（现在 %1 个）").arg(QString(u(text)).trimmed().size()));
  }
  EXPECT_TRUE(screen.submits.empty());
  panel->contentField()->setPlainText(u("一二三四五六七八九十"));
  saveNow();
  ASSERT_EQ(screen.submits.size(), 1u);
  EXPECT_EQ(screen.submits[0].imageUrl, QString());
}

TEST_F(ScreenDiaryTest, AddTagAndMood) {
  takeShot(shot);
  show();
  ASSERT_TRUE(spinUntil([&] { return !panel->recognizing(); }));
  for (const char* typed : {"  ", "读书", " 新的 "}) {
    panel->tagField()->setText(u(typed));
    QTest::keyClick(panel->tagField(), Qt::Key_Return);
  }
  EXPECT_EQ(panel->tags(), (QStringList{u("读书"), u("安静"), u("新的")}));
  EXPECT_TRUE(panel->tagField()->text().isEmpty());
  panel->tagField()->setText(u("   "));
  QTest::keyClick(panel->tagField(), Qt::Key_Return);
  EXPECT_EQ(panel->tagField()->text(), u("   "));  // white space only does nothing
}

TEST_F(ScreenDiaryTest, AutomaticRecognitionOffSendsNothingUntilAsked) {
  waitFor(settings.setScreenAutoParse(false));
  takeShot(shot);
  show();
  EXPECT_EQ(panel->notice(), u("自动识别已关闭 · 点「重新识别」再试"));
  EXPECT_EQ(screen.creates, 0);
  clickIn("redo");
  ASSERT_TRUE(spinUntil([&] { return !panel->draftId().isEmpty(); }));
  EXPECT_EQ(screen.creates, 1);
}

TEST_F(ScreenDiaryTest, ARecaptureKeepsTheFieldsAndACancelledOneChangesNothing) {
  takeShot(shot);
  show();
  ASSERT_TRUE(spinUntil([&] { return !panel->draftId().isEmpty(); }));
  screen.draft.reset();  // the next picture is not recognised
  panel->titleField()->setText(u("我的标题"));
  rig.host.reply("captureScreen", Map{{"path", ""}, {"reason", "cancelled"}});
  waitFor(panel->recapture(CaptureScope::Region));
  drainEvents();
  EXPECT_TRUE(panel->recapturing());
  EXPECT_EQ(settings.captureScope(), CaptureScope::Region);
  EXPECT_EQ(panel->titleField()->text(), u("我的标题"));
  takeShot(shot);
  ASSERT_TRUE(spinUntil([&] { return !panel->recognizing() && screen.creates == 2; }));
  EXPECT_FALSE(panel->recapturing());
  EXPECT_EQ(panel->titleField()->text(), u("我的标题"));
  EXPECT_EQ(panel->tags(), (QStringList{u("读书"), u("安静")}));
  EXPECT_EQ(panel->notice(), u("这次没认出内容，自己写两句也一样存"));
}

TEST_F(ScreenDiaryTest, ARecognitionThatEndsAfterANewerShotIsDropped) {
  Gate gate;
  screen.hold = &gate;
  takeShot(shot);
  show();
  ASSERT_TRUE(spinUntil([&] { return panel->recognizing(); }));
  screen.hold = nullptr;
  ScreenDraft second = *screen.draft;
  second.draftId = QStringLiteral("dr2");
  second.content = u("第二张图上写着别的事情，很长很长");
  screen.draft = second;
  takeShot(shot);  // the newer shot is recognised at once
  ASSERT_TRUE(spinUntil([&] { return panel->draftId() == QStringLiteral("dr2"); }));
  gate.open();  // the first answer arrives late
  drainEvents();
  EXPECT_EQ(panel->draftId(), QStringLiteral("dr2"));
  EXPECT_EQ(panel->contentField()->toPlainText(), second.content);
}

TEST_F(ScreenDiaryTest, QueueConfirmOneOpensShortItemsAndConfirmsLongOnes) {
  copy(u("一二三四五六七八九"));    // 9: opened instead
  copy(u("一二三四五六七八九十"));  // 10: confirmed
  openQueue();
  ASSERT_TRUE(panel->listMode());
  EXPECT_EQ(child<QLabel>(panel, "count")->text(), QStringLiteral("2"));
  const QList<PendingCapture> items = controller.pendingItems();
  waitFor(panel->confirmOne(items[0]));
  drainEvents();
  EXPECT_EQ(controller.pendingItems().size(), 1);
  EXPECT_TRUE(panel->listMode());
  waitFor(panel->confirmOne(items[1]));
  EXPECT_FALSE(panel->listMode());
  ASSERT_TRUE(panel->openItem());
  EXPECT_EQ(panel->notice(), u("这段内容太短了，补两句再存"));
  EXPECT_TRUE(panel->noticeIsError());
  EXPECT_TRUE(panel->contentField()->hasFocus());
  // Typed to ten characters and saved: the last item, so the capture mode closes 380 ms later.
  panel->contentField()->insertPlainText(u("！"));
  saveNow();
  EXPECT_EQ(panel->notice(), u("已存进日记"));
  advance(ScreenDiaryPanel::kItemReturnDelayMs);
  EXPECT_TRUE(closed());
}

// The queue's rows are built again on every change of the queue: each capture's picture is
// decoded once, not with every row built.
TEST_F(ScreenDiaryTest, QueuePicturesAreDecodedOncePerCapture) {
  rig.host.event("onClipboardImage", Map{{"path", halvo::toChannel(shot)}});
  drainEvents();
  openQueue();
  ASSERT_TRUE(panel->listMode());
  const int decodes = ScreenDiaryPanel::thumbnailDecodes();
  for (const char* text : {"第一段复制下来的文字，够长了", "第二段复制下来的文字，够长了"}) copy(u(text));
  drainEvents();
  EXPECT_EQ(controller.pendingItems().size(), 3);
  EXPECT_EQ(ScreenDiaryPanel::thumbnailDecodes(), decodes);
}

TEST_F(ScreenDiaryTest, ConfirmAllThatSavesNothingSaysSo) {
  screen.confirmRefused = true;
  screen.submitAnswer.clear();
  for (const char* p : {"a.jpg", "b.jpg", "c.jpg"}) {
    rig.host.event("onClipboardImage", Map{{"path", halvo::toChannel(dir.filePath(QString::fromLatin1(p)))}});
    drainEvents();
  }
  ASSERT_TRUE(spinUntil([&] {
    for (const PendingCapture& i : controller.pendingItems())
      if (i.state != halvo::PendingState::Ready) return false;
    return controller.pendingItems().size() == 3;
  }));
  openQueue();
  waitFor(panel->confirmAll());
  EXPECT_EQ(panel->busyId(), 0);
  EXPECT_EQ(panel->notice(), u("没存上，稍后再试"));
  EXPECT_EQ(child<QLabel>(panel, "hint")->text(), u("没存上，稍后再试"));
}

TEST_F(ScreenDiaryTest, AnEmptyQueueClosesAfterItsFrameAndEscapeLeavesTheQueue) {
  openQueue();
  EXPECT_TRUE(closed());

  copy(u("留着等会儿再看的一段文字"));
  openQueue();
  ASSERT_TRUE(panel->listMode());
  QTest::keyClick(panel, Qt::Key_Escape);
  EXPECT_TRUE(closed());
  EXPECT_EQ(controller.pendingItems().size(), 1);
}

// A slow recognition: what the user types while "正在看图…" shows stays; the draft fills only
// the fields left empty and adds its tags to the user's.
TEST_F(ScreenDiaryTest, WhatIsTypedWhileThePictureIsReadStaysAndTheDraftFillsTheRest) {
  struct Case {
    const char* title;
    const char* content;
    const char* tag;
    const char* wantTitle;
    const char* wantContent;
    QStringList wantTags;
  };
  const Case cases[] = {
      {"", "我自己写的", "", "午后", "我自己写的", {u("读书"), u("安静")}},
      {"我的标题", "", "", "我的标题", "今天读完了一整本书，很满足", {u("读书"), u("安静")}},
      {"", "", "散步", "午后", "今天读完了一整本书，很满足", {u("读书"), u("安静"), u("散步")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wantTitle);
    Gate gate;
    screen.hold = &gate;
    takeShot(shot);
    if (!panel) show();
    ASSERT_TRUE(spinUntil([&] { return panel->recognizing(); }));
    panel->titleField()->insert(u(c.title));
    panel->contentField()->insertPlainText(u(c.content));
    if (*c.tag) {
      panel->tagField()->setText(u(c.tag));
      QTest::keyClick(panel->tagField(), Qt::Key_Return);
    }
    gate.open();
    ASSERT_TRUE(spinUntil([&] { return !panel->recognizing(); }));
    drainEvents();
    EXPECT_EQ(panel->titleField()->text(), u(c.wantTitle));
    EXPECT_EQ(panel->contentField()->toPlainText(), u(c.wantContent));
    EXPECT_EQ(panel->tags(), c.wantTags);
    screen.hold = nullptr;
  }
}

TEST_F(ScreenDiaryTest, AnOpenItemFollowsItsRecognitionUntilTheUserTypes) {
  Gate gate;
  screen.hold = &gate;
  rig.host.event("onClipboardImage", Map{{"path", halvo::toChannel(shot)}});
  drainEvents();
  openQueue();
  panel->open(controller.pendingItems()[0]);
  EXPECT_TRUE(panel->recognizing());
  EXPECT_EQ(panel->notice(), u("还在认图…"));
  panel->contentField()->insertPlainText(u("我自己写的"));
  gate.open();
  ASSERT_TRUE(spinUntil([&] { return controller.pendingItems()[0].state == halvo::PendingState::Ready; }));
  drainEvents();
  EXPECT_EQ(panel->contentField()->toPlainText(), u("我自己写的"));
  EXPECT_TRUE(panel->recognizing());
  // Without typing, the editor takes the recognised text.
  clickIn("back");
  panel->open(controller.pendingItems()[0]);
  EXPECT_EQ(panel->contentField()->toPlainText(), u("今天读完了一整本书，很满足"));
  EXPECT_FALSE(panel->recognizing());
}

TEST_F(ScreenDiaryTest, TheBadParseReportSendsTheReasonOnlyWhenGiven) {
  takeShot(shot);
  show();
  ASSERT_TRUE(spinUntil([&] { return !panel->draftId().isEmpty(); }));
  for (const char* reason : {"", "抓错重点了"}) {
    screen.feedbacks.clear();
    panel->reportBadParse();
    halvo::design::GlassDialog* dialog = nullptr;
    ASSERT_TRUE(
        spinUntil([&] { return (dialog = root->findChild<halvo::design::GlassDialog*>()) != nullptr; }));
    child<QPlainTextEdit>(dialog, "reason")->setPlainText(u(reason));
    click(child(dialog, "submit"));
    drainEvents();
    if (*reason) {
      ASSERT_EQ(screen.feedbacks.size(), 1u);
      EXPECT_EQ(screen.feedbacks[0].first, QStringLiteral("edit"));
      EXPECT_EQ(panel->notice(), u("记下了，谢谢你 —— 这条会到后端那边去"));
    } else {
      EXPECT_TRUE(screen.feedbacks.empty());
      EXPECT_EQ(panel->notice(), u("认出来了，看一眼就能存"));
    }
    ASSERT_TRUE(spinUntil([&] { return root->findChild<halvo::design::GlassDialog*>() == nullptr; }));
  }
}

}  // namespace
