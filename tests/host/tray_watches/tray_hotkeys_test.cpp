#include <gtest/gtest.h>

#include "host/core/hotkeys.h"
#include "host/core/tray_menu.h"
#include "host/core/utf16_text.h"
#include "tests/host/tray_watches/watch_fixture.h"

namespace halvo::host::test {
namespace {

using channel::List;
using channel::Map;
using channel::Value;

TEST(Utf16Text, CutsCountCodeUnitsAndKeepPairsWhole) {
  const std::string emoji = "\xF0\x9F\x98\x80";  // one character, two UTF-16 units
  struct Case {
    std::string text;
    size_t units;
    std::string cut;
  } cases[] = {
      {"abc", 2, "ab"},
      {"abc", 3, "abc"},
      {"禾沃笺匣", 3, "禾沃笺"},
      {"a" + emoji, 2, "a"},  // the pair would be split: left out whole
      {"a" + emoji, 3, "a" + emoji},
      {"", 5, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cutToUtf16(c.text, c.units), c.cut) << c.text << " " << c.units;
  }
  EXPECT_EQ(utf16Length("a" + emoji + "禾"), 4u);
}

TEST(TrayMenu, CommandIdsSkipSeparatorsAndChoicesMapBack) {
  List sent{Map{{"id", "open"}, {"label", "打开主界面"}}, Map{{"separator", true}},
            Map{{"id", "top"}, {"label", "置顶"}, {"checkable", false}, {"checked", true}},
            Map{{"id", "watch"}, {"label", "剪贴板"}, {"checkable", true}, {"checked", true}},
            Map{{"id", "quit"}, {"label", "完全退出"}}};
  std::vector<TrayItem> items = ParseTrayItems(sent);
  std::vector<TrayMenuEntry> menu = BuildTrayMenu(items);
  EXPECT_EQ(menu, (std::vector<TrayMenuEntry>{{false, "打开主界面", false, 0x7100},
                                              {true, "", false, 0},
                                              {false, "置顶", false, 0x7101},  // not checkable: no mark
                                              {false, "剪贴板", true, 0x7102},
                                              {false, "完全退出", false, 0x7103}}));
  struct Case {
    uint32_t command;
    std::optional<std::string> action;
  } cases[] = {{0x7100, "open"},       {0x7101, "top"},        {0x7103, "quit"},
               {0x7104, std::nullopt}, {0x70FF, std::nullopt}, {0, std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(TrayActionForCommand(items, c.command), c.action) << c.command;
}

using TrayIcon = WatchFixture;

TEST_F(TrayIcon, MenuChoiceSendsTheEntryIdAndDismissSendsNothing) {
  attach();
  platform.menuChoice = 0x7100;
  host.OnTrayMenu();  // empty list: nothing shown
  EXPECT_TRUE(platform.menuShown.empty());
  value("updateTrayMenu",
        Map{{"items", List{Map{{"id", "open"}, {"label", "打开主界面"}}, Map{{"separator", true}},
                           Map{{"id", "quit"}, {"label", "完全退出"}}}}});
  platform.menuChoice = 0x7101;
  host.OnTrayMenu();
  EXPECT_EQ(platform.menuShown.size(), 3u);
  platform.menuChoice.reset();  // clicked elsewhere
  host.OnTrayMenu();
  platform.menuChoice = 0x7102;  // not an entry of this menu
  host.OnTrayMenu();
  std::vector<SentEvent> sent = takeEvents();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].name, "onTray");
  EXPECT_EQ(sent[0].args, Value(Map{{"action", "quit"}}));
}

// Opens the menu; while it is open, the second notice of the same right click arrives.
class ReenteringPlatform : public WatchPlatform {
public:
  int menus = 0;
  bool showTrayMenu(const std::vector<TrayMenuEntry>& menu) override {
    ++menus;
    host->OnTrayMenu();
    return WatchPlatform::showTrayMenu(menu);
  }
};

TEST(TrayMenuOnce, ASecondNoticeWhileTheMenuIsOpenShowsNoSecondMenu) {
  ReenteringPlatform platform;
  channel::MessengerPair wires;
  DesktopHost host;
  platform.host = &host;
  host.Attach(platform, wires.first());
  channel::MethodChannel side(wires.second(), "halvo/desktop");
  side.invokeMethod("updateTrayMenu", Map{{"items", List{Map{{"id", "a"}, {"label", "A"}}}}});
  host.OnTrayMenu();
  EXPECT_EQ(platform.menus, 1);
  host.OnTrayMenu();  // and the next click opens it again
  EXPECT_EQ(platform.menus, 2);
}

// A menu that leaves the loop to the program (a popup) reports its choice later: the choice
// maps to the entries it showed, whatever list the app sent meanwhile; while it is open no second
// one opens; a report after the host let go of its window sends nothing.
TEST_F(TrayIcon, AChoiceReportedLaterMapsToTheMenuAsShown) {
  attach();
  platform.menuStaysOpen = true;
  value("updateTrayMenu", Map{{"items", List{Map{{"id", "open"}, {"label", "打开主界面"}},
                                             Map{{"id", "quit"}, {"label", "完全退出"}}}}});
  host.OnTrayMenu();
  EXPECT_TRUE(host.trayMenuOpen());
  value("updateTrayMenu", Map{{"items", List{Map{{"id", "watch"}, {"label", "剪贴板"}},
                                             Map{{"id", "top"}, {"label", "置顶"}}}}});
  host.OnTrayMenu();  // the second notice of the same click
  EXPECT_EQ(platform.menusShown, 1);
  host.OnTrayMenuClosed(0x7101u);
  EXPECT_FALSE(host.trayMenuOpen());
  host.OnTrayMenuClosed(0x7100u);  // no menu open: nothing
  std::vector<SentEvent> sent = takeEvents();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].args, Value(Map{{"action", "quit"}}));

