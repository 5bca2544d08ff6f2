#include "host/linux/qt_capture_picker.h"

#include <QEventLoop>
#include <QKeyEvent>
#include <QPainter>

namespace halvo::host {

namespace {

QColor Rgb(uint32_t rgb) { return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }
QRect ToQt(const Rect& r) { return QRect(r.left, r.top, r.width(), r.height()); }

}  // namespace

QtCapturePicker::QtCapturePicker(CapturePicker& state, const QImage& frozen)
    : QWidget(nullptr,
              Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint | Qt::Tool),
      state_(state),
      frozen_(frozen) {
  setAttribute(Qt::WA_DeleteOnClose, false);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  // The windows under the picker do not change while it is open: one look is enough.
  windows_ = X11TopLevelWindows();
  windowAt_ = [this](Point p) { return TopLevelWindowAt(windows_, p, static_cast<quint64>(winId())); };
  updateCursor();
}

std::optional<PickerWindow> QtCapturePicker::TopLevelWindowAt(const std::vector<X11WindowInfo>& windows,
                                                              Point p, quint64 skip) {
  for (const X11WindowInfo& w : windows) {
    if (w.id == skip || !w.viewable || w.minimized || w.overrideRedirect) continue;
    const Rect& r = w.rect;
    if (r.width() > 15 && r.height() > 15 && p.x >= r.left && p.x < r.right && p.y >= r.top &&
        p.y < r.bottom) {
      return PickerWindow{w.id, r};
    }
  }
  return std::nullopt;
}

bool QtCapturePicker::Run() {
  qreal dpr = devicePixelRatioF();
  setGeometry(QRect(qRound(state_.originX / dpr), qRound(state_.originY / dpr), qRound(state_.width / dpr),
                    qRound(state_.height / dpr)));
  show();
  if (!isVisible()) return false;
  raise();
  activateWindow();
  setFocus();
  // Override-redirect windows get no focus from a window manager: take the keyboard.
  grabKeyboard();
  if (!state_.finished()) {
    QEventLoop loop;
    connect(this, &QtCapturePicker::finished, &loop, &QEventLoop::quit);
    loop.exec();
  }
  releaseKeyboard();
  releaseMouse();
  hide();
  return true;
}

Point QtCapturePicker::screenPoint(const QPointF& local) const {
  qreal dpr = devicePixelRatioF();
  return {state_.originX + static_cast<int>(local.x() * dpr),
          state_.originY + static_cast<int>(local.y() * dpr)};
}

void QtCapturePicker::updateCursor() {
  setCursor(state_.windowMode ? Qt::PointingHandCursor : Qt::CrossCursor);
}

void QtCapturePicker::after(bool redraw) {
  if (state_.wantsMouseCapture()) {
    grabMouse();
  } else {
    releaseMouse();
  }
  updateCursor();
  if (redraw) update();
  if (state_.finished()) emit finished();
}

void QtCapturePicker::keyPressEvent(QKeyEvent* event) {
  PickerKey key = PickerKey::Other;
  switch (event->key()) {
    case Qt::Key_Escape:
      key = PickerKey::Escape;
      break;
    case Qt::Key_F:
      key = PickerKey::F;
      break;
    case Qt::Key_R:
      key = PickerKey::R;
      break;
    case Qt::Key_W:
      key = PickerKey::W;
      break;
    default:
      break;
  }
  after(state_.OnKey(key));
}

void QtCapturePicker::mouseMoveEvent(QMouseEvent* event) {
  after(state_.OnMouseMove(screenPoint(event->position()), windowAt_));
}

void QtCapturePicker::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    after(state_.OnLeftDown(screenPoint(event->position()), windowAt_));
  } else if (event->button() == Qt::RightButton || event->button() == Qt::MiddleButton) {
    after(state_.OnOtherButton());
  }
}

void QtCapturePicker::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) after(state_.OnLeftUp());
}

void QtCapturePicker::paintEvent(QPaintEvent*) {
  QPainter p(this);
  qreal dpr = devicePixelRatioF();
  // The layout is in physical pixels of the picture; paint in them.
  p.scale(1 / dpr, 1 / dpr);
  p.drawImage(0, 0, frozen_);
  PickerLayout layout = LayoutPickerFrame(state_);
  for (const Rect& band : layout.dimBands) p.fillRect(ToQt(band), QColor(0, 0, 0, kPickerDimAlpha));
  if (layout.outline) {
    p.setPen(QPen(Rgb(kPickerAccentRgb), kPickerOutlineWidth));
    p.setBrush(Qt::NoBrush);
    p.drawRect(ToQt(*layout.outline));
  }
  if (layout.labelBox) {
    p.fillRect(ToQt(*layout.labelBox), Rgb(kPickerAccentRgb));
    p.setPen(Qt::white);
    p.drawText(ToQt(*layout.labelBox), Qt::AlignCenter, QString::fromStdString(layout.labelText));
  }
  p.fillRect(ToQt(layout.hintBar), Rgb(kPickerHintBarRgb));
  p.setPen(Rgb(kPickerHintTextRgb));
  p.drawText(ToQt(layout.hintBar), Qt::AlignCenter, QString::fromStdString(layout.hintText));
}

}  // namespace halvo::host
