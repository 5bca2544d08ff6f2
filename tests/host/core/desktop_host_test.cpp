#include "host/core/desktop_host.h"

#include <gtest/gtest.h>

#include "tests/host/core/host_fixture.h"
#include "tests/module/desktop/host_method_names.h"

namespace halvo::host::test {
namespace {

using channel::List;
using channel::Map;
using channel::Value;

using DesktopHostMethods = HostFixture;

// A second host with a platform of its own (or the fixture's, which keeps calling back the
// fixture's host) and an app end that notes the names of the events it hears.
struct OtherHost {
  explicit OtherHost(FakePlatform* shared = nullptr) : platform(shared ? *shared : own) {
    if (!shared) own.host = &host;
    app.setMethodCallHandler([this](const channel::MethodCall& call, std::unique_ptr<channel::MethodResult>) {
      events.push_back(call.method);
    });
  }
  void attach(DesktopHost::HotkeyTiming timing = DesktopHost::HotkeyTiming::AtAttach) {
    host.Attach(platform, pair.first(), timing);
  }

  FakePlatform own;
  FakePlatform& platform;
  channel::MessengerPair pair;
  DesktopHost host;
  std::vector<std::string> events;
  channel::MethodChannel app{pair.second(), "halvo/desktop"};
};

TEST_F(DesktopHostMethods, SetModeNamesAndPositions) {
  struct Case {
    const char* label;
    Value args;
    const char* mode;
    std::optional<Point> position;  // physical; nullopt: the window keeps its corner
  } cases[] = {
      {"no argument is full", Value(), "full", std::nullopt},
      {"a list is no map", Value(List{"ball"}), "full", std::nullopt},
      {"ball", Map{{"mode", "ball"}}, "ball", std::nullopt},
      {"capital B is unknown", Map{{"mode", "Ball"}}, "unknown", std::nullopt},
      {"mode as a number is unknown", Map{{"mode", 1}}, "unknown", std::nullopt},
      {"map without mode is unknown", Map{}, "unknown", std::nullopt},
      {"note with x only", Map{{"mode", "note"}, {"x", 10}}, "note", Point{10, 0}},
      {"x present but not a number", Map{{"mode", "quick"}, {"x", "left"}, {"y", 5.6}}, "quick", Point{0, 6}},
      {"capture at a position", Map{{"mode", "capture"}, {"x", 100.4}, {"y", int64_t{200}}}, "capture",
       Point{100, 200}},
  };
  for (const Case& c : cases) {
    platform.rect = {33, 44, 133, 144};
    EXPECT_TRUE(value("setMode", c.args).isNull()) << c.label;
    EXPECT_EQ(lastMode(), c.mode) << c.label;
    ASSERT_FALSE(platform.placements.empty());
    Point expected = c.position.value_or(Point{33, 44});
    EXPECT_EQ(platform.placements.back().position, expected) << c.label;
  }
}

TEST_F(DesktopHostMethods, SetModePositionIsScaled) {
  platform.scale = 1.5;
  platform.work = Rect{0, 0, 2880, 1560};
  value("setMode", Map{{"mode", "note"}, {"x", 10}, {"y", 21}});
  EXPECT_EQ(platform.placements.back().position, (Point{15, 32}));  // 31.5 rounds away from zero
  EXPECT_EQ(platform.placements.back().size, (Size{600, 840}));
}

TEST_F(DesktopHostMethods, ModeStylesAndZOrder) {
  struct Case {
    const char* mode;
    WindowFrame frame;
    bool colourKey;
    bool topmost;
    bool activate;
  } cases[] = {
      {"ball", WindowFrame::Popup, true, true, false},
      {"note", WindowFrame::Popup, true, true, false},
      {"full", WindowFrame::Overlapped, false, false, true},
      {"capture", WindowFrame::Popup, false, true, true},
      {"quick", WindowFrame::Popup, true, true, false},
      {"other", WindowFrame::Popup, true, true, false},
  };
  for (const Case& c : cases) {
    value("setMode", Map{{"mode", c.mode}});
    EXPECT_EQ(platform.style.frame, c.frame) << c.mode;
    EXPECT_EQ(platform.style.colourKey, c.colourKey) << c.mode;
    EXPECT_EQ(platform.style.toolWindow, c.colourKey) << c.mode;
    EXPECT_EQ(platform.placements.back().topmost, c.topmost) << c.mode;
    EXPECT_EQ(platform.placements.back().activate, c.activate) << c.mode;
    EXPECT_EQ(platform.titlebar->roundCorners, std::string(c.mode) == "full") << c.mode;
  }
  // Not always on top: the panels drop topmost, Capture keeps it.
  value("init", Map{{"alwaysOnTop", false}});
  value("setMode", Map{{"mode", "ball"}});
  EXPECT_FALSE(platform.placements.back().topmost);
  value("setMode", Map{{"mode", "capture"}});
  EXPECT_TRUE(platform.placements.back().topmost);
}

TEST_F(DesktopHostMethods, WithoutWindowModesAreNotStored) {
  platform.window = false;
  value("setMode", Map{{"mode", "ball"}});
  EXPECT_EQ(host.mode(), WindowMode::Full);
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(value("getBounds").isNull());
  EXPECT_TRUE(value("setVisible", Map{{"visible", false}}).isNull());
}

TEST_F(DesktopHostMethods, TitlebarThemeArguments) {
  struct Case {
    const char* label;
    Value args;
    bool dark;
    uint32_t rgb;
  } cases[] = {
      {"no argument: defaults", Value(), false, 0xF4F3EF},
      {"dark with int colour", Map{{"dark", true}, {"rgb", 0x202020}}, true, 0x202020},
      {"0x1000000 masked to 0", Map{{"rgb", 16777216.7}}, false, 0},
      {"text colour ignored", Map{{"rgb", "0x000000"}}, false, 0xF4F3EF},
      {"dark as text ignored", Map{{"dark", "true"}, {"rgb", int64_t{0x112233}}}, false, 0x112233},
      {"negative wraps", Map{{"rgb", -1}}, false, 0xFFFFFF},
      {"beyond 64 bits keeps default", Map{{"rgb", 1e300}}, false, 0xF4F3EF},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(value("setTitlebarTheme", c.args).isNull()) << c.label;
    EXPECT_EQ(host.titlebarDark(), c.dark) << c.label;
    EXPECT_EQ(host.titlebarRgb(), c.rgb) << c.label;
    ASSERT_TRUE(platform.titlebar);
    EXPECT_EQ(platform.titlebar->captionRgb, c.rgb) << c.label;
    EXPECT_EQ(platform.titlebar->captionTextRgb, c.dark ? kCaptionTextDark : kCaptionTextLight) << c.label;
  }
}

TEST_F(DesktopHostMethods, ContextWatchArguments) {
  value("setContextWatch", Map{{"title", true}, {"titleAllow", List{"code", "Word", 3, "", List{}}}});
  EXPECT_TRUE(host.contextWatchOn());
  EXPECT_TRUE(host.contextTitleOn());
  EXPECT_EQ(host.titleAllowList(), (std::vector<std::string>{"code", "word"}));
  EXPECT_TRUE(platform.timerRunning(TimerId::IdleReport));

  value("setContextWatch", Map{{"value", false}, {"titleAllow", "code"}});
  EXPECT_FALSE(host.contextWatchOn());
  EXPECT_FALSE(host.contextTitleOn());
  EXPECT_TRUE(host.titleAllowList().empty());
  EXPECT_FALSE(platform.timerRunning(TimerId::IdleReport));

  value("setContextWatch");  // without a map: on, no titles
  EXPECT_TRUE(host.contextWatchOn());
  EXPECT_FALSE(host.contextTitleOn());
}

TEST_F(DesktopHostMethods, TrayMenuEntries) {
  value("init",
        Map{{"trayTip", "禾沃笺匣"},
            {"menu", List{Map{{"id", "open"}, {"label", "打开"}}, Map{{"separator", true}, {"id", "ignored"}},
                          Map{{"id", "no_label"}}, "not a map",
                          Map{{"id", "top"}, {"label", "置顶"}, {"checkable", true}, {"checked", true}},
                          Map{{"id", "quit"}, {"label", "退出"}, {"checked", "yes"}}}}});
  EXPECT_EQ(host.trayTip(), "禾沃笺匣");
  ASSERT_EQ(host.trayItems().size(), 4u);
  EXPECT_TRUE(host.trayItems()[1].separator);
  EXPECT_EQ(host.trayItems()[1].id, "");
  EXPECT_EQ(host.trayItems()[2], (TrayItem{"top", "置顶", false, true, true}));
  EXPECT_EQ(host.trayItems()[3], (TrayItem{"quit", "退出", false, false, false}));

  // The menu reports the chosen text entry by its id; separators do not count.
  platform.menuChoice = 0x7102;
  host.OnTrayMenu();
  platform.menuChoice.reset();
  host.OnTrayMenu();
  host.OnTrayOpen();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].args, Value(Map{{"action", "quit"}}));
  EXPECT_EQ(events[1].args, Value(Map{{"action", "open"}}));

