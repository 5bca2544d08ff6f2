#include "design/wax_seals.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

#include "design/box_shadow.h"
#include "design/palette.h"
#include "design/ui_scale.h"
#include "design/wax.h"

namespace halvo::design {

const WaxShape& WaxShape::at(int index) {
  static const QList<WaxShape> shapes{
      {0.5, 0, {{0.33, -0.27, 0.3, 0.94}, {-0.36, 0.26, 0.22, 0.9}, {0.3, 0.32, 0.16, 1.06}}},
      {0.46, -5, {{0.35, -0.2, 0.26, 0.92}, {-0.32, 0.3, 0.26, 0.96}, {0.24, 0.36, 0.14, 1.05}}},
      {0.38, 4, {{0.3, 0.33, 0.26, 0.9}, {-0.34, -0.28, 0.2, 1.03}}},
      {0.5, 7, {{0.38, 0.16, 0.3, 0.95}, {0.42, 0.34, 0.18, 0.88}, {-0.3, -0.3, 0.18, 1.04}}},
      {0.42, -9, {{-0.3, -0.32, 0.24, 0.92}, {0.28, 0.3, 0.24, 1.02}, {0.34, -0.24, 0.14, 0.96}}}};
  return shapes[index < 0 ? 0 : index % 5];
}

namespace {

// Turns the painter about `centre` by `degrees` (positive = clockwise on screen, as the kit
// measures; QPainter::rotate turns the same way because y points down).
void rotateAbout(QPainter& p, const QPointF& centre, double degrees) {
  p.translate(centre);
  p.rotate(degrees);
  p.translate(-centre);
}

// A letter centred at `centre` moved by `offset`.
void drawLetter(QPainter& p, const QPointF& centre, const QPointF& offset, const QString& letter, double size,
                const QColor& colour, bool italic) {
  const QFont f = ts(colour, size / ui::fontScale(), 700, italic).font();  // seals do not follow text scale
  p.setFont(f);
  p.setPen(colour);
  const QFontMetricsF fm(f);
  const QPointF c = centre + offset;
  const double w = fm.horizontalAdvance(letter);
  p.drawText(QPointF(c.x() - w / 2, c.y() - fm.height() / 2 + fm.ascent()), letter);
}

}  // namespace

void paintWaxDisk(QPainter& p, const QPointF& centre, double s, const QColor& c, int shapeIndex) {
  const WaxShape& shape = WaxShape::at(shapeIndex);
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  rotateAbout(p, centre, shape.rotation);
  p.setPen(Qt::NoPen);
  for (const WaxBubble& b : shape.bubbles) {
    p.setBrush(shade(c, b.shade));
    const double d = b.diameter * s;
    p.drawEllipse(QRectF(centre.x() + b.dx * s - d / 2, centre.y() + b.dy * s - d / 2, d, d));
  }
  const QRectF body(centre.x() - s / 2, centre.y() - s / 2, s, s);
  const double r = shape.radiusFactor * s;
  paintBoxShadow(p, body, r, {withAlpha(Qt::black, QStringLiteral("3A")), {0, 0.057 * s}, 0.2 * s, 0});
  QLinearGradient g(body.topLeft(), body.bottomRight());
  g.setColorAt(0, shade(c, 1.1));
  g.setColorAt(0.46, shade(c, 1.0));
  g.setColorAt(1, shade(c, 0.76));
  p.setBrush(g);
  p.drawRoundedRect(body, r, r);
  const double ps = 0.855 * s;
  const QRectF pool(centre.x() - ps / 2, centre.y() - ps / 2, ps, ps);
  // Alignment (-0.2, -0.4) of the pool box; the radius is a fraction of its shorter side.
  QRadialGradient rg(QPointF(centre.x() - 0.2 * ps / 2, centre.y() - 0.4 * ps / 2), 0.62 * ps);
  rg.setColorAt(0, shade(c, 0.95));
  rg.setColorAt(0.54, shade(c, 0.9));
  rg.setColorAt(1, shade(c, 1.03));
  p.setBrush(rg);
  p.drawRoundedRect(pool, shape.radiusFactor * ps, shape.radiusFactor * ps);
  const double rim = 0.87 * s;
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(withAlpha(Qt::white, QStringLiteral("30")), 0.9));
  p.drawEllipse(QRectF(centre.x() - rim / 2, centre.y() - rim / 2, rim, rim));
  p.restore();
}

