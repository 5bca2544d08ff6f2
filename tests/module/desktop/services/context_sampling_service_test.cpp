#include "desktop/services/context_sampling_service.h"

#include "../desktop_fixture.h"
#include "core/platform/clock.h"
#include "core/storage/storage_service.h"
#include "desktop/desktop_settings.h"

#include <QTemporaryDir>

#include <functional>

using namespace halvo;
using namespace halvo::test;
using namespace std::chrono_literals;
using channel::List;
using channel::Map;
using channel::Value;

namespace {

// Counts the reads of the local date and time (each one a time-zone look-up on a real clock).
class CountingClock : public ManualClock {
public:
  using ManualClock::ManualClock;
  QDateTime now() const override {
    ++localReads;
    return ManualClock::now();
  }
  mutable int localReads = 0;
};

class ContextSamplingServiceTest : public ::testing::Test {
protected:
  ContextSamplingServiceTest()
      : storage(dir.filePath("prefs.json")),
        settings(&storage, &clock),
        service(&rig.bridge, &settings, &clock) {
    storage.initSync();
    settings.load();
    // Both observations are off until the user turns them on.
    waitFor(settings.setContextWatch(true));
    waitFor(settings.setContextPace(true));
    rig.init();
    waitFor(service.attach());
    QObject::connect(&service, &DesktopContextService::changed, [this] { ++notified; });
    notified = 0;
  }

  void foreground(const std::string& app, const std::string& title = {}) {
    rig.host.event("onForeground", Map{{"app", Value(app)}, {"title", Value(title)}});
    drainEvents();
  }
  void idle(double seconds) {
    rig.host.event("onIdle", Map{{"seconds", seconds}});
    drainEvents();
  }

