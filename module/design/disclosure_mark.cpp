#include "design/disclosure_mark.h"

#include <QPainter>
#include <QPolygonF>

#include <cmath>

#include "design/dq.h"

namespace halvo::design {

DisclosureMark::DisclosureMark(bool open, double size, PaletteRole role, QWidget* parent)
    : QWidget(parent), open_(open), size_(size), role_(role) {
  const int side = static_cast<int>(std::ceil(size));
  setFixedSize(side, side);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void DisclosureMark::setOpen(bool open) {
  if (open == open_) return;
  open_ = open;
  update();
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
  p.drawPolygon(triangle(open_, size_));
}

}  // namespace halvo::design
