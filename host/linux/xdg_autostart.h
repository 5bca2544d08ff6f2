// Start with the session: an XDG autostart entry stands in for the Windows Run value, under the
// same name ("HalvoSpaceDesktop.desktop" in the user's autostart folder).
#pragma once

#include <optional>
#include <string>

#include <QString>

namespace halvo::host {

QString autoStartEntryPath();
// The program as one Exec argument: always quoted, with the desktop-entry escapes for quotes,
// backquotes, dollars, backslashes, percent signs and line breaks, so no path can add an
// argument, a field code or a key of its own.
std::string desktopExecArgument(const std::string& programPath);
// The Exec value of the entry; nullopt when there is no entry.
std::optional<std::string> readAutoStartEntry();
bool writeAutoStartEntry(const std::string& programPath);
bool removeAutoStartEntry();

}  // namespace halvo::host
