#include "desktop/desktop_controller.h"

#include "app/app_ui.h"
#include "controller_fixture.h"
#include "desktop/channel_read.h"

using namespace halvo;
using namespace halvo::test;
using namespace std::chrono_literals;
using channel::Map;
using channel::Value;

namespace {

using DesktopControllerTest = ControllerFixture;

TEST(DesktopControllerPlacementTest, EachModeIsPlacedByTheTableOfItsMode) {
  const QRectF wide(0, 0, 1920, 1040);
  const QRectF ball(1800, 300, 72, 72);
  struct Case {
    const char* what;
    ShellMode mode;
    std::optional<QRectF> wa, saved, current;
    WindowPlacement placed;
  } cases[] = {
      {"full on a small screen", ShellMode::Full, QRectF(0, 0, 800, 600), {}, {}, {0, 0, 960, 640}},
      {"full centred", ShellMode::Full, wide, {}, {}, {320, 100, 1280, 840}},
      {"full without a work area", ShellMode::Full, {}, {}, {}, {{}, {}, 1280, 840}},
      {"ball, nothing saved", ShellMode::Ball, wide, {}, {}, {1800, 160, {}, {}}},
      {"ball without a work area", ShellMode::Ball, {}, {}, {}, {100, 100, {}, {}}},
      {"saved ball clamped in", ShellMode::Ball, wide, QRectF(1900, -20, 72, 72), {}, {1848, 0, {}, {}}},
      {"capture left of the ball", ShellMode::Capture, wide, {}, ball, {1272, 0, 520, 680}},
      {"note right of a ball on the left",
       ShellMode::Note,
       wide,
       {},
       QRectF(10, 500, 72, 72),
       {90, 256, {}, {}}},
      {"quick from the full window uses the saved ball",
       ShellMode::Quick,
       wide,
       QRectF(10, 500, 72, 72),
       QRectF(320, 100, 1280, 840),
       {90, 321, {}, {}}},
      {"note without any anchor", ShellMode::Note, wide, {}, {}, {1496, 456, {}, {}}},
      {"note on a short work area sits at its top",
       ShellMode::Note,
       QRectF(0, 0, 1920, 500),
       {},
       ball,
       {1392, 0, {}, {}}},
      {"capture without a work area", ShellMode::Capture, {}, {}, {}, {1376, 376, 520, 680}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DesktopController::placementFor(c.mode, c.wa, c.saved, c.current), c.placed) << c.what;
  }
}

TEST_F(DesktopControllerTest, BootstrapSyncsTheHostThenShowsTheFullWindow) {
  rig.host.reply("getAutoStart", true);
  rig.host.reply("captureHotkey", Map{{"id", 0}, {"key", "S"}});
  waitFor(controller.bootstrap());
  EXPECT_EQ(rig.host.methods(),
            (std::vector<std::string>{"init", "setAlwaysOnTop", "setClipboardWatch", "getAutoStart",
                                      "captureHotkey", "setTrayTip", "updateTrayMenu", "screenWorkArea",
                                      "setBounds", "setMode"}));
  EXPECT_EQ(*rig.host.last("setClipboardWatch")->argumentsMap(), (Map{{"value", false}}));
  EXPECT_TRUE(settings.autoStart());  // the host's answer wins
  EXPECT_EQ(controller.captureKey(), QString());
  EXPECT_EQ(*rig.host.last("setBounds")->argumentsMap(),
            (Map{{"x", 320.0}, {"y", 100.0}, {"width", 1280.0}, {"height", 840.0}}));
  EXPECT_EQ(*rig.host.last("setMode")->argumentsMap(), (Map{{"mode", "full"}}));
  EXPECT_EQ(controller.mode(), ShellMode::Full);
}

TEST_F(DesktopControllerTest, ASwitchShowsPlacesNotifiesStoresAndThenTellsTheHost) {
  boot();
  int notified = 0;
  QObject::connect(&controller, &DesktopController::changed, [&] { ++notified; });
  run(controller.toNote());
  EXPECT_EQ(rig.host.methods(), (std::vector<std::string>{"getBounds", "setVisible", "screenWorkArea",
                                                          "getBounds", "setBounds", "setMode"}));
  EXPECT_EQ(controller.mode(), ShellMode::Note);
  EXPECT_EQ(notified, 1);
  EXPECT_EQ(storage.getString("desktop_last_mode"), "note");
  EXPECT_EQ(storage.getString("desktop_full_bounds"), "320,100,1280,840");
  AppUi::setTransientSuppressed(false);

  // The ball switched off: hidden first, never shown by the switch; a later switch shows it.
  waitFor(settings.setShowBall(false));
  rig.host.calls.clear();
  run(controller.toBall());
  EXPECT_EQ(rig.host.methods(),
            (std::vector<std::string>{"setVisible", "screenWorkArea", "setBounds", "setMode"}));
  EXPECT_EQ(*rig.host.calls[0].argumentsMap(), (Map{{"visible", false}}));
  EXPECT_TRUE(AppUi::transientSuppressed());
  rig.host.calls.clear();
  run(controller.toFull());
  EXPECT_EQ(*rig.host.calls[0].argumentsMap(), (Map{{"visible", true}}));
  EXPECT_FALSE(AppUi::transientSuppressed());
  run(controller.toFull());  // already there: nothing
  EXPECT_EQ(rig.host.count("setMode"), 1);
}

// A switch and a capture never wait for the disk: with the preferences' writes held (a busy disk
// flushing), leaving the full window still reaches the host's new mode, and a capture its
// screenshot; what they stored is written once the disk answers.
TEST_F(DesktopControllerTest, SwitchesAndCapturesGoOnWhileThePreferencesWait) {
  boot();
  std::mutex mutex;
  std::condition_variable opened;
  bool open = false;
  storage.setBeforeEachWrite([&] {
    std::unique_lock lock(mutex);
    opened.wait(lock, [&] { return open; });
  });
  const auto release = [&] {
    {
      std::lock_guard lock(mutex);
      open = true;
    }
    opened.notify_all();
  };
  struct Release {
    std::function<void()> run;
    ~Release() { run(); }
  } atEnd{release};
  rig.host.reply("captureScreen", Map{{"path", ""}, {"reason", "cancelled"}});

  Task<> toBall = controller.toBall();
  EXPECT_TRUE(spinUntil([&] { return rig.host.count("setMode") == 1; })) << "the switch waited for the disk";
  EXPECT_EQ(controller.mode(), ShellMode::Ball);
  Task<> capture = controller.startScreenDiary(CaptureScope::Region);
  EXPECT_TRUE(spinUntil([&] { return rig.host.count("captureScreen") == 1; }))
      << "the capture waited for the disk";

  release();
  waitFor(toBall);
  waitFor(capture);
  EXPECT_TRUE(waitFor(storage.flush()));
  StorageService reread(storage.filePath());
  reread.initSync();
  EXPECT_EQ(reread.getString("desktop_last_mode"), "ball");
  EXPECT_EQ(reread.getString("desktop_full_bounds"), "320,100,1280,840");
  EXPECT_EQ(reread.getString("desktop_capture_scope"), "region");
}

TEST_F(DesktopControllerTest, LeavingFullKeepsItsBoundsOnlyWhenWiderThan300) {
  for (double width : {300.0, 301.0}) {
    boot();
    storage.remove("desktop_full_bounds");
    rig.host.reply("getBounds", workArea(QRectF(0, 0, width, 500)));
    run(controller.toBall());
    EXPECT_EQ(storage.containsKey("desktop_full_bounds"), width > 300) << width;
  }
}

TEST_F(DesktopControllerTest, ALockedWindowStaysFull) {
  boot();
  controller.setLockToFull(true);
  for (auto op : {&DesktopController::toNote, &DesktopController::toBall, &DesktopController::toQuick,
                  &DesktopController::openPending, &DesktopController::openTipcase}) {
    run((controller.*op)());
  }
  run(controller.startScreenDiary());
  EXPECT_EQ(controller.mode(), ShellMode::Full);
  EXPECT_EQ(rig.host.count("setMode"), 0);
  EXPECT_EQ(rig.host.count("captureScreen"), 0);
  EXPECT_FALSE(storage.containsKey("desktop_full_bounds"));
  EXPECT_EQ(desktopModuleRequest().value(), std::nullopt);

  adopt("ball");  // the host moved away on its own: a locked switch goes back to full
  run(controller.toNote());
  EXPECT_EQ(controller.mode(), ShellMode::Full);
}

TEST_F(DesktopControllerTest, HostEventsDriveTheModes) {
  boot();
  struct Case {
    const char* from;
    const char* event;
    Value args;
    ShellMode after;
  } cases[] = {
      {"full", "onHotkey", {}, ShellMode::Note},
      {"note", "onHotkey", {}, ShellMode::Ball},
      {"quick", "onCloseRequested", {}, ShellMode::Ball},
      {"full", "onCloseRequested", {}, ShellMode::Ball},
      {"ball", "onSecondInstance", {}, ShellMode::Full},
      {"ball", "onModeChanged", Map{{"mode", "unknown"}}, ShellMode::Ball},
      {"ball", "onTray", Map{{"action", "open"}}, ShellMode::Full},
      {"full", "onTray", Map{{"action", "capture"}}, ShellMode::Note},
      {"full", "onTray", Map{{"action", "ball"}}, ShellMode::Ball},
      {"full", "onTray", Map{{"action", "nonsense"}}, ShellMode::Full},
  };
  for (const Case& c : cases) {
    adopt(c.from);
    // A switch changes the mode before it tells the host, so wait for its last call as well:
    // a call still on its way would be counted against the next step.
    const int before = rig.host.count("setMode");
    const int calls = shellModeName(c.after) == QLatin1String(c.from) ? 0 : 1;
    rig.host.event(c.event, c.args);
    spinUntil([&] { return controller.mode() == c.after && rig.host.count("setMode") == before + calls; });
    drainEvents();
    EXPECT_EQ(controller.mode(), c.after) << c.from << " " << c.event;
    EXPECT_EQ(rig.host.count("setMode"), before + calls) << c.from << " " << c.event;
  }
  rig.host.calls.clear();
  adopt("ball");
  EXPECT_EQ(rig.host.calls.size(), 0u);  // a reported mode is adopted without a host call

  rig.host.reply("getBounds", workArea(QRectF(1500, 700, 72, 72)));
  rig.host.event("onBoundsChanged", Map{{"x", 1}, {"y", 2}});
  ASSERT_TRUE(spinUntil([&] { return storage.getString("desktop_ball_pos") == "1500,700,72,72"; }));

  adopt("note");
  rig.host.event("onCloseRequested");
  ASSERT_TRUE(spinUntil([&] { return rig.host.count("quit") == 1; }));
}

// The tray's open (its click, "打开主界面") while the full window is already the mode but
// minimised or hidden: the window is shown and brought to the front, not left where it is.
TEST_F(DesktopControllerTest, TheTraysOpenBringsBackAFullWindowAlreadyInItsMode) {
  boot();
  adopt("full");
  drainEvents();
  rig.host.calls.clear();
  rig.host.event("onTray", Map{{"action", "open"}});
  ASSERT_TRUE(spinUntil([&] { return rig.host.count("focusWindow") == 1; }));
  ASSERT_TRUE(rig.host.last("setVisible"));
  EXPECT_EQ(*rig.host.last("setVisible")->argumentsMap(), (Map{{"visible", true}}));
  EXPECT_EQ(rig.host.count("setMode"), 0) << "the mode stays";
  EXPECT_EQ(controller.mode(), ShellMode::Full);
}

TEST_F(DesktopControllerTest, ModeRequestsCloseTogetherEndInTheLastOne) {
  boot();
  // Lets every switch under way end: its stored preferences written, its host calls answered.
  auto settleHost = [&] {
    size_t seen = 0;
    do {
      seen = rig.host.calls.size();
      waitFor(storage.flush());
      drainEvents(40);
    } while (rig.host.calls.size() != seen || controller.switchingMode());
  };
  // Each request comes while the one before is still talking to the host: `until` says how far
  // the earlier one got (the mode it set, or just one more host call).
  struct Step {
    const char* event;
    Value args;
    std::optional<ShellMode> until;  // none: one more host call
  };
  struct Case {
    const char* what;
    const char* from;
    std::vector<Step> steps;
    ShellMode after;
  } cases[] = {
      {"tray: open, ball, open",
       "ball",
       {{"onTray", Map{{"action", "open"}}, ShellMode::Full},
        {"onTray", Map{{"action", "ball"}}, {}},
        {"onTray", Map{{"action", "open"}}, {}}},
       ShellMode::Full},
      {"the note hotkey three times",
       "full",
       {{"onHotkey", {}, ShellMode::Note}, {"onHotkey", {}, {}}, {"onHotkey", {}, {}}},
       ShellMode::Note},
      {"the note hotkey twice from the ball",
       "ball",
       {{"onHotkey", {}, ShellMode::Note}, {"onHotkey", {}, {}}},
       ShellMode::Ball},
  };
  for (const Case& c : cases) {
    adopt(c.from);
    settleHost();
    for (const Step& step : c.steps) {
      const size_t calls = rig.host.calls.size();
      rig.host.event(step.event, step.args);
      if (&step == &c.steps.back()) break;
      ASSERT_TRUE(spinUntil([&] {
        return step.until ? controller.mode() == *step.until : rig.host.calls.size() > calls;
      })) << c.what;
    }
    settleHost();
    EXPECT_EQ(controller.mode(), c.after) << c.what;
    EXPECT_EQ(*rig.host.last("setMode")->argumentsMap(), (Map{{"mode", toChannel(shellModeName(c.after))}}))
        << c.what;
  }

  // While the window turns into the ball (its mode set, the host not yet told): the host's late
  // report of the mode before is an echo and changes nothing; a sign-out then needs the full
  // window for the gate.
  const auto whenTheBallIsSet = [&](std::function<void()> then) {
    auto once = std::make_shared<QMetaObject::Connection>();
    *once = QObject::connect(&controller, &DesktopController::changed, [&, once, then] {
      if (controller.mode() != ShellMode::Ball) return;
      QObject::disconnect(*once);
      then();
    });
  };
  adopt("full");
  settleHost();
  whenTheBallIsSet([&] { rig.host.event("onModeChanged", Map{{"mode", "full"}}); });
  rig.host.event("onTray", Map{{"action", "ball"}});
  ASSERT_TRUE(spinUntil([&] { return rig.host.count("setMode") > 0 && !controller.switchingMode(); }));
  settleHost();
  EXPECT_EQ(controller.mode(), ShellMode::Ball) << "the host's report of the mode before, late";

  adopt("full");
  settleHost();
  rig.host.calls.clear();
  whenTheBallIsSet([&] { controller.setLockToFull(true); });
  waitFor(controller.toBall());
  settleHost();
  EXPECT_EQ(controller.mode(), ShellMode::Full);
  EXPECT_EQ(*rig.host.last("setMode")->argumentsMap(), (Map{{"mode", "full"}}));
}

TEST_F(DesktopControllerTest, TrayMenuFollowsTheSwitchesAndTheHotkey) {
  boot();
  auto labelOf = [&](const char* id) -> QString {
    for (const TrayItem& item : controller.trayItems()) {
      if (item.id == QLatin1String(id)) return item.label;
    }
    return QStringLiteral("<absent>");
  };
  EXPECT_EQ(labelOf("screen"), "截屏记日记（Ctrl+Alt+S）");
  EXPECT_EQ(labelOf("ball"), "收起到悬浮球");
  QList<TrayItem> items = controller.trayItems();
  ASSERT_EQ(items.size(), 15);
  EXPECT_TRUE(items[6].separator);
  EXPECT_EQ(items.last(), TrayItem::action("quit", "完全退出"));

  rig.host.reply("setAutoStart", false);  // the host refuses: the stored value stays
  rig.host.event("onTray", Map{{"action", "autoStart"}});
  rig.host.event("onTray", Map{{"action", "alwaysOnTop"}});
  rig.host.event("onTray", Map{{"action", "showBall"}});
  rig.host.event("onTray", Map{{"action", "context"}});
  ASSERT_TRUE(spinUntil([&] { return rig.host.count("updateTrayMenu") == 4; }));
  EXPECT_FALSE(settings.autoStart());
  EXPECT_FALSE(settings.alwaysOnTop());
  EXPECT_FALSE(settings.showBall());
  EXPECT_TRUE(settings.contextWatch());
  EXPECT_EQ(rig.host.count("setContextWatch"), 1);
  EXPECT_EQ(labelOf("ball"), "<absent>");
  const Value* last = rig.host.last("updateTrayMenu")->argumentsMap()->find("items");
  EXPECT_EQ(last->asList().size(), 14u);

  rig.host.reply("captureHotkey", Map{{"id", 0}, {"key", "S"}});
  waitFor(controller.bootstrap());
  EXPECT_EQ(labelOf("screen"), "截屏记日记（双击悬浮球）");
}

// The host takes its hotkeys after the first page: the capture key asked at the start may be
// none, and the host's word that they are taken brings the key into the menu and the views.
TEST_F(DesktopControllerTest, HotkeysTakenAfterTheStartBringTheCaptureKey) {
  rig.host.reply("captureHotkey", Map{{"id", 0}, {"key", "S"}});
  boot();
  EXPECT_EQ(controller.captureKey(), QString());
  const int menus = rig.host.count("updateTrayMenu");
  int changes = 0;
  QObject::connect(&controller, &DesktopController::changed, [&] { ++changes; });
  rig.host.reply("captureHotkey", Map{{"id", 3}, {"key", "D"}});
  rig.host.event("onHotkeysRegistered");
  ASSERT_TRUE(spinUntil([&] { return rig.host.count("updateTrayMenu") == menus + 1; }));
  EXPECT_EQ(controller.captureKey(), "D");
  EXPECT_EQ(changes, 1);
  const Value* items = rig.host.last("updateTrayMenu")->argumentsMap()->find("items");
  ASSERT_NE(items, nullptr);
  bool labelled = false;
  for (const Value& item : items->asList()) {
    const Value* label = item.mapIf() ? item.mapIf()->find("label") : nullptr;
    if (label && label->isString() && label->asString() == "截屏记日记（Ctrl+Alt+D）") labelled = true;
  }
  EXPECT_TRUE(labelled);
  // Said again with the same key: nothing to change, nothing sent.
  const int asked = rig.host.count("captureHotkey");
  rig.host.event("onHotkeysRegistered");
  ASSERT_TRUE(spinUntil([&] { return rig.host.count("captureHotkey") == asked + 1; }));
  drainEvents();
  EXPECT_EQ(rig.host.count("updateTrayMenu"), menus + 1);
  EXPECT_EQ(changes, 1);
}

TEST_F(DesktopControllerTest, ScreenCapturesOpenTheDiaryOrExplainTheFailure) {
  boot();
  rig.host.reply("captureScreen", Map{{"path", ""}, {"reason", "too_small"}});
  run(controller.startScreenDiary(CaptureScope::Region));
  EXPECT_EQ(*rig.host.last("captureScreen")->argumentsMap(), (Map{{"mode", "region"}}));
  EXPECT_EQ(storage.getString("desktop_capture_scope"), "region");
  const Map* balloon = rig.host.last("notify")->argumentsMap();
  EXPECT_EQ(*balloon, (Map{{"title", "截屏失败"}, {"body", "选中的区域太小了，重新框一个大一点的。"}}));

  for (const char* quiet : {"cancelled", ""}) {
    rig.host.calls.clear();
    rig.host.reply("captureScreen", Map{{"path", ""}, {"reason", quiet}});
    run(controller.startScreenDiary());
    EXPECT_EQ(rig.host.count("notify"), 0) << quiet;
    EXPECT_EQ(*rig.host.last("captureScreen")->argumentsMap(),
              (Map{{"mode", "region"}}));  // the stored scope
  }

  // A capture in flight turns a second one away.
  rig.host.calls.clear();
  rig.host.answers["captureScreen"] = [](const channel::MethodCall&, channel::MethodResult& r) {
    r.success(
        Map{{"path", "/c/cap.jpg"}, {"window_title", "标题"}, {"app_name", "code.exe"}, {"reason", "ok"}});
  };
  Task<> first = controller.startScreenDiary();
  EXPECT_TRUE(controller.capturing());
  run(controller.startScreenDiary());
  waitFor(first);
  EXPECT_EQ(rig.host.count("captureScreen"), 1);
  EXPECT_FALSE(controller.capturing());
  EXPECT_EQ(controller.mode(), ShellMode::Capture);
  EXPECT_EQ(controller.returnMode(), ShellMode::Full);
  EXPECT_EQ(controller.captureImagePath(), "/c/cap.jpg");
  EXPECT_EQ(controller.captureWindowTitle(), "标题");
  EXPECT_EQ(controller.captureSeq(), 1);
  EXPECT_EQ(settings.lastMode(), ShellMode::Full);  // capture is stored as where it returns to

  run(controller.closeScreenDiary());
  EXPECT_EQ(controller.mode(), ShellMode::Full);
  EXPECT_EQ(controller.captureImagePath(), std::nullopt);
}

TEST(DesktopControllerTextTest, FailureTextsByReason) {
  struct Case {
    const char* reason;
    const char* starts;
  } cases[] = {
      {"blank", "抓到的画面是纯黑的"},     {"no_dc", "拿不到屏幕画布"},
      {"no_hwnd", "窗口还没准备好"},       {"encode", "图片编码失败"},
      {"too_small", "选中的区域太小了"},   {"no_bridge", "原生模块没有加载"},
      {"exception", "调用原生截屏时出错"}, {"busy", "没能截到图（原因：busy）"},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(DesktopController::captureFailText(c.reason).startsWith(QString::fromUtf8(c.starts)))
        << c.reason;
  }
  // The advice for a blank picture names the settings of this system, not another one's.
  const QString blank = DesktopController::captureFailText("blank");
#ifdef Q_OS_WIN
  EXPECT_TRUE(blank.contains(QString::fromUtf8("硬件加速GPU计划")));
#else
  EXPECT_FALSE(blank.contains(QString::fromUtf8("GPU计划")));
  EXPECT_TRUE(blank.contains(QString::fromUtf8("X11")));
  EXPECT_FALSE(DesktopController::captureFailText("encode").contains("LOCALAPPDATA"));
#endif
  // The log is named where the host writes it: inside the captures folder.
  EXPECT_TRUE(DesktopController::captureFailText("exception").contains("HalvoSpace/captures/capture.log"));
  EXPECT_TRUE(DesktopController::captureFailText("busy").endsWith("captures/capture.log。"));
}

TEST_F(DesktopControllerTest, RequestsForTheFullShellWaitInTheBus) {
  boot();
  adopt("ball");
  run(controller.toFullMorph());
  EXPECT_TRUE(takeDesktopMorph());
  run(controller.toFullWithAwareness());
  run(controller.toFullWithAwareness());
  EXPECT_TRUE(takeDesktopAwareness());
  EXPECT_FALSE(takeDesktopAwareness());
  run(controller.openTipcase());
  EXPECT_EQ(desktopModuleRequest().value(), "tipcase");
  EXPECT_EQ(rig.host.count("focusWindow"), 1);
}

TEST_F(DesktopControllerTest, TheTraysUpdateCheckOpensTheWindowAndReportsNothingNewer) {
  boot();
  adopt("ball");
  int checks = 0;
  controller.manualUpdateCheck = [&](std::function<void(QString)> onNoUpdate) -> Task<> {
    ++checks;
    onNoUpdate(QStringLiteral("已经是最新版本（v1.8.0）"));
    co_return;
  };
  rig.host.event("onTray", Map{{"action", "update"}});
  ASSERT_TRUE(spinUntil([&] { return rig.host.count("notify") == 1; }));
  EXPECT_EQ(controller.mode(), ShellMode::Full);
  EXPECT_EQ(checks, 1);
  EXPECT_EQ(*rig.host.last("notify")->argumentsMap(),
            (Map{{"title", "检查更新"}, {"body", "已经是最新版本（v1.8.0）"}}));
}

TEST_F(DesktopControllerTest, QuitWaitsForTheSettleFlushButNotForever) {
  boot();
  Gate gate;
  screen.holdSubmit = &gate;
  waitFor(settings.setSilentSettle(true));
  ASSERT_TRUE(settle.offer(QString::fromUtf8("退出之前还没存下的一段文字"), QString()));
  controller.setSettle(&settle);
  Task<> quitting = controller.quit();
  drainEvents();
  EXPECT_EQ(screen.submits.size(), 1u);
  EXPECT_EQ(rig.host.count("quit"), 0);  // still saving
  clock.advance(2s);
  drainEvents();
  EXPECT_EQ(rig.host.count("quit"), 0);
  clock.advance(1s);  // the limit
  waitFor(quitting);
  EXPECT_EQ(rig.host.count("quit"), 1);
  gate.open();  // the late flush ends quietly
  drainEvents();
  EXPECT_EQ(rig.host.count("quit"), 1);
}

// The end of the desktop session, in whatever mode, runs the quit's save before the host ends.
TEST_F(DesktopControllerTest, SessionEndingSavesTheBatchThenQuits) {
  boot();
  waitFor(settings.setSilentSettle(true));
  controller.setSettle(&settle);
  ASSERT_TRUE(settle.offer(QString::fromUtf8("下班之前复制的一段会议记录"), QString()));
  std::size_t submitsAtQuit = 0;
  rig.host.event("onSessionEnding");
  ASSERT_TRUE(spinUntil([&] {
    if (rig.host.count("quit") == 0) return false;
    submitsAtQuit = screen.submits.size();
    return true;
  }));
  EXPECT_EQ(submitsAtQuit, 1u);
  EXPECT_EQ(settle.queueCount(), 0);
}

TEST_F(DesktopControllerTest, QuitRecordsRecognisedImagesBeforeLeaving) {
  boot();
  waitFor(settings.setSilentSettle(false));
  waitFor(settings.setClipboardWatch(true));
  screen.draft = ScreenDraft{"dr1", "done", "午后", "今天读完了一整本书，很满足", "", "", {"https://img/1"}};
  rig.host.event("onClipboardImage", Map{{"path", "/c/a.png"}});
  ASSERT_TRUE(spinUntil(
      [&] { return controller.hasPending() && controller.pendingItems()[0].state == PendingState::Ready; }));
  waitFor(controller.quit());
  ASSERT_EQ(screen.confirms.size(), 1u);
  EXPECT_FALSE(controller.hasPending());
  EXPECT_EQ(bus.diaryRevision(), 1);
  EXPECT_EQ(rig.host.count("quit"), 1);
  waitFor(controller.quit());
  EXPECT_EQ(rig.host.count("quit"), 1);
}

}  // namespace
