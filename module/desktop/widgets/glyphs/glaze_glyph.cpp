#include "desktop/widgets/glyphs/glaze_glyph.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>

#include <cmath>
#include <initializer_list>

#include "design/palette.h"

namespace halvo::desktop {

namespace {

constexpr double kPi = 3.14159265358979323846;

QColor withOpacity(QColor c, double a) {
  c.setAlphaF(static_cast<float>(a));
  return c;
}

// A rounded rectangle, added clockwise on screen (top edge left to right first), so that a
// clockwise shape inside it merges with it under the non-zero rule.
void rr(QPainterPath& path, double x, double y, double w, double h, double r) {
  const double d = 2 * r;
  path.moveTo(x + r, y);
  path.lineTo(x + w - r, y);
  path.arcTo(QRectF(x + w - d, y, d, d), 90, -90);
  path.lineTo(x + w, y + h - r);
  path.arcTo(QRectF(x + w - d, y + h - d, d, d), 0, -90);
  path.lineTo(x + r, y + h);
  path.arcTo(QRectF(x, y + h - d, d, d), 270, -90);
  path.lineTo(x, y + r);
  path.arcTo(QRectF(x, y, d, d), 180, -90);
  path.closeSubpath();
}

// A circle of diameter d, added clockwise on screen from 3 o'clock.
void circle(QPainterPath& path, double d, double x, double y) {
  const QRectF box(x - d / 2, y - d / 2, d, d);
  path.arcMoveTo(box, 0);
  path.arcTo(box, 0, -360);
  path.closeSubpath();
}

void poly(QPainterPath& path, std::initializer_list<QPointF> points, bool closed = true) {
  auto it = points.begin();
  path.moveTo(*it);
  for (++it; it != points.end(); ++it) path.lineTo(*it);
  if (closed) path.closeSubpath();
}

void line(QPainterPath& path, double x1, double y1, double x2, double y2) {
  path.moveTo(x1, y1);
  path.lineTo(x2, y2);
}

// An arc of the circle of diameter d about (50, 50): from angle `from`, sweeping `sweep`, both
// in radians measured clockwise on screen from the positive x axis.
void arc(QPainterPath& path, double d, double from, double sweep) {
  const QRectF box(50 - d / 2, 50 - d / 2, d, d);
  const double deg = 180.0 / kPi;
  path.arcMoveTo(box, -from * deg);
  path.arcTo(box, -from * deg, -sweep * deg);
}

}  // namespace

QColor glazeUp(const QColor& c, double t) { return design::mixColor(c, QColor(255, 255, 255), t); }
QColor glazeDown(const QColor& c, double t) { return design::mixColor(c, QColor(0, 0, 0), t); }

double GlazePainter::sideFor(GlyphId glyph, double w) { return (isStroked(glyph) ? 0.66 : 0.62) * w; }

QColor GlazePainter::baseColor() const {
  if (active) return color;
  return design::mixColor(color, dark ? QColor(0x9A, 0xA0, 0xA0) : QColor(0x8C, 0x8C, 0x86), 0.52);
}

QPainterPath GlazePainter::pathOf(GlyphId glyph) {
  QPainterPath p;
  p.setFillRule(Qt::WindingFill);  // check and coin switch to even-odd below
  switch (glyph) {
    case GlyphId::jianxia:
      p.moveTo(42, 22);
      p.cubicTo(34, 18, 27, 8, 22, 10);
      p.cubicTo(14, 13, 30, 26, 24, 36);
      p.cubicTo(12, 46, 6, 58, 8, 70);
      p.cubicTo(10, 88, 30, 96, 50, 96);
      p.cubicTo(70, 96, 90, 88, 92, 70);
      p.cubicTo(94, 58, 88, 46, 76, 36);
      p.cubicTo(70, 26, 86, 13, 78, 10);
      p.cubicTo(73, 8, 66, 18, 58, 22);
      p.cubicTo(54, 24.5, 46, 24.5, 42, 22);
      p.closeSubpath();
      break;
    case GlyphId::grid:
      rr(p, 9, 9, 38, 38, 9);
      rr(p, 53, 9, 38, 38, 9);
      rr(p, 9, 53, 38, 38, 9);
      rr(p, 53, 53, 38, 38, 9);
      break;
    case GlyphId::quill:
      p.moveTo(18, 86);
      p.cubicTo(20, 74, 22, 62, 30, 52);
      p.cubicTo(40, 38, 50, 24, 62, 16);
      p.cubicTo(70, 10, 78, 5, 84, 9);
      p.cubicTo(89, 14, 86, 26, 80, 36);
      p.cubicTo(72, 50, 58, 64, 44, 74);
      p.cubicTo(36, 80, 30, 86, 26, 90);
      p.closeSubpath();
      break;
    case GlyphId::check:
      p.setFillRule(Qt::OddEvenFill);
      rr(p, 12, 12, 76, 76, 18);
      poly(p, {{27, 53}, {40, 66}, {75, 29}, {83, 38}, {40, 82}, {19, 61}});
      break;
    case GlyphId::coin:
      p.setFillRule(Qt::OddEvenFill);
      circle(p, 76, 50, 50);
      p.addRect(QRectF(39.5, 39.5, 21, 21));
      break;
    case GlyphId::stairs:
      poly(p, {{10, 86}, {10, 64}, {34, 64}, {34, 44}, {58, 44}, {58, 24}, {84, 24}, {84, 86}});
      break;
    case GlyphId::stack:
      poly(p, {{22, 24}, {88, 17}, {88, 43}, {22, 50}});
      poly(p, {{14, 54}, {80, 47}, {80, 75}, {14, 82}});
      break;
    case GlyphId::card:
      rr(p, 23, 12, 54, 76, 10);
      poly(p, {{50, 30},
               {56, 46},
               {73, 46},
               {59, 56},
               {64, 72},
               {50, 62},
               {36, 72},
               {41, 56},
               {27, 46},
               {44, 46}});
      break;
    case GlyphId::hourglass:
      rr(p, 22, 8, 56, 12, 5);
      rr(p, 22, 80, 56, 12, 5);
      poly(p, {{30, 22}, {70, 22}, {52, 50}, {70, 78}, {30, 78}, {48, 50}});
      break;
    case GlyphId::link:
      circle(p, 44, 36, 50);
      circle(p, 44, 64, 50);
      break;
    case GlyphId::leaf:
      p.moveTo(50, 92);
      p.cubicTo(16, 72, 22, 30, 50, 10);
      p.cubicTo(78, 30, 84, 72, 50, 92);
      p.closeSubpath();
      break;
    case GlyphId::ripple:
      circle(p, 18, 50, 50);
      arc(p, 48, -0.9, 2.4);
      arc(p, 48, 2.24, 2.4);
      arc(p, 72, -0.7, 2);
      arc(p, 72, 2.44, 2);
      break;
    case GlyphId::book:
      rr(p, 16, 12, 12, 76, 4);
      p.moveTo(28, 18);
      p.cubicTo(46, 10, 68, 10, 86, 16);
      p.lineTo(86, 84);
      p.cubicTo(68, 78, 46, 76, 28, 82);
      p.closeSubpath();
      break;
    case GlyphId::sail:
      poly(p, {{46, 8}, {46, 60}, {16, 60}});
      poly(p, {{54, 22}, {54, 60}, {82, 60}});
      p.moveTo(10, 66);
      p.cubicTo(22, 94, 78, 94, 90, 66);
      p.closeSubpath();
      break;
    case GlyphId::spark:
      rr(p, 12, 14, 76, 50, 16);
      poly(p, {{32, 62}, {27, 86}, {52, 64}});
      break;
    case GlyphId::bottle:
      rr(p, 41, 8, 18, 16, 4);
      p.moveTo(38, 26);
      p.lineTo(62, 26);
      p.lineTo(62, 38);
      p.cubicTo(62, 44, 80, 46, 80, 60);
      p.cubicTo(80, 80, 68, 93, 50, 93);
      p.cubicTo(32, 93, 20, 80, 20, 60);
      p.cubicTo(20, 46, 38, 44, 38, 38);
      p.closeSubpath();
      break;
    case GlyphId::person:
      circle(p, 36, 50, 32);
      p.moveTo(12, 92);
      p.cubicTo(12, 70, 30, 56, 50, 56);
      p.cubicTo(70, 56, 88, 70, 88, 92);
      p.closeSubpath();
      break;
    case GlyphId::pen:
      poly(p, {{14, 86}, {26, 74}, {74, 26}, {86, 38}, {38, 86}, {26, 98}});
      poly(p, {{74, 20}, {80, 14}, {92, 26}, {86, 32}});
      break;
    case GlyphId::frame:
      rr(p, 14, 20, 72, 60, 8);
      poly(p, {{24, 66}, {40, 48}, {52, 62}, {64, 46}, {78, 66}});
      break;
    case GlyphId::clipboard:
      rr(p, 19, 18, 62, 74, 11);
      rr(p, 36, 8, 28, 15, 6);
      break;
    case GlyphId::pulse:
      poly(p, {{6, 50}, {24, 50}, {32, 26}, {44, 76}, {56, 34}, {64, 50}, {94, 50}}, false);
      break;
    case GlyphId::wave:
      p.moveTo(6, 62);
      p.cubicTo(20, 70, 36, 62, 50, 56);
      p.cubicTo(64, 50, 80, 44, 94, 50);
      p.moveTo(6, 40);
      p.cubicTo(18, 30, 34, 28, 47, 32);
      break;
    case GlyphId::window:
      rr(p, 12, 16, 76, 68, 9);
      line(p, 12, 34, 88, 34);
      line(p, 50, 34, 50, 84);
      break;
    case GlyphId::tray:
      p.moveTo(10, 62);
      p.lineTo(32, 62);
      p.lineTo(38, 86);
      p.lineTo(62, 86);
      p.lineTo(68, 62);
      p.lineTo(90, 62);
      p.cubicTo(90, 36, 72, 20, 50, 20);
      p.cubicTo(28, 20, 10, 36, 10, 62);
      p.closeSubpath();
      break;
    case GlyphId::knob:
      circle(p, 72, 50, 50);
      break;
    case GlyphId::refresh:
      arc(p, 64, 0.7, 5);
      poly(p, {{78, 26}, {80, 44}, {62, 42}}, false);
      break;
    case GlyphId::close:
      line(p, 28, 28, 72, 72);
      line(p, 72, 28, 28, 72);
      break;
    case GlyphId::confirm:
      poly(p, {{22, 52}, {42, 72}, {78, 30}}, false);
      break;
    case GlyphId::chevron:
      poly(p, {{38, 26}, {64, 50}, {38, 74}}, false);
      break;
    case GlyphId::star:
      poly(p, {{50, 12},
               {61, 40},
               {91, 42},
               {67, 61},
               {75, 90},
               {50, 73},
               {25, 90},
               {33, 61},
               {9, 42},
               {39, 40}});
      break;
    case GlyphId::eye:
    case GlyphId::eyeOff:
      p.moveTo(8, 50);
      p.cubicTo(28, 28, 72, 28, 92, 50);
      p.cubicTo(72, 72, 28, 72, 8, 50);
      p.closeSubpath();
      if (glyph == GlyphId::eye) {
        circle(p, 30, 50, 50);
      } else {
        line(p, 18, 82, 82, 18);
      }
      break;
    case GlyphId::tune:
      line(p, 14, 34, 86, 34);
      line(p, 14, 66, 86, 66);
      circle(p, 22, 34, 34);
      circle(p, 22, 66, 66);
      break;
    case GlyphId::search:
      circle(p, 52, 42, 42);
      line(p, 62, 62, 88, 88);
      break;
    case GlyphId::bolt:
      poly(p, {{56, 8}, {26, 54}, {46, 54}, {40, 92}, {74, 42}, {52, 42}});
      break;
    case GlyphId::sensor:
      circle(p, 24, 50, 50);
      arc(p, 52, -0.8, 2.2);
      arc(p, 52, 2.34, 2.2);
      arc(p, 80, -0.6, 1.8);
      arc(p, 80, 2.54, 1.8);
      break;
    case GlyphId::phone:
      rr(p, 30, 6, 40, 88, 12);
      line(p, 44, 14, 56, 14);
      break;
    case GlyphId::info:
      circle(p, 72, 50, 50);
      line(p, 50, 28, 50, 32);
      line(p, 50, 42, 50, 66);
      break;
    case GlyphId::arrowUp:
      line(p, 50, 84, 50, 18);
      poly(p, {{24, 44}, {50, 18}, {76, 44}}, false);
      break;
  }
  return p;
}

std::optional<QPainterPath> GlazePainter::inkOf(GlyphId glyph) {
  QPainterPath p;
  p.setFillRule(Qt::WindingFill);
  switch (glyph) {
    case GlyphId::jianxia:
      rr(p, 26, 27, 48, 9, 4.5);
      circle(p, 12, 25, 31.5);
      circle(p, 12, 75, 31.5);
      return p;
    case GlyphId::quill:
      poly(p, {{30, 74}, {72, 32}, {78, 38}, {36, 80}});
      return p;
    case GlyphId::stack:
      rr(p, 24, 32, 58, 4, 2);
      rr(p, 16, 62, 58, 4, 2);
      return p;
    case GlyphId::card:
      rr(p, 31, 20, 38, 5, 2.5);
      return p;
    case GlyphId::hourglass:
      poly(p, {{42, 26}, {58, 26}, {52, 42}});
      return p;
    case GlyphId::book:
      rr(p, 38, 24, 40, 5, 2.5);
      rr(p, 38, 40, 40, 5, 2.5);
      return p;
    case GlyphId::sail:
      poly(p, {{46, 24}, {30, 52}, {34, 56}, {50, 28}});
      return p;
    case GlyphId::spark:
      circle(p, 16, 50, 39);
      return p;
    case GlyphId::bottle:
      rr(p, 34, 52, 32, 22, 4);
      return p;
    case GlyphId::person:
      circle(p, 16, 50, 32);
      return p;
    case GlyphId::tray:
      rr(p, 38, 32, 24, 5, 2.5);
      rr(p, 34, 44, 32, 5, 2.5);
      return p;
    case GlyphId::knob:
      rr(p, 46, 20, 8, 24, 4);
      return p;
    default:
      return std::nullopt;
  }
}

void GlazePainter::paintPlate(QPainter& p, double w) const {
  QPainterPath plate;
  plate.addRoundedRect(QRectF(0, 0, w, w), 0.29 * w, 0.29 * w);
  const double b = active ? 0.2 : 0.085;
  QLinearGradient fill(QPointF(0, 0), QPointF(w, w));
  fill.setColorAt(0, withOpacity(dark ? glazeUp(color, 0.18) : color, 1.25 * b));
  fill.setColorAt(1, withOpacity(dark ? glazeUp(color, 0.06) : glazeDown(color, 0.10), 0.7 * b));
  p.fillPath(plate, fill);
  p.save();
  p.setClipPath(plate);
  QLinearGradient sheen(QPointF(0, 0), QPointF(0.35 * w, w));
  sheen.setColorAt(0, withOpacity(Qt::white, dark ? 0.07 : 0.30));
  sheen.setColorAt(0.45, withOpacity(Qt::white, dark ? 0.02 : 0.10));
  sheen.setColorAt(1, withOpacity(Qt::white, 0));
  p.fillPath(plate, sheen);
  p.restore();
  QPainterPath rim;
  rim.addRoundedRect(QRectF(0.5, 0.5, w - 1, w - 1), 0.29 * w, 0.29 * w);
  p.strokePath(rim, QPen(withOpacity(color, active ? 0.42 : 0.20), 1.0));
}

void GlazePainter::paint(QPainter& p, double w) const {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  const bool stroked = isStroked(glyph);
  if (plate) paintPlate(p, w);
  const QColor c = baseColor();
  const double s = sideFor(glyph, w);
  const double pad = (w - s) / 2;
  // The ramp's end points are taken in the design box (after the transform below), so on a
  // small view it runs over the box's upper-left part and the rest takes the dark end.
  QLinearGradient ramp(QPointF(pad, pad), QPointF(pad + s, pad + s));
  ramp.setColorAt(0, glazeUp(c, active ? 0.42 : 0.30));
  ramp.setColorAt(0.55, c);
  ramp.setColorAt(1, glazeDown(c, active ? 0.22 : 0.14));
  p.translate(pad, pad);
  p.scale(s / 100, s / 100);
  const QPainterPath path = pathOf(glyph);
  if (stroked) {
    p.strokePath(path, QPen(QBrush(ramp), strokeWidthOf(glyph), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  } else {
    p.fillPath(path, withOpacity(glazeDown(c, 0.3), 0.3));
    p.save();
    p.setClipPath(path);
    p.fillPath(path, ramp);
    QLinearGradient gloss(QPointF(0, 0), QPointF(0, 62));
    gloss.setColorAt(0, withOpacity(Qt::white, active ? 0.34 : 0.20));
    gloss.setColorAt(1, withOpacity(Qt::white, 0));
    p.fillPath(path, gloss);
    if (const auto ink = inkOf(glyph)) p.fillPath(*ink, withOpacity(glazeUp(c, dark ? 0.62 : 0.78), 0.55));
    p.restore();
    p.strokePath(path,
                 QPen(withOpacity(glazeDown(c, 0.34), 0.42), 1.6, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
  }
  p.restore();
}

GlazeView::GlazeView(GlyphId glyph, const QColor& color, double size, bool active, bool dark, bool plate,
                     QWidget* parent)
    : QWidget(parent) {
  painter_ = {glyph, color, active, plate, dark};
  const int side = static_cast<int>(std::ceil(size));
  setFixedSize(side, side);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void GlazeView::replace(const GlazePainter& next) {
  const bool repaint = next.shouldRepaint(painter_);
  painter_ = next;
  if (repaint) {
    ++repaints_;
    update();
  }
}

void GlazeView::setGlyph(GlyphId glyph, const QColor& color) {
  GlazePainter next = painter_;
  next.glyph = glyph;
  next.color = color;
  replace(next);
}

void GlazeView::setActive(bool active) {
  GlazePainter next = painter_;
  next.active = active;
  replace(next);
}

void GlazeView::setDark(bool dark) {
  GlazePainter next = painter_;
  next.dark = dark;
  replace(next);
}

void GlazeView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  painter_.paint(p, width());
}

QPixmap glazePixmap(const GlazePainter& painter, int size, qreal dpr) {
  QPixmap pm(QSize(size, size) * dpr);
  pm.setDevicePixelRatio(dpr);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  painter.paint(p, size);
  return pm;
}

}  // namespace halvo::desktop
