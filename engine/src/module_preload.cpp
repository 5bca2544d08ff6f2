#include "module_preload.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <thread>

#include "application.h"
#include "halvo_engine/embedder.h"

#if !defined(_WIN32)
#include <dlfcn.h>
#endif

namespace halvo::engine {

struct ModulePreload::State {
  std::thread thread;
  void* handle = nullptr;
};

namespace {
// The preload under way, if any. Made, waited for and ended on the main thread only.
ModulePreload::State* current = nullptr;
}  // namespace

ModulePreload::ModulePreload(const EngineProject& project) : state_(std::make_unique<State>()) {
#if !defined(_WIN32)
  const std::filesystem::path path = resolveAgainstProgram(project.appModulePath);
  std::error_code error;
  if (path.empty() || !std::filesystem::is_regular_file(path, error)) return;
  State* state = state_.get();
  state->thread = std::thread([state, file = path.string()] {
    // Every reference bound now, off the main thread: the engine's own (lazy) load of the same
    // file then only counts it once more, and no call into the toolkit stops on the main thread
    // to be bound. A library that does not bind all its references this way is left to that load.
    state->handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  });
  current = state;
#else
  (void)project;
#endif
}

ModulePreload::~ModulePreload() {
  if (current == state_.get()) current = nullptr;
  if (state_->thread.joinable()) state_->thread.join();
#if !defined(_WIN32)
  // The engine holds the library by its own load; this reference only goes.
  if (state_->handle) dlclose(state_->handle);
#endif
}

void waitForModulePreload() {
  if (current && current->thread.joinable()) current->thread.join();
}

}  // namespace halvo::engine
