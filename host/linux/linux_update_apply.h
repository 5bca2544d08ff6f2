// Update apply on Linux: the package is checked and unpacked in-process on a worker thread,
// then copied over the program folder with a backup (running program files are replaced by
// rename, which Linux allows), and the program is started again once this one has ended.
#pragma once

#include <QString>
#include <functional>
#include <string>

namespace halvo::host {

struct LinuxUpdatePaths {
  std::string updatesRoot;  // per-user
  std::string programPath;  // the running program, to check "dir" against
  // Starts the updated program once this process has ended; tests replace it.
  std::function<bool(const QString& program)> restart;
};
LinuxUpdatePaths DefaultLinuxUpdatePaths();

bool LinuxApplyUpdate(const LinuxUpdatePaths& paths, const std::string& zip, const std::string& dir,
                      const std::string& exe, const std::string& sha256);
// Copies the installer into the updates folder, checks the copy's digest and starts the copy
// with "/S" and "--dir=<program folder>", detached.
bool LinuxLaunchSilentInstaller(const LinuxUpdatePaths& paths, const std::string& exe,
                                const std::string& sha256);

}  // namespace halvo::host
