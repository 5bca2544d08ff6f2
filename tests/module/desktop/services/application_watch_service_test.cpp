#include "desktop/services/application_watch_service.h"

#include "core/platform/clock.h"
#include "core/storage/storage_service.h"
#include "desktop/desktop_bridge.h"
#include "desktop/desktop_event.h"
#include "desktop/desktop_settings.h"
#include "desktop/services/context_sampling_service.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace halvo;
using namespace std::chrono_literals;

namespace {

class ApplicationWatchServiceTest : public ::testing::Test {
protected:
  ApplicationWatchServiceTest()
      : storage(dir.filePath("prefs.json")),
        settings(&storage, &clock),
        context(&bridge, &settings, &clock),
        watch(
            &context,
            [this](QString process) -> Task<> {
              captured << process;
              if (captureThrows) throw std::runtime_error("capture failed");
              co_return;
            },
            &settings, &clock) {
    storage.initSync();
    settings.load();
    // Both observations are off until the user turns them on.
    waitFor(settings.setContextWatch(true));
    waitFor(settings.setContextPace(true));
    waitFor(context.attach());
  }

  void choose(std::initializer_list<DesktopWatchApp> apps) {
    DesktopWatchApps map;
    for (const DesktopWatchApp& a : apps) map.insert(a.process, a);
    waitFor(settings.setWatchApps(map));
  }
  void front(const char* app) {
    DesktopEvent e;
    e.type = "foreground";
    e.app = app;
    emit bridge.events(e);
  }
  void idle(double seconds) {
    DesktopEvent e;
    e.type = "idle";
    e.seconds = seconds;
    emit bridge.events(e);
  }

  QTemporaryDir dir;
  ManualClock clock;
  StorageService storage;
  DesktopSettings settings;
  DesktopBridge bridge;
  ContextSamplingService context;
  ApplicationWatchService watch;
  QStringList captured;
  bool captureThrows = false;
};

TEST_F(ApplicationWatchServiceTest, CapturesAtMostOncePerInterval) {
  choose({{"code.exe", "Code", true, true, 10}});
  front("Code.exe");
  watch.start();
  EXPECT_TRUE(captured.isEmpty()) << "start does not check at once";
  clock.advance(30s);
  EXPECT_EQ(captured, QStringList{"code.exe"});
  clock.advance(9min);
  EXPECT_EQ(captured.size(), 1);
  clock.advance(1min);
  EXPECT_EQ(captured.size(), 2) << "the first tick at the interval's end";
  EXPECT_EQ(watch.shotCount(), 2);

  // A failed capture still waits a full interval.
  captureThrows = true;
  clock.advance(10min);
  EXPECT_EQ(captured.size(), 3);
  EXPECT_EQ(watch.shotCount(), 2);
  EXPECT_FALSE(watch.busy());
  clock.advance(9min + 30s);
  EXPECT_EQ(captured.size(), 3);
}

TEST_F(ApplicationWatchServiceTest, TickGates) {
  DesktopWatchApp code{"code.exe", "Code", true, true, 5};
  DesktopWatchApp chat{"wechat.exe", "微信", true, true, 5};
  DesktopWatchApp noShots{"chrome.exe", "Chrome", true, false, 5};
  choose({code, chat, noShots});
  struct Case {
    const char* what;
    std::function<void()> arrange;
    bool captures;
  } cases[] = {
      {"nothing in front yet", [] {}, false},
      {"before any idle reading", [&] { front("code.exe"); }, true},
      {"idle 300 s holds back", [&] { idle(300); }, false},
      {"a shorter reading allows again", [&] { idle(299); }, true},
      {"a block-listed choice never", [&] { front("WeChat.exe"); }, false},
      {"screenshots off never", [&] { front("chrome.exe"); }, false},
      {"watch setting off",
       [&] {
         front("code.exe");
         waitFor(settings.setContextWatch(false));
       },
       false},
      {"back on",
       [&] {
         waitFor(settings.setContextWatch(true));
         front("code.exe");
       },
       true},
  };
  for (const Case& c : cases) {
    c.arrange();
    clock.advance(6min);  // past every interval
    const qsizetype before = captured.size();
    waitFor(watch.tick());
    EXPECT_EQ(captured.size() - before, c.captures ? 1 : 0) << c.what;
  }
}

TEST_F(ApplicationWatchServiceTest, SyncNowFollowsTheChosenApplications) {
  choose({{"code.exe", "Code", true, true, 30}});
  front("code.exe");
  watch.syncNow();
  EXPECT_TRUE(watch.running());
  EXPECT_EQ(captured.size(), 1) << "checks at once";

  choose({{"code.exe", "Code", true, false, 30}});
  watch.syncNow();
  EXPECT_FALSE(watch.running());
  EXPECT_TRUE(watch.lastShotAt().isEmpty());
  clock.advance(1min);
  EXPECT_EQ(captured.size(), 1);

  choose({{"code.exe", "Code", true, true, 30}});
  watch.syncNow();
  EXPECT_EQ(captured.size(), 2) << "attempt times were forgotten, so it captures at once";
}

}  // namespace
