#include "host/core/desktop_host.h"

#include <cmath>
#include <limits>
#include <utility>

#include "channel/method_result.h"
#include "host/core/argument_readers.h"
#include "host/core/hotkeys.h"

#ifndef HALVO_VERSION_FULL
#error "HALVO_VERSION_FULL comes from the VERSION file through CMake"
#endif

namespace halvo::host {

using channel::List;
using channel::Map;
using channel::MethodCall;
using channel::Value;

namespace {

// The caption colour as the app sends it: a number truncated to an integer and masked to
// 24 bits. Values no integer can hold (NaN, infinities, beyond 64 bits) keep the default
// rather than relying on an undefined conversion.
uint32_t captionColour(double rgb) {
  constexpr double kLimit = 9.2e18;
  if (!std::isfinite(rgb) || std::fabs(rgb) >= kLimit) return kDefaultTitlebarRgb;
  return static_cast<uint32_t>(static_cast<int64_t>(rgb) & 0xFFFFFF);
}

}  // namespace

const char* HostVersion() { return HALVO_VERSION_FULL; }

DesktopHost::DesktopHost() = default;

DesktopHost::~DesktopHost() { Detach(); }

void DesktopHost::Attach(HostPlatform& platform, channel::BinaryMessenger& messenger, HotkeyTiming hotkeys) {
  platform_ = &platform;
  current_ = this;
  channel_ = std::make_unique<channel::MethodChannel>(messenger, kDesktopChannelName);
  channel_->setMethodCallHandler(
      [this](const MethodCall& call, std::unique_ptr<channel::MethodResult> result) {
        HandleMethodCall(call, *result);
      });
  AddTrayIcon();
  if (hotkeys == HotkeyTiming::AfterFirstPage) {
    hotkeysDue_ = true;
  } else if (!hotkeys_.noteOn && platform.hasWindow()) {
    hotkeys_ = RegisterHotkeys(platform);
  }
}

void DesktopHost::OnFirstPageShown() {
  if (!hotkeysDue_ || !platform_) return;
  hotkeysDue_ = false;
  if (hotkeys_.noteOn || !platform_->hasWindow()) return;
  hotkeys_ = RegisterHotkeys(*platform_);
  // The app asked for its capture key at its start, before they were taken.
  SendEvent("onHotkeysRegistered");
}

void DesktopHost::Detach() {
  if (!platform_) return;
  hotkeysDue_ = false;
  if (contextWatchOn_) SetContextWatch(false, false, {});
  if (platform_->hasWindow()) {
    UnregisterHotkeys(*platform_, hotkeys_);
    hotkeys_ = {};
    if (clipboardListenerOn_) {
      platform_->setClipboardListener(false);
      clipboardListenerOn_ = false;
      lastClipboardText_.clear();
    }
    if (trayIconAdded_) {
      platform_->removeTrayIcon();
      trayIconAdded_ = false;
    }
    // A pending debounce or panel timer must not tick into a detached host.
    for (TimerId id :
         {TimerId::OpaqueFinish, TimerId::AutoCloseArm, TimerId::CloseDebounce, TimerId::SessionEndLimit}) {
      platform_->stopHostTimer(id);
    }
  }
  // A menu still open goes with the platform that showed it; its report, if any, is ignored.
  trayMenuOpen_ = false;
  trayMenuItems_.clear();
  if (current_ == this) current_ = nullptr;
  channel_.reset();
  platform_ = nullptr;
}

void DesktopHost::SendEvent(const std::string& name) {
  if (channel_) channel_->invokeMethod(name, Value());
}

void DesktopHost::SendEventWithArgs(const std::string& name, Map args) {
  if (channel_) channel_->invokeMethod(name, Value(std::move(args)));
}

void DesktopHost::HandleMethodCall(const MethodCall& call, channel::MethodResult& result) {
  bool implemented = true;
  Value reply = Dispatch(call, implemented);
  if (implemented) {
    result.success(reply);
  } else {
    result.notImplemented();
  }
}

Value DesktopHost::Dispatch(const MethodCall& call, bool& implemented) {
  const Map* args = call.argumentsMap();
  const std::string& m = call.method;

  if (m == "init") {
    if (args) {
      std::string tip = ReadStringArg(args, "trayTip");
      if (!tip.empty()) SetTrayTip(tip);
      if (const List* menu = ReadListArg(args, "menu")) SetTrayItems(*menu);
      alwaysOnTop_ = ReadBoolArg(args, "alwaysOnTop", true);
    }
    return true;
  }
  if (m == "setTitlebarTheme") {
    titlebarDark_ = ReadBoolArg(args, "dark", false);
    titlebarRgb_ = captionColour(ReadDoubleArg(args, "rgb", kDefaultTitlebarRgb));
    ApplyTitlebarTheme();
    return {};
  }
  if (m == "opaqueReady") {
    FinishOpaqueSwitch();
    return {};
  }
  if (m == "setMode") {
    if (!args) {
      ApplyMode(WindowMode::Full, false, 0, 0);
      return {};
    }
    ApplyMode(modeFromName(ReadStringArg(args, "mode")), args->contains("x"), ReadDoubleArg(args, "x", 0),
              ReadDoubleArg(args, "y", 0));
    return {};
  }
  if (m == "setBounds") {
    if (args && hasWindow()) SetBounds(*args);
    return {};
  }
  if (m == "getBounds") {
    if (!hasWindow()) return {};
    return LogicalRect(platform_->windowRect(), "width", "height");
  }
  if (m == "screenWorkArea") {
    if (!platform_) return {};
    return LogicalRect(platform_->workArea(), "width", "height");
  }
  if (m == "startDrag") {
    if (hasWindow()) platform_->startDrag();
    return {};
  }
  if (m == "setAlwaysOnTop") {
    alwaysOnTop_ = ReadBoolArg(args, "value", true);
    if (hasWindow()) platform_->setTopmost(alwaysOnTop_ && mode_ != WindowMode::Full);
    return {};
  }
  if (m == "focusWindow") {
    if (hasWindow()) platform_->focusWindow();
    return {};
  }
  if (m == "minimize") {
    if (hasWindow()) platform_->minimize();
    return {};
  }
  if (m == "notify") {
    if (args) ShowBalloon(ReadStringArg(args, "title"), ReadStringArg(args, "body"));
    return {};
  }
  if (m == "setTrayTip") {
    if (args) SetTrayTip(ReadStringArg(args, "tip"));
    return {};
  }
  if (m == "updateTrayMenu") {
    if (const List* items = ReadListArg(args, "items")) SetTrayItems(*items);
    return {};
  }
  if (m == "listApps") {
    List apps;
    if (platform_) {
      for (const AppEntry& app : platform_->listApps()) {
        apps.push_back(Map{{"p", app.path}, {"n", app.name}, {"k", app.kind}});
      }
    }
    return apps;
  }
  if (m == "captureScreen") {
    std::string captureMode = ReadStringArg(args, "mode");
    if (captureMode.empty()) captureMode = "full";
    CaptureOutcome outcome{"", "no_hwnd", "", ""};
    if (hasWindow()) outcome = platform_->captureScreen(captureMode);
    capturedWindowTitle_ = outcome.windowTitle;
    capturedAppName_ = outcome.appName;
    return Map{{"path", outcome.path},
               {"reason", outcome.reason},
               {"window_title", capturedWindowTitle_},
               {"app_name", capturedAppName_}};
  }
  if (m == "clipboardImage") {
    return Map{{"path", hasWindow() ? platform_->saveClipboardImage() : std::string()}};
  }
  if (m == "captureHotkey") {
    return Map{{"id", hotkeys_.captureId}, {"key", hotkeys_.captureId == 3 ? "D" : "S"}};
  }
  if (m == "setAutoStart") return SetAutoStart(ReadBoolArg(args, "value", false));
  if (m == "getAutoStart") return IsAutoStartEnabled();
  if (m == "setClipboardWatch") {
    SetClipboardWatch(ReadBoolArg(args, "value", false));
    return {};
  }
  if (m == "setContextWatch") {
    SetContextWatch(ReadBoolArg(args, "value", true), ReadBoolArg(args, "title", false),
                    ReadStringListArg(args, "titleAllow"));
    return {};
  }
  if (m == "setClipboardText") {
    if (args) SetClipboardText(ReadStringArg(args, "text"));
    return {};
  }
  if (m == "setVisible") {
    if (!hasWindow()) return {};
    hidden_ = args ? !ReadBoolArg(args, "visible", true) : false;
    if (hidden_) {
      platform_->hideWindow();
    } else {
      platform_->showWithoutActivation();
    }
    return hidden_;
  }
  if (m == "quit") {
    if (hasWindow()) platform_->destroyWindow();
    return {};
  }
  if (m == "nativeVersion") return HostVersion();
  if (m == "getAppDir") {
    std::string path = platform_ ? platform_->programPath() : std::string();
    size_t cut = path.find_last_of("\\/");
    if (cut == std::string::npos) return Map{{"dir", path}, {"exe", path}};
    return Map{{"dir", path.substr(0, cut)}, {"exe", path.substr(cut + 1)}};
  }
  if (m == "applyUpdate") {
    if (!args || !platform_) return false;
    return platform_->applyUpdate(ReadStringArg(args, "zip"), ReadStringArg(args, "dir"),
                                  ReadStringArg(args, "exe"), ReadStringArg(args, "sha256"));
  }
  if (m == "runInstaller") {
    if (!args || !platform_) return false;
    return platform_->launchSilentInstaller(ReadStringArg(args, "exe"), ReadStringArg(args, "sha256"));
  }
  implemented = false;
  return {};
}

Value DesktopHost::LogicalRect(const std::optional<Rect>& rect, const char* widthKey,
                               const char* heightKey) const {
  if (!rect) return {};
  double scale = platform_->windowScale();
  return Map{{"x", toLogical(rect->left, scale)},
             {"y", toLogical(rect->top, scale)},
             {widthKey, toLogical(rect->width(), scale)},
             {heightKey, toLogical(rect->height(), scale)}};
}

void DesktopHost::SetBounds(const Map& bounds) {
  std::optional<Rect> current = platform_->windowRect();
  if (!current) return;
  double scale = platform_->windowScale();
  // A present key whose value is not a number counts as 0; an absent key keeps the current side.
  auto side = [&](const char* key, int keep) {
    const Value* v = bounds.find(key);
    return v ? toPhysical(v->toDouble(0), scale) : keep;
  };
  int left = side("x", current->left);
  int top = side("y", current->top);
  int width = side("width", current->width());
  int height = side("height", current->height());
  platform_->moveResize({left, top, left + width, top + height});
}

// --- Window modes ------------------------------------------------------------------------

void DesktopHost::ApplyMode(WindowMode mode, bool positionGiven, double x, double y) {
  if (!hasWindow()) return;
  mode_ = mode;
  lastModeChangeTick_ = platform_->tickCount();
  bool opaque = isOpaqueMode(mode);

  WindowStyle style;
  style.frame = mode == WindowMode::Full ? WindowFrame::Overlapped : WindowFrame::Popup;
  if (opaque) {
    // Dropping the layer at once would flash the old colour-keyed content; the window stays
    // layered (fully opaque) until the app has drawn an opaque frame.
    opaquePending_ = platform_->isLayered();
    style.layered = opaquePending_;
  } else {
    style.layered = true;
    style.colourKey = true;
    style.toolWindow = true;
    if (opaquePending_) {
      platform_->stopHostTimer(TimerId::OpaqueFinish);
      opaquePending_ = false;
    }
  }
  platform_->setWindowStyle(style);

  double scale = platform_->windowScale();
  std::optional<Rect> work;
  if (mode != WindowMode::Note && mode != WindowMode::Unknown) work = platform_->workArea();
  WindowPlacement placement;
  placement.size = modePhysicalSize(mode, work, scale);
  if (positionGiven) {
    placement.position = {toPhysical(x, scale), toPhysical(y, scale)};
  } else if (std::optional<Rect> rect = platform_->windowRect()) {
    placement.position = {rect->left, rect->top};
  }
  placement.topmost = isTopmostMode(mode, alwaysOnTop_);
  placement.show = !hidden_;
  placement.activate = opaque;
  platform_->placeWindow(placement);

  ApplyTitlebarTheme();
  if (opaquePending_) platform_->startHostTimer(TimerId::OpaqueFinish, timing::kOpaqueFinish);
  SendEventWithArgs("onModeChanged", Map{{"mode", modeName(mode)}});

  platform_->stopHostTimer(TimerId::AutoCloseArm);
  autoCloseArmed_ = false;
  if (isAutoCloseMode(mode)) platform_->startHostTimer(TimerId::AutoCloseArm, timing::kAutoCloseArm);
}

void DesktopHost::ApplyTitlebarTheme() {
  if (!hasWindow()) return;
  TitlebarLook look;
  look.dark = titlebarDark_;
  look.roundCorners = mode_ == WindowMode::Full;
  look.clearBorderColour = mode_ != WindowMode::Full;
  look.captionRgb = titlebarRgb_;
  look.captionTextRgb = titlebarDark_ ? kCaptionTextDark : kCaptionTextLight;
  platform_->applyTitlebar(look);
}

void DesktopHost::FinishOpaqueSwitch() {
  if (!hasWindow() || !opaquePending_) return;
  if (!isOpaqueMode(mode_)) {
    opaquePending_ = false;
    return;
  }
  uint64_t elapsed = platform_->tickCount() - lastModeChangeTick_;
  if (elapsed < static_cast<uint64_t>(timing::kOpaqueMinimum)) {
    platform_->startHostTimer(TimerId::OpaqueFinish, timing::kOpaqueMinimum - static_cast<int>(elapsed));
    return;
  }
  opaquePending_ = false;
  platform_->stopHostTimer(TimerId::OpaqueFinish);
  WindowStyle style;
  style.frame = mode_ == WindowMode::Full ? WindowFrame::Overlapped : WindowFrame::Popup;
  platform_->setWindowStyle(style);
  ApplyTitlebarTheme();
}

// --- Window events -----------------------------------------------------------------------

bool DesktopHost::OnCloseRequest() {
  if (closeRequested_) return true;
  closeRequested_ = true;
  SendEvent("onCloseRequested");
  if (platform_) platform_->startHostTimer(TimerId::CloseDebounce, timing::kCloseDebounce);
  return false;
}

void DesktopHost::OnSessionEnding() {
  if (!platform_ || sessionEnding_) return;
  sessionEnding_ = true;
  SendEvent("onSessionEnding");
  platform_->startHostTimer(TimerId::SessionEndLimit, timing::kSessionEndLimit);
}

void DesktopHost::OnDeactivated() {
  if (autoCloseArmed_ && isAutoCloseMode(mode_)) {
    autoCloseArmed_ = false;
    SendEvent("onCloseRequested");
  }
}

bool DesktopHost::OnTimer(TimerId id) {
  switch (id) {
    case TimerId::IdleReport:
      ReportIdle();
      return true;
    case TimerId::OpaqueFinish:
      if (platform_) platform_->stopHostTimer(id);
      FinishOpaqueSwitch();
      return true;
    case TimerId::AutoCloseArm:
      if (platform_) platform_->stopHostTimer(id);
      if (isAutoCloseMode(mode_)) autoCloseArmed_ = true;
      return true;
    case TimerId::SessionEndLimit:
      if (!platform_) return true;
      platform_->stopHostTimer(id);
      if (hasWindow()) platform_->destroyWindow();
      return true;
    case TimerId::CloseDebounce:
      if (platform_) platform_->stopHostTimer(id);
      closeRequested_ = false;
      return true;
  }
  return false;
}

void DesktopHost::OnMoveSizeEnded() {
  if (!hasWindow()) return;
  std::optional<Rect> rect = platform_->windowRect();
  if (!rect) return;
  double scale = platform_->windowScale();
  SendEventWithArgs("onBoundsChanged", Map{{"x", toLogical(rect->left, scale)},
                                           {"y", toLogical(rect->top, scale)},
                                           {"w", toLogical(rect->width(), scale)},
                                           {"h", toLogical(rect->height(), scale)}});
}

void DesktopHost::OnSecondInstance() {
  if (hasWindow()) platform_->restoreToFront();
  SendEvent("onSecondInstance");
}

Size DesktopHost::MinimumTrackSize() const {
  return minimumTrackSize(mode_, platform_ ? platform_->windowScale() : 1.0);
}

// --- Start with the system ---------------------------------------------------------------

bool DesktopHost::IsAutoStartEnabled() const {
  if (!platform_) return false;
  std::optional<std::string> command = platform_->readAutoStartCommand();
  return command && !command->empty();
}

bool DesktopHost::SetAutoStart(bool on) {
  if (!platform_) return false;
  if (!on) return platform_->removeAutoStartCommand();
  std::string path = platform_->programPath();
  if (path.empty()) return false;
  return platform_->writeAutoStartCommand(path);
}

}  // namespace halvo::host