  BridgeRig rig;
  QTemporaryDir dir;
  CountingClock clock{QDateTime(QDate(2026, 3, 9), QTime(9, 0))};
  StorageService storage;
  DesktopSettings settings;
  ContextSamplingService service;
  int notified = 0;
};

TEST_F(ContextSamplingServiceTest, SyncTellsTheHostWhatToWatch) {
  DesktopWatchApps apps;
  apps.insert("code.exe", DesktopWatchApp{"code.exe", "Code", true, false, 10});
  waitFor(settings.setWatchApps(apps));
  waitFor(settings.setContextWatch(false));
  waitFor(settings.setContextTitle(true));
  foreground("Code.exe");
  waitFor(service.syncSwitch());
  const Map* args = rig.host.last("setContextWatch")->argumentsMap();
  ASSERT_TRUE(args);
  EXPECT_EQ(*args,
            (Map{{"value", true}, {"title", true}, {"titleAllow", List{Value(std::string("code.exe"))}}}))
      << "pace alone keeps the host watch on";
  EXPECT_FALSE(service.watching());
  EXPECT_EQ(service.currentLine(), QStringLiteral("未开启"));

  // Without a host nothing is sent and nothing is watched.
  DesktopBridge lonely;
  waitFor(lonely.init());
  ContextSamplingService offline(&lonely, &settings, &clock);
  waitFor(settings.setContextWatch(true));
  waitFor(offline.attach());
  EXPECT_FALSE(offline.watching());
}

TEST_F(ContextSamplingServiceTest, ForegroundReportsSwitchesAndOwnWindows) {
  foreground("Code.exe", "a.cpp");
  EXPECT_EQ(service.currentApp(), QStringLiteral("Code.exe"));
  EXPECT_EQ(service.currentCategory(), QStringLiteral("写代码"));
  EXPECT_EQ(service.switchCount(), 1);
  const int seen = notified;
  for (const char* own : {"HALVO_desk.exe", "禾沃笺匣.exe", "   "}) foreground(own);
  EXPECT_EQ(notified, seen) << "own windows and blank names change nothing";
  EXPECT_EQ(service.samples().size(), 1);

  // Switches at 0 s, 1.0 s and 1.3 s count two; a new title of the same program counts none.
  clock.advance(10s);
  foreground("chrome.exe");
  clock.advance(1000ms);
  foreground("code.exe");
  clock.advance(300ms);
  foreground("explorer.exe");
  foreground("explorer.exe", "Downloads");
  EXPECT_EQ(service.switchCount(), 3);
  EXPECT_EQ(service.samples().size(), 5);
  EXPECT_EQ(service.todayAppSwitches(), 3);

  clock.advance(5min);
  EXPECT_EQ(service.currentLine(), QStringLiteral("文件管理 · explorer · 5 分钟"));
  rig.host.event("onSession");
  drainEvents();
  EXPECT_EQ(service.currentApp(), QString());
  EXPECT_EQ(service.currentLine(), QStringLiteral("还没捕捉到"));

  waitFor(settings.setContextWatch(false));
  foreground("code.exe");
  EXPECT_EQ(service.samples().size(), 5) << "the watch setting off ignores reports";
}

TEST_F(ContextSamplingServiceTest, TitlesAreMaskedBeforeTheyAreKept) {
  foreground("notepad.exe", "private note");
  EXPECT_EQ(service.currentTitle(), QString());
  waitFor(settings.setContextTitle(true));
  foreground("notepad.exe", "  private note  ");
  EXPECT_EQ(service.currentTitle(), QStringLiteral("private note"));
  foreground("WeChat.exe", "chat with someone");
  EXPECT_EQ(service.currentTitle(), QString());
  EXPECT_EQ(service.samples().last().title, QString());

  // A program blocked while the program runs keeps no further title, in the trace or the draft.
  foreground("notepad.exe", "before blocking");
  EXPECT_EQ(service.currentTitle(), QStringLiteral("before blocking"));
  waitFor(settings.setContextBlocklist(QStringLiteral("wechat.exe, notepad.exe")));
  foreground("notepad.exe", "after blocking");
  EXPECT_EQ(service.currentTitle(), QString());
  EXPECT_EQ(service.samples().last().title, QString());
  EXPECT_FALSE(service.draftText().contains(QStringLiteral("after blocking")));
  // Nor do the titles it showed before it was blocked.
  EXPECT_FALSE(service.draftText().contains(QStringLiteral("before blocking")));
  // And a program let go shows its titles again.
  waitFor(settings.setContextBlocklist(QStringLiteral("wechat.exe")));
  foreground("notepad.exe", "after letting go");
  EXPECT_EQ(service.currentTitle(), QStringLiteral("after letting go"));
}

TEST_F(ContextSamplingServiceTest, TheForegroundIsKnownForTheClipboardWatchAlone) {
  // What the clipboard's block-list needs, by which switches are on; the trace only with the watch.
  struct Case {
    bool contextWatch, clipboardWatch;
    const char* foreground;
    bool hostWatches, traced;
  } cases[] = {
      {true, false, "WeChat.exe", true, true},
      {false, true, "WeChat.exe", true, false},
      {false, false, "", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.contextWatch << c.clipboardWatch);
    service.clearToday();
    waitFor(settings.setContextWatch(c.contextWatch));
    waitFor(settings.setContextPace(false));
    waitFor(settings.setClipboardWatch(c.clipboardWatch));
    waitFor(service.syncSwitch());
    EXPECT_EQ(rig.host.last("setContextWatch")->argumentsMap()->find("value")->asBool(), c.hostWatches);
    foreground("WeChat.exe", "chat");
    EXPECT_EQ(service.foregroundApp(), QString::fromUtf8(c.foreground));
    EXPECT_EQ(service.currentApp(), c.traced ? QStringLiteral("WeChat.exe") : QString());
    EXPECT_EQ(service.samples().size(), c.traced ? 1 : 0);
  }
}

TEST_F(ContextSamplingServiceTest, IdleReadingsNotifyOnlyWhenTheIdleStateFlips) {
  struct Step {
    double seconds;
    bool notifies;
  } steps[] = {{12, true},  {10, false},  {20, false}, {299, false},
               {300, true}, {500, false}, {0, true},   {-1, false}};
  for (const Step& s : steps) {
    const int before = notified;
    idle(s.seconds);
    EXPECT_EQ(notified - before, s.notifies ? 1 : 0) << s.seconds;
  }
  EXPECT_EQ(service.idleSeconds(), 0);
  EXPECT_EQ(service.paceTicks().size(), 7);

  waitFor(settings.setContextPace(false));
  idle(42.9);
  EXPECT_EQ(service.idleSeconds(), 42);
  EXPECT_EQ(service.paceTicks().size(), 7) << "pace off records no tick";

  service.clearPace();
  EXPECT_TRUE(service.paceTicks().isEmpty());
  const int before = notified;
  service.clearPace();
  EXPECT_EQ(notified, before) << "nothing to clear, no notification";
  const int version = service.sampleVersion();
  service.clearToday();
  EXPECT_EQ(service.sampleVersion(), version + 1);
  EXPECT_EQ(notified, before + 1);
}

}  // namespace

