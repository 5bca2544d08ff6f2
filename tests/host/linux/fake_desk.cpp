// halvo_desk over the fake engine: its "app module" prints every event it gets and quits when
// another copy wakes it, so a test can drive the real start-up and single-instance code.
#include <cstdio>

#include "channel/method_channel.h"
#include "host/linux/linux_host_program.h"
#include "tests/host/linux/fake_qt_engine.h"

int main(int argc, char** argv) {
  halvo::host::EngineHooks hooks;
  hooks.projectFor = [](const std::filesystem::path&) { return halvo::engine::EngineProject{}; };
  hooks.createViewController = [](int, int, const halvo::engine::EngineProject& project) {
    auto controller = std::make_unique<halvo::host::test::FakeViewController>();
    controller->app = std::make_unique<halvo::channel::MethodChannel>(controller->fakeEngine.appMessenger(),
                                                                      "halvo/desktop");
    auto* channel = controller->app.get();
    controller->app->setMethodCallHandler([channel](const halvo::channel::MethodCall& call, auto) {
      std::printf("event %s\n", call.method.c_str());
      std::fflush(stdout);
      if (call.method == "onSecondInstance") channel->invokeMethod("quit");
    });
    std::printf("ready option3=%d\n", project.options[3]);
    std::fflush(stdout);
    return controller;
  };
  return halvo::host::runHostProgram(argc, argv, hooks);
}
