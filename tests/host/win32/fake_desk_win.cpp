// halvo_desk's Windows entry over the fake engine: its "app module" writes every event it gets
// to the file named by the first argument and quits when another copy wakes it.
#include <cstdio>
#include <string>

#include "host/win32/win32_host_program.h"
#include "tests/host/win32/fake_win32_engine.h"

int main() {
  halvo::host::EngineHooks hooks = halvo::host::test::fakeHooks(nullptr);
  auto make = hooks.createViewController;
  hooks.createViewController = [make](int width, int height, const halvo::engine::EngineProject& project) {
    auto controller = make(width, height, project);
    auto* fake = static_cast<halvo::host::test::FakeViewController*>(controller.get());
    fake->fakeEngine.immediateFrames = true;
    std::string log = project.entryArguments.empty() ? std::string() : project.entryArguments[0];
    auto note = [log](const std::string& line) {
      if (FILE* f = std::fopen(log.c_str(), "a")) {
        std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
      }
    };
    note("ready option3=" + std::to_string(project.options[3]));
    auto* channel = fake->app.get();
    fake->app->setMethodCallHandler([note, channel](const halvo::channel::MethodCall& call, auto) {
      note("event " + call.method);
      if (call.method == "onSecondInstance") channel->invokeMethod("quit");
    });
    return controller;
  };
  return halvo::host::RunHostProgram(hooks);
}
