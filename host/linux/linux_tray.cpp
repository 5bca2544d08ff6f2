#include "host/linux/linux_tray.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QPainter>
#include <QSystemTrayIcon>
#include <QTextDocument>
#include <QTimer>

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

QIcon trayPicture() {
  QIcon icon = QApplication::windowIcon();
  if (!icon.isNull()) return icon;
  // Without a program icon: the gold of the brand on a round ground, so the entry is visible.
  QPixmap pixmap(64, 64);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(QColor(0xC9, 0xA0, 0x63));
  painter.setPen(Qt::NoPen);
  painter.drawEllipse(4, 4, 56, 56);
  return QIcon(pixmap);
}

}  // namespace

LinuxTray::LinuxTray(std::function<DesktopHost*()> host, QObject* parent)
    : QObject(parent), host_(std::move(host)) {}

LinuxTray::~LinuxTray() = default;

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
  if (!QSystemTrayIcon::isSystemTrayAvailable()) return;
  icon_ = std::make_unique<QSystemTrayIcon>(trayPicture());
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
  icon_.reset();
}

void LinuxTray::setTip(const std::string& tip) {
  tip_ = tip;
  if (icon_) icon_->setToolTip(plainTip(fromUtf8(tip)));
}

QString LinuxTray::toolTip() const { return icon_ ? icon_->toolTip() : QString(); }

bool LinuxTray::showBalloon(const std::string& title, const std::string& body) {
  addNow();
  if (!icon_) return false;
  icon_->showMessage(fromUtf8(title), fromUtf8(body), QSystemTrayIcon::Information, 4000);
  return true;
}

std::optional<uint32_t> LinuxTray::runMenu(const std::vector<TrayMenuEntry>& entries) {
  if (menu_) return std::nullopt;  // one menu at a time, as the system's own
  QMenu menu;
  menu_ = &menu;
  for (const TrayMenuEntry& entry : entries) {
    if (entry.separator) {
      menu.addSeparator();
      continue;
    }
    QAction* action = menu.addAction(plainLabel(entry.label));
    action->setData(entry.command);
    if (entry.checked) {
      action->setCheckable(true);
      action->setChecked(true);
    }
  }
  // A popup menu grabs the pointer, so a click anywhere else closes it with no choice.
  QAction* chosen = menu.exec(QCursor::pos());
  menu_ = nullptr;
  if (!chosen) return std::nullopt;
  return chosen->data().toUInt();
}

}  // namespace halvo::host
