// The Linux host program from start to exit, with the engine passed in so the tests can run
// the same program over a fake engine.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include "halvo_engine/embedder.h"

namespace halvo::host {

struct EngineHooks {
  std::function<engine::EngineProject(const std::filesystem::path& dataFolder)> projectFor;
  std::function<std::unique_ptr<engine::ViewController>(int width, int height, const engine::EngineProject&)>
      createViewController;
  std::function<void(engine::Engine&)> registerPlugins;
};

// 0 after a normal end or when another copy runs (it has been woken); 1 when the view cannot
// be made.
int runHostProgram(int argc, char** argv, const EngineHooks& hooks);

}  // namespace halvo::host
