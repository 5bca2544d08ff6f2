// A platform for the desktop host without an OS: records what the host asks of the window,
// with a clock and window timers that the test moves by hand.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/core/desktop_host.h"
#include "host/core/host_platform.h"

namespace halvo::host::test {

class FakePlatform : public HostPlatform {
public:
  // --- What the test sets up ---
  bool window = true;
  double scale = 1.0;
  std::optional<Rect> work = Rect{0, 0, 1920, 1040};
  Rect rect{60, 60, 1340, 900};
  std::string path = "/opt/halvo/halvo_desk";
  DesktopHost* host = nullptr;  // receives timer ticks

  // --- What the host did ---
  WindowStyle style;
  bool layered = false;
  std::vector<WindowPlacement> placements;
  std::optional<bool> topmost;
  std::optional<TitlebarLook> titlebar;
  bool visible = false;
  bool destroyed = false;
  int drags = 0;
  std::optional<std::string> autoStart;
  bool failAutoStartWrite = false;

  bool hasWindow() const override { return window; }
  double windowScale() const override { return window ? scale : 1.0; }
  std::optional<Rect> workArea() const override { return work; }
  std::optional<Rect> windowRect() const override {
    return window ? std::optional<Rect>(rect) : std::nullopt;
  }
  bool isLayered() const override { return layered; }
  void setWindowStyle(const WindowStyle& s) override {
    style = s;
    layered = s.layered;
  }
  void placeWindow(const WindowPlacement& p) override {
    placements.push_back(p);
    rect = {p.position.x, p.position.y, p.position.x + p.size.width, p.position.y + p.size.height};
    topmost = p.topmost;
    if (p.show) visible = true;
  }
  void moveResize(const Rect& r) override { rect = r; }
  void setTopmost(bool on) override { topmost = on; }
  void applyTitlebar(const TitlebarLook& look) override { titlebar = look; }
  void startDrag() override {
    ++drags;
    host->OnMoveSizeEnded();
  }
  void focusWindow() override {}
  void minimize() override {}
  void hideWindow() override { visible = false; }
  void showWithoutActivation() override { visible = true; }
  void restoreToFront() override { visible = true; }
  void destroyWindow() override {
    destroyed = true;
    window = false;
  }

  // Timers: id -> {due, interval}.
  struct Timer {
    uint64_t due;
    int interval;
  };
  std::map<TimerId, Timer> timers;
  uint64_t now = 1000000;
  void startHostTimer(TimerId id, int ms) override { timers[id] = {now + ms, ms}; }
  void stopHostTimer(TimerId id) override { timers.erase(id); }
  uint64_t tickCount() const override { return now; }
  bool timerRunning(TimerId id) const { return timers.count(id) != 0; }

  // Moves the clock, firing due timers in order as a message loop would.
  void advance(uint64_t ms) {
    uint64_t end = now + ms;
    for (;;) {
      auto next = timers.end();
      for (auto it = timers.begin(); it != timers.end(); ++it) {
        if (it->second.due <= end && (next == timers.end() || it->second.due < next->second.due)) next = it;
      }
      if (next == timers.end()) break;
      now = next->second.due;
      TimerId id = next->first;
      next->second.due += static_cast<uint64_t>(next->second.interval);
      host->OnTimer(id);
    }
    now = end;
  }

  std::string programPath() const override { return path; }
  std::optional<std::string> readAutoStartCommand() const override { return autoStart; }
  bool writeAutoStartCommand(const std::string& program) override {
    if (failAutoStartWrite) return false;
    autoStart = "\"" + program + "\"";
    return true;
  }
  bool removeAutoStartCommand() override {
    autoStart.reset();
    return true;
  }

  // The service rows record what reached them, one line each.
  std::vector<std::string> serviceCalls;
  bool addTrayIcon(const std::string&) override { return true; }
  void showBalloon(const std::string& title, const std::string& body) override {
    serviceCalls.push_back("balloon " + title + "|" + body);
  }
  void showNotice(const std::string& title, const std::string& body) override {
    serviceCalls.push_back("notice " + title + "|" + body);
  }
  bool setClipboardListener(bool on) override {
    serviceCalls.push_back(on ? "listen on" : "listen off");
    return true;
  }
  bool writeClipboardText(const std::string& text) override {
    serviceCalls.push_back("write " + text);
    return true;
  }
  CaptureOutcome captureScreen(const std::string& mode) override {
    serviceCalls.push_back("capture " + mode);
    return {"/c/cap.jpg", "ok", "标题", "code.exe"};
  }
  bool applyUpdate(const std::string& zip, const std::string& dir, const std::string& exe,
                   const std::string& sha256) override {
    serviceCalls.push_back("update " + zip + "|" + dir + "|" + exe + "|" + sha256);
    return true;
  }
  bool launchSilentInstaller(const std::string& exe, const std::string& sha256) override {
    serviceCalls.push_back("installer " + exe + "|" + sha256);
    return true;
  }
  // Hotkeys: keys another program holds fail with this error; what the host did is recorded.
  std::map<char, uint32_t> heldKeys;
  std::vector<std::string> hotkeyCalls;
  std::vector<std::string> logLines;
  HotkeyAttempt registerHotkey(int id, char key) override {
    hotkeyCalls.push_back("register " + std::to_string(id) + std::string(1, key));
    if (auto held = heldKeys.find(key); held != heldKeys.end()) return {false, held->second};
    return {true, 0};
  }
  void unregisterHotkey(int id) override { hotkeyCalls.push_back("unregister " + std::to_string(id)); }
  void appendCaptureLog(const std::string& message) override { logLines.push_back(message); }

  // The menu: by default chosen in at once (menuChoice), as the system's own menu is inside the
  // call; with menuStaysOpen the test reports the choice itself later, as a popup does.
  std::optional<uint32_t> menuChoice;
  bool menuStaysOpen = false;
  std::vector<TrayMenuEntry> menuShown;
  int menusShown = 0;
  bool showTrayMenu(const std::vector<TrayMenuEntry>& menu) override {
    menuShown = menu;
    ++menusShown;
    if (!menuStaysOpen && host) host->OnTrayMenuClosed(menuChoice);
    return true;
  }
};

}  // namespace halvo::host::test
