// The module glyph table and its hash, the glyph geometry (sides, pads, colours) and pixel probes
// of the painted outlines: the fill rule of each shape, the direction of arcs, plate or no plate.
#include <QImage>
#include <QPainter>

#include "desktop/widgets/glyphs/glaze_glyph.h"
#include "desktop/widgets/glyphs/glyph_of_module.h"

#include <gtest/gtest.h>

namespace halvo::desktop {
namespace {

TEST(GlyphOfModule, KnownIdsAndHashedFallbacks) {
  struct Row {
    const char* id;
    GlyphId glyph;
    unsigned rgb;
  };
  const Row rows[] = {
      {"home", GlyphId::jianxia, 0xC9A063},  {"tipcase", GlyphId::jianxia, 0xB8894A},
      {"ledger", GlyphId::coin, 0xB8894A},  // same colour as the letters, another glyph
      {"all", GlyphId::grid, 0x7C93A8},      {"more", GlyphId::grid, 0x8A8F9C},  // same glyph, another colour
      {"me", GlyphId::person, 0x9C9C9C},     {"", GlyphId::stairs, 0x8B7BC4},  // the hash stays 7: position 7
      {"x", GlyphId::book, 0x8A8F9C},                                          // position 14
      {"screen", GlyphId::ripple, 0xC08A4A},                                   // position 13
  };
  for (const Row& r : rows) {
    const GlyphSpec spec = glyphOfModule(QString::fromLatin1(r.id));
    EXPECT_EQ(spec.glyph, r.glyph) << r.id;
    EXPECT_EQ(spec.color, QColor::fromRgb(r.rgb)) << r.id;
    EXPECT_EQ(spec.color.alpha(), 255) << r.id;
  }
}

TEST(GlyphOfModule, MatchIsExactAndTheHashKeepsThirtyOneBits) {
  // A capitalised id is not the table's key: it takes the hashed row.
  const auto& table = moduleGlyphTable();
  const GlyphSpec upper = glyphOfModule(QStringLiteral("Diary"));
  const ModuleGlyphRow& hashed = table[moduleIdHash(QStringLiteral("Diary")) % table.size()];
  EXPECT_EQ(upper.glyph, hashed.glyph);
  // A long id overflows 32 bits many times over; the hash stays below 2^31 and matches the
  // rule computed in wide arithmetic.
  const QString longId = QString::fromUtf8("一个很长很长的模块名称-with-ascii-and-汉字").repeated(8);
  quint64 h = 7;
  for (const QChar u : longId) h = (h * 31 + u.unicode()) % (quint64(1) << 31);
  EXPECT_EQ(moduleIdHash(longId), h);
  EXPECT_LT(moduleIdHash(longId), quint32(1) << 31);
}

TEST(GlazeGeometry, KindsSidesPadsAndStrokeWidths) {
  int stroked = 0;
  for (int i = 0; i < kGlyphCount; ++i) stroked += isStroked(static_cast<GlyphId>(i)) ? 1 : 0;
  EXPECT_EQ(stroked, 18);
  EXPECT_NEAR(GlazePainter::sideFor(GlyphId::search, 36), 23.76, 1e-9);
  EXPECT_NEAR(GlazePainter::padFor(GlyphId::search, 36), 6.12, 1e-9);
  EXPECT_NEAR(GlazePainter::sideFor(GlyphId::coin, 36), 22.32, 1e-9);
  EXPECT_NEAR(GlazePainter::padFor(GlyphId::coin, 36), 6.84, 1e-9);
  const std::pair<GlyphId, double> widths[] = {
      {GlyphId::pulse, 8.5}, {GlyphId::wave, 8.5},  {GlyphId::refresh, 8},   {GlyphId::tune, 8},
      {GlyphId::search, 8},  {GlyphId::close, 9.5}, {GlyphId::confirm, 9.5}, {GlyphId::chevron, 9.5},
      {GlyphId::eye, 7},     {GlyphId::eyeOff, 7},  {GlyphId::link, 7.5},    {GlyphId::arrowUp, 7.5}};
  for (const auto& [g, width] : widths) EXPECT_DOUBLE_EQ(strokeWidthOf(g), width) << glyphName(g);
}

TEST(GlazeGeometry, InactiveColourMixesTowardTheThemeNeutral) {
  const QColor c(0x5B, 0x9B, 0xD5);
  GlazePainter p{GlyphId::check, c, true, false, false};
  EXPECT_EQ(p.baseColor(), c);
  p.active = false;
  p.dark = true;
  // 0x5B + (0x9A - 0x5B) * 0.52 = 123.76
  EXPECT_NEAR(p.baseColor().redF() * 255, 0x5B + (0x9A - 0x5B) * 0.52, 0.6);
  p.dark = false;
  EXPECT_NEAR(p.baseColor().blueF() * 255, 0xD5 + (0x86 - 0xD5) * 0.52, 0.6);
}

TEST(GlazeGeometry, RepaintOnlyWhenAnInputChanges) {
  const GlazePainter base{GlyphId::leaf, QColor(0xB8, 0x9A, 0x7C), true, true, false};
  EXPECT_FALSE(base.shouldRepaint(base));
  GlazePainter same = base;
  same.color = QColor::fromRgbF(base.color.redF(), base.color.greenF(), base.color.blueF());
  EXPECT_FALSE(same.shouldRepaint(base));
  auto changed = [&](auto edit) {
    GlazePainter next = base;
    edit(next);
    return next.shouldRepaint(base);
  };
  EXPECT_TRUE(changed([](GlazePainter& g) { g.glyph = GlyphId::book; }));
  EXPECT_TRUE(changed([](GlazePainter& g) { g.color = QColor(1, 2, 3); }));
  EXPECT_TRUE(changed([](GlazePainter& g) { g.active = false; }));
  EXPECT_TRUE(changed([](GlazePainter& g) { g.plate = false; }));
  EXPECT_TRUE(changed([](GlazePainter& g) { g.dark = true; }));
}

// Renders one glyph at 100 px so that design units map to pixels through the pad and side.
QImage render(GlyphId glyph, bool plate, double w = 100) {
  const int side = static_cast<int>(w);
  QImage img(side, side, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  GlazePainter{glyph, QColor(0x5B, 0x9B, 0xD5), true, plate, false}.paint(p, w);
  return img;
}

// The pixel under design point (x, y) of the glyph drawn on a 100-px view.
int alphaAt(const QImage& img, GlyphId glyph, double x, double y) {
  const double s = GlazePainter::sideFor(glyph, img.width());
  const double pad = GlazePainter::padFor(glyph, img.width());
  return qAlpha(img.pixel(int(pad + x * s / 100), int(pad + y * s / 100)));
}

TEST(GlazeOutline, FillRulesAndWindingShowInThePixels) {
  struct Probe {
    GlyphId glyph;
    double x, y;
    bool painted;
    const char* why;
  };
  const Probe probes[] = {
      {GlyphId::check, 20, 20, true, "the square of the check"},
      {GlyphId::check, 40, 74, false, "the tick is cut out (even-odd)"},
      {GlyphId::coin, 30, 50, true, "the coin's ring"},
      {GlyphId::coin, 50, 50, false, "the square hole (even-odd)"},
      {GlyphId::card, 50, 52, true, "the star merges with the card (both clockwise, non-zero)"},
      {GlyphId::frame, 40, 60, true, "the hills merge with the frame"},
      {GlyphId::tray, 50, 40, true, "the dome over the tray's slot"},
      {GlyphId::grid, 50, 50, false, "the gap between the four squares"},
      {GlyphId::link, 50, 50, false, "stroked: the rings' middle stays empty"},
      {GlyphId::stairs, 20, 80, true, "the staircase's bottom step"},
      {GlyphId::stairs, 20, 30, false, "above the first step"},
  };
  for (const Probe& pr : probes) {
    const QImage img = render(pr.glyph, false);
    const int a = alphaAt(img, pr.glyph, pr.x, pr.y);
    if (pr.painted) {
      EXPECT_GT(a, 160) << pr.why;
    } else {
      EXPECT_EQ(a, 0) << pr.why;
    }
  }
}

TEST(GlazeOutline, ArcsRunClockwiseOnScreen) {
  // ripple: arc 48 from -0.9 sweeping 2.4 covers the right side down to 1.5 rad; a point at
  // -1.2 rad lies in the gap (a counter-clockwise arc would cover it).
  const QImage ripple = render(GlyphId::ripple, false);
  auto onCircle = [](double d, double angle) {
    return QPointF(50 + d / 2 * std::cos(angle), 50 + d / 2 * std::sin(angle));
  };
  const QPointF covered = onCircle(48, 0.6);
  const QPointF gap = onCircle(48, -1.25);
  EXPECT_GT(alphaAt(ripple, GlyphId::ripple, covered.x(), covered.y()), 120);
  EXPECT_EQ(alphaAt(ripple, GlyphId::ripple, gap.x(), gap.y()), 0);
  // refresh: arc 64 from 0.7 sweeping 5 leaves the gap between 5.7 and 0.7 + 2 pi, i.e. around 0.2.
  const QImage refresh = render(GlyphId::refresh, false);
  const QPointF refreshGap = onCircle(64, 0.2);
  const QPointF refreshOn = onCircle(64, 3.0);
  EXPECT_EQ(alphaAt(refresh, GlyphId::refresh, refreshGap.x(), refreshGap.y()), 0);
  EXPECT_GT(alphaAt(refresh, GlyphId::refresh, refreshOn.x(), refreshOn.y()), 120);
}

TEST(GlazeOutline, OnlyTheGlyphViewDrawsThePlate) {
  // The top edge's middle lies on the plate and outside every glyph's box.
  for (const GlyphId g : {GlyphId::search, GlyphId::coin}) {
    EXPECT_GT(qAlpha(render(g, true).pixel(50, 2)), 0) << glyphName(g);
    EXPECT_EQ(qAlpha(render(g, false).pixel(50, 2)), 0) << glyphName(g);
  }
  GlazeGlyph glyph(GlyphId::search, Qt::red, 36, true, false);
  GlazeMark mark(GlyphId::search, Qt::red, 36, true, false);
  EXPECT_TRUE(glyph.painter().plate);
  EXPECT_FALSE(mark.painter().plate);
  EXPECT_EQ(mark.size(), QSize(36, 36));
}

TEST(GlazeOutline, EveryGlyphPaintsSomethingInsideItsBox) {
  for (int i = 0; i < kGlyphCount; ++i) {
    const auto g = static_cast<GlyphId>(i);
    const QImage img = render(g, false);
    int inked = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) inked += qAlpha(img.pixel(x, y)) > 0 ? 1 : 0;
    EXPECT_GT(inked, 300) << glyphName(g);
    EXPECT_FALSE(GlazePainter::pathOf(g).isEmpty()) << glyphName(g);
    if (isStroked(g)) {
      EXPECT_FALSE(GlazePainter::inkOf(g).has_value()) << glyphName(g);
    }
  }
}

}  // namespace
}  // namespace halvo::desktop