// The host reports the program in front about once a second all day: a report is taken on the
// clock's epoch milliseconds, not on a local date and time per report.
TEST_F(ContextSamplingServiceTest, ForegroundReportsReadNoLocalTime) {
  const auto readsFor = [&](int reports) {
    int reads = 0;
    for (int i = 0; i < reports; ++i) {
      clock.advance(1200ms);  // moving the hand-moved clock reads it itself
      const int before = clock.localReads;
      rig.host.event("onForeground",
                     Map{{"app", Value(i % 7 ? "Code.exe" : "chrome.exe")}, {"title", Value("a.cpp")}});
      drainEvents();
      reads += clock.localReads - before;
    }
    return reads;
  };
  EXPECT_EQ(readsFor(50), 0);
  EXPECT_EQ(readsFor(100), 0);
  EXPECT_EQ(service.samples().size(), 150);
}

// An idle reading comes every minute and the digest reads the day's figures every five: neither
// reads a local date and time (a time-zone look-up each on a real clock) per reading.
TEST_F(ContextSamplingServiceTest, IdleReadingsAndTheDaysFiguresReadNoLocalTime) {
  foreground("Code.exe", "a.cpp");
  const auto readsFor = [&](int readings) {
    int reads = 0;
    for (int i = 0; i < readings; ++i) {
      clock.advance(60s);
      const int before = clock.localReads;
      idle(i % 3 ? 5 : 400);
      (void)service.todayBuckets(1000);
      (void)service.todayPace();
      (void)service.todayAppSwitches();
      reads += clock.localReads - before;
    }
    return reads;
  };
  EXPECT_EQ(readsFor(50), 0);
  EXPECT_EQ(readsFor(100), 0);
  EXPECT_EQ(service.paceTicks().size(), 150);
  const PaceSummary pace = service.todayPace();
  EXPECT_EQ(pace.firstHour, 9);
  EXPECT_EQ(pace.lastHour, 11);     // 150 minutes after 9:00
  EXPECT_EQ(pace.activeTicks, 99);  // two of every three readings
}

// What the lists let a program keep is kept per program between its reports; every change of
// the lists counts from the next report of the same program on.
TEST_F(ContextSamplingServiceTest, EveryChangeOfTheListsCountsFromTheNextReportOfTheSameProgram) {
  DesktopWatchApps code;
  code.insert("code.exe", DesktopWatchApp{"code.exe", "Code", true, false, 10});
  struct Step {
    const char* what;
    std::function<void()> change;
    QString kept;
  } steps[] = {
      {"titles off", [] {}, QString()},
      {"allow-listed", [&] { waitFor(settings.setWatchApps(code)); }, QStringLiteral("main.cpp")},
      {"blocked", [&] { waitFor(settings.setContextBlocklist(QStringLiteral("code.exe"))); }, QString()},
      {"let go", [&] { waitFor(settings.setContextBlocklist(QStringLiteral("wechat.exe"))); },
       QStringLiteral("main.cpp")},
      {"off the allow-list", [&] { waitFor(settings.setWatchApps(DesktopWatchApps())); }, QString()},
      {"all titles", [&] { waitFor(settings.setContextTitle(true)); }, QStringLiteral("main.cpp")},
  };
  for (const Step& s : steps) {
    s.change();
    foreground("Code.exe", "main.cpp");
    EXPECT_EQ(service.currentTitle(), s.kept) << s.what;
    EXPECT_EQ(service.samples().last().title, s.kept) << s.what;
  }
}
