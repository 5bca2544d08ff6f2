// The capture, application-list and update rows of the Linux platform.
#include "host/core/screen_capture.h"
#include "host/linux/linux_app_list.h"
#include "host/linux/linux_host_window.h"
#include "host/linux/linux_update_apply.h"
#include "host/linux/qt_capture_source.h"

namespace halvo::host {

CaptureOutcome LinuxHostWindow::captureScreen(const std::string& mode) {
  if (!screenCapture_) {
    captureSource_ = std::make_shared<QtCaptureSource>(this);
    screenCapture_ =
        std::make_shared<ScreenCapture>(*captureSource_, EnsureCapturesFolder(LinuxLocalDataFolder()));
  }
  return screenCapture_->Capture(mode);
}

std::vector<AppEntry> LinuxHostWindow::listApps() { return ListLinuxApps(DesktopEntryFolders()); }

bool LinuxHostWindow::applyUpdate(const std::string& zip, const std::string& dir, const std::string& exe,
                                  const std::string& sha256) {
  return LinuxApplyUpdate(DefaultLinuxUpdatePaths(), zip, dir, exe, sha256);
}

bool LinuxHostWindow::launchSilentInstaller(const std::string& exe, const std::string& sha256) {
  return LinuxLaunchSilentInstaller(DefaultLinuxUpdatePaths(), exe, sha256);
}

}  // namespace halvo::host
