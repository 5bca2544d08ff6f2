#include "host/core/window_mode.h"

namespace halvo::host {

namespace {
struct NamedMode {
  WindowMode mode;
  const char* name;
};
constexpr NamedMode kModes[] = {
    {WindowMode::Ball, "ball"},       {WindowMode::Note, "note"},   {WindowMode::Full, "full"},
    {WindowMode::Capture, "capture"}, {WindowMode::Quick, "quick"}, {WindowMode::Unknown, "unknown"},
};
}  // namespace

WindowMode modeFromName(std::string_view name) {
  for (const NamedMode& m : kModes) {
    // "unknown" is only ever a reply; asking for it is just another unknown name.
    if (m.mode != WindowMode::Unknown && name == m.name) return m.mode;
  }
  return WindowMode::Unknown;
}

const char* modeName(WindowMode mode) {
  for (const NamedMode& m : kModes) {
    if (m.mode == mode) return m.name;
  }
  return "unknown";
}

bool isOpaqueMode(WindowMode mode) { return mode == WindowMode::Full || mode == WindowMode::Capture; }

bool isAutoCloseMode(WindowMode mode) { return mode == WindowMode::Capture || mode == WindowMode::Quick; }

bool isTopmostMode(WindowMode mode, bool alwaysOnTop) {
  if (mode == WindowMode::Capture) return true;
  if (mode == WindowMode::Full) return false;
  return alwaysOnTop;
}

}  // namespace halvo::host
