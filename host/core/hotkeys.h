// The four system-wide hotkeys, all Ctrl+Alt: Q for the note, S for capture (D when S is held by
// another program), J for the tip case. Registration writes its outcome to capture.log.
#pragma once

#include <cstdint>
#include <string>

#include "host/core/host_platform.h"

namespace halvo::host {

inline constexpr int kHotkeyNote = 1;
inline constexpr int kHotkeyCapture = 2;
inline constexpr int kHotkeyCaptureAlt = 3;
inline constexpr int kHotkeyTipcase = 4;

std::string HotkeyFailLine(uint32_t captureError, uint32_t fallbackError);
std::string HotkeyRegisteredLine(const HotkeyRegistration& registered);

// Registers the four hotkeys through the platform, with the capture fallback and log lines.
HotkeyRegistration RegisterHotkeys(HostPlatform& platform);
void UnregisterHotkeys(HostPlatform& platform, const HotkeyRegistration& registered);

}  // namespace halvo::host