  // An empty tip is stored through setTrayTip, not through init; a non-list menu changes nothing.
  value("init", Map{{"trayTip", ""}, {"menu", "x"}});
  EXPECT_EQ(host.trayTip(), "禾沃笺匣");
  EXPECT_EQ(host.trayItems().size(), 4u);
  value("setTrayTip", Map{{"tip", ""}});
  EXPECT_EQ(host.trayTip(), "");
  value("updateTrayMenu", Map{{"items", List{}}});
  EXPECT_TRUE(host.trayItems().empty());
}

TEST_F(DesktopHostMethods, ServiceRowsReadTheirArguments) {
  struct Case {
    const char* method;
    Value args;
    const char* reached;  // what the platform was asked; "" for nothing
    Value reply;
  } cases[] = {
      {"captureScreen", Value(), "capture full", Value()},
      {"captureScreen", Map{{"mode", ""}}, "capture full", Value()},
      {"captureScreen", Map{{"mode", 3}}, "capture full", Value()},
      {"captureScreen", Map{{"mode", "region"}}, "capture region", Value()},
      {"notify", Map{{"title", "标题"}, {"body", 5}}, "balloon 标题|", Value()},
      {"notify", Value("text"), "", Value()},
      {"setClipboardWatch", Map{{"value", true}}, "listen on", Value()},
      {"setClipboardWatch", Map{{"value", true}}, "", Value()},  // already on
      {"setClipboardWatch", Value(), "listen off", Value()},     // default off
      {"setClipboardText", Map{{"text", "复制"}}, "write 复制", Value()},
      {"setClipboardText", Value(List{"x"}), "", Value()},
      {"applyUpdate", Map{{"zip", "u.zip"}, {"exe", "halvo_desk.exe"}, {"sha256", "ab"}},
       "update u.zip||halvo_desk.exe|ab",
       Value(true)},
      {"runInstaller", Map{{"exe", 7}}, "installer |", Value(true)},
  };
  for (const Case& c : cases) {
    platform.serviceCalls.clear();
    Value reply = value(c.method, c.args);
    std::vector<std::string> expected;
    if (*c.reached) expected.push_back(c.reached);
    EXPECT_EQ(platform.serviceCalls, expected) << c.method << " " << debugString(c.args);
    if (!c.reply.isNull()) {
      EXPECT_EQ(reply, c.reply) << c.method;
    }
  }
  EXPECT_EQ(
      value("captureScreen"),
      Value(
          Map{{"path", "/c/cap.jpg"}, {"reason", "ok"}, {"window_title", "标题"}, {"app_name", "code.exe"}}));
}

