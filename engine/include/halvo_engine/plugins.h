// The three plug-ins the host registers with the engine, each reachable by the app module over
// a channel of its own (see docs/engine.md for their methods).
#pragma once

#include "halvo_engine/embedder.h"

namespace halvo::engine {

// Registration names, in the order the host registers them.
inline constexpr const char* kFileSelectorPluginName = "FileSelectorPlugin";
inline constexpr const char* kSharePluginName = "SharePlugin";
inline constexpr const char* kUrlLauncherPluginName = "UrlLauncherPlugin";

// Channel names the app module uses to reach them.
inline constexpr const char* kFileSelectorChannel = "halvo/file_selector";
inline constexpr const char* kShareChannel = "halvo/share";
inline constexpr const char* kUrlLauncherChannel = "halvo/url_launcher";

HALVO_ENGINE_API void FileSelectorPluginRegisterWithRegistrar(PluginRegistrar* registrar);
HALVO_ENGINE_API void SharePluginRegisterWithRegistrar(PluginRegistrar* registrar);
HALVO_ENGINE_API void UrlLauncherPluginRegisterWithRegistrar(PluginRegistrar* registrar);

}  // namespace halvo::engine
