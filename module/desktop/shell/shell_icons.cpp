#include "desktop/shell/shell_icons.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace halvo::desktop {

void paintShellIcon(QPainter& p, ShellIcon icon, const QRectF& box, const QColor& colour) {
  const double s = std::min(box.width(), box.height());
  const QPointF o(box.center().x() - s / 2, box.center().y() - s / 2);
  auto P = [&](double x, double y) { return o + QPointF(x * s, y * s); };
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  QPen pen(colour, std::max(1.2, s * 0.09), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  auto line = [&](QPointF a, QPointF b) { p.drawLine(a, b); };
  auto circle = [&](QPointF c, double r) { p.drawEllipse(c, r * s, r * s); };
  switch (icon) {
    case ShellIcon::Search:
      circle(P(0.43, 0.43), 0.27);
      line(P(0.63, 0.63), P(0.86, 0.86));
      break;
    case ShellIcon::Tick:
      p.drawPolyline(QPolygonF{P(0.18, 0.52), P(0.41, 0.74), P(0.84, 0.28)});
      break;
    case ShellIcon::Sliders:
      for (double y : {0.27, 0.5, 0.73}) line(P(0.14, y), P(0.86, y));
      p.setBrush(colour);
      circle(P(0.34, 0.27), 0.08);
      circle(P(0.66, 0.5), 0.08);
      circle(P(0.44, 0.73), 0.08);
      break;
    case ShellIcon::Plus:
      line(P(0.5, 0.2), P(0.5, 0.8));
      line(P(0.2, 0.5), P(0.8, 0.5));
      break;
    case ShellIcon::Lock: {
      p.drawRoundedRect(QRectF(P(0.22, 0.44), P(0.78, 0.86)), s * 0.08, s * 0.08);
      QPainterPath shackle;
      shackle.moveTo(P(0.34, 0.44));
      shackle.lineTo(P(0.34, 0.32));
      shackle.arcTo(QRectF(P(0.34, 0.14), P(0.66, 0.46)), 180, -180);
      shackle.lineTo(P(0.66, 0.44));
      p.drawPath(shackle);
      break;
    }
    case ShellIcon::MinusCircle:
      circle(P(0.5, 0.5), 0.38);
      line(P(0.32, 0.5), P(0.68, 0.5));
      break;
    case ShellIcon::Sensors:
    case ShellIcon::SensorsOff:
      p.setBrush(colour);
      circle(P(0.5, 0.5), 0.08);
      p.setBrush(Qt::NoBrush);
      for (double r : {0.22, 0.38}) {
        const QRectF arc(P(0.5 - r, 0.5 - r), P(0.5 + r, 0.5 + r));
        p.drawArc(arc, -45 * 16, 90 * 16);
        p.drawArc(arc, 135 * 16, 90 * 16);
      }
      if (icon == ShellIcon::SensorsOff) line(P(0.14, 0.14), P(0.86, 0.86));
      break;
    case ShellIcon::NewRelease:
    case ShellIcon::Verified: {
      // A scalloped badge, with an exclamation (new release) or a tick (verified).
      QPolygonF badge;
      for (int i = 0; i < 16; ++i) {
        const double a = i * M_PI / 8;
        const double r = (i % 2 ? 0.36 : 0.44);
        badge << P(0.5 + r * std::cos(a), 0.5 + r * std::sin(a));
      }
      p.drawPolygon(badge);
      if (icon == ShellIcon::NewRelease) {
        line(P(0.5, 0.32), P(0.5, 0.54));
        line(P(0.5, 0.67), P(0.5, 0.68));
      } else {
        p.drawPolyline(QPolygonF{P(0.34, 0.5), P(0.46, 0.62), P(0.67, 0.4)});
      }
      break;
    }
    case ShellIcon::Logout:
      p.drawPolyline(QPolygonF{P(0.46, 0.18), P(0.18, 0.18), P(0.18, 0.82), P(0.46, 0.82)});
      line(P(0.4, 0.5), P(0.86, 0.5));
      p.drawPolyline(QPolygonF{P(0.7, 0.34), P(0.86, 0.5), P(0.7, 0.66)});
      break;
    case ShellIcon::Chevron:
      p.drawPolyline(QPolygonF{P(0.4, 0.24), P(0.66, 0.5), P(0.4, 0.76)});
      break;
  }
  p.restore();
}

void drawShellText(QPainter& p, const QRectF& box, const QString& text, const design::TextStyle& style,
                   Qt::Alignment align) {
  const QFont font = style.font();
  p.setFont(font);
  p.setPen(style.colour);
  const QString shown = QFontMetricsF(font).elidedText(text, Qt::ElideRight, std::max(0.0, box.width()));
  p.drawText(box, static_cast<int>(align) | Qt::TextSingleLine, shown);
}

double shellTextWidth(const QString& text, const design::TextStyle& style) {
  return QFontMetricsF(style.font()).horizontalAdvance(text);
}

}  // namespace halvo::desktop
