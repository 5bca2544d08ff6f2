#include "desktop/panels/quick_capture_panel.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>

#include <atomic>
#include <thread>

#include "desktop/panels/panel_kit.h"
#include "desktop/panels/settings_pane.h"
#include "panel_fixture.h"

using halvo::CaptureKind;
using halvo::ShellMode;
using halvo::desktop::QuickCapturePanel;
using halvo::desktop::SettingsPane;
using namespace halvo::test;

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

class QuickCaptureTest : public PanelFixture {
protected:
  QuickCapturePanel* open() {
    panel = new QuickCapturePanel(services(), root.get());
    panel->setGeometry(0, 0, 400, 560);
    panel->show();
    QApplication::setActiveWindow(root.get());
    drainEvents();
    return panel;
  }
  void type(const QString& text) { panel->noteField()->insertPlainText(text); }
  void press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(panel->noteField(), key, mods);
    drainEvents();
  }
  bool saved() {
    return spinUntil([&] { return !panel->saving(); });
  }

  QuickCapturePanel* panel = nullptr;
};

TEST_F(QuickCaptureTest, OpensOnTheStoredDefaultKindWithTheNoteFocused) {
  EXPECT_EQ(open()->kind(), CaptureKind::Diary);
  EXPECT_TRUE(panel->noteField()->hasFocus());
  delete panel;
  waitFor(settings.setDefaultKind(CaptureKind::Ledger));
  EXPECT_EQ(open()->kind(), CaptureKind::Ledger);
  EXPECT_EQ(panel->noteField()->placeholderText(), u("这笔花在什么地方？"));
  // Choosing another default in the pane leaves the open panel's kind alone.
  panel->openSettings();
  click(child(panel->settingsPane(), "default_todo"));
  ASSERT_TRUE(spinUntil([&] { return settings.defaultKind() == CaptureKind::Todo; }));
  EXPECT_EQ(panel->kind(), CaptureKind::Ledger);
}

TEST_F(QuickCaptureTest, EnterSavesByKindAndCtrlEnterAlways) {
  struct Case {
    CaptureKind kind;
    Qt::KeyboardModifiers mods;
    bool saves;
    const char* path;
  };
  const Case cases[] = {
      {CaptureKind::Diary, Qt::NoModifier, false, ""},
      {CaptureKind::Diary, Qt::ControlModifier, true, "/diary_v2/submit"},
      {CaptureKind::Diary, Qt::MetaModifier, true, "/diary_v2/submit"},
      {CaptureKind::Todo, Qt::NoModifier, true, "/user/todo/add"},
  };
  for (const Case& c : cases) {
    server.clearRequests();
    open();
    panel->setKind(c.kind);
    type(u("买牛奶和面包"));
    press(Qt::Key_Return, c.mods);
    if (c.saves) {
      ASSERT_TRUE(spinUntil([&] { return !saves().empty() && !panel->saving(); }));
      EXPECT_EQ(saves().back().path, c.path);
      EXPECT_TRUE(panel->noteField()->toPlainText().isEmpty());
    } else {
      drainEvents();
      EXPECT_TRUE(saves().empty());
      EXPECT_EQ(panel->noteField()->toPlainText(), u("买牛奶和面包\n"));
    }
    delete panel;
    settleEvents();
  }
  EXPECT_EQ(bus.diaryRevision(), 2);
  EXPECT_EQ(bus.todoRevision(), 1);
}

TEST_F(QuickCaptureTest, KindSwitchKeepsTextAmountAndMoodButClearsTheStatus) {
  open();
  type(u("午饭"));
  panel->setMood(u("😊"));
  panel->setKind(CaptureKind::Ledger);
  QTest::keyClicks(panel->amountField(), QStringLiteral("1a2.5x"));
  EXPECT_EQ(panel->amountField()->text(), QStringLiteral("12.5"));
  panel->amountField()->setText(QStringLiteral("¥3,0"));  // pasted
  EXPECT_EQ(panel->amountField()->text(), QStringLiteral("30"));
  click(child(panel, "save"));  // ledger refused by the service: a status line
  answer(200, R"({"code":5,"message":"账本满了"})");
  ASSERT_TRUE(saved());
  panel->setKind(CaptureKind::Diary);
  EXPECT_TRUE(panel->message().isEmpty());
  panel->setKind(CaptureKind::Ledger);
  EXPECT_EQ(panel->noteField()->toPlainText(), u("午饭"));
  EXPECT_EQ(panel->amountField()->text(), QStringLiteral("30"));
  EXPECT_EQ(panel->mood(), u("😊"));
  panel->setMood(u("😊"));  // the current mood again clears it
  EXPECT_TRUE(panel->mood().isEmpty());
}

