#include "host/linux/qt_capture_source.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>
#include <QThread>

#include "host/core/capture_files.h"
#include "host/core/fs_path.h"
#include "host/linux/qt_capture_picker.h"
#include "host/linux/x11_context_watch.h"
#include "host/linux/x11_windows.h"

namespace halvo::host {

namespace {

ForegroundInfo FromX11(const X11WindowInfo& w) {
  ForegroundInfo info;
  info.present = true;
  info.visible = w.viewable;
  info.minimized = w.minimized;
  info.rect = w.rect;
  info.title = QString::fromStdString(w.title).left(511).toStdString();
  info.app = ExecutableNameOfProcess(w.pid);
  return info;
}

}  // namespace

std::string LinuxLocalDataFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).toStdString();
}

ForegroundInfo QtCaptureSource::foreground() {
  std::optional<X11WindowInfo> active = X11ActiveWindow();
  if (!active) return {};
  ForegroundInfo info = FromX11(*active);
  if (host_ && static_cast<quint64>(host_->winId()) == active->id) info.own = true;
  return info;
}

Rect QtCaptureSource::virtualScreen() {
  QScreen* primary = QGuiApplication::primaryScreen();
  if (!primary) return {};
  QRect r = primary->virtualGeometry();
  qreal dpr = primary->devicePixelRatio();
  return {qRound(r.left() * dpr), qRound(r.top() * dpr), qRound((r.left() + r.width()) * dpr),
          qRound((r.top() + r.height()) * dpr)};
}

bool QtCaptureSource::hideHostWindow() {
  if (!host_ || !host_->isVisible()) return false;
  host_->hide();
  return true;
}

void QtCaptureSource::showHostWindow() {
  if (!host_) return;
  host_->setAttribute(Qt::WA_ShowWithoutActivating, true);
  host_->show();
}

void QtCaptureSource::settle() {
  // Ten rounds of dispatching and a short sleep: the compositor and the windows below ours
  // repaint before the screen is copied.
  for (int i = 0; i < 10; ++i) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QThread::msleep(static_cast<unsigned long>(settleMs_ / 10));
  }
}

FreezeReport QtCaptureSource::freeze(const Rect& rect, const CaptureLog&) {
  FreezeReport report;
  QScreen* primary = QGuiApplication::primaryScreen();
  if (!primary) {
    report.status = FreezeStatus::NoDc;
    return report;
  }
  // Window 0 is the root window: the whole desktop, whatever screen the rectangle is on.
  qreal dpr = primary->devicePixelRatio();
  QRect origin = primary->geometry();
  QPixmap shot =
      primary->grabWindow(0, qRound(rect.left / dpr) - origin.left(), qRound(rect.top / dpr) - origin.top(),
                          qRound(rect.width() / dpr), qRound(rect.height() / dpr));
  frozen_ = shot.toImage().convertToFormat(QImage::Format_RGB32);
  report.firstResult = frozen_.isNull() ? 0 : 1;
  if (frozen_.isNull()) {
    report.status = FreezeStatus::NoDc;
    return report;
  }
  bool blank = IsBlankPicture(
      frozen_.width(), frozen_.height(),
      [this](int x, int y) -> std::optional<uint32_t> { return frozen_.pixel(x, y) & 0xFFFFFF; });
  report.status = blank ? FreezeStatus::Blank : FreezeStatus::Ok;
  report.route = blank ? 0 : 1;
  return report;
}

bool QtCaptureSource::runPicker(CapturePicker& picker) {
  QtCapturePicker overlay(picker, frozen_);
  return overlay.Run();
}

ForegroundInfo QtCaptureSource::describeWindow(uint64_t window) {
  std::optional<X11WindowInfo> w = X11Window(window);
  return w ? FromX11(*w) : ForegroundInfo{};
}

bool QtCaptureSource::writeImage(const Rect& crop, const std::string& path, bool jpeg) {
  const QRect area(crop.left, crop.top, crop.width(), crop.height());
  // A full-screen capture takes the frozen frame as it is: no copy of every pixel first.
  return SaveImage(area == frozen_.rect() ? frozen_ : frozen_.copy(area), path, jpeg);
}

bool QtCaptureSource::SaveImage(const QImage& image, const std::string& path, bool jpeg) {
  if (image.isNull() || path.empty()) return false;
  Size size = ScaledCaptureSize(image.width(), image.height());
  QImage out = size == Size{image.width(), image.height()}
                   ? image
                   : image.scaled(size.width, size.height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  return out.convertToFormat(QImage::Format_RGB888).save(QString::fromStdString(path), jpeg ? "JPG" : "PNG");
}

}  // namespace halvo::host
