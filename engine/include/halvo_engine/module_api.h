// The contract between the engine and the app module library: what the module exports and what
// its entry receives. Unlike embedder.h this header is Qt-ful: the module builds Qt widgets.
//
// The module exports one C function (by default `halvo_module_main`, see HALVO_MODULE_ENTRY):
//
//   HALVO_MODULE_ENTRY bool halvo_module_main(halvo::engine::ModuleContext* context);
//
// The engine calls it once, on the GUI thread, after the view exists and before the host sees
// the view. The entry fills `context->root` and returns; everything it builds must be owned by
// the root (a child QObject or widget), because the root is destroyed first when the engine
// ends, while the messenger is still there for the module's channels to unhook from. Returning
// false (or throwing) means the module could not start: the engine then drops the view and
// the host gets no view controller.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <array>
#include <cstdint>

class QWidget;

namespace halvo::channel {
class BinaryMessenger;
}

namespace halvo::engine {

// Raised when the context changes in a way an older module would misread.
inline constexpr int kModuleApiVersion = 1;

// The entry's exported name when the engine project names none.
inline constexpr const char* kDefaultModuleEntry = "halvo_module_main";

struct ModuleContext {
  int apiVersion = kModuleApiVersion;
  // The view to fill, already of the host's size; it stays hidden until the host embeds it.
  QWidget* root = nullptr;
  // The module's end of the messenger; the host's end is Engine::messenger(). Calls and
  // replies arrive on the event loop, never inside send().
  channel::BinaryMessenger* messenger = nullptr;
  QStringList arguments;  // the host's entry arguments
  QString assetsPath;     // absolute
  std::array<int32_t, 4> options{};
  bool flag = false;
};

// The context stays valid until the root is destroyed.
using ModuleEntry = bool (*)(ModuleContext* context);

}  // namespace halvo::engine

#define HALVO_MODULE_ENTRY extern "C" Q_DECL_EXPORT