TEST_F(QuickCaptureTest, AmountsThatAreNotAboveZeroSaveNothing) {
  open();
  panel->setKind(CaptureKind::Ledger);
  type(u("打车"));
  for (const char* amount : {"", ".", "1.2.3", "0"}) {
    panel->amountField()->setText(QString::fromLatin1(amount));
    click(child(panel, "save"));
    ASSERT_TRUE(saved());
    EXPECT_TRUE(panel->isError()) << amount;
    EXPECT_EQ(panel->message(), u("金额要大于 0")) << amount;
    EXPECT_EQ(panel->noteField()->toPlainText(), u("打车"));
  }
  EXPECT_TRUE(saves().empty());
}

TEST_F(QuickCaptureTest, SaveFoldsIntoTheBallAfterTheMessageAndSaveAgainStays) {
  open();
  panel->setKind(CaptureKind::Ledger);
  panel->setDirection(QStringLiteral("income"));
  type(u("稿费"));
  panel->amountField()->setText(QStringLiteral("88.5"));
  click(child(panel, "saveAgain"));
  ASSERT_TRUE(saved());
  EXPECT_FALSE(panel->isError());
  EXPECT_FALSE(panel->message().isEmpty());
  EXPECT_NE(saves().back().body.find("income"), std::string::npos);
  EXPECT_EQ(bus.ledgerRevision(), 1);
  EXPECT_TRUE(panel->amountField()->text().isEmpty());
  EXPECT_EQ(panel->kind(), CaptureKind::Ledger);
  EXPECT_EQ(panel->direction(), QStringLiteral("income"));
  EXPECT_TRUE(panel->noteField()->hasFocus());
  EXPECT_EQ(controller.mode(), ShellMode::Full);

  panel->setKind(CaptureKind::Diary);
  type(u("今天散步很久"));
  click(child(panel, "save"));
  ASSERT_TRUE(saved());
  advance(QuickCapturePanel::kCloseDelayMs - 1);
  EXPECT_EQ(controller.mode(), ShellMode::Full);
  advance(1);
  ASSERT_TRUE(spinUntil([&] { return controller.mode() == ShellMode::Ball; }));
}

