#include "desktop/widgets/letters_home/home_marks.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace halvo::desktop {

HomeMark::HomeMark(const QString& glyph, const QColor& colour, double size, bool active, QWidget* parent)
    : QWidget(parent), glyph_(glyph), colour_(colour), size_(size), active_(active) {
  setFixedSize(sizeHint());
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSize HomeMark::sizeHint() const { return QSize(int(std::ceil(size_)), int(std::ceil(size_))); }

void HomeMark::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  paintGlyph(p, glyph_, colour_, size_, active_);
}

void HomeMark::paintGlyph(QPainter& p, const QString& glyph, const QColor& colour, double s, bool active) {
  p.save();
  p.scale(s / 24.0, s / 24.0);  // drawn on a 24-unit grid
  QPen pen(colour, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  QColor fill = colour;
  fill.setAlphaF(active ? 0.9 : 0.16);
  const QBrush body(fill);
  p.setBrush(Qt::NoBrush);
  QPainterPath path;
  if (glyph == QLatin1String("refresh")) {
    p.drawArc(QRectF(4.5, 4.5, 15, 15), 40 * 16, 280 * 16);
    path.moveTo(19.5, 3.5);
    path.lineTo(19.2, 9.2);
    path.lineTo(13.8, 8.2);
    p.drawPath(path);
  } else if (glyph == QLatin1String("bottle")) {
    path.moveTo(10, 3);
    path.lineTo(14, 3);
    path.lineTo(14, 8);
    path.cubicTo(18, 9.5, 18.5, 12, 18.5, 14);
    path.lineTo(18.5, 19);
    path.quadTo(18.5, 21, 16.5, 21);
    path.lineTo(7.5, 21);
    path.quadTo(5.5, 21, 5.5, 19);
    path.lineTo(5.5, 14);
    path.cubicTo(5.5, 12, 6, 9.5, 10, 8);
    path.closeSubpath();
    p.setBrush(body);
    p.drawPath(path);
    p.drawLine(QPointF(8, 15), QPointF(16, 15));
  } else if (glyph == QLatin1String("bolt")) {
    path.moveTo(13.5, 2.5);
    path.lineTo(5, 13.5);
    path.lineTo(11.5, 13.5);
    path.lineTo(10.5, 21.5);
    path.lineTo(19, 10.5);
    path.lineTo(12.5, 10.5);
    path.closeSubpath();
    p.setBrush(body);
    p.drawPath(path);
  } else if (glyph == QLatin1String("star")) {
    for (int i = 0; i < 10; ++i) {
      const double a = -M_PI / 2 + i * M_PI / 5;
      const double r = i % 2 ? 4.2 : 9.5;
      const QPointF pt(12 + r * std::cos(a), 12.5 + r * std::sin(a));
      i ? path.lineTo(pt) : path.moveTo(pt);
    }
    path.closeSubpath();
    p.setBrush(body);
    p.drawPath(path);
  } else if (glyph == QLatin1String("knob")) {
    p.setBrush(body);
    p.drawEllipse(QPointF(12, 12), 7, 7);
    p.drawLine(QPointF(12, 12), QPointF(15.5, 8.5));
    for (int i = 0; i < 5; ++i) {
      const double a = M_PI * (0.75 + i * 0.375);
      p.drawPoint(QPointF(12 + 10 * std::cos(a), 12 + 10 * std::sin(a)));
    }
  } else if (glyph == QLatin1String("quill")) {
    path.moveTo(20, 3.5);
    path.cubicTo(11, 5, 7, 11, 6.5, 17.5);
    path.cubicTo(13, 17, 18.5, 12, 20, 3.5);
    p.setBrush(body);
    p.drawPath(path);
    p.drawLine(QPointF(4, 20.5), QPointF(13, 11));
  } else if (glyph == QLatin1String("sensor")) {
    p.setBrush(QBrush(colour));
    p.drawEllipse(QPointF(12, 12), 2.2, 2.2);
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(6.5, 6.5, 11, 11), 30 * 16, 120 * 16);
    p.drawArc(QRectF(6.5, 6.5, 11, 11), 210 * 16, 120 * 16);
    p.drawArc(QRectF(2.5, 2.5, 19, 19), 35 * 16, 110 * 16);
    p.drawArc(QRectF(2.5, 2.5, 19, 19), 215 * 16, 110 * 16);
  } else if (glyph == QLatin1String("eyeOff")) {
    path.moveTo(2.5, 12);
    path.quadTo(12, 3, 21.5, 12);
    path.quadTo(12, 21, 2.5, 12);
    p.setBrush(body);
    p.drawPath(path);
    p.drawEllipse(QPointF(12, 12), 3, 3);
    p.drawLine(QPointF(4, 20), QPointF(20, 4));
  } else {
    p.setBrush(body);
    p.drawRoundedRect(QRectF(4, 4, 16, 16), 4, 4);
  }
  p.restore();
}

HomeMark* homeMark(const QString& glyph, const QColor& colour, double size, bool active, QWidget* parent) {
  return new HomeMark(glyph, colour, size, active, parent);
}

}  // namespace halvo::desktop
