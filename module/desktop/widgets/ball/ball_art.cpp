#include "desktop/widgets/ball/ball_art.h"

#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmapCache>

#include <algorithm>
#include <cmath>

#include "core/platform/clock.h"
#include "core/platform/one_shot.h"
#include "design/motion.h"
#include "design/palette.h"

namespace halvo::desktop {

namespace {

constexpr double kPi = 3.14159265358979323846;

QColor alpha(QColor c, double a) {
  c.setAlphaF(static_cast<float>(a));
  return c;
}

// Grid point (X, Y) of a 100 x 100 grid laid over `r`.
QPointF g(const QRectF& r, double x, double y) {
  return {r.left() + x * r.width() / 100, r.top() + y * r.height() / 100};
}

QPainterPath circlePath(QPointF c, double radius) {
  QPainterPath p;
  p.addEllipse(c, radius, radius);
  return p;
}

QPainterPath ellipsePath(QPointF c, double rx, double ry) {
  QPainterPath p;
  p.addEllipse(c, rx, ry);
  return p;
}

QPainterPath triangle(const QRectF& r, QPointF a, QPointF b, QPointF c) {
  QPainterPath p;
  p.moveTo(g(r, a.x(), a.y()));
  p.lineTo(g(r, b.x(), b.y()));
  p.lineTo(g(r, c.x(), c.y()));
  p.closeSubpath();
  return p;
}

QPainterPath roundRect(QPointF a, QPointF b, double radius) {
  QPainterPath p;
  p.addRoundedRect(QRectF(a, b).normalized(), radius, radius);
  return p;
}

// A tuft of the mascot: from (49, 15) out to its tip and back; `mirror` reflects it about X = 50.
QPainterPath tuft(const QRectF& r, double e, bool mirror, bool standing) {
  auto at = [&](double x, double y) { return g(r, mirror ? 100 - x : x, y); };
  QPainterPath p;
  p.moveTo(at(49, 15));
  if (standing) {
    p.cubicTo(at(41, 15), at(35, 10), at(31, 3));
    p.cubicTo(at(39, 1), at(47, 8), at(49, 15));
  } else {
    p.cubicTo(at(41, 15), at(35, e + 7), at(31, e));
    p.cubicTo(at(39, e - 2), at(47, 7), at(49, 15));
  }
  p.closeSubpath();
  return p;
}

QPainterPath mascot(const QRectF& r, bool standing) {
  const double w = r.width();
  QPainterPath body =
      standing ? ellipsePath(g(r, 50, 54), 0.31 * w, 0.335 * r.height()) : circlePath(g(r, 50, 56), 0.36 * w);
  const double spikeBase = standing ? 29 : 28;
  const double spikeTop = standing ? 7 : 6;
  const double e = standing ? 3 : 2;
  QPainterPath shape = body.united(triangle(r, {47.5, spikeBase}, {50, spikeTop}, {52.5, spikeBase}));
  shape = shape.united(tuft(r, e, false, standing)).united(tuft(r, e, true, standing));
  const double footR = (standing ? 0.085 : 0.105) * w;
  const double fx = standing ? 41 : 36, fy = standing ? 97 : 93;
  shape = shape.united(circlePath(g(r, fx, fy), footR)).united(circlePath(g(r, 100 - fx, fy), footR));
  return shape;
}

double bezierTiming(const QEasingCurve& curve, double t) {
  return curve.valueForProgress(std::clamp(t, 0.0, 1.0));
}

}  // namespace

QColor mixBall(const QColor& a, const QColor& b, double t) { return design::mixColor(a, b, t); }

double easeOutCurve(double t) {
  static const QEasingCurve c = design::motion::easeOut();
  return bezierTiming(c, t);
}
double easeInOutCurve(double t) {
  static const QEasingCurve c = design::motion::easeInOut();
  return bezierTiming(c, t);
}
double easeInOutCubicCurve(double t) {
  static const QEasingCurve c = design::motion::cubic(0.645, 0.045, 0.355, 1);
  return bezierTiming(c, t);
}

const std::array<DesktopBallStyle, 4>& desktopBallStyles() {
  static const std::array<DesktopBallStyle, 4> styles{{
      {"头像 · 一", "默认头像 1", "assets/images/p1.jpg"},
      {"头像 · 二", "默认头像 2", "assets/images/p2.jpg"},
      {"头像 · 三", "默认头像 3", "assets/images/p3.jpg"},
      {"头像 · 四", "默认头像 4", "assets/images/p4.jpg"},
  }};
  return styles;
}

QString ballAssetOf(int style) {
  if (style < 0 || style > 3) return {};
  return QString::fromUtf8(desktopBallStyles()[static_cast<size_t>(style)].asset);
}

QSizeF BallSilhouette::artOf(int style) {
  switch (style) {
    case 1:
      return {64, 64};
    case 2:
      return {60, 66};
    case 3:
      return {68, 62};
    case 4:
      return {62, 66};
    case 5:
      return {60, 68};
    default:
      return {62, 64};
  }
}

QRectF BallSilhouette::artRect(int style, double factor) {
  const QSizeF s = artOf(style) * factor;
  return {kFace / 2 - s.width() / 2, kFace / 2 - s.height() / 2, s.width(), s.height()};
}

QPainterPath BallSilhouette::pathOf(int style, const QRectF& r) {
  const double w = r.width();
  QPainterPath p;
  switch (style) {
    case 1: {
      const double s = std::min(r.width(), r.height());
      p.setFillRule(Qt::OddEvenFill);
      p.addEllipse(r.center(), 0.46 * s, 0.46 * s);
      p.addEllipse(r.center(), 0.30 * s, 0.30 * s);
      return p;
    }
    case 2: {
      QPainterPath head = circlePath(g(r, 50, 59), 0.37 * w);
      return head.united(triangle(r, {16, 36}, {29, 3}, {48, 27}))
          .united(triangle(r, {84, 36}, {71, 3}, {52, 27}));
    }
    case 3: {
      p.setFillRule(Qt::WindingFill);
      p.addPath(triangle(r, {50, 0}, {30, 13}, {70, 13}));
      p.addPath(roundRect(g(r, 8, 13), g(r, 92, 25), 0.045 * w));
      p.addPath(roundRect(g(r, 8, 75), g(r, 92, 87), 0.045 * w));
      p.addPath(roundRect(g(r, 16, 25), g(r, 84, 75), 0.02 * w));
      return p;
    }
    case 4:
      return mascot(r, false);
    case 5:
      return mascot(r, true);
    default: {
      static const double seg[10][6] = {{56, 16, 66, 9, 72, 5},   {80, 1, 88, 8, 81, 18},
                                        {77, 24, 73, 27, 72, 33}, {88, 42, 96, 56, 95, 70},
                                        {94, 86, 78, 97, 50, 97}, {22, 97, 6, 86, 5, 70},
                                        {4, 56, 12, 42, 28, 33},  {27, 27, 23, 24, 19, 18},
                                        {12, 8, 20, 1, 28, 5},    {34, 9, 44, 16, 50, 20}};
      p.setFillRule(Qt::WindingFill);
      p.moveTo(g(r, 50, 20));
      for (const auto& s : seg) p.cubicTo(g(r, s[0], s[1]), g(r, s[2], s[3]), g(r, s[4], s[5]));
      p.closeSubpath();
      return p;
    }
  }
}

QPainterPath BallSilhouette::squarePath(double side, double radius) {
  QPainterPath p;
  p.addRoundedRect(QRectF(kFace / 2 - side / 2, kFace / 2 - side / 2, side, side), radius, radius);
  return p;
}

void paintSparkle(QPainter& p, QPointF c, const QColor& colour, double radius) {
  QPainterPath star;
  for (int i = 0; i < 8; ++i) {
    const double a = (i * 45.0 - 90.0) * kPi / 180;
    const double d = i % 2 == 0 ? radius : 0.34 * radius;
    const QPointF v(c.x() + d * std::cos(a), c.y() + d * std::sin(a));
    if (i == 0) {
      star.moveTo(v);
    } else {
      star.lineTo(v);
    }
  }
  star.closeSubpath();
  p.fillPath(star, colour);
}

void paintCategoryIcon(QPainter& p, ContextIcon icon, QPointF c, double size) {
  p.save();
  p.translate(c.x() - size / 2, c.y() - size / 2);
  p.scale(size / 24, size / 24);  // drawn on a 24-unit box
  QPen pen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  switch (icon) {
    case ContextIcon::Code:
      p.drawPolyline(QPolygonF({{8, 7}, {3, 12}, {8, 17}}));
      p.drawPolyline(QPolygonF({{16, 7}, {21, 12}, {16, 17}}));
      p.drawLine(QPointF(13.5, 5), QPointF(10.5, 19));
      break;
    case ContextIcon::Description:
      p.drawRoundedRect(QRectF(5, 3, 14, 18), 2, 2);
      p.drawLine(QPointF(8.5, 9), QPointF(15.5, 9));
      p.drawLine(QPointF(8.5, 13), QPointF(15.5, 13));
      p.drawLine(QPointF(8.5, 17), QPointF(12.5, 17));
      break;
    case ContextIcon::Public:
      p.drawEllipse(QPointF(12, 12), 9, 9);
      p.drawEllipse(QPointF(12, 12), 4, 9);
      p.drawLine(QPointF(3, 12), QPointF(21, 12));
      break;
    case ContextIcon::Terminal:
      p.drawRoundedRect(QRectF(3, 4, 18, 16), 2.5, 2.5);
      p.drawPolyline(QPolygonF({{7, 9}, {10, 12}, {7, 15}}));
      p.drawLine(QPointF(12, 15.5), QPointF(17, 15.5));
      break;
    case ContextIcon::Videocam:
      p.drawRoundedRect(QRectF(3, 7, 12, 10), 2, 2);
      p.drawPolygon(QPolygonF({{15, 11}, {21, 7.5}, {21, 16.5}, {15, 13}}));
      break;
    case ContextIcon::ChatBubble: {
      QPainterPath b;
      b.addRoundedRect(QRectF(3, 4, 18, 13), 3.5, 3.5);
      b.moveTo(8, 17);
      b.lineTo(7, 21);
      b.lineTo(12, 17);
      p.drawPath(b.simplified());
      break;
    }
    case ContextIcon::Folder:
      p.drawPolygon(QPolygonF({{3, 6}, {9, 6}, {11, 8.5}, {21, 8.5}, {21, 19}, {3, 19}}));
      break;
    case ContextIcon::Brush:
      p.drawLine(QPointF(20, 4), QPointF(11, 13));
      p.setBrush(Qt::white);
      p.drawEllipse(QPointF(8, 16.5), 3.5, 3.5);
      p.drawLine(QPointF(5, 20), QPointF(4, 21));
      break;
    case ContextIcon::PlayCircle:
      p.drawEllipse(QPointF(12, 12), 9, 9);
      p.setBrush(Qt::white);
      p.drawPolygon(QPolygonF({{10, 8.5}, {15.5, 12}, {10, 15.5}}));
      break;
    case ContextIcon::SportsEsports:
      p.drawRoundedRect(QRectF(2.5, 7, 19, 11), 5.5, 5.5);
      p.drawLine(QPointF(6.5, 12.5), QPointF(10, 12.5));
      p.drawLine(QPointF(8.25, 10.75), QPointF(8.25, 14.25));
      p.setBrush(Qt::white);
      p.drawEllipse(QPointF(16, 11), 0.9, 0.9);
      p.drawEllipse(QPointF(18, 14), 0.9, 0.9);
      break;
    case ContextIcon::Apps:
      p.setPen(Qt::NoPen);
      p.setBrush(Qt::white);
      for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) p.drawRoundedRect(QRectF(4 + x * 6.5, 4 + y * 6.5, 3.5, 3.5), 1, 1);
      break;
  }
  p.restore();
}

