#include "desktop/shell/ball_placeholder.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "core/platform/clock.h"
#include "core/platform/one_shot.h"

namespace halvo {

BallPlaceholder::BallPlaceholder(Clock* clock, BallGestures gestures, QWidget* parent)
    : QWidget(parent), clock_(clock ? clock : Clock::system()), gestures_(std::move(gestures)) {
  setObjectName(QStringLiteral("FloatingBall"));
  setAttribute(Qt::WA_TranslucentBackground);
  setCursor(Qt::PointingHandCursor);
}

BallPlaceholder::~BallPlaceholder() = default;

void BallPlaceholder::setLook(const BallLook& look) {
  if (look == look_) return;
  look_ = look;
  update();
}

void BallPlaceholder::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(4, 4, -4, -4);
  const QPointF centre = box.center();
  p.translate(centre);
  p.scale(look_.scale, look_.scale);
  p.translate(-centre);
  if (look_.aura) {
    QColor ring = look_.secondary.isValid() ? look_.secondary : QColor(0xE8, 0xC4, 0x6B);
    ring.setAlphaF(0.55f);
    p.setPen(QPen(ring, 3));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(box.adjusted(-2, -2, 2, 2));
  }
  QLinearGradient fill(box.topLeft(), box.bottomRight());
  fill.setColorAt(0, look_.theme.isValid() ? look_.theme : QColor(0xD9, 0xA4, 0x41));
  fill.setColorAt(1, look_.secondary.isValid() ? look_.secondary : QColor(0xE8, 0xC4, 0x6B));
  p.setPen(Qt::NoPen);
  p.setBrush(fill);
  p.drawEllipse(box.adjusted(3, 3, -3, -3));
  p.setPen(Qt::white);
  QFont f = font();
  f.setPixelSize(22);
  f.setBold(true);
  p.setFont(f);
  p.drawText(box, Qt::AlignCenter, QStringLiteral("禾"));
  if (look_.pending) {
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(QColor(0xE0, 0x5D, 0x4A));
    p.drawEllipse(QPointF(box.right() - 8, box.top() + 8), 6, 6);
  }
}

void BallPlaceholder::cancelTimers() {
  tapTimer_.reset();
  longPressTimer_.reset();
}

void BallPlaceholder::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) {
    cancelTimers();
    call(gestures_.rightClick);
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  pressed_ = true;
  dragging_ = false;
  longPressed_ = false;
  pressAt_ = event->position().toPoint();
  longPressTimer_ = startOneShot(*clock_, kLongPress, [this] {
    if (!pressed_ || dragging_) return;
    longPressed_ = true;
    tapTimer_.reset();
    call(gestures_.longPress);
  });
}

void BallPlaceholder::mouseMoveEvent(QMouseEvent* event) {
  if (!pressed_ || dragging_ || longPressed_) return;
  if ((event->position().toPoint() - pressAt_).manhattanLength() < kDragSlop) return;
  dragging_ = true;
  cancelTimers();
  call(gestures_.dragStart);
}

void BallPlaceholder::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::MiddleButton) {
    call(gestures_.middleClick);
    return;
  }
  if (event->button() != Qt::LeftButton || !pressed_) return;
  pressed_ = false;
  longPressTimer_.reset();
  if (dragging_ || longPressed_) return;
  if (secondTap_) {
    secondTap_ = false;
    tapTimer_.reset();
    call(gestures_.doubleTap);
    return;
  }
  // A tap counts once no second one follows within the double-tap window.
  tapTimer_ = startOneShot(*clock_, kDoubleTapWindow, [this] { call(gestures_.tap); });
}

void BallPlaceholder::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // The second press of a double click: its release is the double tap.
  secondTap_ = true;
  pressed_ = true;
  dragging_ = false;
  longPressed_ = false;
  pressAt_ = event->position().toPoint();
}

}  // namespace halvo
