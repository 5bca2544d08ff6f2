// halvo_desk on Linux: the host program over the real engine.
#include "halvo_engine/embedder.h"
#include "host/linux/linux_host_program.h"
#include "host/register_platform_plugins.h"

int main(int argc, char** argv) {
  halvo::host::EngineHooks hooks;
  hooks.projectFor = [](const std::filesystem::path& data) {
    return halvo::engine::projectFromDataFolder(data);
  };
  hooks.createViewController = halvo::engine::createViewController;
  hooks.registerPlugins = halvo::host::RegisterPlatformPlugins;
  return halvo::host::runHostProgram(argc, argv, hooks);
}
