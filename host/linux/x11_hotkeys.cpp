#include "host/linux/x11_hotkeys.h"

#include <QGuiApplication>
#include <array>

// X11 headers last: their macros (None, Bool, ...) would break Qt's.
#include <X11/keysym.h>

#include "host/linux/x11_connection.h"

namespace halvo::host {

namespace {

constexpr uint16_t kCtrlAlt = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;
// Caps Lock and Num Lock change the modifier state; the hotkey works with either on.
constexpr std::array<uint16_t, 4> kLockVariants = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2,
                                                   XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};

}  // namespace

uint16_t ModifiersOfHotkeyPress(uint16_t state) {
  constexpr uint16_t kModifierKeys = 0xFF;  // Shift, Lock, Control, Mod1..Mod5; not the buttons
  return state & kModifierKeys & ~(XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2);
}

X11Hotkeys::X11Hotkeys(std::function<DesktopHost*()> host) : host_(std::move(host)) {}

X11Hotkeys::~X11Hotkeys() {
  while (!grabs_.empty()) unregisterHotkey(grabs_.begin()->first);
  if (filtering_ && qApp) qApp->removeNativeEventFilter(this);
}

HotkeyAttempt X11Hotkeys::registerHotkey(int id, char key) {
  X11Connection x = x11Connection();
  if (!x.connection || grabs_.count(id)) return {false, 0};
  KeySym sym = XK_a + (key >= 'A' && key <= 'Z' ? key - 'A' : key - 'a');
  auto keycode = static_cast<uint8_t>(XKeysymToKeycode(x.display, sym));
  if (keycode == 0) return {false, 0};
  // The four grabs go out together and are checked after: the first check waits for the
  // server once, the others are answered by then (one round trip per key, not four).
  std::array<xcb_void_cookie_t, kLockVariants.size()> cookies{};
  for (size_t i = 0; i < kLockVariants.size(); ++i)
    cookies[i] = xcb_grab_key_checked(x.connection, 1, x.root, kCtrlAlt | kLockVariants[i], keycode,
                                      XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
  uint32_t error = 0;
  std::array<bool, kLockVariants.size()> grabbed{};
  for (size_t i = 0; i < kLockVariants.size(); ++i) {
    if (xcb_generic_error_t* e = xcb_request_check(x.connection, cookies[i])) {
      if (error == 0) error = e->error_code;
      free(e);
    } else {
      grabbed[i] = true;
    }
  }
  if (error != 0) {
    // Another client holds the combination: let go of the variants we did get.
    for (size_t i = 0; i < kLockVariants.size(); ++i)
      if (grabbed[i]) xcb_ungrab_key(x.connection, keycode, x.root, kCtrlAlt | kLockVariants[i]);
    xcb_flush(x.connection);
    return {false, error};
  }
  grabs_[id] = Grab{keycode};
  if (!filtering_) {
    qApp->installNativeEventFilter(this);
    filtering_ = true;
  }
  return {true, 0};
}

void X11Hotkeys::unregisterHotkey(int id) {
  auto it = grabs_.find(id);
  if (it == grabs_.end()) return;
  X11Connection x = x11Connection();
  if (x.connection) {
    for (uint16_t lock : kLockVariants)
      xcb_ungrab_key(x.connection, it->second.keycode, x.root, kCtrlAlt | lock);
    xcb_flush(x.connection);
  }
  grabs_.erase(it);
}

bool X11Hotkeys::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (eventType != "xcb_generic_event_t") return false;
  auto* event = static_cast<xcb_generic_event_t*>(message);
  uint8_t type = event->response_type & 0x7F;
  if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE) return false;
  auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
  if (type == XCB_KEY_RELEASE) {
    // Users often let go of Ctrl or Alt before the letter, so the release carries whatever
    // modifiers are still held: a release ends the press whatever they are, or every later
    // press would pass for auto-repeat. A release of a key we never took is not ours.
    for (auto& [id, grab] : grabs_) {
      if (grab.keycode != key->detail || !grab.down) continue;
      grab.down = false;
      grab.releasedAt = key->time;
      return true;
    }
    return false;
  }
  // Exactly Ctrl+Alt, as the grab itself: the press reaches us also when one of our own windows
  // has the focus, and then Ctrl+Alt+Shift+Q or Ctrl+Alt+Super+Q is that window's key, not the
  // hotkey. Only the lock modifiers the grab covers (and the pointer buttons) are left out.
  if (ModifiersOfHotkeyPress(key->state) != kCtrlAlt) return false;
  for (auto& [id, grab] : grabs_) {
    if (grab.keycode != key->detail) continue;
    bool repeat = grab.down || (grab.releasedAt != 0 && grab.releasedAt == key->time);
    grab.down = true;
    if (!repeat) {
      if (DesktopHost* host = host_()) host->OnHotkey(id);
    }
    return true;
  }
  return false;
}

}  // namespace halvo::host
