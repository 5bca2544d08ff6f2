#include "host/linux/linux_tray.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTextDocument>
#include <QTimer>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "host/linux/program_icon.h"
#include "host/linux/x11_connection.h"

namespace halvo::host {

namespace {

QString fromUtf8(const std::string& text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// Tool tips guess rich text from the text itself; the app's texts are plain, always.
QString plainTip(const QString& text) {
  return Qt::mightBeRichText(text)
             ? QStringLiteral("<p style='white-space:pre'>%1</p>").arg(text.toHtmlEscaped())
             : text;
}

// A menu label shows '&' itself rather than making the next letter a shortcut.
QString plainLabel(const std::string& label) { return fromUtf8(label).replace('&', QStringLiteral("&&")); }

}  // namespace

LinuxTray::LinuxTray(std::function<DesktopHost*()> host, QObject* parent)
    : QObject(parent), host_(std::move(host)) {}

LinuxTray::~LinuxTray() {
  stopWatching();
  // An open menu goes with its tray; it reports nothing.
  if (menu_) {
    menu_->disconnect(this);
    delete menu_.data();
  }
}

bool LinuxTray::add(const std::string& tip) {
  tip_ = tip;
  if (icon_ || pending_) return true;
  pending_ = true;
  QTimer::singleShot(kIconDelay, this, &LinuxTray::addNow);
  return true;
}

void LinuxTray::addNow() {
  if (!pending_) return;
  pending_ = false;
  if (icon_) return;
  if (!QSystemTrayIcon::isSystemTrayAvailable()) {
    watchForArea();
    return;
  }
  stopWatching();
  icon_ = std::make_unique<QSystemTrayIcon>(programWindowIcon());
  if (!tip_.empty()) icon_->setToolTip(plainTip(fromUtf8(tip_)));
  connect(icon_.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
    DesktopHost* host = host_();
    if (!host) return;
    switch (reason) {
      case QSystemTrayIcon::Trigger:
      case QSystemTrayIcon::DoubleClick:
        host->OnTrayOpen();
        break;
      case QSystemTrayIcon::Context:
        host->OnTrayMenu();
        break;
      default:
        break;
    }
  });
  icon_->show();
}

void LinuxTray::remove() {
  if (menu_) menu_->close();
  pending_ = false;
  stopWatching();
  icon_.reset();
}

void LinuxTray::watchForArea() {
  if (watching_) return;
  const X11Connection x = x11Connection();
  if (!x.connection || !x.display) return;  // no X11: nothing announces an area
  const QByteArray name = "_NET_SYSTEM_TRAY_S" + QByteArray::number(DefaultScreen(x.display));
  xcb_intern_atom_cookie_t selection =
      xcb_intern_atom(x.connection, 0, uint16_t(name.size()), name.constData());
  xcb_intern_atom_cookie_t manager = xcb_intern_atom(x.connection, 0, 7, "MANAGER");
  xcb_get_window_attributes_cookie_t attributes = xcb_get_window_attributes(x.connection, x.root);
  auto* selectionReply = xcb_intern_atom_reply(x.connection, selection, nullptr);
  auto* managerReply = xcb_intern_atom_reply(x.connection, manager, nullptr);
  auto* attributesReply = xcb_get_window_attributes_reply(x.connection, attributes, nullptr);
  if (selectionReply && managerReply && attributesReply) {
    areaSelection_ = selectionReply->atom;
    managerAtom_ = managerReply->atom;
    // The announcement goes to the root window's structure listeners. The toolkit has its own
    // choice of the root's events on this connection: ours is added to it, not put in its place.
    const uint32_t mask = attributesReply->your_event_mask | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    if (mask != attributesReply->your_event_mask)
      xcb_change_window_attributes(x.connection, x.root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(x.connection);
    qApp->installNativeEventFilter(this);
    watching_ = true;
  }
  free(selectionReply);
  free(managerReply);
  free(attributesReply);
  // An area that came between the toolkit's look and our listening has announced itself already.
  if (watching_ && QSystemTrayIcon::isSystemTrayAvailable()) {
    pending_ = true;
    QTimer::singleShot(0, this, &LinuxTray::addNow);
  }
}

void LinuxTray::stopWatching() {
  if (!watching_) return;
  watching_ = false;
  if (qApp) qApp->removeNativeEventFilter(this);
}

bool LinuxTray::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (!watching_ || eventType != "xcb_generic_event_t") return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  if ((event->response_type & 0x7F) != XCB_CLIENT_MESSAGE) return false;
  const auto* client = reinterpret_cast<const xcb_client_message_event_t*>(event);
  // MANAGER: data[0] the time, data[1] the selection now owned, data[2] its owner's window.
  if (client->type != managerAtom_ || client->format != 32 || client->data.data32[1] != areaSelection_)
    return false;
  // Made from the event loop, after the toolkit has seen the announcement too.
  pending_ = true;
  QTimer::singleShot(0, this, &LinuxTray::addNow);
  return false;
}

void LinuxTray::setTip(const std::string& tip) {
  tip_ = tip;
  if (icon_) icon_->setToolTip(plainTip(fromUtf8(tip)));
}

QString LinuxTray::toolTip() const { return icon_ ? icon_->toolTip() : QString(); }

QIcon LinuxTray::icon() const { return icon_ ? icon_->icon() : QIcon(); }

bool LinuxTray::showBalloon(const std::string& title, const std::string& body) {
  addNow();
  if (!icon_) return false;
  icon_->showMessage(fromUtf8(title), fromUtf8(body), QSystemTrayIcon::Information, 4000);
  return true;
}

bool LinuxTray::showMenu(const std::vector<TrayMenuEntry>& entries) {
  if (menu_) return false;  // one menu at a time, as the system's own
  auto* menu = new QMenu;
  menu_ = menu;
  menuChoice_.reset();
  for (const TrayMenuEntry& entry : entries) {
    if (entry.separator) {
      menu->addSeparator();
      continue;
    }
    QAction* action = menu->addAction(plainLabel(entry.label));
    action->setData(entry.command);
    if (entry.checked) {
      action->setCheckable(true);
      action->setChecked(true);
    }
  }
  // A click on an entry hides the menu first and then triggers the entry: the choice is
  // reported from the next turn of the loop, when both have happened.
  connect(menu, &QMenu::triggered, this, [this](QAction* action) { menuChoice_ = action->data().toUInt(); });
  connect(menu, &QMenu::aboutToHide, this, [this] {
    QMetaObject::invokeMethod(this, &LinuxTray::menuClosed, Qt::QueuedConnection);
  });
  // A popup menu grabs the pointer, so a click anywhere else closes it with no choice.
  menu->popup(QCursor::pos());
  return true;
}

void LinuxTray::menuClosed() {
  if (!menu_ || menu_->isVisible()) return;
  menu_->disconnect(this);
  menu_->deleteLater();
  menu_ = nullptr;
  const std::optional<uint32_t> chosen = std::exchange(menuChoice_, std::nullopt);
  if (DesktopHost* host = host_()) host->OnTrayMenuClosed(chosen);
}

}  // namespace halvo::host
