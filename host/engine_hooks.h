// How a backend's program reaches the engine: the real engine's functions in halvo_desk, a
// fake engine in the tests. Keeps the backend libraries free of a link to the engine.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include "halvo_engine/embedder.h"

namespace halvo::host {

class DesktopHost;

struct EngineHooks {
  std::function<engine::EngineProject(const std::filesystem::path& dataFolder)> projectFor;
  std::function<std::unique_ptr<engine::ViewController>(int width, int height, const engine::EngineProject&)>
      createViewController;
  // Optional: the three outside plug-ins (RegisterPlatformPlugins in the real program).
  std::function<void(engine::Engine&)> registerPlugins;
  // Optional: the DPI at a physical point, asked of the engine; the backend's own query otherwise.
  std::function<int(int x, int y)> dpiAtPoint;
  // Optional, for measuring tools: the host once it is attached to the window and the engine.
  std::function<void(DesktopHost&)> started;
};

}  // namespace halvo::host