TEST_F(DesktopHostMethods, RepliesOfTheStandIns) {
  EXPECT_EQ(value("init"), Value(true));
  EXPECT_EQ(value("nativeVersion"), Value("1.0.0+1"));
  EXPECT_EQ(value("captureHotkey"), Value(Map{{"id", 2}, {"key", "S"}}));
  // The stand-ins of the interface itself, as a backend without the services answers.
  HostPlatform& base = platform;
  EXPECT_EQ(base.HostPlatform::captureScreen("full").reason, "unavailable");
  EXPECT_TRUE(base.HostPlatform::listApps().empty());
  EXPECT_FALSE(base.HostPlatform::applyUpdate("a", "b", "c", "d"));
  platform.window = false;
  EXPECT_EQ(value("captureScreen"),
            Value(Map{{"path", ""}, {"reason", "no_hwnd"}, {"window_title", ""}, {"app_name", ""}}));
  platform.window = true;
  EXPECT_EQ(value("listApps"), Value(List{}));
  EXPECT_EQ(value("clipboardImage"), Value(Map{{"path", ""}}));
  EXPECT_EQ(value("applyUpdate"), Value(false));  // no map: the platform is not asked
  EXPECT_EQ(value("runInstaller", List{}), Value(false));
  EXPECT_EQ(value("getAppDir"), Value(Map{{"dir", "/opt/halvo"}, {"exe", "halvo_desk"}}));
  platform.path = "C:\\Program Files\\Halvo\\halvo_desk.exe";
  EXPECT_EQ(value("getAppDir"), Value(Map{{"dir", "C:\\Program Files\\Halvo"}, {"exe", "halvo_desk.exe"}}));
  platform.path = "halvo_desk";
  EXPECT_EQ(value("getAppDir"), Value(Map{{"dir", "halvo_desk"}, {"exe", "halvo_desk"}}));
  for (const char* name : {"opaqueReady", "startDrag", "focusWindow", "minimize", "notify",
                           "setClipboardWatch", "setClipboardText", "setBounds"}) {
    EXPECT_TRUE(value(name).isNull()) << name;
  }
}

