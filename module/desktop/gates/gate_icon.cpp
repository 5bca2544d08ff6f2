#include "desktop/gates/gate_icon.h"

#include <QPainter>
#include <QPainterPath>

#include "design/dq.h"

namespace halvo::desktop {

GateIcon::GateIcon(Kind kind, double size, std::optional<QColor> colour, QWidget* parent)
    : QWidget(parent), kind_(kind), colour_(colour) {
  setFixedSize(static_cast<int>(size), static_cast<int>(size));
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void GateIcon::setKind(Kind kind) {
  kind_ = kind;
  update();
}

void GateIcon::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  paint(p, kind_, rect(), colour_.value_or(design::DQ::of(this).inkFaint));
}

QIcon GateIcon::icon(Kind kind, const QColor& colour, int size) {
  QPixmap mark(size * 2, size * 2);
  mark.fill(Qt::transparent);
  QPainter p(&mark);
  p.setRenderHint(QPainter::Antialiasing);
  paint(p, kind, QRectF(0, 0, size * 2, size * 2), colour);
  p.end();
  mark.setDevicePixelRatio(2);
  return QIcon(mark);
}

void GateIcon::paint(QPainter& p, Kind kind, const QRectF& box, const QColor& colour) {
  const double s = std::min(box.width(), box.height());
  const QRectF r(box.center().x() - s / 2, box.center().y() - s / 2, s, s);
  const double u = s / 24.0;  // drawn on a 24-unit grid
  auto at = [&](double x, double y) { return QPointF(r.left() + x * u, r.top() + y * u); };
  auto rect = [&](double x, double y, double w, double h) { return QRectF(at(x, y), QSizeF(w * u, h * u)); };
  QPen pen(colour, std::max(1.2, 1.8 * u), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  switch (kind) {
    case Kind::Mail:
      p.drawRoundedRect(rect(3, 5.5, 18, 13), 2 * u, 2 * u);
      p.drawPolyline(QPolygonF{at(3.5, 6.5), at(12, 13), at(20.5, 6.5)});
      break;
    case Kind::Lock:
      p.drawRoundedRect(rect(5, 10.5, 14, 10), 2 * u, 2 * u);
      p.drawArc(rect(8, 3.5, 8, 12), 0, 180 * 16);
      p.drawLine(at(8, 9.5), at(8, 10.5));
      p.drawLine(at(16, 9.5), at(16, 10.5));
      break;
    case Kind::Key:
      p.drawEllipse(rect(3.5, 8.5, 7, 7));
      p.drawLine(at(10.5, 12), at(20.5, 12));
      p.drawLine(at(17.5, 12), at(17.5, 15.5));
      p.drawLine(at(20.5, 12), at(20.5, 15));
      break;
    case Kind::Person:
      p.drawEllipse(rect(8, 3.5, 8, 8));
      p.drawArc(rect(4.5, 13, 15, 13), 0, 180 * 16);
      break;
    case Kind::Eye:
    case Kind::EyeOff: {
      QPainterPath eye;
      eye.moveTo(at(2.5, 12));
      eye.quadTo(at(12, 3), at(21.5, 12));
      eye.quadTo(at(12, 21), at(2.5, 12));
      p.drawPath(eye);
      p.drawEllipse(rect(9, 9, 6, 6));
      if (kind == Kind::EyeOff) p.drawLine(at(4, 20), at(20, 4));
      break;
    }
    case Kind::WeChat: {
      p.setPen(Qt::NoPen);
      p.setBrush(colour);
      p.drawEllipse(rect(2, 4, 13, 11));
      p.drawEllipse(rect(10, 10, 12, 10));
      break;
    }
    case Kind::Refresh:
      p.drawArc(rect(4, 4, 16, 16), 40 * 16, 290 * 16);
      p.drawPolyline(QPolygonF{at(15, 4), at(19, 5.5), at(18, 9.5)});
      break;
    case Kind::Upload:
      p.drawLine(at(12, 4), at(12, 16));
      p.drawPolyline(QPolygonF{at(7, 9), at(12, 4), at(17, 9)});
      p.drawPolyline(QPolygonF{at(4, 15), at(4, 20), at(20, 20), at(20, 15)});
      break;
  }
}

}  // namespace halvo::desktop
