#include "host/core/hotkeys.h"

#include "host/core/desktop_host.h"

namespace halvo::host {

std::string HotkeyFailLine(uint32_t captureError, uint32_t fallbackError) {
  return "hotkey FAIL S(err=" + std::to_string(captureError) + ") D(err=" + std::to_string(fallbackError) +
         ")";
}

std::string HotkeyRegisteredLine(const HotkeyRegistration& r) {
  return "hotkey registered id=" + std::to_string(r.captureId) +
         " note=Ctrl+Alt+Q=" + (r.noteOn ? "1" : "0") + " tipcase=Ctrl+Alt+J=" + (r.tipcaseOn ? "1" : "0");
}

HotkeyRegistration RegisterHotkeys(HostPlatform& platform) {
  HotkeyRegistration r;
  r.noteOn = platform.registerHotkey(kHotkeyNote, 'Q').ok;
  HotkeyAttempt capture = platform.registerHotkey(kHotkeyCapture, 'S');
  if (capture.ok) {
    r.captureId = kHotkeyCapture;
  } else if (HotkeyAttempt fallback = platform.registerHotkey(kHotkeyCaptureAlt, 'D'); fallback.ok) {
    r.captureId = kHotkeyCaptureAlt;
  } else {
    platform.appendCaptureLog(HotkeyFailLine(capture.error, fallback.error));
  }
  r.tipcaseOn = platform.registerHotkey(kHotkeyTipcase, 'J').ok;
  platform.appendCaptureLog(HotkeyRegisteredLine(r));
  return r;
}

void UnregisterHotkeys(HostPlatform& platform, const HotkeyRegistration& r) {
  if (r.noteOn) platform.unregisterHotkey(kHotkeyNote);
  if (r.captureId != 0) platform.unregisterHotkey(r.captureId);
  if (r.tipcaseOn) platform.unregisterHotkey(kHotkeyTipcase);
}

// --- The host's side -------------------------------------------------------------------------

void DesktopHost::OnHotkey(int id) {
  if (id == kHotkeyNote) {
    SendEvent("onHotkey");
  } else if (hotkeys_.captureId != 0 && id == hotkeys_.captureId) {
    SendEvent("onCaptureHotkey");
  } else if (id == kHotkeyTipcase && hotkeys_.tipcaseOn) {
    SendEvent("onTipcaseHotkey");
  }
}

}  // namespace halvo::host
