// The notification-area icon's texts and menu: the entries the app module sends, the menu
// built from them each time it opens, and the command a choice comes back with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "channel/value.h"
#include "host/core/host_platform.h"

namespace halvo::host {

inline constexpr uint32_t kTrayCommandBase = 0x7100;
// In UTF-16 code units, the sizes of the system's buffers.
inline constexpr size_t kTrayTipLimit = 127;
inline constexpr size_t kBalloonTitleLimit = 63;
inline constexpr size_t kBalloonTextLimit = 255;

// Map entries only; a separator entry when "separator" is true, otherwise a text entry that
// has both an id and a label.
std::vector<TrayItem> ParseTrayItems(const channel::List& list);

// Text entries get kTrayCommandBase + the number of text entries before them; a check mark
// needs both checkable and checked.
std::vector<TrayMenuEntry> BuildTrayMenu(const std::vector<TrayItem>& items);

// The id of the text entry a returned command stands for; nullopt outside the menu's range.
std::optional<std::string> TrayActionForCommand(const std::vector<TrayItem>& items, uint32_t command);

}  // namespace halvo::host
