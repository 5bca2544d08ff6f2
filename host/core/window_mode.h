// The shapes of the host's one top-level window and their channel names.
#pragma once

#include <string>
#include <string_view>

namespace halvo::host {

enum class WindowMode { Ball = 0, Note = 1, Full = 2, Capture = 3, Quick = 4, Unknown = 5 };

// Exact, case-sensitive: "Ball" is Unknown, not Ball.
WindowMode modeFromName(std::string_view name);
const char* modeName(WindowMode mode);

// Full and Capture are drawn opaque and take the focus; the others are colour-keyed panels.
bool isOpaqueMode(WindowMode mode);
// The two panels that ask to be closed when they lose activation.
bool isAutoCloseMode(WindowMode mode);
bool isTopmostMode(WindowMode mode, bool alwaysOnTop);

}  // namespace halvo::host