TEST_F(DesktopHostMethods, CaptureHotkeyKeyFollowsRegisteredId) {
  channel::MessengerPair otherPair;
  DesktopHost other;
  platform.heldKeys = {{'S', 1409}};
  platform.host = &other;
  other.Attach(platform, otherPair.first());
  channel::MethodChannel otherApp(otherPair.second(), "halvo/desktop");
  Value reply;
  otherApp.invokeMethod("captureHotkey", {}, [&](const channel::MethodReply& r) { reply = r.value; });
  EXPECT_EQ(reply, Value(Map{{"id", 3}, {"key", "D"}}));
}

TEST_F(DesktopHostMethods, UnknownNamesAreNotImplemented) {
  for (const char* name : {"Quit", "quit ", "", "setmode", "onModeChanged"}) {
    EXPECT_TRUE(call(name).isNotImplemented()) << name;
  }
  EXPECT_FALSE(platform.destroyed);
  EXPECT_TRUE(call("quit").isSuccess());
  EXPECT_TRUE(platform.destroyed);
}

// The app's tests script a host that answers as this one where they script nothing.
TEST_F(DesktopHostMethods, TheTestsScriptedHostKnowsEveryMethodByItsAnswer) {
  EXPECT_EQ(value("init"), Value(true));
  for (const std::string& name : halvo::test::hostMethodsAnsweringSomething()) {
    EXPECT_TRUE(call(name).isSuccess()) << name;
  }
  for (const std::string& name : halvo::test::hostMethodsAnsweringNothing()) {
    const channel::MethodReply reply = call(name);
    EXPECT_TRUE(reply.isSuccess() && reply.value.isNull()) << name;
  }
}

TEST_F(DesktopHostMethods, BoundsAreLogical) {
  platform.scale = 1.25;
  platform.rect = {100, 200, 600, 1000};
  EXPECT_EQ(value("getBounds"), Value(Map{{"x", 80.0}, {"y", 160.0}, {"width", 400.0}, {"height", 640.0}}));
  platform.work = Rect{0, 0, 2560, 1400};
  EXPECT_EQ(value("screenWorkArea"),
            Value(Map{{"x", 0.0}, {"y", 0.0}, {"width", 2048.0}, {"height", 1120.0}}));
  platform.work.reset();
  EXPECT_TRUE(value("screenWorkArea").isNull());

  // Absent keys keep the current side; a present non-number counts as 0.
  value("setBounds", Map{{"x", 10}, {"height", 100.2}});
  EXPECT_EQ(platform.rect, (Rect{13, 200, 13 + 500, 200 + 125}));
  value("setBounds", Map{{"y", "top"}, {"width", int64_t{80}}});
  EXPECT_EQ(platform.rect, (Rect{13, 0, 13 + 100, 125}));

  value("startDrag");
  ASSERT_EQ(eventNames(), (std::vector<std::string>{"onBoundsChanged"}));
  EXPECT_EQ(events[0].args, Value(Map{{"x", 10.4}, {"y", 0.0}, {"w", 80.0}, {"h", 100.0}}));
}

