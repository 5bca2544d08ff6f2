// Update apply on Windows. The package is checked and unpacked in-process on a worker thread
// while the window keeps handling messages; a hidden copy batch then waits for the program to
// end, backs it up, copies the new files over it and starts it again. The batch gets its
// folders only through its environment.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace halvo::host {

struct Win32UpdatePaths {
  std::string updatesRoot;  // per-user, ends in a backslash; empty: no update possible
  std::string programPath;  // the running program: "dir" must be its folder
};
Win32UpdatePaths DefaultWin32UpdatePaths();

// The environment block of this process with the given variables set (sorted, double-NUL ended).
std::wstring EnvironmentWith(const std::vector<std::pair<std::wstring, std::wstring>>& variables);

// Unpacks and starts the batch; true once the batch is running.
bool Win32ApplyUpdate(const Win32UpdatePaths& paths, const std::string& zip, const std::string& dir,
                      const std::string& exe, const std::string& sha256);
// Copies the installer into the updates folder, checks the copy's digest and starts the copy as
// "<copy>" /S --dir="<program folder>" in a new process group without waiting.
bool Win32LaunchSilentInstaller(const Win32UpdatePaths& paths, const std::string& exe,
                                const std::string& sha256);

}  // namespace halvo::host
