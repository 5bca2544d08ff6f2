// The install steps: package check, staging, closing the running program, the swap, the
// shortcuts and the registry entries.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

namespace halvo::setup {

int runInstaller(bool silent);

bool looksLikeInstall(const std::wstring& dir);
bool holdsProductExe(const std::wstring& dir);  // the host program under its current or an earlier name
std::wstring readInstallLocation();
void makeShortcuts();
void writeUninstallEntry(HKEY root);
void writeAppPathsEntry();
uint32_t estimateInstallSize(const std::wstring& dir);

// A full path the install may use: "D:\..." or "\\server\...".
bool isUsableInstallDir(const std::wstring& dir);

}  // namespace halvo::setup