void paintLetterSeal(QPainter& p, const QPointF& centre, double s, const QString& letter, double rotation) {
  const QColor c = waxColorOf(letter);
  const QString shown = letter.toUpper();
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  rotateAbout(p, centre, rotation);
  paintWaxDisk(p, centre, s, c, waxShapeOf(letter));
  if (!shown.isEmpty()) {
    const double fs = 0.46 * s;
    drawLetter(p, centre, {0, 0.03 * s}, shown, fs, shade(c, 0.52), true);
    drawLetter(p, centre, {0, 0}, shown, fs, kit::letterGold, true);
    p.setOpacity(p.opacity() * 0.5);
    drawLetter(p, centre, {-0.014 * s, -0.018 * s}, shown, fs, kit::letterHighlight, true);
  }
  p.restore();
}

void paintPouchStamp(QPainter& p, const QPointF& centre, double s, const QColor& ringColour) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  rotateAbout(p, centre, -6);
  paintWaxDisk(p, centre, s, kit::celadonWax, -1);
  const double ring = 0.84 * s;
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(withAlpha(ringColour, QStringLiteral("B8")), 1.1));
  p.drawEllipse(QRectF(centre.x() - ring / 2, centre.y() - ring / 2, ring, ring));
  const double fs = 0.44 * s;
  const QString r = QStringLiteral("R");
  drawLetter(p, centre, {0, 0.028 * s}, r, fs, shade(kit::celadonWax, 0.52), true);
  drawLetter(p, centre, {0, 0}, r, fs, kit::letterGold, true);
  p.setOpacity(p.opacity() * 0.55);
  drawLetter(p, centre, {0, -0.012 * s}, r, fs, kit::letterHighlight, true);
  p.restore();
}

void paintWaxSeal(QPainter& p, const QPointF& centre, double s, const QString& letter, const QColor& c) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  auto circle = [&](double d) { return QRectF(centre.x() - d / 2, centre.y() - d / 2, d, d); };
  p.setPen(Qt::NoPen);
  p.setBrush(withAlpha(c, QStringLiteral("26")));
  p.drawEllipse(circle(s));
  const QRectF mid = circle(0.78 * s);
  QLinearGradient g(mid.topLeft(), mid.bottomRight());
  g.setColorAt(0, c);
  g.setColorAt(1, withAlpha(c, QStringLiteral("CC")));
  p.setBrush(g);
  p.setPen(QPen(withAlpha(Qt::white, QStringLiteral("33")), 1));
  p.drawEllipse(mid);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(withAlpha(Qt::black, QStringLiteral("40")), 1));
  p.drawEllipse(circle(0.56 * s));
  drawLetter(p, centre, {0, 0}, letter, 0.3 * s, withAlpha(Qt::white, QStringLiteral("F2")), false);
  p.restore();
}

WaxPiece::WaxPiece(double size, QWidget* parent) : QWidget(parent), size_(size) {
  setFixedSize(outerSide(size), outerSide(size));
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

int WaxPiece::outerSide(double size) { return static_cast<int>(std::ceil(size * (1 + 2 * kWaxOverflow))); }

QSize WaxPiece::sizeHint() const { return size(); }

WaxDisk::WaxDisk(double size, const QColor& colour, int shape, QWidget* parent)
    : WaxPiece(size, parent), colour_(colour), shape_(shape) {}

int WaxDisk::shapeIndex() const { return shape_ < 0 ? 0 : shape_ % 5; }

void WaxDisk::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paintWaxDisk(p, QRectF(rect()).center(), size_, colour_, shape_);
}

LetterSeal::LetterSeal(const QString& letter, double size, double rotation, QWidget* parent)
    : WaxPiece(size, parent), letter_(letter), rotation_(rotation) {}

void LetterSeal::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paintLetterSeal(p, QRectF(rect()).center(), size_, letter_, rotation_);
}

PouchStamp::PouchStamp(double size, const QColor& ringColour, QWidget* parent)
    : WaxPiece(size, parent), ring_(ringColour) {}

