// The engine's side of ModulePreload (halvo_engine/embedder.h).
#pragma once

namespace halvo::engine {

// Waits until the preload under way, if any, has loaded the module's library (or failed to), so
// that the engine's own load finds it loaded instead of racing the preload's thread for it.
// Called on the main thread.
void waitForModulePreload();

}  // namespace halvo::engine
