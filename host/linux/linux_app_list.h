// listApps on Linux: programs with a window on the display (X11 and /proc), then the programs
// installed for the desktop (.desktop entries of the user first, then the system's).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/core/app_list.h"

namespace halvo::host {

// The application a desktop entry starts: its Exec program's lower-case file name and its
// Name. nullopt for entries that are hidden (NoDisplay, Hidden: the system components of the
// desktop) or start nothing.
std::optional<AppCandidate> ParseDesktopEntry(const std::string& text);

// The folders searched for entries, the user's first ($XDG_DATA_HOME, then $XDG_DATA_DIRS).
std::vector<std::string> DesktopEntryFolders();

std::vector<AppEntry> ListLinuxApps(const std::vector<std::string>& entryFolders);

}  // namespace halvo::host
