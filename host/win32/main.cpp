// halvo_desk on Windows: the host program over the real engine.
#include <windows.h>

#include "halvo_engine/embedder.h"
#include "host/register_platform_plugins.h"
#include "host/win32/win32_host_program.h"

int APIENTRY wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int) {
  halvo::host::EngineHooks hooks;
  hooks.projectFor = [](const std::filesystem::path& data) {
    return halvo::engine::projectFromDataFolder(data);
  };
  hooks.createViewController = halvo::engine::createViewController;
  hooks.registerPlugins = halvo::host::RegisterPlatformPlugins;
  hooks.dpiAtPoint = halvo::engine::dpiAtPoint;
  return halvo::host::RunHostProgram(hooks);
}