void PouchStamp::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paintPouchStamp(p, QRectF(rect()).center(), size_, ring_);
}

WaxSeal::WaxSeal(double size, const QString& letter, const QColor& colour, QWidget* parent)
    : WaxPiece(size, parent), letter_(letter), colour_(colour) {}

void WaxSeal::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paintWaxSeal(p, QRectF(rect()).center(), size_, letter_, colour_);
}

PearMark::PearMark(const QColor& colour, QWidget* parent) : QWidget(parent), colour_(colour) {
  setFixedSize(kSide, kSide);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PearMark::setColour(const QColor& colour) {
  if (colour == colour_) return;  // repaints only when the colour changes
  colour_ = colour;
  update();
}

void PearMark::paintPear(QPainter& p, const QSizeF& size, const QColor& colour) {
  const double w = size.width();
  const double h = size.height();
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF body(w / 2 - 0.28 * w, h / 2 + 0.06 * h - 0.33 * h, 0.56 * w, 0.66 * h);
  p.setBrush(withAlpha(colour, QStringLiteral("2E")));
  p.setPen(QPen(colour, 1.4));
  p.drawEllipse(body);
  p.translate(w / 2 + 0.08 * w, h / 2 - 0.28 * h);
  p.rotate(28);
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  p.drawEllipse(QRectF(-0.11 * w, -0.06 * h, 0.22 * w, 0.12 * h));
  p.restore();
}

void PearMark::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paintPear(p, size(), colour_);
}

PouchMark::PouchMark(QWidget* parent) : QWidget(parent) {
  setFixedSize(kSide, kSide);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PouchMark::paintPouch(QPainter& p, const QPointF& c) {
  const QColor gold = kit::gold;
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  // The bag: rounder at the bottom than at the top.
  const double side = 32.24;
  const QRectF bag(c.x() - side / 2, c.y() - side / 2 + 4.16, side, side);
  const double rt = 7.28, rb = 11.44;
  QPainterPath path;
  path.moveTo(bag.left() + rt, bag.top());
  path.lineTo(bag.right() - rt, bag.top());
  path.arcTo(QRectF(bag.right() - 2 * rt, bag.top(), 2 * rt, 2 * rt), 90, -90);
  path.lineTo(bag.right(), bag.bottom() - rb);
  path.arcTo(QRectF(bag.right() - 2 * rb, bag.bottom() - 2 * rb, 2 * rb, 2 * rb), 0, -90);
  path.lineTo(bag.left() + rb, bag.bottom());
  path.arcTo(QRectF(bag.left(), bag.bottom() - 2 * rb, 2 * rb, 2 * rb), 270, -90);
  path.lineTo(bag.left(), bag.top() + rt);
  path.arcTo(QRectF(bag.left(), bag.top(), 2 * rt, 2 * rt), 180, -90);
  path.closeSubpath();
  QLinearGradient g(bag.topLeft(), bag.bottomLeft());
  g.setColorAt(0, withAlpha(gold, QStringLiteral("33")));
  g.setColorAt(1, withAlpha(gold, QStringLiteral("88")));
  p.setBrush(g);
  p.setPen(QPen(gold, 1.2));
  p.drawPath(path);
  // The ties.
  p.setPen(Qt::NoPen);
  p.setBrush(gold);
  for (double angle : {-12.0, 12.0}) {
    p.save();
    p.translate(c.x(), c.y() - 8.32);
    p.rotate(angle);
    p.drawRoundedRect(QRectF(-27.04 / 2, -3.12 / 2, 27.04, 3.12), 1.56, 1.56);
    p.restore();
  }
  // The knot and its glow.
  const QRectF knot(c.x() - 3.12, c.y() - 8.32 - 3.12, 6.24, 6.24);
  paintBoxShadow(p, knot, 3.12, {withAlpha(gold, QStringLiteral("66")), {0, 1}, 4, 0});
  p.setBrush(gold);
  p.drawEllipse(knot);
  // The spark.
  p.setBrush(kit::lightGold);
  p.drawEllipse(QRectF(c.x() + 10.4 - 2.34, c.y() - 5.2 - 2.34, 4.68, 4.68));
  p.restore();
}

void PouchMark::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paintPouch(p, QRectF(rect()).center());
}

}  // namespace halvo::design
