// The one object of the host program that owns the desktop state and the desktop channel
// "halvo/desktop": it answers the app module's methods, sends the host's events and turns a
// window mode into window operations on the platform.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "channel/binary_messenger.h"
#include "channel/method_channel.h"
#include "host/core/host_platform.h"
#include "host/core/window_mode.h"

namespace halvo::host {

inline constexpr const char* kDesktopChannelName = "halvo/desktop";
// The name under which the program starts with the system; the installer removes the same value.
inline constexpr const char* kAutoStartValueName = "HalvoSpaceDesktop";

const char* HostVersion();

// Timing rules of the host, in milliseconds.
namespace timing {
inline constexpr int kCloseDebounce = 600;
inline constexpr int kOpaqueFinish = 1500;
inline constexpr int kOpaqueMinimum = 400;
inline constexpr int kAutoCloseArm = 300;
inline constexpr int kIdleReport = 60000;
// How long the app may take to save what is waiting when the session ends (its own quit gives
// itself 3 s) before the host ends without it.
inline constexpr int kSessionEndLimit = 4500;
}  // namespace timing

// Caption colours of the title bar.
inline constexpr uint32_t kDefaultTitlebarRgb = 0xF4F3EF;
inline constexpr uint32_t kCaptionTextDark = 0xE9E7E1;
inline constexpr uint32_t kCaptionTextLight = 0x2B2B28;
// The page colour the app's views open on, light and dark: what the window shows where no view
// has painted yet (before the first frame, instead of the toolkit's grey).
inline constexpr uint32_t kDefaultPageRgb = 0xFAF9F4;
inline constexpr uint32_t kDefaultPageRgbDark = 0x171513;

class DesktopHost {
public:
  DesktopHost();
  ~DesktopHost();
  DesktopHost(const DesktopHost&) = delete;
  DesktopHost& operator=(const DesktopHost&) = delete;

  // When the system-wide hotkeys are taken. AtAttach: at once. AfterFirstPage: once the
  // backend reports the app's first page on the screen (OnFirstPageShown), so that their grabs
  // and the keyboard map they read are not waited for before that page; the app then hears
  // "onHotkeysRegistered" and asks again which capture key it got.
  enum class HotkeyTiming { AtAttach, AfterFirstPage };
  // Binds to the window's platform and opens the channel on the engine's messenger; adds the
  // tray icon and registers the hotkeys (now or after the first page, see above).
  void Attach(HostPlatform& platform, channel::BinaryMessenger& messenger,
              HotkeyTiming hotkeys = HotkeyTiming::AtAttach);
  // The app's first page has been painted and sent to the window system (once; later calls
  // and calls without hotkeys waiting do nothing).
  void OnFirstPageShown();
  bool hotkeysWaiting() const { return hotkeysDue_; }
  // Undoes Attach and everything later calls set up; safe to call twice.
  void Detach();
  bool attached() const { return platform_ != nullptr; }
  // The attached host of the process, for OS callbacks that carry no context (the foreground
  // hook); null while none is attached.
  static DesktopHost* current() { return current_; }

  void HandleMethodCall(const channel::MethodCall& call, channel::MethodResult& result);
  void SendEvent(const std::string& name);
  void SendEventWithArgs(const std::string& name, channel::Map args);

  // --- Window events, reported by the backend ---------------------------------------------
  // A close request of the window. True: destroy the window now (a second request within the
  // debounce); false: the app was asked and the window stays.
  bool OnCloseRequest();
  void OnDeactivated();
  // Timer ticks of the host's timers; false for a timer that is not the host's.
  bool OnTimer(TimerId id);
  void OnMoveSizeEnded();
  void OnHotkey(int id);
  void OnTrayOpen();
  // Opens the tray menu (one at a time); what is chosen in it comes through OnTrayMenuClosed.
  void OnTrayMenu();
  // The tray menu closed, with the command chosen or none. A report after Detach, or without a
  // menu open, is ignored.
  void OnTrayMenuClosed(std::optional<uint32_t> command);
  bool trayMenuOpen() const { return trayMenuOpen_; }
  // The notification area (re)started (Windows' TaskbarCreated, after an Explorer restart or when
  // it starts after the program): the icon it held is gone, or was never made; it is added anew.
  void OnNotificationAreaCreated();
  void OnSecondInstance();
  void OnClipboardUpdate();
  // A picture the clipboard watch asked for (startClipboardImageSave) was saved, or not (empty).
  void OnClipboardImageSaved(const std::string& path);
  void OnForegroundChanged();
  // The desktop session is ending (a log-out or shutdown, a termination signal): the app is
  // asked to save what is waiting and quit, the same bounded flush as its own quit; the window
  // goes when the app asks for it, or when timing::kSessionEndLimit has passed without that.
  // Later calls while it runs change nothing.
  void OnSessionEnding();
  bool sessionEnding() const { return sessionEnding_; }
  Size MinimumTrackSize() const;