  host.OnTrayMenu();  // the new list
  EXPECT_EQ(platform.menusShown, 2);
  host.OnTrayMenuClosed(std::nullopt);  // dismissed
  host.OnTrayMenu();
  EXPECT_EQ(platform.menusShown, 3);
  host.Detach();
  host.OnTrayMenuClosed(0x7100u);
  EXPECT_TRUE(takeEvents().empty());
  attach();  // attached again, a menu opens again
  host.OnTrayMenu();
  EXPECT_EQ(platform.menusShown, 4);
}

TEST_F(TrayIcon, TipAndBalloonTextsAreCut) {
  attach();
  value("init", Map{{"trayTip", std::string(200, 't')}});
  value("setTrayTip", Map{{"tip", std::string(130, 'x')}});
  value("notify", Map{{"title", std::string(70, 'T')}, {"body", std::string(300, 'b')}});
  value("notify", Value("no map"));
  EXPECT_EQ(platform.trayCalls,
            (std::vector<std::string>{"add ", "tip " + std::string(127, 't'), "tip " + std::string(127, 'x'),
                                      "balloon " + std::string(63, 'T') + "|" + std::string(255, 'b')}));
}

// Without an icon the tip goes nowhere, and a balloon's text becomes the backend's own notice.
TEST_F(TrayIcon, AFailedAddIsNotRetriedAndBalloonsBecomeNotices) {
  platform.trayAddWorks = false;
  attach();
  EXPECT_TRUE(value("notify", Map{{"title", "截屏失败"}, {"body", "屏幕是空白的"}}).isNull());
  value("setTrayTip", Map{{"tip", "禾沃笺匣"}});
  EXPECT_EQ(platform.trayCalls, (std::vector<std::string>{"add ", "notice 截屏失败|屏幕是空白的"}));
  EXPECT_EQ(host.trayTip(), "禾沃笺匣");
}

