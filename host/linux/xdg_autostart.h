// Start with the session: an XDG autostart entry stands in for the Windows Run value, under the
// same name ("HalvoSpaceDesktop.desktop" in the user's autostart folder).
#pragma once

#include <optional>
#include <string>

#include <QString>

namespace halvo::host {

QString autoStartEntryPath();
// The name the entry's Icon key gives: the program's icon, written at each of its sizes into the
// user's icon folder ($XDG_DATA_HOME/icons/hicolor/<n>x<n>/apps/) while the entry exists, as a
// desktop's session settings look icons up by name.
inline constexpr const char* kAutoStartIconName = "halvo_desk";
QString autoStartIconPath(int size);
// The program as one Exec argument: always quoted, with the desktop-entry escapes for quotes,
// backquotes, dollars, backslashes, percent signs and line breaks, so no path can add an
// argument, a field code or a key of its own.
std::string desktopExecArgument(const std::string& programPath);
// The Exec value of the entry; nullopt when there is no entry.
std::optional<std::string> readAutoStartEntry();
// Writes the entry, and the icon it names (the entry goes without an Icon key when the icon
// cannot be written: the program still starts).
bool writeAutoStartEntry(const std::string& programPath);
// Removes the entry and the icon pictures written with it.
bool removeAutoStartEntry();

}  // namespace halvo::host