TEST_F(DesktopHostMethods, VisibilityOutlivesModeChanges) {
  EXPECT_EQ(value("setVisible", Map{{"visible", false}}), Value(true));
  EXPECT_FALSE(platform.visible);
  value("setMode", Map{{"mode", "note"}});
  EXPECT_FALSE(platform.placements.back().show);
  EXPECT_FALSE(platform.visible);
  EXPECT_EQ(platform.placements.back().size, (Size{400, 560}));  // reshaped while hidden
  EXPECT_EQ(value("setVisible", Map{{"visible", true}}), Value(false));
  EXPECT_TRUE(platform.visible);
  EXPECT_EQ(value("setVisible", Map{{"visible", false}}), Value(true));
  EXPECT_EQ(value("setVisible"), Value(false));  // no map: shown
  EXPECT_EQ(value("setVisible", Map{{"visible", 0}}), Value(false));
}

TEST_F(DesktopHostMethods, AlwaysOnTopFollowsMode) {
  value("setMode", Map{{"mode", "ball"}});
  value("setAlwaysOnTop", Map{{"value", false}});
  EXPECT_EQ(platform.topmost, false);
  value("setAlwaysOnTop");
  EXPECT_EQ(platform.topmost, true);
  value("setMode", Map{{"mode", "full"}});
  value("setAlwaysOnTop", Map{{"value", true}});
  EXPECT_EQ(platform.topmost, false);  // Full is never topmost
}

TEST_F(DesktopHostMethods, AutoStartOnAndOffTwice) {
  EXPECT_EQ(value("getAutoStart"), Value(false));
  EXPECT_EQ(value("setAutoStart", Map{{"value", true}}), Value(true));
  EXPECT_EQ(platform.autoStart, "\"/opt/halvo/halvo_desk\"");
  EXPECT_EQ(value("setAutoStart", Map{{"value", true}}), Value(true));
  EXPECT_EQ(value("getAutoStart"), Value(true));
  EXPECT_EQ(value("setAutoStart", Map{{"value", false}}), Value(true));
  EXPECT_EQ(value("setAutoStart", Map{{"value", false}}), Value(true));
  EXPECT_EQ(value("getAutoStart"), Value(false));
  // "value" defaults to false: no argument turns it off.
  value("setAutoStart", Map{{"value", true}});
  EXPECT_EQ(value("setAutoStart"), Value(true));
  EXPECT_EQ(value("getAutoStart"), Value(false));
  // An empty stored command counts as off; failures are reported.
  platform.autoStart = "";
  EXPECT_EQ(value("getAutoStart"), Value(false));
  platform.path = "";
  EXPECT_EQ(value("setAutoStart", Map{{"value", true}}), Value(false));
  platform.path = "/x";
  platform.failAutoStartWrite = true;
  EXPECT_EQ(value("setAutoStart", Map{{"value", true}}), Value(false));
}

TEST_F(DesktopHostMethods, EventsWhileDetachedAreDropped) {
  EXPECT_EQ(DesktopHost::current(), &host);
  host.Detach();
  EXPECT_EQ(DesktopHost::current(), nullptr);
  host.SendEvent("onHotkey");
  host.SendEventWithArgs("onTray", Map{{"action", "open"}});
  EXPECT_FALSE(host.OnCloseRequest());
  host.OnSecondInstance();
  EXPECT_TRUE(events.empty());
  EXPECT_FALSE(call("init").isSuccess());  // no handler any more
  host.Detach();                           // twice is harmless
}

TEST_F(DesktopHostMethods, HotkeyEventsByRegisteredId) {
  platform.heldKeys = {{'J', 1409}};
  OtherHost other(&platform);
  other.attach();
  for (int id : {1, 2, 3, 4, 99}) other.host.OnHotkey(id);
  EXPECT_EQ(other.events, (std::vector<std::string>{"onHotkey", "onCaptureHotkey"}));
}