QRectF BallFacePainter::rect() const {
  return BallSilhouette::artRect(style, square ? 1.0 : 1.0 + 0.05 * breath);
}

void BallFacePainter::paintIcon(QPainter& p) const {
  if (!icon) return;
  const QRectF r = rect();
  paintCategoryIcon(p, *icon, QPointF(42, 42), 0.52 * std::min(r.width(), r.height()));
}

void BallFacePainter::paint(QPainter& p) const {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  const QPointF c(42, 42);
  const QRectF r = rect();
  const double w = r.width();
  const QPainterPath path =
      square ? BallSilhouette::squarePath(squareSize, cornerRadius) : BallSilhouette::pathOf(style, r);
  const QRectF b = path.boundingRect();
  QLinearGradient fill(b.topLeft(), b.bottomRight());
  if (mascotColours()) {
    fill.setColorAt(0, QColor(0xFF, 0xC4, 0x70));
    fill.setColorAt(0.45, QColor(0xF4, 0x9B, 0x37));
    fill.setColorAt(1, QColor(0xE8, 0x86, 0x2A));
  } else {
    fill.setColorAt(0, mixBall(themeColor, Qt::white, hovered ? 0.3 : 0.16));
    fill.setColorAt(0.52, themeColor);
    fill.setColorAt(1, secondaryColor);
  }
  p.save();
  if (style == 1) {
    p.translate(c);
    p.rotate(-14);  // anticlockwise on screen
    p.translate(-c);
  }
  p.fillPath(path, fill);
  // The gloss: filling the path itself keeps it inside the silhouette, no clip needed.
  QLinearGradient gloss(QPointF(0, b.top()), QPointF(0, b.top() + 0.66 * b.height()));
  gloss.setColorAt(0, alpha(Qt::white, hovered ? 0.28 : 0.17));
  gloss.setColorAt(1, alpha(Qt::white, 0));
  p.fillPath(path, gloss);
  const QColor outline =
      mascotColours() ? QColor(0x8F, 0x5A, 0x28) : mixBall(secondaryColor, Qt::black, 0.34);
  p.strokePath(path, QPen(outline, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.restore();

  if (icon) {
    paintIcon(p);
    p.restore();
    return;
  }
  if (style == 1) {
    const double s = std::min(r.width(), r.height());
    paintSparkle(p, QPointF(c.x() - 0.34 * s, c.y() + 0.14 * s), mixBall(secondaryColor, Qt::black, 0.45),
                 0.15 * s);
    paintSparkle(p, QPointF(c.x() + 0.5 * s, c.y() - 0.1 * s), themeColor, 0.1 * s);
    p.restore();
    return;
  }
  p.setClipPath(path);
  p.setPen(Qt::NoPen);
  switch (style) {
    case 2: {
      const QColor pink(0xF3, 0xB3, 0xA6);
      p.fillPath(triangle(r, {24, 31}, {29.5, 11}, {42, 26}), pink);
      p.fillPath(triangle(r, {76, 31}, {70.5, 11}, {58, 26}), pink);
      for (const double ex : {40.0, 60.0}) {
        const QPointF eye = g(r, ex, 53);
        p.fillPath(circlePath(eye, 0.105 * w), mixBall(secondaryColor, Qt::black, 0.6));
        p.fillPath(circlePath(eye + QPointF(-0.034 * w, -0.038 * w), 0.03 * w), Qt::white);
      }
      p.fillPath(triangle(r, {50, 67}, {45.5, 62}, {54.5, 62}), QColor(0xE3, 0x8B, 0x84));
      p.fillPath(ellipsePath(g(r, 31, 66), 0.065 * w, 0.038 * w), pink);
      p.fillPath(ellipsePath(g(r, 69, 66), 0.065 * w, 0.038 * w), pink);
      QPainterPath leaf;
      leaf.moveTo(g(r, 50, 24));
      leaf.cubicTo(g(r, 43, 22), g(r, 40, 15), g(r, 43, 8));
      leaf.cubicTo(g(r, 50, 10), g(r, 52, 17), g(r, 50, 24));
      p.fillPath(leaf, QColor(0x7C, 0xB3, 0x4A));
      break;
    }
    case 3: {
      const QColor ink = mixBall(secondaryColor, Qt::black, 0.34);
      p.fillPath(roundRect(g(r, 16, 25), g(r, 84, 75), 0.02 * w), alpha(Qt::white, 0.55));
      p.fillPath(roundRect(g(r, 30, 31), g(r, 35, 67), 0.02 * w), ink);
      p.fillPath(roundRect(g(r, 40, 31), g(r, 45, 55), 0.02 * w), ink);
      p.fillPath(roundRect(g(r, 58, 56), g(r, 71, 69), 0.028 * w), QColor(0xC9, 0x5B, 0x4A));
      break;
    }
    case 4:
    case 5: {
      const bool standing = style == 5;
      const double footR = (standing ? 0.085 : 0.105) * w;
      const double fx = standing ? 41 : 36, fy = standing ? 97 : 93;
      p.fillPath(circlePath(g(r, fx, fy), footR), QColor(0xFF, 0xF2, 0xDE));
      p.fillPath(circlePath(g(r, 100 - fx, fy), footR), QColor(0xFF, 0xF2, 0xDE));
      const QColor green(0x7C, 0xB3, 0x4A);
      p.fillPath(triangle(r, {47.5, 28}, {50, standing ? 7.0 : 6.0}, {52.5, 28}), green);
      const double e = standing ? 3 : 2;
      p.fillPath(tuft(r, e, false, false), green);
      p.fillPath(tuft(r, e, true, false), green);
      const double u = 0.29 * w;
      const QPointF f = g(r, 50, standing ? 57 : 59);
      p.fillPath(circlePath(f, u), QColor(0xFF, 0xF7, 0xE8));
      QPainterPath fringe;
      fringe.addRect(
          QRectF(QPointF(f.x() - 1.05 * u, f.y() - u), QPointF(f.x() + 1.05 * u, f.y() - 0.3 * u)));
      for (const double j : {-0.58, 0.0, 0.58})
        fringe.addEllipse(QPointF(f.x() + j * u, f.y() - 0.36 * u), 0.34 * u, 0.34 * u);
      fringe.setFillRule(Qt::WindingFill);
      p.fillPath(fringe, QColor(0xF4, 0x9B, 0x37));
      for (const int side : {-1, 1}) {
        const QPointF eye(f.x() + side * 0.35 * u, f.y() + 0.04 * u);
        p.fillPath(circlePath(eye, 0.092 * w), QColor(0x5A, 0x34, 0x18));
        p.fillPath(circlePath(eye + QPointF(-0.028 * w, -0.032 * w), 0.027 * w), Qt::white);
        p.fillPath(ellipsePath(QPointF(f.x() + side * 0.63 * u, f.y() + 0.3 * u), 0.058 * w, 0.034 * w),
                   QColor(0xF7, 0xA9, 0x8F));
      }
      QPainterPath mouth;
      mouth.moveTo(f.x() - 0.042 * w, f.y() + 0.36 * u);
      mouth.quadTo(f.x(), f.y() + 0.36 * u + 0.05 * w, f.x() + 0.042 * w, f.y() + 0.36 * u);
      p.strokePath(mouth, QPen(QColor(0xB8, 0x4A, 0x38), 0.028 * w, Qt::SolidLine, Qt::RoundCap));
      break;
    }
    default: {
      const QColor k = mixBall(secondaryColor, Qt::black, 0.58);
      p.fillPath(roundRect(g(r, 29, 29.5), g(r, 71, 35.5), 0.024 * w), k);
      p.fillPath(circlePath(g(r, 27.5, 32.5), 0.042 * w), k);
      p.fillPath(circlePath(g(r, 72.5, 32.5), 0.042 * w), k);
      paintSparkle(p, g(r, 50, 64), Qt::white, 0.17 * w);
      break;
    }
  }
  p.restore();
}

namespace {

// The picture scaled to cover a `side` x `side` box and cut to the circle inscribed in it, at
// `dpr` device pixels per logical one; the last one made is kept for the next frames.
QPixmap roundAvatar(const QPixmap& picture, double side, qreal dpr) {
  static qint64 key = 0;
  static double keptSide = 0;
  static qreal keptDpr = 0;
  static QPixmap kept;
  if (!kept.isNull() && key == picture.cacheKey() && keptSide == side && keptDpr == dpr) return kept;
  const int px = std::max(1, static_cast<int>(std::ceil(side * dpr)));
  QPixmap out(px, px);
  out.fill(Qt::transparent);
  {
    QPainter q(&out);
    q.setRenderHint(QPainter::Antialiasing);
    q.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath circle;
    circle.addEllipse(QRectF(0, 0, px, px));
    q.setClipPath(circle);
    const QSizeF pic = picture.size();
    const double cover = std::max(px / pic.width(), px / pic.height());
    const QSizeF drawn = pic * cover;
    q.drawPixmap(QRectF(QPointF((px - drawn.width()) / 2, (px - drawn.height()) / 2), drawn), picture,
                 QRectF(picture.rect()));
  }
  key = picture.cacheKey();
  keptSide = side;
  keptDpr = dpr;
  kept = out;
  return kept;
}

}  // namespace

void paintBallFace(QPainter& p, const BallFacePainter& face, const QPixmap& avatar) {
  BallFacePainter under = face;
  const bool hasPreset = !ballAssetOf(face.style).isEmpty();
  // The icon goes over the picture: under it, the avatar would hide it.
  if (hasPreset) under.icon.reset();
  // A round picture covers the art but for the bits of its silhouette that reach past the
  // circle (a pouch's knots, ears, corners), which showed as small dark bumps around the ball:
  // the art is drawn only while there is no picture.
  const bool covered = hasPreset && !avatar.isNull() && !face.square;
  if (!covered) under.paint(p);
  if (!hasPreset) return;
  if (face.icon) under.icon = face.icon;
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const double side = face.square ? face.squareSize : 66.0;
  const double scale = 1 + 0.025 * face.breath;
  p.translate(42, 42);
  p.scale(scale, scale);
  const QRectF box(-side / 2, -side / 2, side, side);
  QPainterPath clip;
  if (face.square) {
    clip.addRoundedRect(box, face.cornerRadius, face.cornerRadius);
  } else {
    clip.addEllipse(box);
  }
  if (!avatar.isNull() && side > 0.5 && !face.square) {
    // The round picture is cut once and kept: each frame only draws it, at most 2.5 % larger.
    const qreal dpr = (p.device() ? p.device()->devicePixelRatioF() : 1.0) * 1.25;
    p.drawPixmap(box, roundAvatar(avatar, side, dpr), QRectF());
  } else if (!avatar.isNull() && side > 0.5) {
    p.save();
    p.setClipPath(clip);
    const QSizeF pic = avatar.deviceIndependentSize();
    const double cover = std::max(side / pic.width(), side / pic.height());
    const QSizeF drawn = pic * cover;
    p.drawPixmap(QRectF(QPointF(-drawn.width() / 2, -drawn.height() / 2), drawn), avatar,
                 QRectF(avatar.rect()));
    p.restore();
  }
  if (side > 0.5) p.strokePath(clip, QPen(QColor(0x3C, 0x3C, 0x3C), 1.6));
  p.restore();
  if (face.icon) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // A soft shade under the white icon keeps it readable over any picture.
    const QRectF r = face.rect();
    const double s = 0.52 * std::min(r.width(), r.height());
    QRadialGradient shade(QPointF(42, 42), s * 0.85);
    shade.setColorAt(0, QColor(0, 0, 0, 110));
    shade.setColorAt(1, QColor(0, 0, 0, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(shade);
    p.drawEllipse(QPointF(42, 42), s * 0.85, s * 0.85);
    face.paintIcon(p);
    p.restore();
  }
}

double AuraPainter::kOf(QSizeF artSize) {
  const double r = std::max(artSize.width(), artSize.height()) / 2 * 1.42;
  return r > 39 ? 39 / r : 1.0;
}

void AuraPainter::paint(QPainter& p, QSizeF box) const {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  const QPointF c(box.width() / 2, box.height() / 2);
  const double k = kOf(artSize);
  struct Arc {
    double f, width;
    QColor colour;
    double start, sweep;
  };
  const double t = progress;
  const Arc arcs[] = {{1.16, 2.2, innerColor, 2 * kPi * t, 0.2 * 2 * kPi},
                      {1.29, 1.7, middleColor, -2 * kPi * t * 0.72, 0.15 * 2 * kPi},
                      {1.42, 1.1, outerColor, 2 * kPi * t * 1.35 + kPi, 0.1 * 2 * kPi}};
  const double deg = 180 / kPi;
  for (const Arc& a : arcs) {
    const double rx = artSize.width() / 2 * a.f * k, ry = artSize.height() / 2 * a.f * k;
    const QRectF e(c.x() - rx, c.y() - ry, 2 * rx, 2 * ry);
    QPainterPath path;
    path.arcMoveTo(e, -a.start * deg);
    path.arcTo(e, -a.start * deg, -a.sweep * deg);
    p.strokePath(path, QPen(a.colour, a.width, Qt::SolidLine, Qt::RoundCap));
  }
  p.restore();
}

double PulsePainter::growthOf(QSizeF artSize) {
  const double a = std::max(artSize.width(), artSize.height());
  return (39 - a / 2) / (a / 2);
}

double PulsePainter::ringWidth(double progress, double delay) {
  const double d = progress - delay;
  if (!(d > 0 && d < 1)) return 0;
  const double w = (1 - d) * 6;
  return w > 0.35 ? w : 0;
}

double PulsePainter::arcWidth(double progress) {
  const double w = (1 - progress) * 2.2;
  return w > 0.3 ? w : 0;
}

void PulsePainter::paint(QPainter& p, QSizeF box) const {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(Qt::NoBrush);
  const QPointF c(box.width() / 2, box.height() / 2);
  const double gr = growthOf(artSize);
  for (const double delay : {0.0, 0.34}) {
    const double width = ringWidth(progress, delay);
    if (width <= 0) continue;
    const QSizeF s = artSize * (1 + easeOutCurve(progress - delay) * gr);
    p.setPen(QPen(ringColor, width));
    p.drawEllipse(c, s.width() / 2, s.height() / 2);
  }
  const double aw = arcWidth(progress);
  if (aw > 0) {
    const QSizeF s = artSize * (1 + 0.28 * gr);
    const QRectF e(c.x() - s.width() / 2, c.y() - s.height() / 2, s.width(), s.height());
    const double deg = 180 / kPi;
    const double start = 3 * kPi * progress - kPi / 2;
    QPainterPath path;
    path.arcMoveTo(e, -start * deg);
    path.arcTo(e, -start * deg, -1.1938 * deg);
    p.strokePath(path, QPen(arcColor, aw, Qt::SolidLine, Qt::FlatCap));
  }
  p.restore();
}

double DotMatrixPainter::dotRadius(double progress, int i) {
  return 1.5 + 1.5 * (0.45 + 0.55 * std::sin(2 * kPi * (progress - 0.25 * i)));
}

void DotMatrixPainter::paint(QPainter& p, QSizeF box) const {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  const QPointF c(box.width() / 2, box.height() / 2);
  p.setPen(QPen(Qt::white, 1.4));
  p.setBrush(Qt::NoBrush);
  const double ring = 0.46 * box.width();
  p.drawEllipse(c, ring, ring);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xE0, 0x5D, 0x4A));
  const QPointF offsets[] = {{-3.4, -3.4}, {3.4, -3.4}, {-3.4, 3.4}, {3.4, 3.4}};
  for (int i = 0; i < 4; ++i) {
    const double r = dotRadius(progress, i);
    p.drawEllipse(c + offsets[i], r, r);
  }
  p.restore();
}

BallAvatar::BallAvatar(Clock* clock, std::function<void()> changed, Loader loader)
    : clock_(clock ? clock : Clock::system()),
      changed_(std::move(changed)),
      loader_(loader ? std::move(loader) : Loader(&BallAvatar::loadFromAssets)) {}

BallAvatar::~BallAvatar() = default;

QPixmap BallAvatar::loadFromAssets(const QString& asset) {
  QPixmap pm;
  if (asset.isEmpty()) return pm;
  if (QPixmapCache::find(asset, &pm)) return pm;
  if (pm.load(QStringLiteral(":/") + asset)) QPixmapCache::insert(asset, pm);
  return pm;
}

void BallAvatar::setAsset(const QString& asset) {
  if (asset == asset_ && (!picture_.isNull() || armed_ || retries_ > 0)) return;
  asset_ = asset;
  retries_ = 0;
  armed_ = false;  // a timer already running stays; it reloads the new asset
  load();
}

void BallAvatar::load() {
  picture_ = asset_.isEmpty() ? QPixmap() : loader_(asset_);
  if (changed_) changed_();
  if (picture_.isNull() && !asset_.isEmpty()) armRetry();
}

void BallAvatar::armRetry() {
  if (armed_ || retries_ >= kMaxRetries) return;
  armed_ = true;
  retryTimer_ = startOneShot(*clock_, kRetryStep * (retries_ + 1), [this] {
    QPixmapCache::remove(asset_);
    ++retries_;
    armed_ = false;
    load();
  });
}

}  // namespace halvo::desktop
