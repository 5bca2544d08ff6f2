// The controller against the real Linux host: the host window, the host object and the channel
// on the event loop, as in the program; only the engine is left out (the window holds a plain
// view). A hotkey from the host moves the window into the note mode's size.
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>

#include "core/platform/clock.h"
#include "core/storage/storage_service.h"
#include "desktop/desktop_controller.h"
#include "desktop/desktop_settings.h"
#include "desktop_fixture.h"
#include "host/core/desktop_host.h"
#include "host/core/hotkeys.h"
#include "host/linux/linux_host_window.h"

using namespace halvo;
using namespace halvo::test;

namespace {

TEST(DesktopControllerX11Test, AHotkeyTakesTheWindowIntoTheNoteModesSize) {
  channel::MessengerPair pair(queuedPoster());
  host::DesktopHost host;
  host::LinuxHostWindow window;
  window.setContent(new QWidget);
  window.setHost(&host);
  host.Attach(window, pair.first());
  window.show();

  QTemporaryDir dir;
  StorageService storage(dir.filePath("preferences.json"));
  storage.initSync();
  ManualClock clock;
  DesktopSettings settings(&storage, &clock);
  DesktopBridge bridge(&pair.second());
  DesktopController controller(&bridge, &settings, &clock);

  waitFor(controller.bootstrap());
  ASSERT_TRUE(bridge.available());
  const QRect work = window.screen()->availableGeometry();
  ASSERT_TRUE(spinUntil([&] {
    return window.size() ==
           QSize(std::min(1280, std::max(960, work.width())), std::min(840, std::max(640, work.height())));
  }));

  host.OnHotkey(host::kHotkeyNote);
  ASSERT_TRUE(
      spinUntil([&] { return controller.mode() == ShellMode::Note && window.size() == QSize(400, 560); }));
  // Placed beside where the window was, inside the work area.
  EXPECT_TRUE(work.contains(window.geometry())) << window.geometry().x() << "," << window.geometry().y();

  host.OnHotkey(host::kHotkeyNote);  // again: back to the ball
  ASSERT_TRUE(
      spinUntil([&] { return controller.mode() == ShellMode::Ball && window.size() == QSize(72, 72); }));
  EXPECT_EQ(storage.getString("desktop_last_mode"), "ball");

  host.Detach();
  window.setHost(nullptr);
}

}  // namespace