// Taken after the first page, the hotkeys are not touched before it (no grab, no log line, the
// capture key none); the page takes them once and tells the app; a host detached before its
// page takes none. Taken at Attach (the default), the page changes nothing.
TEST_F(DesktopHostMethods, HotkeysTakenAtAttachOrAfterTheFirstPage) {
  struct Case {
    const char* what;
    DesktopHost::HotkeyTiming timing;
    bool detachFirst;
    size_t callsAtAttach;
    size_t callsAfterPage;
    std::vector<std::string> eventsAfterPage;
  };
  const std::vector<Case> cases = {
      {"at attach", DesktopHost::HotkeyTiming::AtAttach, false, 3, 3, {}},
      {"after the page", DesktopHost::HotkeyTiming::AfterFirstPage, false, 0, 3, {"onHotkeysRegistered"}},
      {"detached before the page", DesktopHost::HotkeyTiming::AfterFirstPage, true, 0, 0, {}},
  };
  for (const Case& c : cases) {
    OtherHost other;
    FakePlatform& own = other.own;
    other.attach(c.timing);
    EXPECT_EQ(own.hotkeyCalls.size(), c.callsAtAttach) << c.what;
    EXPECT_EQ(own.logLines.size(), c.callsAtAttach == 0 ? 0u : 1u) << c.what;
    Value key;
    other.app.invokeMethod("captureHotkey", {}, [&](const channel::MethodReply& r) { key = r.value; });
    EXPECT_EQ(key, Value(Map{{"id", c.callsAtAttach == 0 ? 0 : 2}, {"key", "S"}})) << c.what;
    if (c.detachFirst) other.host.Detach();
    other.host.OnFirstPageShown();
    other.host.OnFirstPageShown();  // a second page (or the backstop) takes nothing again
    EXPECT_EQ(own.hotkeyCalls.size(), c.callsAfterPage) << c.what;
    EXPECT_EQ(other.events, c.eventsAfterPage) << c.what;
    EXPECT_FALSE(other.host.hotkeysWaiting()) << c.what;
    if (c.detachFirst) continue;
    other.host.OnHotkey(1);
    EXPECT_EQ(other.events.back(), "onHotkey") << c.what;
    other.host.Detach();
    EXPECT_EQ(own.hotkeyCalls.back(), "unregister 4") << c.what;
  }
}

// --- Timing rules -------------------------------------------------------------------------

using DesktopHostTiming = HostFixture;

TEST_F(DesktopHostTiming, CloseRequestsDebounce) {
  struct Case {
    const char* label;
    uint64_t gap;
    bool destroyedBySecond;
  } cases[] = {{"same moment", 0, true}, {"500 ms apart", 500, true}, {"700 ms apart", 700, false}};
  for (const Case& c : cases) {
    events.clear();
    platform.advance(10000);  // any earlier debounce has run out
    EXPECT_FALSE(host.OnCloseRequest()) << c.label;
    platform.advance(c.gap);
    EXPECT_EQ(host.OnCloseRequest(), c.destroyedBySecond) << c.label;
    std::vector<std::string> expected(c.destroyedBySecond ? 1 : 2, "onCloseRequested");
    EXPECT_EQ(eventNames(), expected) << c.label;
  }
}

// The end of the session asks the app once to save and quit; the window goes when the app
// quits, or at the limit when it never answers (a busy or broken app must not hold the log-out).
TEST_F(DesktopHostTiming, SessionEndAsksTheAppAndEndsAtTheLimit) {
  struct Case {
    const char* label;
    std::optional<uint64_t> appQuitsAfter;
  } cases[] = {{"the app quits after its flush", 3000}, {"the app never answers", std::nullopt}};
  for (const Case& c : cases) {
    OtherHost other;
    FakePlatform& fresh = other.own;
    DesktopHost& ending = other.host;
    other.attach();
    ending.OnSessionEnding();
    ending.OnSessionEnding();  // a second signal while the first runs
    EXPECT_EQ(other.events, std::vector<std::string>{"onSessionEnding"}) << c.label;
    EXPECT_TRUE(ending.sessionEnding()) << c.label;
    if (c.appQuitsAfter) {
      fresh.advance(*c.appQuitsAfter);
      EXPECT_FALSE(fresh.destroyed) << c.label;
      other.app.invokeMethod("quit", Value(), [](const channel::MethodReply&) {});
      EXPECT_TRUE(fresh.destroyed) << c.label;
    } else {
      fresh.advance(timing::kSessionEndLimit - 1);
      EXPECT_FALSE(fresh.destroyed) << c.label;
      fresh.advance(1);
      EXPECT_TRUE(fresh.destroyed) << c.label;
    }
    ending.Detach();
  }
}

