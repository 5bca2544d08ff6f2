// The notification-area icon on Linux: a QSystemTrayIcon whose menu is built from the host's
// entries each time it opens, as the Win32 popup menu is. Where the desktop has no notification
// area yet (the panel starts after the program, as at log-in), the icon is made when one comes:
// a new area announces itself with a MANAGER message for its selection on the root window.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "host/core/desktop_host.h"

class QSystemTrayIcon;

namespace halvo::host {

class LinuxTray : public QObject, public QAbstractNativeEventFilter {
  Q_OBJECT
public:
  static constexpr int kIconDelay = 1000;  // ms

  explicit LinuxTray(std::function<DesktopHost*()> host, QObject* parent = nullptr);
  ~LinuxTray() override;

  // The icon is made kIconDelay after the call, not at once: asking the desktop whether it has
  // a notification area costs a few milliseconds of the start-up, before the window's first
  // frame. Always true: where the desktop has none, the program runs without an icon and a
  // balloon asked for meanwhile or later becomes the host's notice (showBalloon is false).
  bool add(const std::string& tip);
  // Makes the icon now when one is on its way (a balloon does not wait for the delay).
  void addNow();
  void remove();
  void setTip(const std::string& tip);
  // False when there is no icon to show it from.
  bool showBalloon(const std::string& title, const std::string& body);
  bool hasIcon() const { return icon_ != nullptr; }
  bool iconOnItsWay() const { return pending_; }
  QString toolTip() const;
  // The picture the icon shows (none while there is no icon).
  QIcon icon() const;
  // Pops the menu up at the cursor and returns at once: the menu is a heap object that the
  // tray owns, so whatever the program does while it shows (a quit, a sign-out, a mode switch,
  // the tray itself deleted) frees nothing a caller still holds. Once it closes, the choice
  // goes to the host's OnTrayMenuClosed from the event loop (nullopt for Esc or a click
  // elsewhere). False while another menu is open.
  bool showMenu(const std::vector<TrayMenuEntry>& entries);
  // The menu while it shows (the tests close it as a user would).
  QMenu* openMenu() const { return menu_; }
  // Whether the icon waits for a notification area to appear.
  bool watchingForArea() const { return watching_; }

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
  void watchForArea();
  void stopWatching();
  void menuClosed();

  std::function<DesktopHost*()> host_;
  std::unique_ptr<QSystemTrayIcon> icon_;
  std::string tip_;
  bool pending_ = false;
  QPointer<QMenu> menu_;
  std::optional<uint32_t> menuChoice_;
  bool watching_ = false;
  uint32_t managerAtom_ = 0;
  uint32_t areaSelection_ = 0;
};

}  // namespace halvo::host