  // --- Window modes -----------------------------------------------------------------------
  void ApplyMode(WindowMode mode, bool positionGiven, double x, double y);
  void ApplyTitlebarTheme();
  void FinishOpaqueSwitch();

  // --- Start with the system ------------------------------------------------------------
  bool IsAutoStartEnabled() const;
  bool SetAutoStart(bool on);

  // --- State the tests and backends read -------------------------------------------------
  WindowMode mode() const { return mode_; }
  bool alwaysOnTop() const { return alwaysOnTop_; }
  bool hidden() const { return hidden_; }
  bool autoCloseArmed() const { return autoCloseArmed_; }
  bool opaquePending() const { return opaquePending_; }
  bool closeRequested() const { return closeRequested_; }
  bool titlebarDark() const { return titlebarDark_; }
  uint32_t titlebarRgb() const { return titlebarRgb_; }
  const std::string& trayTip() const { return trayTip_; }
  const std::vector<TrayItem>& trayItems() const { return trayItems_; }
  bool contextWatchOn() const { return contextWatchOn_; }
  bool contextTitleOn() const { return contextTitleOn_; }
  const std::vector<std::string>& titleAllowList() const { return titleAllowList_; }
  bool clipboardListenerOn() const { return clipboardListenerOn_; }

private:
  channel::Value Dispatch(const channel::MethodCall& call, bool& implemented);
  // Services, each defined in its own file (tray_menu, hotkeys, clipboard_watch, context_watch).
  void AddTrayIcon();
  void SetTrayTip(const std::string& tip);
  void ShowBalloon(const std::string& title, const std::string& body);
  void SetTrayItems(const channel::List& items);
  void SetClipboardWatch(bool on);
  void SetClipboardText(const std::string& text);
  void SetContextWatch(bool on, bool titleFlag, const std::vector<std::string>& allowList);
  void ReportForeground();
  void ReportIdle();
  void SetBounds(const channel::Map& bounds);
  channel::Value LogicalRect(const std::optional<Rect>& rect, const char* widthKey,
                             const char* heightKey) const;
  bool hasWindow() const { return platform_ && platform_->hasWindow(); }

  static inline DesktopHost* current_ = nullptr;
  HostPlatform* platform_ = nullptr;
  std::unique_ptr<channel::MethodChannel> channel_;

  std::string capturedWindowTitle_;
  std::string capturedAppName_;
  bool contextWatchOn_ = false;
  bool contextTitleOn_ = false;
  bool foregroundHookOn_ = false;
  bool idleTimerOn_ = false;
  std::string lastForegroundApp_;
  std::vector<std::string> titleAllowList_;

  WindowMode mode_ = WindowMode::Full;
  bool alwaysOnTop_ = true;
  bool hidden_ = false;
  bool autoCloseArmed_ = false;
  bool opaquePending_ = false;
  uint64_t lastModeChangeTick_ = 0;
  bool titlebarDark_ = false;
  uint32_t titlebarRgb_ = kDefaultTitlebarRgb;
  bool closeRequested_ = false;
  bool sessionEnding_ = false;

  bool trayIconAdded_ = false;
  std::string trayTip_;
  std::vector<TrayItem> trayItems_;
  bool trayMenuOpen_ = false;
  // The items the open menu was built from: the app may replace the list while it shows.
  std::vector<TrayItem> trayMenuItems_;
  HotkeyRegistration hotkeys_;
  bool hotkeysDue_ = false;
  bool clipboardListenerOn_ = false;
  std::string lastClipboardText_;
  bool ownClipboardWrite_ = false;
};

}  // namespace halvo::host
