// Texts the install and uninstall steps compose from the state: registry values, the finish
// line and the command line of the temporary copy's self-deletion.
#pragma once

#include <optional>
#include <string>

namespace halvo::setup {

std::wstring uninstallString(const std::wstring& installDir);
std::wstring quietUninstallString(const std::wstring& installDir);
std::wstring installDateText(int year, int month, int day);  // "%04u%02u%02u"

std::wstring finishText(bool desktopShortcut, bool startMenuShortcut, bool launchAfterInstall,
                        const std::wstring& installDir);

// Parameters for System32's cmd.exe that wait two seconds (three loopback pings by
// PING.EXE's full path) and then remove the private folder of the temporary copy.
// nullopt when a path holds a character cmd.exe would treat as syntax (%, quotes, &, ...):
// the folder is then left to the deletion at the next restart.
std::optional<std::wstring> selfDeleteParameters(const std::wstring& systemFolder,
                                                 const std::wstring& privateFolder);

}  // namespace halvo::setup
