// The capture, application-list and update rows of the Win32 platform.
#include "host/core/screen_capture.h"
#include "host/win32/gdi_capture_source.h"
#include "host/win32/local_app_data.h"
#include "host/win32/text_conversion.h"
#include "host/win32/win32_app_list.h"
#include "host/win32/win32_host_platform.h"
#include "host/win32/win32_update_apply.h"

namespace halvo::host {

CaptureOutcome Win32HostPlatform::captureScreen(const std::string& mode) {
  if (!screenCapture_) {
    captureSource_ = std::make_shared<GdiCaptureSource>(hwnd_);
    screenCapture_ =
        std::make_shared<ScreenCapture>(*captureSource_, EnsureCapturesFolder(ToUtf8(LocalAppDataFolder())));
  }
  return screenCapture_->Capture(mode);
}

std::vector<AppEntry> Win32HostPlatform::listApps() { return ListWin32Apps(); }

bool Win32HostPlatform::applyUpdate(const std::string& zip, const std::string& dir, const std::string& exe,
                                    const std::string& sha256) {
  return Win32ApplyUpdate(DefaultWin32UpdatePaths(), zip, dir, exe, sha256);
}

bool Win32HostPlatform::launchSilentInstaller(const std::string& exe, const std::string& sha256) {
  return Win32LaunchSilentInstaller(DefaultWin32UpdatePaths(), exe, sha256);
}

}  // namespace halvo::host
