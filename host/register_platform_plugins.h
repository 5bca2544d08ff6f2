// The three outside plug-ins the host registers with the engine, in their fixed order. Header
// only: it is compiled into the program that links the engine, never into a backend library.
#pragma once

#include "halvo_engine/plugins.h"

namespace halvo::host {

inline void RegisterPlatformPlugins(engine::Engine& engine) {
  engine::FileSelectorPluginRegisterWithRegistrar(engine.pluginRegistrar(engine::kFileSelectorPluginName));
  engine::SharePluginRegisterWithRegistrar(engine.pluginRegistrar(engine::kSharePluginName));
  engine::UrlLauncherPluginRegisterWithRegistrar(engine.pluginRegistrar(engine::kUrlLauncherPluginName));
}

}  // namespace halvo::host
