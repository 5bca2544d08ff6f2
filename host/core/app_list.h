// The application list of listApps without the OS: exclusions, the executable named by an
// Uninstall entry's DisplayIcon, and the merge of running and installed applications.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/core/host_platform.h"

namespace halvo::host {

// One application: lower-case executable file name and the name shown to the user.
struct AppCandidate {
  std::string exe;
  std::string displayName;
};

// Exact match of a lower-case executable name against the system processes never listed.
bool IsExcludedProcessName(const std::string& lowerName);

// ASCII lower-casing, as executable names are compared.
std::string LowerAscii(std::string text);

// The part after the last '\' or '/'; empty when there is neither.
std::string FileNameOfPath(const std::string& path);

// The lower-case executable file name named by a DisplayIcon value ("C:\x\App.exe,0",
// "\"C:\x\App.exe\",0"); nullopt when it names no .exe file.
std::optional<std::string> ExeFromDisplayIcon(const std::string& displayIcon);

// Adds an application unless its name is empty or excluded or it is already listed.
void AddAppCandidate(std::vector<AppCandidate>& list, AppCandidate app);

// Running ones first, then the installed ones that are not running, each sorted by the display
// name in UTF-16 code-unit order.
std::vector<AppEntry> MergeAppLists(std::vector<AppCandidate> running, std::vector<AppCandidate> installed);

}  // namespace halvo::host
