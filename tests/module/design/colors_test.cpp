#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>
#include <limits>

#include "design/palette.h"

using namespace halvo::design;

// The colour maths takes its powers through libm's pow (a luminance is three of them): the test
// binary defines it (and exports it, see CMakeLists.txt) to count them before handing each on.
namespace {
int powers = 0;
}  // namespace

extern "C" double pow(double x, double y) noexcept {
  using Pow = double (*)(double, double);
  static const auto libm = reinterpret_cast<Pow>(dlsym(RTLD_NEXT, "pow"));
  ++powers;
  return libm(x, y);
}

namespace {

QString argb(const QColor& c) { return colorToArgbHex(c); }

TEST(HexColor, ParsesTheFormsAndFallsBack) {
  const QColor custom = QColor::fromRgba(0xFF123456);
  struct Case {
    QString text;
    std::optional<QColor> fallback;
    QString expected;
  };
  const Case cases[] = {
      {"#abc", {}, "#FFAABBCC"},     {"  #B0392E \t", {}, "#FFB0392E"},
      {"80FF0000", {}, "#80FF0000"}, {"#12345", {}, "#FFB0392E"},
      {"", {}, "#FFB0392E"},         {"#GGHHII", {}, "#FFB0392E"},
      {"+12345", {}, "#FFB0392E"},  // a sign is not a hex digit
      {"0x1234", {}, "#FFB0392E"},   {"#zz", custom, "#FF123456"},
  };
  for (const Case& c : cases) {
    const QColor got = c.fallback ? hexColor(c.text, *c.fallback) : hexColor(c.text);
    EXPECT_EQ(argb(got), c.expected) << c.text.toStdString();
  }
}

TEST(WithAlpha, ReadsTwoHexDigitsAndMakesUnreadableTextOpaque) {
  const QColor base = hexColor("#B0392E");
  EXPECT_EQ(argb(withAlpha(base, "1F")), "#1FB0392E");
  EXPECT_EQ(argb(withAlpha(base, "zz")), "#FFB0392E");
  EXPECT_EQ(withAlpha(base, "00").alpha(), 0);
  EXPECT_EQ(withAlpha(base, "1A").alpha(), 26);
}

TEST(ColorToHex, PrintsOpaqueUpperCaseWithLeadingZeros) {
  EXPECT_EQ(colorToHex(QColor::fromRgba(0x80FF0000)), "#FF0000");
  EXPECT_EQ(colorToHex(QColor::fromRgbF(10 / 255.0f, 0, 1)), "#0A00FF");
}

TEST(MixColor, MixesAlphaLikeTheOtherComponents) {
  const QColor m = mixColor(QColor::fromRgba(0x00000000), QColor::fromRgba(0xFFFFFFFF), 0.5);
  EXPECT_NEAR(m.alphaF(), 0.5, 1e-3);
  EXPECT_NEAR(m.redF(), 0.5, 1e-3);
  EXPECT_NEAR(m.greenF(), 0.5, 1e-3);
  EXPECT_NEAR(m.blueF(), 0.5, 1e-3);
  EXPECT_EQ(argb(mixColor(hexColor("#B0392E"), Qt::white, 0)), "#FFB0392E");
  EXPECT_EQ(argb(mixColor(hexColor("#B0392E"), Qt::white, 1)), "#FFFFFFFF");
}

TEST(ColourFunctions, ReproduceTheWorkedValues) {
  const QColor seal = hexColor("#B0392E");
  EXPECT_EQ(colorToHex(softTint(seal, false)), "#F1DBD9");
  EXPECT_EQ(colorToHex(softTint(seal, true)), "#442622");
  EXPECT_EQ(colorToHex(DPalette().accentSoft), "#E7EDEA");
  EXPECT_EQ(colorToHex(darken(seal)), "#7F2921");
  EXPECT_EQ(colorToHex(shade(seal, 1.2)), "#D34437");
  EXPECT_EQ(shade(withAlpha(seal, "40"), 3).alpha(), 0x40);  // alpha kept, channels clamped
  EXPECT_EQ(colorToHex(shade(seal, 3)), "#FFAB8A");
}

TEST(BuildTubes, SplitsIntoAtMostFiveTubes) {
  const QColor c = hexColor("#8B7BC4");
  struct Case {
    double percent;
    QList<double> expected;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {0, {}},
      {-5, {}},
      {99.5, {100}},
      {99.4, {99}},
      {250, {100, 100, 50}},
      {1000, {100, 100, 100, 100, 100}},
      // Not a finite number: nothing to show rather than an unbounded loop or garbage.
      {std::nan(""), {}},
      {inf, {}},
      {-inf, {}},
  };
  for (const Case& k : cases) {
    const QList<Tube> tubes = buildTubes(c, k.percent);
    ASSERT_EQ(tubes.size(), k.expected.size()) << k.percent;
    for (int i = 0; i < tubes.size(); ++i) EXPECT_EQ(tubes[i].percent, k.expected[i]) << k.percent;
  }
  const QList<Tube> five = buildTubes(c, 500);
  const QStringList colours{"#8B7BC4", "#F5B53D", "#E05D4A", "#45B5A3", "#8B7BD4"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(colorToHex(five[i].colour), colours[i]);
}

TEST(DPalette, HoldsTheTwoColumns) {
  const DPalette light(false, hexColor("#B0392E"));
  const DPalette dark(true, hexColor("#B0392E"));
  struct Case {
    PaletteRole role;
    QString light, dark;
  };
  const Case cases[] = {
      {PaletteRole::Page, "#FFFAF9F4", "#FF1A1817"},      {PaletteRole::Ink, "#FF1F1D1B", "#FFEDEAE4"},
      {PaletteRole::InkSoft, "#FF736E66", "#FF9E978C"},   {PaletteRole::InkFaint, "#FFBDB7AB", "#FF6B655C"},
      {PaletteRole::Hairline, "#14000000", "#FF353130"},  {PaletteRole::Sunken, "#FFF2EFE7", "#FF292625"},
      {PaletteRole::Card, "#FFFFFFFF", "#FF232120"},      {PaletteRole::Border, "#FFE9E3D6", "#FF353130"},
      {PaletteRole::InkStrong, "#FF1F1D1B", "#FFF4F1EB"}, {PaletteRole::Glass, "#8FFFFFFF", "#851C1A19"},
      {PaletteRole::AccentSoft, "#FFF1DBD9", "#FF442622"}};
  for (const Case& c : cases) {
    EXPECT_EQ(argb(light.role(c.role)), c.light);
    EXPECT_EQ(argb(dark.role(c.role)), c.dark);
  }
}

TEST(DPalette, EqualityAndHashFollowOnlyDarkAndAccent) {
  const DPalette a(false, hexColor("#B0392E"));
  const DPalette b(false, hexColor("#b0392e"));
  EXPECT_EQ(a, b);
  EXPECT_EQ(qHash(a), qHash(b));
  EXPECT_NE(a, DPalette(true, hexColor("#B0392E")));
  EXPECT_NE(a, DPalette(false, hexColor("#B0392F")));
  EXPECT_EQ(colorToHex(DPalette().accent), "#7A9988");
  EXPECT_FALSE(DPalette().dark);
}

// Every role a text takes its colour from reads at 4.5:1 on every ground text lies on, in both
// appearances and with theme colours light and dark: the accent's role is its text colour, never
// the raw theme colour (a pale gold on white, an indigo on the dark page).
TEST(DPalette, TextRolesAreReadableOnEveryGround) {
  const PaletteRole textRoles[] = {PaletteRole::Accent, PaletteRole::Ink, PaletteRole::InkSoft,
                                   PaletteRole::InkFaint, PaletteRole::InkStrong};
  for (const char* theme : {"#D9A441", "#E8C46B", "#3D6FA8", "#4B3F9E", "#3B4048", "#45B5A3", "#B0392E"}) {
    for (const bool dark : {false, true}) {
      const DPalette pal(dark, hexColor(theme));
      for (const PaletteRole role : textRoles) {
        for (const QColor& ground : accentTextGrounds(pal)) {
          EXPECT_GE(contrastRatio(pal.textRole(role), ground), 4.5)
              << theme << (dark ? " dark" : " light") << ", role " << int(role) << ": "
              << argb(pal.textRole(role)).toStdString() << " on " << argb(ground).toStdString();
        }
      }
      // A text already readable keeps its colour, and the grounds' roles are left as they are.
      EXPECT_EQ(pal.textRole(PaletteRole::InkStrong), pal.inkStrong);
      EXPECT_EQ(pal.textRole(PaletteRole::Card), pal.card);
    }
  }
}

// A palette's text colours are searched for once for each look, however many palettes of it are
// built (a start builds dozens of the default one, one in each view keeping a palette): the
// next palette of a look takes them as worked out, and a palette of another look gets its own.
TEST(DPalette, TextColoursAreWorkedOutOnceForEachLook) {
  const PaletteRole textRoles[] = {PaletteRole::Accent, PaletteRole::Ink, PaletteRole::InkSoft,
                                   PaletteRole::InkFaint, PaletteRole::InkStrong};
  const QColor accent = hexColor("#8A5CB4");
  const DPalette dark(true, accent);
  const int before = powers;
  const DPalette again(true, accent);
  EXPECT_EQ(powers - before, 0);
  const DPalette light(false, accent);
  EXPECT_GT(powers - before, 0);
  for (const PaletteRole role : textRoles) {
    EXPECT_EQ(again.textRole(role), dark.textRole(role)) << int(role);
    EXPECT_EQ(DPalette(false, accent).textRole(role), light.textRole(role)) << int(role);
  }
  EXPECT_NE(light.textRole(PaletteRole::Ink), dark.textRole(PaletteRole::Ink));
}

}  // namespace
