// The tray, hotkey and watch rows of the Win32 platform.
#include "host/core/capture_log.h"
#include "host/core/clipboard_watch.h"
#include "host/win32/local_app_data.h"
#include "host/win32/text_conversion.h"
#include "host/win32/wic_image_file.h"
#include "host/win32/win32_clipboard.h"
#include "host/win32/win32_context_watch.h"
#include "host/win32/win32_host_platform.h"
#include "host/win32/win32_tray.h"

namespace halvo::host {

bool Win32HostPlatform::addTrayIcon(const std::string& tip) {
  return hwnd_ && AddTrayIcon(hwnd_, ToUtf16(tip));
}

void Win32HostPlatform::removeTrayIcon() {
  if (hwnd_) RemoveTrayIcon(hwnd_);
}

void Win32HostPlatform::setTrayTip(const std::string& tip) {
  if (hwnd_) SetTrayIconTip(hwnd_, ToUtf16(tip));
}

void Win32HostPlatform::showBalloon(const std::string& title, const std::string& body) {
  if (hwnd_) ShowTrayBalloon(hwnd_, ToUtf16(title), ToUtf16(body));
}

std::optional<uint32_t> Win32HostPlatform::runTrayMenu(const std::vector<TrayMenuEntry>& menu) {
  if (!hwnd_) return std::nullopt;
  return RunTrayMenu(hwnd_, menu);
}

HotkeyAttempt Win32HostPlatform::registerHotkey(int id, char key) {
  if (!hwnd_) return {};
  SetLastError(0);
  if (RegisterHotKey(hwnd_, id, MOD_CONTROL | MOD_ALT | MOD_NOREPEAT, static_cast<UINT>(key)))
    return {true, 0};
  return {false, static_cast<uint32_t>(GetLastError())};
}

void Win32HostPlatform::unregisterHotkey(int id) {
  if (hwnd_) UnregisterHotKey(hwnd_, id);
}

void Win32HostPlatform::appendCaptureLog(const std::string& message) {
  CaptureLog(EnsureCapturesFolder(ToUtf8(LocalAppDataFolder()))).Append(message);
}

bool Win32HostPlatform::setClipboardListener(bool on) {
  if (!hwnd_) return false;
  if (on) return AddClipboardFormatListener(hwnd_) != FALSE;
  RemoveClipboardFormatListener(hwnd_);
  return false;
}

ClipboardText Win32HostPlatform::readClipboardText() { return ReadClipboardText(hwnd_); }

bool Win32HostPlatform::writeClipboardText(const std::string& text) {
  return WriteClipboardText(hwnd_, ToUtf16(text));
}

bool Win32HostPlatform::startContextWatch() { return hwnd_ && StartForegroundHook(hwnd_); }

void Win32HostPlatform::stopContextWatch() { StopForegroundHook(); }

std::string Win32HostPlatform::saveClipboardImage() {
  if (!hwnd_) return {};
  std::string folder = EnsureCapturesFolder(ToUtf8(LocalAppDataFolder()));
  return SaveClipboardPicture(hwnd_, [&](HBITMAP bitmap) {
    return SaveClipboardCapture(folder, [&](const std::string& temp, bool jpeg) {
      return SaveBitmapImageAs(bitmap, ToUtf16(temp), jpeg);
    });
  });
}

std::optional<ForegroundWindow> Win32HostPlatform::foregroundApp() {
  if (!hwnd_) return std::nullopt;
  return ForegroundOtherThan(hwnd_);
}

std::optional<InputTicks> Win32HostPlatform::inputTicks() { return ReadInputTicks(); }

}  // namespace halvo::host
