// listApps on Windows: programs with a visible unowned top-level window (their version
// information's FileDescription as the name), then programs named by the Uninstall keys.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "host/core/app_list.h"

namespace halvo::host {

// Lower-case executable file name and full image path of a process; both empty when unknown.
void ProcessExeNameAndPath(DWORD pid, std::string& name, std::wstring& path);
// FileDescription of the first language of an executable's version information; empty if none.
std::string FileDescriptionOf(const std::wstring& path);
// Applications named by the Uninstall sub-keys of one root and key, appended in order.
void CollectInstalledApps(HKEY root, const wchar_t* key, REGSAM view, std::vector<AppCandidate>& list);

std::vector<AppEntry> ListWin32Apps();

}  // namespace halvo::host
