// What the desktop host needs from the operating system. host/win32 and host/linux implement
// it over their native window; tests give a fake. The core never includes an OS header.
//
// Positions and sizes are physical pixels. Every window operation is a no-op without a
// window; the host checks hasWindow() before the operations whose reply depends on it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/core/window_geometry.h"

namespace halvo::host {

// Timer ids double as the Win32 window-timer ids, so they stay stable.
enum class TimerId : int {
  IdleReport = 29089,
  OpaqueFinish = 29091,
  AutoCloseArm = 29092,
  CloseDebounce = 31249,
  SessionEndLimit = 31250,
};

// Pixels of exactly this colour are see-through in the layered modes.
inline constexpr uint32_t kColourKey = 0x010203;

enum class WindowFrame { Overlapped, Popup };

struct WindowStyle {
  WindowFrame frame = WindowFrame::Overlapped;
  bool layered = false;     // a layered (fully opaque unless colour-keyed) window
  bool colourKey = false;   // kColourKey pixels are transparent; only with layered
  bool toolWindow = false;  // no taskbar button; otherwise an application window
  bool operator==(const WindowStyle&) const = default;
};

struct WindowPlacement {
  Point position;
  Size size;
  bool topmost = false;
  bool show = true;       // false keeps a hidden window hidden
  bool activate = false;  // false: the window does not take the focus
  bool operator==(const WindowPlacement&) const = default;
};

struct TitlebarLook {
  bool dark = false;
  bool roundCorners = false;
  bool clearBorderColour = false;  // outside Full the frame gets no border colour
  uint32_t captionRgb = 0;         // 0xRRGGBB
  uint32_t captionTextRgb = 0;
  bool operator==(const TitlebarLook&) const = default;
};

struct TrayItem {
  std::string id;
  std::string label;
  bool separator = false;
  bool checkable = false;
  bool checked = false;
  bool operator==(const TrayItem&) const = default;
};

// One entry of the tray menu as it is shown: text entries carry their command id.
struct TrayMenuEntry {
  bool separator = false;
  std::string label;
  bool checked = false;
  uint32_t command = 0;
  bool operator==(const TrayMenuEntry&) const = default;
};

struct HotkeyRegistration {
  bool noteOn = false;     // id 1, Ctrl+Alt+Q
  int32_t captureId = 0;   // 2 (Ctrl+Alt+S), 3 (Ctrl+Alt+D) or 0
  bool tipcaseOn = false;  // id 4, Ctrl+Alt+J
};

// The outcome of registering one Ctrl+Alt hotkey; error is the system's code (0 on success).
struct HotkeyAttempt {
  bool ok = false;
  uint32_t error = 0;
};

struct ClipboardText {
  std::string text;     // empty when the clipboard holds no text or cannot be opened
  bool secret = false;  // its source marked the content as not to be monitored
  // The text is longer than kClipboardTextLimit: found without reading or converting the rest,
  // and `text` stays empty.
  bool tooLong = false;
  // The clipboard's owner did not hand the text over in time: nothing is reported.
  bool unanswered = false;
};

// Millisecond ticks of the input clock, 32 bits wide as the system keeps them.
struct InputTicks {
  uint32_t now = 0;
  uint32_t lastInput = 0;
};

struct ForegroundWindow {
  std::string app;    // executable file name, in its own letter case
  std::string title;  // window title
};

struct CaptureOutcome {
  std::string path;    // empty when nothing was saved
  std::string reason;  // "ok", "no_hwnd", "cancelled", ...
  std::string windowTitle;
  std::string appName;
};

struct AppEntry {
  std::string path;  // "p"
  std::string name;  // "n"
  std::string kind;  // "k": "run" or "inst"
};

class HostPlatform {
public:
  virtual ~HostPlatform() = default;

  // --- The window -----------------------------------------------------------------------
  virtual bool hasWindow() const = 0;
  // DPI / 96 of the window; 1.0 without a window.
  virtual double windowScale() const = 0;
  // Work area of the monitor nearest the window.
  virtual std::optional<Rect> workArea() const = 0;
  // The window rectangle; the restored one while maximised.
  virtual std::optional<Rect> windowRect() const = 0;

  virtual bool isLayered() const = 0;
  virtual void setWindowStyle(const WindowStyle& style) = 0;
  // Restores a maximised window first, then sets position, size and z-order in one go.
  virtual void placeWindow(const WindowPlacement& placement) = 0;
  // Restores a maximised window, then moves and sizes without z-order change or activation.
  virtual void moveResize(const Rect& rect) = 0;
  virtual void setTopmost(bool topmost) = 0;
  virtual void applyTitlebar(const TitlebarLook& look) = 0;
  // A system move loop following the mouse; returns when it ends, after the backend has
  // reported the end through DesktopHost::OnMoveSizeEnded.
  virtual void startDrag() = 0;
  virtual void focusWindow() = 0;
  virtual void minimize() = 0;
  virtual void hideWindow() = 0;
  virtual void showWithoutActivation() = 0;
  // Restores from minimised or maximised and brings the window to the foreground.
  virtual void restoreToFront() = 0;
  virtual void destroyWindow() = 0;

