#include "desktop/desktop_bridge.h"

#include "desktop_fixture.h"

using namespace halvo;
using namespace halvo::test;
using channel::List;
using channel::Map;
using channel::Value;

namespace {

TEST(DesktopBridgeTest, WithoutAHostEveryCallAnswersItsFallback) {
  BridgeRig rig;
  rig.host.absent = true;  // the host end has no method: "init" is not implemented
  rig.init();
  EXPECT_TRUE(rig.bridge.initialised());
  EXPECT_FALSE(rig.bridge.available());

  EXPECT_EQ(waitFor(rig.bridge.getBounds()), std::nullopt);
  EXPECT_EQ(waitFor(rig.bridge.screenWorkArea()), std::nullopt);
  EXPECT_TRUE(waitFor(rig.bridge.listApps()).isEmpty());
  EXPECT_EQ(waitFor(rig.bridge.captureHotkeyKey()), QString());
  EXPECT_FALSE(waitFor(rig.bridge.getAutoStart()));
  EXPECT_FALSE(waitFor(rig.bridge.setAutoStart(true)));
  EXPECT_FALSE(waitFor(rig.bridge.applyUpdate("a.zip", "d", "e", "00")));
  EXPECT_EQ(waitFor(rig.bridge.appDir()).dir, QString());
  const ScreenCaptureResult shot = waitFor(rig.bridge.captureScreen("full"));
  EXPECT_EQ(shot.reason, "no_bridge");
  EXPECT_EQ(shot.path, QString());
  waitFor(rig.bridge.setMode(ShellMode::Ball));
  waitFor(rig.bridge.notify("t", "b"));
  // Only these two go out while unavailable.
  waitFor(rig.bridge.setTitlebarTheme(true, 0x102030));
  waitFor(rig.bridge.opaqueReady());
  EXPECT_EQ(rig.host.methods(), (std::vector<std::string>{"init", "setTitlebarTheme", "opaqueReady"}));
  const Map* theme = rig.host.last("setTitlebarTheme")->argumentsMap();
  EXPECT_EQ(*theme, (Map{{"dark", true}, {"rgb", 0x102030}}));
}

TEST(DesktopBridgeTest, NoMessengerAtAllIsAMissingHost) {
  DesktopBridge bridge;
  waitFor(bridge.init());
  EXPECT_FALSE(bridge.available());
  EXPECT_EQ(waitFor(bridge.captureScreen("full")).reason, "no_bridge");
  waitFor(bridge.opaqueReady());  // goes nowhere, throws nothing
}

TEST(DesktopBridgeTest, InitRunsOnceAndAHostErrorLeavesItUnavailable) {
  BridgeRig failing;
  failing.host.fail("init");
  failing.init();
  EXPECT_FALSE(failing.bridge.available());

  BridgeRig rig;
  rig.init();
  rig.init();
  EXPECT_TRUE(rig.bridge.available());
  EXPECT_EQ(rig.host.count("init"), 1);
}

TEST(DesktopBridgeTest, RepliesAreReadByKindWithFallbacks) {
  BridgeRig rig;
  rig.init();
  struct Case {
    const char* what;
    Value reply;
    QString key;
  } hotkeys[] = {
      {"id 0 means none", Map{{"id", 0}, {"key", "S"}}, ""},
      {"fallback letter", Map{{"id", 3}, {"key", "D"}}, "D"},
      {"id missing", Map{{"key", "S"}}, "S"},
      {"not a map", List{Value(1)}, ""},
      {"nothing", Value(), ""},
  };
  for (const Case& c : hotkeys) {
    rig.host.reply("captureHotkey", c.reply);
    EXPECT_EQ(waitFor(rig.bridge.captureHotkeyKey()), c.key) << c.what;
  }

  struct RectCase {
    const char* what;
    Value reply;
    std::optional<QRectF> rect;
  } rects[] = {
      {"ints", Map{{"x", 10}, {"y", 20}, {"width", 72}, {"height", 72}}, QRectF(10, 20, 72, 72)},
      {"reals", Map{{"x", 1.5}, {"y", 2.0}, {"width", 3.0}, {"height", 4.0}}, QRectF(1.5, 2, 3, 4)},
      {"no width", Map{{"x", 10}, {"y", 20}, {"height", 72}}, QRectF(10, 20, 0, 72)},
      {"text side counts as missing", Map{{"x", "10"}, {"y", 20}, {"width", 5}, {"height", 5}},
       QRectF(0, 20, 5, 5)},
      {"nothing", Value(), std::nullopt},
      {"a list", List{Value(1)}, std::nullopt},
  };
  for (const RectCase& c : rects) {
    rig.host.reply("getBounds", c.reply);
    rig.host.reply("screenWorkArea", c.reply);
    EXPECT_EQ(waitFor(rig.bridge.getBounds()), c.rect) << c.what;
    EXPECT_EQ(waitFor(rig.bridge.screenWorkArea()), c.rect) << c.what;
  }
  const std::optional<QRectF> b =
      DesktopBridge::rectFromReply(Map{{"x", 10}, {"y", 20}, {"width", 72}, {"height", 72}});
  EXPECT_EQ(b->right(), 82);
  EXPECT_EQ(b->bottom(), 92);

  struct BoolCase {
    Value reply;
    bool value;
  } bools[] = {{true, true}, {false, false}, {Value(), false}, {1, false}, {"true", false}};
  for (const BoolCase& c : bools) {
    rig.host.reply("getAutoStart", c.reply);
    EXPECT_EQ(waitFor(rig.bridge.getAutoStart()), c.value) << debugString(c.reply);
  }

  rig.host.reply("captureScreen",
                 Map{{"path", "/c/cap.jpg"}, {"window_title", "T"}, {"app_name", 7}, {"reason", "ok"}});
  ScreenCaptureResult shot = waitFor(rig.bridge.captureScreen("region"));
  EXPECT_EQ(shot.path, "/c/cap.jpg");
  EXPECT_EQ(shot.windowTitle, "T");
  EXPECT_EQ(shot.appName, "7");  // a number reads as its decimal text
  EXPECT_EQ(shot.reason, "ok");
  EXPECT_EQ(*rig.host.last("captureScreen")->argumentsMap(), (Map{{"mode", "region"}}));
  rig.host.fail("captureScreen");
  EXPECT_EQ(waitFor(rig.bridge.captureScreen("full")).reason, "exception");

  rig.host.reply("listApps", List{Map{{"p", " Code.EXE "}, {"n", " VS Code "}, {"k", "run"}}, Map{{"p", ""}},
                                  Value("odd"), Map{{"p", "vim"}, {"k", "inst"}}});
  const QList<DesktopAppInfo> apps = waitFor(rig.bridge.listApps());
  ASSERT_EQ(apps.size(), 2);
  EXPECT_EQ(apps[0], (DesktopAppInfo{"code.exe", "VS Code", true}));
  EXPECT_EQ(apps[1], (DesktopAppInfo{"vim", "", false}));
  rig.host.reply("listApps", Map{});
  EXPECT_TRUE(waitFor(rig.bridge.listApps()).isEmpty());

  rig.host.reply("getAppDir", Map{{"dir", "/opt/halvo"}, {"exe", "halvo_desk"}});
  const AppDirResult dir = waitFor(rig.bridge.appDir());
  EXPECT_EQ(dir.dir, "/opt/halvo");
  EXPECT_EQ(dir.exe, "halvo_desk");
}

TEST(DesktopBridgeTest, CallsSendExactlyTheirArguments) {
  BridgeRig rig;
  rig.init();
  waitFor(rig.bridge.setBounds({.x = 10, .y = 20}));
  EXPECT_EQ(*rig.host.last("setBounds")->argumentsMap(), (Map{{"x", 10.0}, {"y", 20.0}}));
  waitFor(rig.bridge.setMode(ShellMode::Capture));
  EXPECT_EQ(*rig.host.last("setMode")->argumentsMap(), (Map{{"mode", "capture"}}));
  waitFor(rig.bridge.setContextWatch(true, false, {"code.exe"}));
  EXPECT_EQ(*rig.host.last("setContextWatch")->argumentsMap(),
            (Map{{"value", true}, {"title", false}, {"titleAllow", List{Value("code.exe")}}}));
  waitFor(rig.bridge.updateTrayMenu(
      {TrayItem::action("open", "打开"), TrayItem::divider(), TrayItem::check("context", "感知", true)}));
  EXPECT_EQ(*rig.host.last("updateTrayMenu")->argumentsMap(),
            (Map{{"items",
                  List{Map{{"id", "open"}, {"label", "打开"}}, Map{{"separator", true}},
                       Map{{"id", "context"}, {"label", "感知"}, {"checkable", true}, {"checked", true}}}}}));
  waitFor(rig.bridge.setTrayTip());
  EXPECT_EQ(*rig.host.last("setTrayTip")->argumentsMap(), (Map{{"tip", "禾沃笺匣 · 点球速记 · Ctrl+Alt+Q"}}));
  rig.host.reply("runInstaller", true);
  waitFor(rig.bridge.runInstaller("/tmp/setup.exe", "ab"));
  EXPECT_EQ(*rig.host.last("runInstaller")->argumentsMap(),
            (Map{{"exe", "/tmp/setup.exe"}, {"sha256", "ab"}}));
}

TEST(DesktopBridgeTest, HostCallsBecomeEventsInArrivalOrder) {
  BridgeRig rig;
  rig.init();
  std::vector<DesktopEvent> seen;
  QObject::connect(&rig.bridge, &DesktopBridge::events, [&](const DesktopEvent& e) { seen.push_back(e); });

  rig.host.event("onBoundsChanged", Map{{"x", 5}, {"y", "7"}, {"w", 72}, {"h", 72}});
  rig.host.event("onTray");
  rig.host.event("onSomethingElse", Map{{"x", 1}});
  rig.host.event("onTray", List{Value("open")});  // not a map: the event is lost
  rig.host.event("onForeground", Map{{"app", "code.exe"}, {"title", "main.cpp"}});
  rig.host.event("onIdle", Map{{"seconds", 61}});
  rig.host.event("onClipboard", Map{{"text", "你好"}});
  rig.host.event("onClipboardImage", Map{{"path", "/c/a.jpg"}});
  rig.host.event("onModeChanged", Map{{"mode", "ball"}});
  rig.host.event("onHotkey");
  ASSERT_TRUE(spinUntil([&] { return seen.size() >= 8; }));
  drainEvents();
  ASSERT_EQ(seen.size(), 8u);

  EXPECT_EQ(seen[0].type, "boundsChanged");
  EXPECT_EQ(seen[0].x, 5.0);
  EXPECT_EQ(seen[0].y, std::nullopt);
  EXPECT_EQ(seen[1].type, "tray");
  EXPECT_EQ(seen[1].action, QString());
  EXPECT_EQ(seen[1].toString(), "DesktopEvent(tray, action: , mode: null)");
  EXPECT_EQ(seen[2].app, "code.exe");
  EXPECT_EQ(seen[2].title, "main.cpp");
  EXPECT_EQ(seen[3].seconds, 61.0);
  EXPECT_EQ(seen[4].text, "你好");
  EXPECT_EQ(seen[5].path, "/c/a.jpg");
  EXPECT_EQ(seen[6].mode, "ball");
  EXPECT_EQ(seen[7], DesktopEvent{"hotkey"});
}

TEST(DesktopBridgeTest, EventsReachListenersAfterTheHandlerReturned) {
  // With a pair that delivers at once, the event still waits for the event loop.
  channel::MessengerPair pair;
  ScriptedHost host(pair.first());
  DesktopBridge bridge(&pair.second());
  waitFor(bridge.init());
  EXPECT_TRUE(bridge.available());
  int seen = 0;
  QObject::connect(&bridge, &DesktopBridge::events, [&](const DesktopEvent&) { ++seen; });
  host.event("onSecondInstance");
  EXPECT_EQ(seen, 0);
  ASSERT_TRUE(spinUntil([&] { return seen == 1; }));
}

}  // namespace
