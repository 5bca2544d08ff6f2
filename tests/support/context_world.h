// A day at the computer for tests and the gallery: desktop settings on a temporary store, a
// sampling service and a controller over a bridge whose host end (in this process) answers every
// call and sends the foreground and idle reports, all on a hand-moved clock.
#pragma once

#include <QCoreApplication>
#include <QTemporaryDir>

#include <memory>
#include <string>

#include "channel/messenger_pair.h"
#include "channel/method_channel.h"
#include "core/async/task.h"
#include "core/platform/clock.h"
#include "core/storage/storage_service.h"
#include "desktop/desktop_bridge.h"
#include "desktop/desktop_controller.h"
#include "desktop/desktop_settings.h"
#include "desktop/services/context_sampling_service.h"

namespace halvo::test {

struct ContextWorld {
  QTemporaryDir dir;
  ManualClock clock{QDateTime(QDate(2026, 3, 9), QTime(9, 0))};
  StorageService storage{dir.filePath(QStringLiteral("prefs.json"))};
  DesktopSettings settings{&storage, &clock};
  channel::MessengerPair pair;
  channel::MethodChannel host{pair.first(), "halvo/desktop"};
  DesktopBridge bridge{&pair.second()};
  DesktopController controller{&bridge, &settings, &clock};
  ContextSamplingService context{&bridge, &settings, &clock};

  // Watching applications and pace, attached.
  ContextWorld() {
    storage.initSync();
    settings.load();
    host.setMethodCallHandler(
        [](const channel::MethodCall&, std::unique_ptr<channel::MethodResult> r) { r->success(); });
    halvo::waitFor(bridge.init());
    halvo::waitFor(settings.setContextWatch(true));
    halvo::waitFor(settings.setContextPace(true));
    halvo::waitFor(context.attach());
  }

  // `app` comes to the front, then `minutes` pass.
  void foreground(const std::string& app, int minutes) {
    host.invokeMethod("onForeground",
                      channel::Map{{"app", channel::Value(app)}, {"title", channel::Value(std::string())}});
    settle();
    clock.advance(std::chrono::minutes(minutes));
  }
  void idle(double seconds) {
    host.invokeMethod("onIdle", channel::Map{{"seconds", seconds}});
    settle();
  }
  // Lets each report reach the sampler at its own time.
  static void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }
};

}  // namespace halvo::test
