#include "host/core/tray_menu.h"

#include "host/core/argument_readers.h"
#include "host/core/desktop_host.h"
#include "host/core/utf16_text.h"

namespace halvo::host {

using channel::List;
using channel::Map;
using channel::Value;

std::vector<TrayItem> ParseTrayItems(const List& list) {
  std::vector<TrayItem> items;
  for (const Value& entry : list) {
    const Map* item = entry.mapIf();
    if (!item) continue;
    if (ReadBoolArg(item, "separator", false)) {
      items.push_back(TrayItem{"", "", true, false, false});
      continue;
    }
    TrayItem text{ReadStringArg(item, "id"), ReadStringArg(item, "label"), false,
                  ReadBoolArg(item, "checkable", false), ReadBoolArg(item, "checked", false)};
    if (!text.id.empty() && !text.label.empty()) items.push_back(std::move(text));
  }
  return items;
}

std::vector<TrayMenuEntry> BuildTrayMenu(const std::vector<TrayItem>& items) {
  std::vector<TrayMenuEntry> menu;
  uint32_t textEntries = 0;
  for (const TrayItem& item : items) {
    if (item.separator) {
      menu.push_back(TrayMenuEntry{true, "", false, 0});
    } else {
      menu.push_back(
          TrayMenuEntry{false, item.label, item.checkable && item.checked, kTrayCommandBase + textEntries++});
    }
  }
  return menu;
}

std::optional<std::string> TrayActionForCommand(const std::vector<TrayItem>& items, uint32_t command) {
  if (command < kTrayCommandBase) return std::nullopt;
  uint32_t index = command - kTrayCommandBase;
  for (const TrayItem& item : items) {
    if (item.separator) continue;
    if (index-- == 0) return item.id;
  }
  return std::nullopt;
}

// --- The host's side -------------------------------------------------------------------------

void DesktopHost::AddTrayIcon() {
  if (trayIconAdded_ || !hasWindow()) return;
  // No retry here when the add fails: the program runs without an icon until the notification
  // area announces itself (OnNotificationAreaCreated).
  trayIconAdded_ = platform_->addTrayIcon(cutToUtf16(trayTip_, kTrayTipLimit));
}

void DesktopHost::OnNotificationAreaCreated() {
  if (!hasWindow()) return;
  // The message also comes to programs whose icon is still there (a change of the display's
  // scale): the old one goes first, so there is never a second.
  if (trayIconAdded_) platform_->removeTrayIcon();
  trayIconAdded_ = platform_->addTrayIcon(cutToUtf16(trayTip_, kTrayTipLimit));
}

void DesktopHost::SetTrayTip(const std::string& tip) {
  trayTip_ = tip;
  if (trayIconAdded_ && hasWindow()) platform_->setTrayTip(cutToUtf16(tip, kTrayTipLimit));
}

void DesktopHost::SetTrayItems(const List& items) { trayItems_ = ParseTrayItems(items); }

void DesktopHost::ShowBalloon(const std::string& title, const std::string& body) {
  if (!hasWindow()) return;
  if (!trayIconAdded_) {
    // A failed capture must not pass in silence on a desktop without a notification area.
    platform_->showNotice(cutToUtf16(title, kBalloonTitleLimit), cutToUtf16(body, kBalloonTextLimit));
    return;
  }
  platform_->showBalloon(cutToUtf16(title, kBalloonTitleLimit), cutToUtf16(body, kBalloonTextLimit));
}

void DesktopHost::OnTrayOpen() { SendEventWithArgs("onTray", Map{{"action", "open"}}); }

void DesktopHost::OnTrayMenu() {
  // A right click reaches us twice with behaviour version 4 (button up, then the context-menu
  // notice), the second while the first menu is open: one menu is enough.
  if (trayMenuOpen_ || trayItems_.empty() || !hasWindow()) return;
  trayMenuOpen_ = true;
  trayMenuItems_ = trayItems_;
  // Nothing is held on this call's stack while the menu shows: the program goes on meanwhile (a
  // quit, a sign-out, a mode switch) and the choice comes back by itself.
  if (!platform_->showTrayMenu(BuildTrayMenu(trayMenuItems_))) {
    trayMenuOpen_ = false;
    trayMenuItems_.clear();
  }
}

void DesktopHost::OnTrayMenuClosed(std::optional<uint32_t> command) {
  if (!trayMenuOpen_ || !platform_) return;
  trayMenuOpen_ = false;
  const std::vector<TrayItem> shown = std::move(trayMenuItems_);
  trayMenuItems_.clear();
  if (!command) return;
  if (std::optional<std::string> action = TrayActionForCommand(shown, *command)) {
    SendEventWithArgs("onTray", Map{{"action", *action}});
  }
}

}  // namespace halvo::host
