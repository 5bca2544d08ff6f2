// System-wide Ctrl+Alt hotkeys on X11: a passive key grab on the root window for each, turned
// into DesktopHost::OnHotkey. Held keys do not repeat, as Windows' no-repeat hotkeys do not.
#pragma once

#include <QAbstractNativeEventFilter>
#include <cstdint>
#include <functional>
#include <map>

#include "host/core/desktop_host.h"

namespace halvo::host {

// The modifiers of a key press as the grabs compare them: the lock modifiers (Caps Lock, Num Lock
// on Mod2) and the pointer buttons left out.
uint16_t ModifiersOfHotkeyPress(uint16_t state);

class X11Hotkeys : public QAbstractNativeEventFilter {
public:
  explicit X11Hotkeys(std::function<DesktopHost*()> host);
  ~X11Hotkeys() override;

  // error is the X error code (10, BadAccess, when another client holds the combination).
  HotkeyAttempt registerHotkey(int id, char key);
  void unregisterHotkey(int id);

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
  struct Grab {
    uint8_t keycode = 0;
    bool down = false;
    uint32_t releasedAt = 0;  // the time of the last release: an auto-repeat presses at the same time
  };
  std::function<DesktopHost*()> host_;
  std::map<int, Grab> grabs_;
  bool filtering_ = false;
};

}  // namespace halvo::host