// A slow service: what the user types while the save is on its way is the next note. Only what
// was sent leaves the field, and the window does not fold into the ball over unsent text.
TEST_F(QuickCaptureTest, TextTypedWhileTheSaveIsOnItsWayStaysAndKeepsTheWindowOpen) {
  struct Case {
    const char* button;
    int typeAt;  // -1: the end
    const char* typed;
    const char* left;  // the note after the save
  };
  const Case cases[] = {
      {"save", -1, "\n第二句", "第二句"},
      {"save", 0, "开头 ", "开头"},
      {"save", 2, "改", "第一改句"},  // inside what was sent: the user's edit stays whole
      {"saveAgain", -1, " 还有", "还有"},
  };
  std::atomic<bool> held{true};
  server.setHandler([&](const RecordedRequest&) {
    for (int i = 0; i < 500 && held; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return CannedResponse{200, R"({"code":0,"data":{"id":7}})"};
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    held = true;
    open();
    panel->setKind(CaptureKind::Todo);
    type(u("第一句"));
    click(child(panel, c.button));
    ASSERT_TRUE(panel->saving());
    QTextCursor at = panel->noteField()->textCursor();
    if (c.typeAt >= 0) at.setPosition(c.typeAt);
    else at.movePosition(QTextCursor::End);
    panel->noteField()->setTextCursor(at);
    type(u(c.typed));
    held = false;
    ASSERT_TRUE(saved());
    EXPECT_FALSE(panel->isError());
    EXPECT_EQ(panel->noteField()->toPlainText(), u(c.left));
    advance(QuickCapturePanel::kCloseDelayMs * 2);
    EXPECT_EQ(controller.mode(), ShellMode::Full);
    delete panel;
    settleEvents();
  }
  // Typed while the success message shows: the window stays for it too.
  held = false;
  open();
  type(u("最后一句"));
  click(child(panel, "save"));
  ASSERT_TRUE(saved());
  EXPECT_TRUE(panel->noteField()->toPlainText().isEmpty());
  type(u("又想到"));
  advance(QuickCapturePanel::kCloseDelayMs);
  EXPECT_EQ(controller.mode(), ShellMode::Full);
  EXPECT_EQ(panel->noteField()->toPlainText(), u("又想到"));
}

TEST_F(QuickCaptureTest, AFailedSaveKeepsTheEntryAndShowsWhy) {
  answer(200, R"({"code":9,"message":"服务在维护"})");
  open();
  type(u("一句话"));
  click(child(panel, "save"));
  ASSERT_TRUE(saved());
  EXPECT_TRUE(panel->isError());
  EXPECT_EQ(panel->message(), u("服务在维护"));
  EXPECT_EQ(panel->noteField()->toPlainText(), u("一句话"));
  advance(1000);
  EXPECT_EQ(controller.mode(), ShellMode::Full);
  EXPECT_EQ(bus.diaryRevision(), 0);
}

TEST_F(QuickCaptureTest, LeavingDuringASaveStillBumpsTheBus) {
  server.setResponse({200, R"({"code":0})", "application/json", std::chrono::milliseconds(150)});
  open();
  type(u("写完就走"));
  click(child(panel, "save"));
  EXPECT_TRUE(panel->saving());
  delete panel;
  ASSERT_TRUE(spinUntil([&] { return bus.diaryRevision() == 1; }));
}

TEST_F(QuickCaptureTest, EscapeClosesTheSettingsFirstThenFoldsIntoTheBall) {
  open();
  click(child(panel, "openSettings"));
  ASSERT_TRUE(panel->settingsOpen());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  drainEvents();
  EXPECT_FALSE(panel->settingsOpen());
  EXPECT_EQ(controller.mode(), ShellMode::Full);
  press(Qt::Key_Escape);
  ASSERT_TRUE(spinUntil([&] { return controller.mode() == ShellMode::Ball; }));
}

TEST_F(QuickCaptureTest, SettingsPaneTexts) {
  EXPECT_EQ(SettingsPane::hotkeyText(QString()),
            u("Ctrl + Alt + Q　唤起／收起速记\n（截屏热键被其它软件占用了）"));
  EXPECT_EQ(SettingsPane::hotkeyText(QStringLiteral("D")),
            u("Ctrl + Alt + Q　唤起／收起速记\nCtrl + Alt + D　截屏 → 自动变日记"));
  EXPECT_EQ(SettingsPane::updateText(QStringLiteral("2.1.0")), u("发现新版本 v2.1.0，点这里更新"));
  EXPECT_TRUE(SettingsPane::updateText(QString()).endsWith(u(" · Windows 桌面版")));
}

TEST_F(QuickCaptureTest, SettingsPaneSwitchesWriteThroughAndARefusedAutoStartFlipsBack) {
  rig.host.reply("setAutoStart", false);  // the host refuses
  boot();
  open();
  panel->openSettings();
  SettingsPane* pane = panel->settingsPane();
  auto* autoStart = child<QAbstractButton>(pane, "autoStart");
  click(autoStart);
  ASSERT_TRUE(spinUntil([&] { return rig.host.count("setAutoStart") == 1; }));
  drainEvents();
  EXPECT_FALSE(settings.autoStart());
  EXPECT_FALSE(autoStart->isChecked());

  auto* parse = child<QAbstractButton>(pane, "screenAutoParse");
  const bool before = settings.screenAutoParse();
  click(parse);
  ASSERT_TRUE(spinUntil([&] { return settings.screenAutoParse() != before; }));
  EXPECT_EQ(parse->isChecked(), !before);

  click(child(pane, "scope_region"));
  ASSERT_TRUE(spinUntil([&] { return settings.captureScope() == halvo::CaptureScope::Region; }));

  // The clipboard hint says what happens to copied text: with silent settling it is uploaded.
  auto shows = [&](const QString& text) {
    for (QLabel* l : pane->findChildren<QLabel*>())
      if (l->text() == text) return true;
    return false;
  };
  waitFor(settings.setSilentSettle(false));
  drainEvents();
  EXPECT_TRUE(shows(halvo::desktop::clipboardHint(false, false)));
  waitFor(settings.setSilentSettle(true));
  drainEvents();
  EXPECT_TRUE(shows(halvo::desktop::clipboardHint(true, false)));
  EXPECT_FALSE(shows(halvo::desktop::clipboardHint(false, false)));
  EXPECT_TRUE(halvo::desktop::clipboardHint(true, false).contains(u("上传")));

  click(child(pane, "back"));
  EXPECT_FALSE(panel->settingsOpen());
}

TEST_F(QuickCaptureTest, UpdateCheckFromThePaneRunsInTheFullWindowAfterThePaneIsGone) {
  boot();
  adopt("note");
  int checks = 0;
  controller.manualUpdateCheck = [&](std::function<void(QString)> onNoUpdate) -> halvo::Task<> {
    ++checks;
    onNoUpdate(u("已经是最新版本"));
    co_return;
  };
  open();
  panel->openSettings();
  QPointer<QWidget> row = child(panel->settingsPane(), "checkUpdate");
  QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
  delete panel;  // the full window replaces the note window's content at once
  ASSERT_TRUE(spinUntil([&] { return checks == 1; }));
  EXPECT_EQ(controller.mode(), ShellMode::Full);
}

}  // namespace