  // --- Time -----------------------------------------------------------------------------
  // Timers repeat until stopped, as window timers do; starting a running timer restarts it.
  virtual void startHostTimer(TimerId id, int milliseconds) = 0;
  virtual void stopHostTimer(TimerId id) = 0;
  virtual uint64_t tickCount() const = 0;

  // --- Start with the system --------------------------------------------------------------
  // The full path of the running program; empty when it cannot be read.
  virtual std::string programPath() const = 0;
  // The stored start command; nullopt when there is none.
  virtual std::optional<std::string> readAutoStartCommand() const = 0;
  virtual bool writeAutoStartCommand(const std::string& programPath) = 0;
  // True when removed or when there was nothing to remove.
  virtual bool removeAutoStartCommand() = 0;

  // --- Desktop services -----------------------------------------------------------------
  // STAND-INS until the host-services work lands: the tray, hotkeys, watches, capture, the
  // application list and update apply answer "nothing there / did not happen" here, so
  // both backends run the channel end to end. A backend overrides what it implements.
  // The tray icon, its tip and balloons; the core has cut the texts to their limits.
  virtual bool addTrayIcon(const std::string& /*tip*/) { return false; }
  virtual void removeTrayIcon() {}
  virtual void setTrayTip(const std::string& /*tip*/) {}
  virtual void showBalloon(const std::string& /*title*/, const std::string& /*body*/) {}
  // What a balloon says, where there is no icon to show it from (no notification area): a
  // backend that has a way of its own shows it; Windows always has the area.
  virtual void showNotice(const std::string& /*title*/, const std::string& /*body*/) {}
  // Shows the menu at the cursor. The choice comes back through DesktopHost::OnTrayMenuClosed
  // (nullopt when the menu closed without one): from the event loop once the menu closes (a
  // popup that leaves the loop to the program, as on Linux), or before the call returns where
  // the system's own menu runs to its end inside it (Windows' TrackPopupMenu). False when
  // nothing was shown; then no report follows.
  virtual bool showTrayMenu(const std::vector<TrayMenuEntry>& /*menu*/) { return false; }
  // A system-wide Ctrl+Alt+key hotkey (key 'A'..'Z') without auto-repeat, for the window.
  virtual HotkeyAttempt registerHotkey(int /*id*/, char /*key*/) { return {}; }
  virtual void unregisterHotkey(int /*id*/) {}
  // One line into capture.log in the captures folder.
  virtual void appendCaptureLog(const std::string& /*message*/) {}
  virtual bool setClipboardListener(bool /*on*/) { return false; }
  virtual ClipboardText readClipboardText() { return {}; }
  virtual bool writeClipboardText(const std::string& /*text*/) { return false; }
  // Saves the clipboard's image as a new capture file; empty when there is none, it is
  // marked secret, or it cannot be saved.
  virtual std::string saveClipboardImage() { return {}; }
  // The same away from the UI thread (a picture's decode and encode take a large part of a
  // second): the backend reports the path, empty when nothing was saved, through
  // DesktopHost::OnClipboardImageSaved on the UI thread. False when nothing was started; then no
  // report follows.
  virtual bool startClipboardImageSave() { return false; }
  // The foreground hook of the context watch (the host runs the idle timer itself).
  virtual bool startContextWatch() { return false; }
  virtual void stopContextWatch() {}
  // The foreground window when it belongs to another window than ours; nullopt without one.
  virtual std::optional<ForegroundWindow> foregroundApp() { return std::nullopt; }
  virtual std::optional<InputTicks> inputTicks() { return std::nullopt; }
  virtual CaptureOutcome captureScreen(const std::string& /*mode*/) { return {"", "unavailable", "", ""}; }
  virtual std::vector<AppEntry> listApps() { return {}; }
  // Both take the package's announced SHA-256 (hex) and check it again on the bytes they use.
  virtual bool applyUpdate(const std::string& /*zip*/, const std::string& /*dir*/, const std::string& /*exe*/,
                           const std::string& /*sha256*/) {
    return false;
  }
  virtual bool launchSilentInstaller(const std::string& /*exe*/, const std::string& /*sha256*/) {
    return false;
  }
};

}  // namespace halvo::host
