// The context watch: which application is in front (with its window title for the applications
// the user allowed) and how long the user has been idle.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace halvo::host {

// UTF-16 code units of a window title we report, as the system's 512-character buffer holds.
inline constexpr size_t kWindowTitleLimit = 511;

// The allow list as the host keeps it: ASCII letters lower-cased (executable names), other
// letters as given, empty entries dropped, order kept.
std::vector<std::string> NormaliseAllowList(const std::vector<std::string>& entries);

// True when some entry occurs in the lower-cased executable name.
bool TitleAllowed(const std::string& app, const std::vector<std::string>& allowList);

// Whole seconds since the last input on the system's 32-bit millisecond clock. The difference is
// taken modulo 2^32, so an input just before the clock wraps (every 49.7 days) still counts
// from the right moment.
uint32_t IdleSeconds(uint32_t now, uint32_t lastInput);

}  // namespace halvo::host
