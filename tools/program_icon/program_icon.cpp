// Draws the program's icon, the app's own mark as the side column shows it: "沃" on a rounded
// tile filled with the theme's gradient, in the desktop's first-run look (the theme colour
// #D9A441 into its secondary #E8C46B, top left to bottom right). The character is the theme
// colour brought toward black by the palette's rule (design::readableOn) until it reads at
// 4.5:1 on every part of the tile: the side column's white reads at 2.2:1 on that gold and
// 1.7:1 on its light end, which in the tray is a smudge. One picture per size, each drawn at
// that size (not scaled down from a large one), so the small ones used by the tray and the
// title bar keep sharp strokes:
//
//   halvo_program_icon <folder>
//
// writes <folder>/halvo_desk_<n>.png for every size, <folder>/halvo_desk.ico holding the
// same pictures (32-bit with alpha; the two largest as PNG, the others as bitmaps, which every
// Windows shell reads) and <folder>/halvo_desk_pixels.argb, the Linux host's sizes (16 to 128,
// without 40) one after another as the toolkit's premultiplied ARGB32 pixels (32-bit words,
// little-endian), which the host makes its icon from as they are. The output is committed
// (host/icon/); run this again only when the drawing changes. The character is written with Noto
// Sans CJK SC Bold, which must be installed (scripts/deps.sh installs fonts-noto-cjk): without it
// the tool refuses, so that no other font slips into the committed pictures.
#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <array>
#include <cmath>
#include <cstdio>

#include "design/palette.h"

