#include "design/disclosure_mark.h"

#include <QPainter>
#include <QPolygonF>

#include <cmath>

#include "design/dq.h"

namespace halvo::design {

DisclosureMark::DisclosureMark(bool open, double size, PaletteRole role, QWidget* parent)
    : QWidget(parent), open_(open), size_(size), role_(role), turn_(open ? 0.0 : 1.0) {
  const int side = static_cast<int>(std::ceil(size));
  setFixedSize(side, side);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  turnAnim_.setDuration(kTurnMs);
  turnAnim_.setEasingCurve(QEasingCurve::OutCubic);
  connect(&turnAnim_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    turn_ = v.toDouble();
    update();
  });
}

void DisclosureMark::setOpen(bool open) {
  if (open == open_) return;
  open_ = open;
  turnAnim_.stop();
  turnAnim_.setStartValue(turn_);
  turnAnim_.setEndValue(open ? 0.0 : 1.0);
  turnAnim_.start();
}

QPolygonF DisclosureMark::triangle(bool open, double size) {
  // An equilateral-ish triangle of about half the box, centred on it.
  const double c = size / 2, half = size * 0.26, depth = size * 0.22;
  if (open)
    return QPolygonF(QList<QPointF>{{c - half, c - depth}, {c + half, c - depth}, {c, c + depth + 1}});
  return QPolygonF(QList<QPointF>{{c - depth, c - half}, {c - depth, c + half}, {c + depth + 1, c}});
}

void DisclosureMark::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor colour = DQ::of(this).role(role_);
  QPen pen(colour, 1.2);
  pen.setJoinStyle(Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(colour);
  if (turn_ <= 0.0 || turn_ >= 1.0) {
    p.drawPolygon(triangle(turn_ <= 0.0, size_));
    return;
  }
  // Between the two: the open triangle turned counter-clockwise about the box's centre.
  const double c = size_ / 2;
  p.translate(c, c);
  p.rotate(-90.0 * turn_);
  p.translate(-c, -c);
  p.drawPolygon(triangle(true, size_));
}

}  // namespace halvo::design