TEST_F(DesktopHostTiming, OpaqueSwitchFinishesAfterAtLeast400Ms) {
  struct Case {
    const char* label;
    std::optional<uint64_t> readyAfter;  // when the app calls opaqueReady
    uint64_t layeredUntil;               // the layer goes at this time after the switch
  } cases[] = {{"ready after 100 ms", 100, 400},
               {"ready after 600 ms", 600, 600},
               {"never ready", std::nullopt, 1500}};
  for (const Case& c : cases) {
    value("setMode", Map{{"mode", "ball"}});
    ASSERT_TRUE(platform.layered);
    value("setMode", Map{{"mode", "full"}});
    EXPECT_TRUE(host.opaquePending()) << c.label;
    EXPECT_TRUE(platform.style.layered && !platform.style.colourKey) << c.label;
    uint64_t elapsed = 0;
    if (c.readyAfter) {
      platform.advance(*c.readyAfter);
      elapsed = *c.readyAfter;
      value("opaqueReady");
    }
    if (c.layeredUntil > elapsed) {
      platform.advance(c.layeredUntil - elapsed - 1);
      EXPECT_TRUE(platform.layered) << c.label;
      platform.advance(1);
    }
    EXPECT_FALSE(platform.layered) << c.label;
    EXPECT_FALSE(host.opaquePending()) << c.label;
    EXPECT_FALSE(platform.timerRunning(TimerId::OpaqueFinish)) << c.label;
    EXPECT_EQ(platform.style.frame, WindowFrame::Overlapped) << c.label;
  }
}

TEST_F(DesktopHostTiming, OpaqueSwitchDroppedByLayeredMode) {
  value("setMode", Map{{"mode", "note"}});
  value("setMode", Map{{"mode", "capture"}});
  EXPECT_TRUE(host.opaquePending());
  platform.advance(200);
  value("setMode", Map{{"mode", "ball"}});
  EXPECT_FALSE(host.opaquePending());
  EXPECT_FALSE(platform.timerRunning(TimerId::OpaqueFinish));
  EXPECT_TRUE(platform.style.colourKey);
  // From a window that was never layered the switch is immediate.
  value("setMode", Map{{"mode", "full"}});
  platform.layered = false;
  platform.style = {};
  value("setMode", Map{{"mode", "capture"}});
  EXPECT_FALSE(host.opaquePending());
  EXPECT_FALSE(platform.style.layered);
}

TEST_F(DesktopHostTiming, PanelsAutoCloseOnlyAfterArming) {
  struct Case {
    const char* mode;
    uint64_t deactivateAfter;
    int closeRequests;
  } cases[] = {{"quick", 200, 0},   {"quick", 500, 1}, {"capture", 299, 0},
               {"capture", 300, 1}, {"note", 500, 0},  {"full", 500, 0}};
  for (const Case& c : cases) {
    value("setMode", Map{{"mode", c.mode}});
    events.clear();
    platform.advance(c.deactivateAfter);
    host.OnDeactivated();
    host.OnDeactivated();  // one arming, at most one request
    int requests = 0;
    for (const Event& e : events) requests += e.name == "onCloseRequested";
    EXPECT_EQ(requests, c.closeRequests) << c.mode << " after " << c.deactivateAfter;
  }
}

TEST_F(DesktopHostTiming, ModeChangeDisarmsAutoClose) {
  value("setMode", Map{{"mode", "quick"}});
  platform.advance(400);
  EXPECT_TRUE(host.autoCloseArmed());
  value("setMode", Map{{"mode", "ball"}});
  EXPECT_FALSE(host.autoCloseArmed());
  events.clear();
  host.OnDeactivated();
  EXPECT_TRUE(events.empty());
}

}  // namespace
}  // namespace halvo::host::test
