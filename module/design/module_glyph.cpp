#include "design/module_glyph.h"

#include <QPainterPath>

#include <algorithm>

#include "design/palette.h"

namespace halvo::design {

namespace {

// Angles here are the kit's: degrees clockwise from the positive x axis on screen.
// QPainterPath counts counter-clockwise, so both signs flip.
void arc(QPainterPath& path, QPointF c, double r, double start, double sweep, bool move = true) {
  const QRectF box(c.x() - r, c.y() - r, 2 * r, 2 * r);
  if (move) path.arcMoveTo(box, -start);
  path.arcTo(box, -start, -sweep);
}

QPainterPath polyline(std::initializer_list<QPointF> points, bool closed = false) {
  QPainterPath path;
  bool first = true;
  for (const QPointF& pt : points) {
    if (first)
      path.moveTo(pt);
    else
      path.lineTo(pt);
    first = false;
  }
  if (closed) path.closeSubpath();
  return path;
}

// The knot "R" on a 120-unit grid, scaled by k.
QPainterPath knotLetter(double k) {
  auto P = [k](double x, double y) { return QPointF(x * k, y * k); };
  QPainterPath path;
  path.moveTo(P(41, 97));
  path.lineTo(P(41, 27));
  path.cubicTo(P(67, 21), P(85, 35), P(81, 52));
  path.cubicTo(P(77, 68), P(57, 70), P(41, 68));
  path.moveTo(P(54, 69));
  path.cubicTo(P(63, 79), P(70, 89), P(76, 98));
  return path;
}

const char* const kIds[] = {"diary",  "ledger",  "knot",    "todo",    "screen", "growth",
                            "review", "folder",  "answer",  "tag",     "timer",  "theme",
                            "scan",   "harbor",  "profile", "message", "notify", "feedback",
                            "report", "contact", "lock",    "seal",    "about"};

}  // namespace

double GlyphPainter::strokeWidthFor(double width) { return std::max(0.075 * width, 1.4); }

bool GlyphPainter::known(const QString& id) {
  return std::any_of(std::begin(kIds), std::end(kIds), [&](const char* n) { return id == QLatin1String(n); });
}

void GlyphPainter::paint(QPainter& p, const QSizeF& size) const {
  const double S = size.width();
  if (S <= 0) return;
  const double sw = strokeWidthFor(S);
  auto P = [S](double x, double y) { return QPointF(x * S, y * S); };
  auto R = [S](double l, double t, double r, double b) {
    return QRectF(QPointF(l * S, t * S), QPointF(r * S, b * S));
  };

  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  const QPen line(colour, sw, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(line);
  p.setBrush(Qt::NoBrush);
  auto stroke = [&](const QPainterPath& path) { p.strokePath(path, line); };
  auto dot = [&](QPointF c, double r) {
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(c, r, r);
    p.setPen(line);
    p.setBrush(Qt::NoBrush);
  };
  auto circle = [&](QPointF c, double r) { p.drawEllipse(c, r, r); };

  if (id == QLatin1String("diary")) {
    p.drawRect(R(0.16, 0.128, 0.84, 0.744));
    p.drawLine(P(0.32, 0.42), P(0.68, 0.42));
    p.drawLine(P(0.32, 0.62), P(0.62, 0.62));
  } else if (id == QLatin1String("ledger")) {
    circle(P(0.5, 0.6), 0.27 * S);
    p.drawLine(P(0.37, 0.29), P(0.63, 0.29));
    p.drawLine(P(0.39, 0.29), P(0.45, 0.42));
    p.drawLine(P(0.61, 0.29), P(0.55, 0.42));
  } else if (id == QLatin1String("knot")) {
    const double k = S / 120;
    stroke(knotLetter(k));
    dot(QPointF(55 * k, 67 * k), 8 * k);
  } else if (id == QLatin1String("todo")) {
    p.drawRect(R(0.16, 0.16, 0.84, 0.84));
    stroke(polyline({P(0.3, 0.52), P(0.45, 0.67), P(0.72, 0.36)}));
  } else if (id == QLatin1String("screen")) {
    QPainterPath path = polyline({P(0.16, 0.34), P(0.16, 0.16), P(0.34, 0.16)});
    path.addPath(polyline({P(0.66, 0.16), P(0.84, 0.16), P(0.84, 0.34)}));
    path.addPath(polyline({P(0.84, 0.66), P(0.84, 0.84), P(0.66, 0.84)}));
    path.addPath(polyline({P(0.34, 0.84), P(0.16, 0.84), P(0.16, 0.66)}));
    stroke(path);
  } else if (id == QLatin1String("growth")) {
    stroke(polyline({P(0.16, 0.84), P(0.36, 0.56), P(0.6, 0.68), P(0.84, 0.224)}));
  } else if (id == QLatin1String("review")) {
    QPainterPath path;
    arc(path, P(0.5, 0.5), 0.3 * S, 45, 288);
    stroke(path);
  } else if (id == QLatin1String("folder")) {
    stroke(polyline({P(0.16, 0.3), P(0.42, 0.3), P(0.5, 0.42), P(0.84, 0.42), P(0.84, 0.84), P(0.16, 0.84)},
                    true));
  } else if (id == QLatin1String("answer")) {
    stroke(polyline({P(0.5, 0.24), P(0.5, 0.84)}));
    stroke(polyline({P(0.5, 0.24), P(0.16, 0.36), P(0.16, 0.872), P(0.5, 0.84)}));
    stroke(polyline({P(0.5, 0.24), P(0.84, 0.36), P(0.84, 0.872), P(0.5, 0.84)}));
  } else if (id == QLatin1String("tag")) {
    stroke(polyline(
        {P(0.16, 0.34), P(0.34, 0.16), P(0.84, 0.16), P(0.84, 0.84), P(0.34, 0.84), P(0.16, 0.66)}, true));
  } else if (id == QLatin1String("timer")) {
    stroke(polyline({P(0.16, 0.16), P(0.84, 0.16), P(0.5, 0.5), P(0.84, 0.84), P(0.16, 0.84), P(0.5, 0.5)},
                    true));
  } else if (id == QLatin1String("theme")) {
    circle(P(0.5, 0.5), 0.3 * S);
    QPainterPath half;
    half.moveTo(P(0.5, 0.5));
    arc(half, P(0.5, 0.5), 0.3 * S, -90, 180, false);
    half.closeSubpath();
    p.fillPath(half, colour);
  } else if (id == QLatin1String("scan")) {
    p.drawRect(R(0.16, 0.16, 0.84, 0.84));
    p.drawLine(P(0.256, 0.5), P(0.744, 0.5));
  } else if (id == QLatin1String("harbor")) {
    circle(P(0.5, 0.28), 0.09 * S);
    p.drawLine(P(0.5, 0.37), P(0.5, 0.84));
    p.drawLine(P(0.28, 0.6), P(0.72, 0.6));
  } else if (id == QLatin1String("profile")) {
    circle(P(0.5, 0.36), 0.15 * S);
    QPainterPath path;
    arc(path, P(0.5, 0.94), 0.3 * S, 207, 126);
    stroke(path);
  } else if (id == QLatin1String("message")) {
    QPainterPath path;
    arc(path, P(0.5, 0.46), 0.3 * S, 27, 153);
    path.lineTo(P(0.3, 0.84));
    path.lineTo(P(0.52, 0.78));
    stroke(path);
  } else if (id == QLatin1String("notify")) {
    QPainterPath path;
    arc(path, P(0.5, 0.44), 0.26 * S, 180, 180);
    path.lineTo(P(0.8, 0.74));
    path.lineTo(P(0.2, 0.74));
    path.closeSubpath();
    stroke(path);
  } else if (id == QLatin1String("feedback")) {
    p.drawLine(P(0.16, 0.36), P(0.84, 0.36));
    p.drawLine(P(0.16, 0.6), P(0.64, 0.6));
  } else if (id == QLatin1String("report")) {
    p.drawLine(P(0.5, 0.22), P(0.5, 0.6));
    dot(P(0.5, 0.76), 0.9 * sw);
  } else if (id == QLatin1String("contact")) {
    p.drawRect(R(0.16, 0.26, 0.84, 0.74));
    stroke(polyline({P(0.16, 0.26), P(0.5, 0.56), P(0.84, 0.26)}));
  } else if (id == QLatin1String("lock")) {
    p.drawRect(R(0.27, 0.47, 0.73, 0.82));
    QPainterPath path;
    arc(path, P(0.5, 0.47), 0.245 * S, 180, 180);
    stroke(path);
    dot(P(0.5, 0.62), 0.05 * S);
  } else if (id == QLatin1String("seal")) {
    p.drawRect(R(0.16, 0.22, 0.84, 0.76));
    stroke(polyline({P(0.16, 0.22), P(0.5, 0.5), P(0.84, 0.22)}));
    dot(P(0.5, 0.64), 0.1 * S);
  } else if (id == QLatin1String("about")) {
    circle(P(0.5, 0.5), 0.34 * S);
    p.drawLine(P(0.5, 0.42), P(0.5, 0.66));
    dot(P(0.5, 0.32), 0.8 * sw);
  } else {
    p.drawRect(R(0.16, 0.16, 0.46, 0.46));
    p.drawRect(R(0.54, 0.16, 0.84, 0.46));
    p.drawRect(R(0.16, 0.54, 0.46, 0.84));
    p.drawRect(R(0.54, 0.54, 0.84, 0.84));
  }
  p.restore();
}

ModuleGlyph::ModuleGlyph(const QString& id, const QColor& colour, double size, QWidget* parent)
    : QWidget(parent), painter_{id, colour} {
  const int side = static_cast<int>(std::ceil(size));
  setFixedSize(side, side);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ModuleGlyph::setGlyph(const QString& id, const QColor& colour) {
  const GlyphPainter next{id, colour};
  if (!next.shouldRepaint(painter_)) return;
  painter_ = next;
  update();
}

void ModuleGlyph::paintEvent(QPaintEvent*) {
  QPainter p(this);
  painter_.paint(p, QSizeF(size()));
}

void KnotPainter::paint(QPainter& p, const QSizeF& size) const {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(size.width() / kUnits, size.height() / kUnits);
  p.strokePath(knotLetter(1), QPen(kit::gold, 10, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  QPainterPath knot;
  knot.moveTo(56, 67);
  knot.cubicTo(QPointF(65, 65), QPointF(71, 71), QPointF(69, 79));
  p.strokePath(knot, QPen(QColor(0xE8, 0xA8, 0x7C), 7.5, Qt::SolidLine, Qt::RoundCap));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xEA, 0x9A, 0x5E));
  p.drawEllipse(QPointF(55, 67), 8.5, 8.5);
  p.restore();
}

KnotMark::KnotMark(QWidget* parent) : QWidget(parent) {
  setFixedSize(kSize, kSize);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void KnotMark::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setOpacity(kOpacity);
  KnotPainter().paint(p, QSizeF(size()));
}

}  // namespace halvo::design
