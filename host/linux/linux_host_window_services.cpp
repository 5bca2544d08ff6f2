// The tray, hotkey and watch rows of the Linux platform. Each service is made on first use, so
// a window that never turns a watch on never touches the X server for it.
#include "host/core/capture_log.h"
#include "host/core/clipboard_watch.h"
#include "host/linux/host_notice.h"
#include "host/linux/linux_clipboard.h"
#include "host/linux/linux_host_window.h"
#include "host/linux/linux_tray.h"
#include "host/linux/qt_capture_source.h"
#include "host/linux/x11_context_watch.h"
#include "host/linux/x11_hotkeys.h"

namespace halvo::host {

LinuxTray& LinuxHostWindow::tray() {
  if (!tray_) tray_ = std::make_unique<LinuxTray>([this] { return host_; });
  return *tray_;
}

bool LinuxHostWindow::addTrayIcon(const std::string& tip) { return tray().add(tip); }

void LinuxHostWindow::removeTrayIcon() {
  if (tray_) tray_->remove();
}

void LinuxHostWindow::setTrayTip(const std::string& tip) { tray().setTip(tip); }

void LinuxHostWindow::showBalloon(const std::string& title, const std::string& body) {
  if (!tray().showBalloon(title, body)) showNotice(title, body);
}

void LinuxHostWindow::showNotice(const std::string& title, const std::string& body) {
  if (!notice_) notice_ = std::make_unique<HostNotice>();
  QRect area;
  if (const std::optional<Rect> work = workArea()) area = toQt(*work);
  notice_->present(QString::fromStdString(title), QString::fromStdString(body),
                   isVisible() ? outline() : QRect(), area);
}

bool LinuxHostWindow::showTrayMenu(const std::vector<TrayMenuEntry>& menu) {
  // The Win32 host brings its window forward first so the menu closes on a click elsewhere; a
  // Qt popup grabs the pointer itself and needs no such step.
  return tray().showMenu(menu);
}

HotkeyAttempt LinuxHostWindow::registerHotkey(int id, char key) {
  if (!hotkeys_) hotkeys_ = std::make_unique<X11Hotkeys>([this] { return host_; });
  return hotkeys_->registerHotkey(id, key);
}

void LinuxHostWindow::unregisterHotkey(int id) {
  if (hotkeys_) hotkeys_->unregisterHotkey(id);
}

LinuxClipboard& LinuxHostWindow::clipboard() {
  if (!clipboard_) clipboard_ = std::make_unique<LinuxClipboard>([this] { return host_; });
  return *clipboard_;
}

bool LinuxHostWindow::setClipboardListener(bool on) { return clipboard().setListening(on); }

ClipboardText LinuxHostWindow::readClipboardText() { return clipboard().read(); }

bool LinuxHostWindow::writeClipboardText(const std::string& text) { return clipboard().write(text); }

std::string LinuxHostWindow::saveClipboardImage() {
  return clipboard().savePictureNow(EnsureCapturesFolder(LinuxLocalDataFolder()));
}

bool LinuxHostWindow::startClipboardImageSave() {
  return clipboard().startPictureSave(EnsureCapturesFolder(LinuxLocalDataFolder()));
}

void LinuxHostWindow::appendCaptureLog(const std::string& message) {
  CaptureLog(EnsureCapturesFolder(LinuxLocalDataFolder())).Append(message);
}

bool LinuxHostWindow::startContextWatch() {
  if (!contextWatch_) {
    contextWatch_ = std::make_unique<X11ContextWatch>([this] { return host_; },
                                                      [this] { return static_cast<quintptr>(winId()); });
  }
  return contextWatch_->start();
}

void LinuxHostWindow::stopContextWatch() {
  if (contextWatch_) contextWatch_->stop();
}

std::optional<ForegroundWindow> LinuxHostWindow::foregroundApp() {
  if (!contextWatch_) return std::nullopt;
  return contextWatch_->foreground();
}

std::optional<InputTicks> LinuxHostWindow::inputTicks() {
  if (!contextWatch_) return std::nullopt;
  return contextWatch_->inputTicks();
}

}  // namespace halvo::host
