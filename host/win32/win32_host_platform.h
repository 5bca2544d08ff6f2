// The desktop host's platform over the main window's handle: window styles, layered colour-key
// windows, SetWindowPos, DWM title-bar attributes, window timers and the Run value. It also
// turns the main window's messages into the host's events.
#pragma once

#include <windows.h>

#include <memory>

#include "host/core/desktop_host.h"
#include "host/core/host_platform.h"

namespace halvo::host {

// Private messages of the main window.
inline constexpr UINT WM_HOST_TRAY = WM_APP + 1;
inline constexpr UINT WM_HOST_SECOND_INSTANCE = WM_APP + 2;
inline constexpr UINT WM_HOST_FOREGROUND = WM_APP + 3;
// A clipboard picture was encoded on its thread: the results wait in the platform.
inline constexpr UINT WM_HOST_CLIPBOARD_IMAGE = WM_APP + 4;

// The shell's broadcast when the taskbar (and its notification area) is made: at Explorer's start
// or restart. 0 when it cannot be registered.
UINT TaskbarCreatedMessage();

// DPI / 96 of a window: GetDpiForWindow where the system has it, else the device context's
// pixels per inch, else 1.0.
double WindowScale(HWND window);

class Win32HostPlatform : public HostPlatform {
public:
  Win32HostPlatform(HWND window, DesktopHost& host) : hwnd_(window), host_(host) {}
  // Waits for the pictures still being encoded.
  ~Win32HostPlatform() override;

  // The host's look at a message of the main window, before the engine and the window class.
  // True when consumed; the result is then 0.
  bool HandleWindowMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result);
  void Forget() { hwnd_ = nullptr; }

  bool hasWindow() const override { return hwnd_ != nullptr; }
  double windowScale() const override { return WindowScale(hwnd_); }
  std::optional<Rect> workArea() const override;
  std::optional<Rect> windowRect() const override;
  bool isLayered() const override;
  void setWindowStyle(const WindowStyle& style) override;
  void placeWindow(const WindowPlacement& placement) override;
  void moveResize(const Rect& rect) override;
  void setTopmost(bool topmost) override;
  void applyTitlebar(const TitlebarLook& look) override;
  void startDrag() override;
  void focusWindow() override;
  void minimize() override;
  void hideWindow() override;
  void showWithoutActivation() override;
  void restoreToFront() override;
  void destroyWindow() override;
  void startHostTimer(TimerId id, int milliseconds) override;
  void stopHostTimer(TimerId id) override;
  uint64_t tickCount() const override { return GetTickCount64(); }
  // Capture, the application list and update apply (win32_host_platform_capture.cpp).
  CaptureOutcome captureScreen(const std::string& mode) override;
  std::vector<AppEntry> listApps() override;
  bool applyUpdate(const std::string& zip, const std::string& dir, const std::string& exe,
                   const std::string& sha256) override;
  bool launchSilentInstaller(const std::string& exe, const std::string& sha256) override;
  std::string programPath() const override;
  std::optional<std::string> readAutoStartCommand() const override;
  bool writeAutoStartCommand(const std::string& programPath) override;
  bool removeAutoStartCommand() override;
  // Tray, hotkeys and watches (win32_host_platform_services.cpp).
  bool addTrayIcon(const std::string& tip) override;
  void removeTrayIcon() override;
  void setTrayTip(const std::string& tip) override;
  void showBalloon(const std::string& title, const std::string& body) override;
  bool showTrayMenu(const std::vector<TrayMenuEntry>& menu) override;
  HotkeyAttempt registerHotkey(int id, char key) override;
  void unregisterHotkey(int id) override;
  void appendCaptureLog(const std::string& message) override;
  bool setClipboardListener(bool on) override;
  ClipboardText readClipboardText() override;
  bool writeClipboardText(const std::string& text) override;
  std::string saveClipboardImage() override;
  bool startClipboardImageSave() override;
  bool startContextWatch() override;
  void stopContextWatch() override;
  std::optional<ForegroundWindow> foregroundApp() override;
  std::optional<InputTicks> inputTicks() override;

  // The clipboard's pictures taken out of the clipboard to be saved (past the checks of their
  // header and size), those saved so far, and how many of them were encoded on the window's
  // thread (the tests count them).
  struct ClipboardWork {
    int started = 0;
    int saved = 0;
    int onWindowThread = 0;
  };
  ClipboardWork clipboardWork() const;

private:
  void TakeSavedPictures();
  // The session ends (WM_ENDSESSION): the app saves what is waiting and quits while this runs,
  // since the system may end the process as soon as the message returns.
  void RunSessionEnd();

  HWND hwnd_;
  DesktopHost& host_;
  std::shared_ptr<class GdiCaptureSource> captureSource_;
  std::shared_ptr<class ScreenCapture> screenCapture_;
  std::shared_ptr<struct PictureJobs> pictureJobs_;
};

}  // namespace halvo::host
