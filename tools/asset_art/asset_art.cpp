// Draws the app module's packaged pictures with QPainter: the app icon, the vellum pouch and
// the four preset avatars. Deterministic, so a rerun reproduces the committed files.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <numbers>
#include <cstdio>

namespace {

QImage canvas(int w, int h, bool alpha) {
  QImage img(w, h, alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
  img.fill(alpha ? Qt::transparent : Qt::white);
  return img;
}

void waxDisc(QPainter& p, QPointF c, double r, QColor wax) {
  QPainterPath blob;
  const int n = 14;
  for (int i = 0; i <= n; ++i) {
    const double a = 2 * std::numbers::pi * i / n;
    const double rr = r * (1 + 0.06 * std::sin(5 * a) + 0.03 * std::cos(3 * a));
    const QPointF pt(c.x() + rr * std::cos(a), c.y() + rr * std::sin(a));
    if (i == 0)
      blob.moveTo(pt);
    else
      blob.lineTo(pt);
  }
  QRadialGradient g(c - QPointF(r * 0.3, r * 0.35), r * 1.3);
  g.setColorAt(0, wax.lighter(135));
  g.setColorAt(1, wax.darker(125));
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.drawPath(blob);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(wax.darker(140), r * 0.08));
  p.drawEllipse(c, r * 0.62, r * 0.62);
}

// A stalk of grain bending under its ears: the 禾 of the brand, drawn, not written.
void grainStalk(QPainter& p, QPointF base, double h, QColor colour) {
  QPen stem(colour, h * 0.045, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(stem);
  p.setBrush(Qt::NoBrush);
  QPainterPath path;
  path.moveTo(base);
  path.cubicTo(base + QPointF(0, -h * 0.5), base + QPointF(h * 0.05, -h * 0.85),
               base + QPointF(h * 0.28, -h * 0.92));
  p.drawPath(path);
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  for (int i = 0; i < 5; ++i) {
    const double t = 0.45 + 0.1 * i;
    const QPointF at = base + QPointF(h * 0.05 * t * t * 4, -h * t);
    for (int side : {-1, 1}) {
      p.save();
      p.translate(at);
      p.rotate(side * 38.0 + 8);
      p.drawEllipse(QPointF(side * h * 0.07, -h * 0.02), h * 0.07, h * 0.028);
      p.restore();
    }
  }
  // Leaves at the foot.
  p.setPen(QPen(colour, h * 0.035, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(base + QPointF(0, -h * 0.2), base + QPointF(-h * 0.2, -h * 0.34));
  p.drawLine(base + QPointF(0, -h * 0.26), base + QPointF(h * 0.2, -h * 0.4));
}

QImage appIcon() {
  const int s = 256;
  QImage img = canvas(s, s, true);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient bg(0, 0, s, s);
  bg.setColorAt(0, QColor(0xFB, 0xF3, 0xE2));
  bg.setColorAt(1, QColor(0xEE, 0xD9, 0xB0));
  p.fillRect(img.rect(), bg);
  // The letter: a cream sheet with its flap.
  const QRectF sheet(44, 70, 168, 124);
  p.setPen(QPen(QColor(0xC9, 0xA0, 0x63), 4));
  p.setBrush(QColor(0xFF, 0xFB, 0xF2));
  p.drawRoundedRect(sheet, 12, 12);
  QPainterPath flap;
  flap.moveTo(sheet.topLeft() + QPointF(4, 4));
  flap.lineTo(sheet.center().x(), sheet.top() + 72);
  flap.lineTo(sheet.topRight() + QPointF(-4, 4));
  p.setBrush(Qt::NoBrush);
  p.drawPath(flap);
  grainStalk(p, QPointF(92, 186), 118, QColor(0x7F, 0x9A, 0x83));
  waxDisc(p, QPointF(sheet.center().x(), sheet.top() + 78), 26, QColor(0xB0, 0x39, 0x2E));
  return img;
}

QImage pouch() {
  // 44 x 49.06 at four times.
  const int w = 176, h = 196;
  QImage img = canvas(w, h, true);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath bag;
  bag.moveTo(58, 54);
  bag.cubicTo(20, 80, 10, 150, 34, 176);
  bag.cubicTo(56, 196, 120, 196, 142, 176);
  bag.cubicTo(166, 150, 156, 80, 118, 54);
  bag.closeSubpath();
  QLinearGradient vellum(0, 50, w, h);
  vellum.setColorAt(0, QColor(0xF8, 0xEE, 0xD8));
  vellum.setColorAt(1, QColor(0xE2, 0xC9, 0x9A));
  p.setPen(QPen(QColor(0xB8, 0x93, 0x5A), 3));
  p.setBrush(vellum);
  p.drawPath(bag);
  // The gathered neck and its ruffle.
  QPainterPath ruffle;
  ruffle.moveTo(58, 54);
  ruffle.cubicTo(40, 30, 58, 12, 72, 26);
  ruffle.cubicTo(80, 8, 96, 8, 104, 26);
  ruffle.cubicTo(118, 12, 136, 30, 118, 54);
  ruffle.closeSubpath();
  p.drawPath(ruffle);
  p.setPen(QPen(QColor(0xB0, 0x39, 0x2E), 7, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(54, 56), QPointF(122, 56));
  p.drawLine(QPointF(112, 58), QPointF(128, 84));
  p.setPen(QPen(QColor(0xB8, 0x93, 0x5A, 120), 2));
  for (int i = 0; i < 3; ++i) p.drawLine(QPointF(66 + 22 * i, 76), QPointF(60 + 26 * i, 168));
  waxDisc(p, QPointF(88, 128), 22, QColor(0xB0, 0x39, 0x2E));
  return img;
}

struct AvatarArt {
  QColor top, bottom, figure, detail;
  int motif;  // 0 cat, 1 sprout, 2 moon, 3 hills
};

QImage avatar(const AvatarArt& a) {
  const int s = 256;
  QImage img = canvas(s, s, false);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient bg(0, 0, 0, s);
  bg.setColorAt(0, a.top);
  bg.setColorAt(1, a.bottom);
  p.fillRect(img.rect(), bg);
  p.setPen(Qt::NoPen);
  switch (a.motif) {
    case 0: {  // a round cat face
      p.setBrush(a.figure);
      QPainterPath ears;
      ears.moveTo(70, 120);
      ears.lineTo(78, 48);
      ears.lineTo(124, 92);
      ears.moveTo(186, 120);
      ears.lineTo(178, 48);
      ears.lineTo(132, 92);
      p.drawPath(ears);
      p.drawEllipse(QPointF(128, 146), 80, 70);
      p.setBrush(a.detail);
      p.drawEllipse(QPointF(100, 140), 9, 12);
      p.drawEllipse(QPointF(156, 140), 9, 12);
      p.drawEllipse(QPointF(128, 166), 7, 5);
      p.setPen(QPen(a.detail, 3, Qt::SolidLine, Qt::RoundCap));
      for (int side : {-1, 1})
        for (int k = 0; k < 2; ++k)
          p.drawLine(QPointF(128 + side * 34, 168 + k * 10), QPointF(128 + side * 76, 160 + k * 18));
      break;
    }
    case 1: {  // a sprout from a pot
      p.setBrush(a.detail);
      p.drawRoundedRect(QRectF(86, 170, 84, 60), 10, 10);
      p.setPen(QPen(a.figure, 8, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(128, 172), QPointF(128, 100));
      p.setPen(Qt::NoPen);
      p.setBrush(a.figure);
      for (int side : {-1, 1}) {
        p.save();
        p.translate(128, 104);
        p.rotate(side * -35.0);
        p.drawEllipse(QPointF(side * 38, 0), 40, 20);
        p.restore();
      }
      break;
    }
    case 2: {  // a crescent moon and stars
      p.setBrush(a.figure);
      QPainterPath moon;
      moon.addEllipse(QPointF(120, 128), 70, 70);
      QPainterPath bite;
      bite.addEllipse(QPointF(154, 104), 62, 62);
      p.drawPath(moon.subtracted(bite));
      p.setBrush(a.detail);
      for (const QPointF& star : {QPointF(186, 70), QPointF(200, 170), QPointF(160, 206)})
        p.drawEllipse(star, 6, 6);
      break;
    }
    default: {  // hills under a sun
      p.setBrush(a.detail);
      p.drawEllipse(QPointF(170, 90), 34, 34);
      p.setBrush(a.figure.lighter(115));
      QPainterPath far;
      far.moveTo(0, 190);
      far.cubicTo(60, 120, 120, 130, 256, 180);
      far.lineTo(256, 256);
      far.lineTo(0, 256);
      p.drawPath(far);
      p.setBrush(a.figure);
      QPainterPath near;
      near.moveTo(0, 230);
      near.cubicTo(90, 170, 170, 190, 256, 214);
      near.lineTo(256, 256);
      near.lineTo(0, 256);
      p.drawPath(near);
      break;
    }
  }
  return img;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: halvo_asset_art <images-folder>\n");
    return 2;
  }
  const QDir out(QString::fromLocal8Bit(argv[1]));
  bool ok = out.exists();
  ok = ok && appIcon().save(out.filePath("app_icon.png"), "PNG");
  ok = ok && pouch().save(out.filePath("pouch_velin.png"), "PNG");
  const AvatarArt avatars[] = {
      {QColor(0xF6, 0xE3, 0xC4), QColor(0xE9, 0xC4, 0x8E), QColor(0xFF, 0xF8, 0xEC), QColor(0x5A, 0x46, 0x3A),
       0},
      {QColor(0xDD, 0xEF, 0xE6), QColor(0xA9, 0xD3, 0xC2), QColor(0x5F, 0x82, 0x72), QColor(0xC2, 0x70, 0x5F),
       1},
      {QColor(0x3E, 0x4C, 0x6E), QColor(0x22, 0x2A, 0x40), QColor(0xF3, 0xDD, 0x9A), QColor(0xFF, 0xF6, 0xDC),
       2},
      {QColor(0xFB, 0xE4, 0xD6), QColor(0xF2, 0xB8, 0x9C), QColor(0x8A, 0x6E, 0x97), QColor(0xF5, 0xB5, 0x3D),
       3},
  };
  for (int i = 0; i < 4; ++i)
    ok = ok && avatar(avatars[i]).save(out.filePath(QStringLiteral("p%1.jpg").arg(i + 1)), "JPG", 90);
  if (!ok) std::fprintf(stderr, "halvo_asset_art: could not write into %s\n", argv[1]);
  return ok ? 0 : 1;
}
