// Start options the host hands to the engine that depend on the environment.
#pragma once

#include <cstdint>

namespace halvo::host {

inline constexpr const char* kAltRendererVariable = "HALVO_ALT_RENDERER";

// The value of the engine's fourth start option for a HALVO_ALT_RENDERER value (null: unset).
// The variable is read into an 8-byte buffer, so a value of eight or more characters does not
// fit and counts as unset; otherwise a value beginning with "1" asks for option 2.
int32_t altRendererOption(const char* value);

}  // namespace halvo::host
