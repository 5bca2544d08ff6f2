// Module glyphs on pixels: stroke widths at sizes on both sides of the 1.4 px floor, arcs
// drawn the right way round, the dots that end four glyphs, and the fallback squares.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>

#include "design/module_glyph.h"

using namespace halvo::design;

namespace {

QImage render(const QString& id, QSize size) {
  QImage img(size, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  GlyphPainter{id, Qt::black}.paint(p, QSizeF(size));
  return img;
}

bool inked(const QImage& img, double x, double y) { return qAlpha(img.pixel(int(x), int(y))) > 127; }

// The ink across a column near row `y`: for a horizontal line, its drawn width.
double coverage(const QImage& img, int x, double y, double window) {
  double sum = 0;
  for (int row = std::max(0, int(std::ceil(y - window))); row <= std::min(img.height() - 1, int(y + window));
       ++row)
    sum += qAlpha(img.pixel(x, row)) / 255.0;
  return sum;
}

TEST(GlyphPixels, StrokeWidthFollowsTheSizeAboveItsFloor) {
  struct Case {
    int size;
    double width;
  };
  const Case cases[] = {{10, 1.4}, {18, 1.4}, {40, 3.0}, {80, 6.0}, {120, 9.0}};
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(GlyphPainter::strokeWidthFor(c.size), c.width);
    // "scan" crosses its box with a horizontal line at half height.
    const QImage img = render(QStringLiteral("scan"), QSize(c.size, c.size));
    EXPECT_NEAR(coverage(img, c.size / 2, c.size * 0.5, c.width / 2 + 1), c.width, 0.3) << c.size;
  }
}

TEST(GlyphPixels, ArcsRunClockwiseFromTheirStart) {
  const QSize s(100, 100);
  struct Probe {
    const char* id;
    double x, y;
    bool ink;
    const char* why;
  };
  const Probe probes[] = {
      // review: 45 to 333 degrees, open at the right.
      {"review", 80, 50, false, "the gap at 0 degrees"},
      {"review", 76, 65, false, "30 degrees below the axis is inside the gap"},
      {"review", 76, 35, true, "30 degrees above the axis (330) is drawn"},
      {"review", 20, 50, true, "180 degrees"},
      // profile: the shoulders' arc over its centre, not under it.
      {"profile", 50, 64, true, "the top of the shoulders"},
      {"profile", 50, 97, false, "nothing below the arc's centre"},
      // message: the lower rim of the bubble.
      {"message", 50, 76, true, "the bottom of the rim"},
      {"message", 50, 16, false, "no upper rim"},
      // notify: the bell's dome on top, closed by its base.
      {"notify", 50, 18, true, "the dome"},
      {"notify", 50, 74, true, "the base"},
      {"notify", 50, 66, false, "nothing under the dome's centre"},
      // theme: the right half is filled.
      {"theme", 62, 50, true, "right half filled"},
      {"theme", 38, 50, false, "left half open"},
      // lock: the shackle over the body.
      {"lock", 50, 22.5, true, "the shackle's top"},
      {"lock", 50, 71.5, false, "no arc under the shackle's centre"},
  };
  for (const Probe& p : probes) {
    const QImage img = render(QString::fromLatin1(p.id), s);
    EXPECT_EQ(inked(img, p.x, p.y), p.ink) << p.id << ": " << p.why;
  }
}

TEST(GlyphPixels, DotsFollowStrokeOrSize) {
  // At 100 px the stroke is 7.5: report's dot is 6.75, about's 6.0; lock's 5 and seal's 10.
  struct Probe {
    const char* id;
    double cx, cy, radius;
  };
  const Probe probes[] = {
      {"report", 50, 76, 6.75}, {"about", 50, 32, 6.0}, {"lock", 50, 62, 5.0}, {"seal", 50, 64, 10.0}};
  for (const Probe& p : probes) {
    const QImage img = render(QString::fromLatin1(p.id), QSize(100, 100));
    // Probe sideways, where no line of the glyph passes.
    EXPECT_TRUE(inked(img, p.cx + p.radius - 1, p.cy)) << p.id;
    EXPECT_FALSE(inked(img, p.cx + p.radius + 1.5, p.cy)) << p.id;
  }
}

TEST(GlyphPixels, UnknownIdsDrawFourSquares) {
  for (const char* id : {"Diary", "", "nope"}) {
    const QImage img = render(QString::fromLatin1(id), QSize(100, 100));
    EXPECT_TRUE(inked(img, 25, 54)) << id << ": the top of the lower left square";
    EXPECT_TRUE(inked(img, 70, 46)) << id << ": the bottom of the upper right square";
    EXPECT_FALSE(inked(img, 30, 30)) << id << ": inside a square";
  }
  const QImage diary = render(QStringLiteral("diary"), QSize(100, 100));
  EXPECT_FALSE(inked(diary, 25, 54));
  EXPECT_TRUE(inked(diary, 16, 50)) << "the page's left edge";
  EXPECT_FALSE(GlyphPainter::known(QStringLiteral("Diary")));
  EXPECT_TRUE(GlyphPainter::known(QStringLiteral("about")));
}

TEST(GlyphPixels, NonSquareBoxDrawsAtItsWidthFromTheTop) {
  const QImage img = render(QStringLiteral("scan"), QSize(100, 300));
  EXPECT_TRUE(inked(img, 50, 50));
  EXPECT_FALSE(inked(img, 50, 150));
}

TEST(GlyphPixels, KnotMarkIsGoldAtItsOpacity) {
  KnotMark mark;
  QImage img(mark.size() * 8, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  img.setDevicePixelRatio(8);
  mark.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
  // The letter's stem at x = 41 of 120 units.
  const QColor stem = img.pixelColor(int(41.0 / 120 * img.width()), int(60.0 / 120 * img.height()));
  EXPECT_NEAR(stem.alphaF(), 0.85, 0.03);
  EXPECT_NEAR(stem.red(), 0xC9, 3);
  EXPECT_NEAR(stem.green(), 0xA0, 3);
  EXPECT_NEAR(stem.blue(), 0x63, 3);
}

}  // namespace
