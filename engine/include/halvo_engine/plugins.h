// The three plug-ins the host registers with the engine, each reachable by the app module over
// a channel of its own (see docs/engine.md for their methods).
#pragma once

#include <functional>
#include <string>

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

// Whether the URL launcher opens `url`: only http and https addresses with a host.
HALVO_ENGINE_API bool isLaunchableUrl(const std::string& url);

// The URL launcher with the function that opens an address (the system's browser for the
// plain registration; tests pass their own so no browser starts). Gets only launchable URLs.
using UrlOpener = std::function<bool(const std::string& url)>;
HALVO_ENGINE_API void UrlLauncherPluginRegisterWithOpener(PluginRegistrar* registrar, UrlOpener opener);

}  // namespace halvo::engine
