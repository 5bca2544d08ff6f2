// The catalogue, tube and avatar tables, and the backdrop's arithmetic, from the values the
// views are specified with.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "design/ambient_background.h"
#include "design/app_tab_bar.h"
#include "design/boss_tube_bar.h"
#include "design/brand_marks.h"
#include "design/quick_modules.h"

using namespace halvo::design;

namespace {

QStringList ids(const QList<QuickModule>& list) {
  QStringList out;
  for (const QuickModule& m : list) out << m.id;
  return out;
}

TEST(QuickModulesTable, AllEnabledAndGroups) {
  const auto& all = QuickModules::all();
  ASSERT_EQ(all.size(), 20);
  EXPECT_EQ(&all, &QuickModules::all()) << "built once and shared";
  EXPECT_EQ(all[3].id, "screen_diary");
  EXPECT_FALSE(all[3].enabled);
  EXPECT_EQ(all[17].colour, QColor(0xE0, 0x5D, 0x4A));
  EXPECT_EQ(all[12].route, "/pkgFeature/pages/f1/f1");

  const auto enabled = QuickModules::enabledList();
  EXPECT_EQ(enabled.size(), 19);
  EXPECT_FALSE(ids(enabled).contains("screen_diary"));
  EXPECT_EQ(ids(enabled).first(), "diary");
  EXPECT_EQ(ids(enabled).last(), "about");

  struct Case {
    QString group;
    QStringList expected;
  };
  const Case cases[] = {
      {QStringLiteral("记录"), {"diary", "ledger", "todo"}},
      {QStringLiteral("洞察"), {"growth", "review", "folders", "answer_book", "tag_guide"}},
      {QStringLiteral("工具"), {"timer", "appearance", "ball_guide"}},
      {QStringLiteral("社区"), {"harbor"}},
      {QStringLiteral("我"),
       {"profile", "messages", "message_center", "feedback", "report", "contact", "about"}},
      {QStringLiteral("共建"), {}},
      {QStringLiteral("我 "), {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ids(QuickModules::byGroup(c.group)), c.expected) << c.group.toStdString();

  EXPECT_NE(QuickModules::enabledById(QStringLiteral("timer")), nullptr);
  EXPECT_EQ(QuickModules::enabledById(QStringLiteral("screen_diary")), nullptr);
  EXPECT_EQ(QuickModules::enabledById(QStringLiteral("nope")), nullptr);
}

TEST(BossTubeTable, TubesOf) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double percent;
    QList<double> tubes;
  };
  const Case cases[] = {
      {0, {}},
      {-5, {}},
      {-0.4, {}},
      {nan, {}},
      {inf, {}},
      {-inf, {}},
      {0.5, {1}},
      {42, {42}},
      {100, {100}},
      {100.4, {100}},
      {100.5, {100, 1}},
      {100.6, {100, 1}},
      {250, {100, 100, 50}},
      {500, {100, 100, 100, 100, 100}},
      {650, {100, 100, 100, 100, 100}},
      {1e300, {100, 100, 100, 100, 100}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BossTubeBar::tubesOf(c.percent), c.tubes) << c.percent;
    EXPECT_EQ(BossTubeBar::tubeCountOf(c.percent), c.tubes.size()) << c.percent;
  }
}

TEST(BossTubeTable, TopTubeColors) {
  const QColor grey(0x9E, 0x9E, 0x9E);
  struct Case {
    double percent;
    QColor light, dark;
  };
  const Case cases[] = {
      {-5, QColor(0xAF, 0xAF, 0xAF), grey},  // grey mixed 18% toward white
      {42, QColor(0xAF, 0xAF, 0xAF), grey},
      {100.6, QColor(0xFF, 0xE2, 0x9A), QColor(0xF5, 0xB5, 0x3D)},
      {250, QColor(0xFF, 0x9C, 0x86), QColor(0xE0, 0x5D, 0x4A)},
      {350, QColor(0x7F, 0xD8, 0xC8), QColor(0x45, 0xB5, 0xA3)},
      {650, QColor(0xB7, 0xA6, 0xE8), QColor(0x8B, 0x7B, 0xD4)},
  };
  for (const Case& c : cases) {
    const auto [light, dark] = BossTubeBar::topTubeColors(c.percent);
    EXPECT_EQ(light.name().toStdString(), c.light.name().toStdString()) << c.percent;
    EXPECT_EQ(dark.name().toStdString(), c.dark.name().toStdString()) << c.percent;
  }
}

TEST(AvatarTable, RandomIdAndPreset) {
  struct Case {
    int avatarId;
    QString name;
    int preset;
  };
  const Case cases[] = {
      {3, QStringLiteral("abc"), 3},  // a valid id wins whatever the name
      {1, QString(), 1},
      {0, QStringLiteral("a"), 2},    // h = 97
      {0, QStringLiteral("abc"), 4},  // h = 6291
      {5, QStringLiteral("a"), 2},
      {-1, QStringLiteral("abc"), 4},
      // "沐如": (27792 * 31 + 22914) mod 10007 over the running modulus.
      {0, QString(), (((27792 % 10007) * 31 + 22914) % 10007 & 3) + 1},
      {0, QStringLiteral("沐如"), (((27792 % 10007) * 31 + 22914) % 10007 & 3) + 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AvatarView::presetOf(c.avatarId, c.name), c.preset)
        << c.avatarId << " " << c.name.toStdString();
}

TEST(AmbientArithmetic, GrainDotCounts) {
  struct Case {
    QSizeF size;
    int dots;
  };
  const Case cases[] = {
      {{100, 100}, 3},     {{1280, 840}, 413}, {{1800, 1300}, 900},
      {{4000, 3000}, 900}, {{0, 840}, 0},      {{1280, -1}, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NoisePainter::dotCount(c.size), c.dots) << c.size.width() << "x" << c.size.height();
}

TEST(AmbientArithmetic, BlobsFollowTheCycleAndBrightness) {
  const QColor a(0xB0, 0x39, 0x2E), b(0xC8, 0xA0, 0x63);
  const auto light = AmbientPainter{0, false, a, b}.blobs(QSizeF(1000, 500));
  ASSERT_EQ(light.size(), 3);
  // t = 0: s = 0, q = 0.05.
  EXPECT_NEAR(light[0].centre.x(), 100, 1e-9);
  EXPECT_NEAR(light[0].centre.y(), 175, 1e-9);
  EXPECT_NEAR(light[0].radius, 520, 1e-9);
  EXPECT_NEAR(light[0].colour.alphaF(), 0.18, 0.005);
  EXPECT_NEAR(light[1].centre.x(), 850, 1e-9);
  EXPECT_NEAR(light[1].colour.alphaF(), 0.11, 0.005);
  EXPECT_EQ(light[1].colour.rgb(), b.rgb());
  EXPECT_NEAR(light[2].centre.x(), (0.56 + 0.06 * std::sin(1.7)) * 1000, 1e-9);
  EXPECT_NEAR(light[2].radius, 580, 1e-9);
  const auto dark = AmbientPainter{0.25, true, a, b}.blobs(QSizeF(1000, 500));
  EXPECT_NEAR(dark[0].colour.alphaF(), 0.27, 0.005) << "dark pages strengthen blobs by 1.5";
  EXPECT_NEAR(dark[0].centre.x(), 150, 1e-9) << "a quarter cycle: s = 0.05";
  EXPECT_TRUE((AmbientPainter{0, false, a, b}.blobs(QSizeF(0, 500)).isEmpty()));
  EXPECT_TRUE((AmbientPainter{0, false, a, b}.shouldRepaint(AmbientPainter{0, true, a, b})));
  EXPECT_FALSE((AmbientPainter{0.5, false, a, b}.shouldRepaint(AmbientPainter{0.5, false, a, b})));
}

TEST(TabBarArithmetic, MoteOpacity) {
  BarDustPainter light{0, false, Qt::red};
  BarDustPainter dark{0, true, Qt::red};
  // Mote 0 at t = 0: phase 0, s = sin(-pi/2) = -1, so the floor.
  EXPECT_NEAR(light.opacityOf(0), 0.2, 1e-9);
  EXPECT_NEAR(dark.opacityOf(0), 0.14, 1e-9);
  // Mote 0 at t = 0.5: s = sin(pi/2) = 1.
  EXPECT_NEAR((BarDustPainter{0.5, false, Qt::red}.opacityOf(0)), 0.66, 1e-9);
  EXPECT_EQ(light.colourOf(0), QColor(0xC9, 0xA0, 0x63));
  EXPECT_EQ(light.colourOf(1), QColor(Qt::red));
  EXPECT_EQ(light.colourOf(2), QColor(Qt::white));
  EXPECT_EQ(light.colourOf(3), QColor(0xC9, 0xA0, 0x63));
}

}  // namespace