namespace {

// The theme and secondary colours of the desktop's first-run look (desktop_app.cpp), which the
// side column's mark is filled with.
const QColor kTheme(0xD9, 0xA4, 0x41);
const QColor kSecondary(0xE8, 0xC4, 0x6B);
const QString kFamily = QStringLiteral("Noto Sans CJK SC");

// 20 is the tray's size at 125 % and 40 the installer's picture beside its title: sizes that
// would otherwise be scaled from a neighbour.
constexpr std::array kSizes = {16, 20, 24, 32, 40, 48, 64, 128, 256};

struct Layout {
  double inset;   // empty border around the tile
  double radius;  // the tile's corner radius
  double glyph;   // the character's pixel size
};

// The side column draws a 30 px tile with corners of 9 and a 14 px character. A program icon
// has to stay readable at 16 px in the tray: the character takes a larger share of the small
// tiles, which the tile fills to its edges. The large ones keep the Windows shell's usual
// breathing room around the tile.
Layout layoutFor(int s) {
  if (s <= 16) return {0, 4, 13};
  if (s <= 20) return {0, 5, 16};
  if (s <= 24) return {0, 6, 19};
  if (s <= 32) return {1, 8, 23};
  const double inset = s / 32.0;
  const double tile = s - 2 * inset;
  return {inset, tile * 0.3, tile * 0.62};
}

// The character's colour: the theme colour, readable on both ends of the gradient.
QColor inkColour() {
  QColor ink = kTheme;
  for (const QColor& ground : {kSecondary, kTheme}) ink = halvo::design::readableOn(ink, ground, 4.5);
  return ink;
}

QImage draw(int s, const QFont& base) {
  QImage img(s, s, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  const Layout l = layoutFor(s);
  const QRectF tile(l.inset, l.inset, s - 2 * l.inset, s - 2 * l.inset);
  QPainterPath shape;
  shape.addRoundedRect(tile, l.radius, l.radius);
  QLinearGradient g(tile.topLeft(), tile.bottomRight());
  g.setColorAt(0, kTheme);
  g.setColorAt(1, kSecondary);
  p.fillPath(shape, g);

  // The character, centred by its ink (not by the font's line box, whose ascent and descent
  // would set it off centre), on whole pixels so its strokes are not smeared over two.
  QFont font = base;
  font.setPixelSize(qRound(l.glyph));
  const QString mark = QString::fromUtf8("沃");
  QPainterPath ink;
  ink.addText(0, 0, font, mark);
  const QRectF box = ink.boundingRect();
  const QPointF at(std::round(tile.center().x() - box.center().x()),
                   std::round(tile.center().y() - box.center().y()));
  p.setFont(font);
  p.setPen(inkColour());
  p.drawText(at, mark);
  p.end();
  return img.convertToFormat(QImage::Format_ARGB32);
}

void put16(QByteArray& out, quint16 v) {
  out.append(char(v & 0xFF));
  out.append(char(v >> 8));
}

void put32(QByteArray& out, quint32 v) {
  for (int i = 0; i < 4; ++i) out.append(char((v >> (8 * i)) & 0xFF));
}

// One image of an icon file as a bitmap: the header with twice the height (colour and mask),
// the colour rows bottom up in BGRA with straight alpha, then the mask (set where nothing
// shows), rows padded to four bytes.
QByteArray bitmapEntry(const QImage& img) {
  const int s = img.width();
  QByteArray out;
  put32(out, 40);
  put32(out, quint32(s));
  put32(out, quint32(2 * s));
  put16(out, 1);
  put16(out, 32);
  for (int i = 0; i < 6; ++i) put32(out, 0);
  for (int y = s - 1; y >= 0; --y) {
    const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int x = 0; x < s; ++x) {
      out.append(char(qBlue(row[x])));
      out.append(char(qGreen(row[x])));
      out.append(char(qRed(row[x])));
      out.append(char(qAlpha(row[x])));
    }
  }
  const int maskRow = ((s + 31) / 32) * 4;
  for (int y = s - 1; y >= 0; --y) {
    const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    QByteArray bits(maskRow, '\0');
    for (int x = 0; x < s; ++x)
      if (qAlpha(row[x]) == 0) bits[x / 8] = char(bits[x / 8] | (0x80 >> (x % 8)));
    out.append(bits);
  }
  return out;
}

QByteArray pngEntry(const QImage& img) {
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  img.save(&buffer, "PNG");
  return out;
}

QByteArray iconFile(const std::array<QImage, kSizes.size()>& images) {
  std::array<QByteArray, kSizes.size()> entries;
  for (size_t i = 0; i < images.size(); ++i)
    entries[i] = images[i].width() >= 128 ? pngEntry(images[i]) : bitmapEntry(images[i]);
  QByteArray out;
  put16(out, 0);
  put16(out, 1);  // icon
  put16(out, quint16(images.size()));
  quint32 offset = quint32(6 + 16 * images.size());
  for (size_t i = 0; i < images.size(); ++i) {
    const int s = images[i].width();
    out.append(char(s >= 256 ? 0 : s));
    out.append(char(s >= 256 ? 0 : s));
    out.append('\0');  // no palette
    out.append('\0');
    put16(out, 1);   // planes
    put16(out, 32);  // bits per pixel
    put32(out, quint32(entries[i].size()));
    put32(out, offset);
    offset += quint32(entries[i].size());
  }
  for (const QByteArray& e : entries) out.append(e);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: halvo_program_icon <folder>\n");
    return 2;
  }
  QFont font(kFamily);
  font.setWeight(QFont::Bold);
  font.setHintingPreference(QFont::PreferFullHinting);
  font.setStyleStrategy(QFont::NoFontMerging);
  const QFontInfo info(font);
  if (info.family() != kFamily || info.weight() < QFont::Bold) {
    std::fprintf(stderr, "halvo_program_icon: %s Bold is not installed (found %s, weight %d)\n",
                 qPrintable(kFamily), qPrintable(info.family()), info.weight());
    return 1;
  }
  const QDir out(QString::fromLocal8Bit(argv[1]));
  if (!out.exists()) {
    std::fprintf(stderr, "halvo_program_icon: no folder %s\n", argv[1]);
    return 1;
  }
  std::array<QImage, kSizes.size()> images;
  bool ok = true;
  for (size_t i = 0; i < kSizes.size(); ++i) {
    images[i] = draw(kSizes[i], font);
    ok = ok && images[i].save(out.filePath(QStringLiteral("halvo_desk_%1.png").arg(kSizes[i])), "PNG");
  }
  QByteArray pixels;
  for (size_t i = 0; i < kSizes.size(); ++i) {
    if (kSizes[i] == 40 || kSizes[i] > 128) continue;
    // The same conversion the toolkit makes of the PNG's pixels for the icon's pictures.
    const QImage premultiplied = images[i].convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < premultiplied.height(); ++y)
      pixels.append(reinterpret_cast<const char*>(premultiplied.constScanLine(y)), premultiplied.width() * 4);
  }
  QFile raw(out.filePath(QStringLiteral("halvo_desk_pixels.argb")));
  ok = ok && raw.open(QIODevice::WriteOnly) && raw.write(pixels) == pixels.size() && raw.flush();
  QFile ico(out.filePath(QStringLiteral("halvo_desk.ico")));
  ok = ok && ico.open(QIODevice::WriteOnly) && ico.write(iconFile(images)) >= 0 && ico.flush();
  if (!ok) std::fprintf(stderr, "halvo_program_icon: could not write into %s\n", argv[1]);
  return ok ? 0 : 1;
}
