// The notification-area icon on Linux: a QSystemTrayIcon whose menu is built from the host's
// entries each time it opens, as the Win32 popup menu is.
#pragma once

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

class LinuxTray : public QObject {
  Q_OBJECT
public:
  explicit LinuxTray(std::function<DesktopHost*()> host, QObject* parent = nullptr);
  ~LinuxTray() override;

  // False when the desktop has no notification area; the program then runs without an icon.
  bool add(const std::string& tip);
  void remove();
  void setTip(const std::string& tip);
  // False when there is no icon to show it from.
  bool showBalloon(const std::string& title, const std::string& body);
  bool hasIcon() const { return icon_ != nullptr; }
  // Modal at the cursor; nullopt when the user closes it without a choice (Esc or a click
  // elsewhere).
  std::optional<uint32_t> runMenu(const std::vector<TrayMenuEntry>& entries);
  // The menu while it runs (the tests close it as a user would).
  QMenu* openMenu() const { return menu_; }

private:
  std::function<DesktopHost*()> host_;
  std::unique_ptr<QSystemTrayIcon> icon_;
  QPointer<QMenu> menu_;
};

}  // namespace halvo::host