// The notification area starts after the program (at log-in) or again (Explorer restarts): the
// icon is added then, with the tip of the moment, and never twice.
TEST_F(TrayIcon, TheIconIsAddedAgainWhenTheNotificationAreaComes) {
  platform.trayAddWorks = false;
  attach();
  value("setTrayTip", Map{{"tip", "禾沃笺匣"}});
  platform.trayAddWorks = true;
  host.OnNotificationAreaCreated();
  value("notify", Map{{"title", "截屏失败"}, {"body", "屏幕是空白的"}});
  host.OnNotificationAreaCreated();  // told again with the icon there
  EXPECT_EQ(platform.trayCalls,
            (std::vector<std::string>{"add ", "add 禾沃笺匣", "balloon 截屏失败|屏幕是空白的", "remove",
                                      "add 禾沃笺匣"}));
  host.Detach();
  host.OnNotificationAreaCreated();  // detached: nothing
  EXPECT_EQ(platform.trayCalls.back(), "remove");
}

using Hotkeys = WatchFixture;

TEST_F(Hotkeys, CaptureFallsBackFromSToDAndLogs) {
  struct Case {
    const char* label;
    std::map<char, uint32_t> held;
    int32_t captureId;
    const char* key;
    std::vector<std::string> log;
  } cases[] = {
      {"all free", {}, 2, "S", {"hotkey registered id=2 note=Ctrl+Alt+Q=1 tipcase=Ctrl+Alt+J=1"}},
      {"S taken", {{'S', 1409}}, 3, "D", {"hotkey registered id=3 note=Ctrl+Alt+Q=1 tipcase=Ctrl+Alt+J=1"}},
      {"S and D taken",
       {{'S', 1409}, {'D', 5}},
       0,
       "S",
       {"hotkey FAIL S(err=1409) D(err=5)", "hotkey registered id=0 note=Ctrl+Alt+Q=1 tipcase=Ctrl+Alt+J=1"}},
      {"Q and J taken",
       {{'Q', 1409}, {'J', 1409}},
       2,
       "S",
       {"hotkey registered id=2 note=Ctrl+Alt+Q=0 tipcase=Ctrl+Alt+J=0"}},
  };
  for (const Case& c : cases) {
    WatchPlatform p;
    p.heldKeys = c.held;
    channel::MessengerPair wires;
    channel::MethodChannel side(wires.second(), "halvo/desktop");
    std::vector<std::string> names;
    side.setMethodCallHandler([&](const channel::MethodCall& call, std::unique_ptr<channel::MethodResult>) {
      names.push_back(call.method);
    });
    DesktopHost h;
    h.Attach(p, wires.first());
    EXPECT_EQ(p.logLines, c.log) << c.label;
    Value reply;
    side.invokeMethod("captureHotkey", {}, [&](const channel::MethodReply& r) { reply = r.value; });
    EXPECT_EQ(reply, Value(Map{{"id", c.captureId}, {"key", c.key}})) << c.label;

    // The capture event follows the id that was registered; unregistered ids are consumed.
    for (int id : {2, 3, 4, 7}) h.OnHotkey(id);
    std::vector<std::string> expected;
    if (c.captureId != 0) expected.push_back("onCaptureHotkey");
    if (!c.held.count('J')) expected.push_back("onTipcaseHotkey");
    EXPECT_EQ(names, expected) << c.label;

    p.hotkeyCalls.clear();
    h.Detach();
    std::vector<std::string> released;
    if (!c.held.count('Q')) released.push_back("unregister 1");
    if (c.captureId != 0) released.push_back("unregister " + std::to_string(c.captureId));
    if (!c.held.count('J')) released.push_back("unregister 4");
    EXPECT_EQ(p.hotkeyCalls, released) << c.label;
  }
}

TEST_F(Hotkeys, RegisteredOncePerHostAndOnlyWithAWindow) {
  platform.window = false;
  attach();
  EXPECT_TRUE(platform.hotkeyCalls.empty());
  EXPECT_TRUE(platform.logLines.empty());
  host.Detach();
  platform.window = true;
  attach();
  EXPECT_EQ(platform.hotkeyCalls, (std::vector<std::string>{"register 1Q", "register 2S", "register 4J"}));
}

}  // namespace
}  // namespace halvo::host::test
