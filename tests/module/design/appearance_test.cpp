#include <gtest/gtest.h>

#include <dlfcn.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "core/storage/storage_service.h"
#include "design/app_theme.h"
#include "design/appearance_service.h"
#include "design/palette.h"

#include <QWidget>

using namespace halvo;

namespace {

const QString kKey = AppearanceSettings::kStoreKey;
const QString kFlag = AppearanceSettings::kMigratedKey;

class AppearanceTest : public ::testing::Test {
protected:
  void SetUp() override { reopen(); }

  // A new store over the same file: what the next start of the program sees.
  void reopen() {
    if (storage_) storage_->flushNow();
    service_.reset();
    storage_ = std::make_unique<StorageService>(dir_.filePath("prefs.json"));
    storage_->initSync();
    service_ = std::make_unique<AppearanceService>(storage_.get());
  }

  QTemporaryDir dir_;
  std::unique_ptr<StorageService> storage_;
  std::unique_ptr<AppearanceService> service_;
};

// Every pattern the toolkit compiles goes through PCRE2's pcre2_compile_16: the test binary defines
// it (and exports it, see CMakeLists.txt) to count the compiles before handing each on.
int patternsCompiled = 0;

}  // namespace

extern "C" void* pcre2_compile_16(const void* pattern, size_t length, uint32_t options, int* error,
                                  size_t* offset, void* context) {
  using Compile = void* (*)(const void*, size_t, uint32_t, int*, size_t*, void*);
  static const auto pcre2 = reinterpret_cast<Compile>(dlsym(RTLD_NEXT, "pcre2_compile_16"));
  ++patternsCompiled;
  return pcre2(pattern, length, options, error, offset, context);
}

namespace {

// The stored colours are read before the first frame: by hand, with no pattern compiled (a
// pattern is compiled once a process, at its first use, so this case comes first in the file).
TEST(AppearanceColours, AreReadWithoutCompilingAPattern) {
  const int before = patternsCompiled;
  struct Hex {
    const char* text;
    const char* argb;
  };
  for (const Hex& h : {Hex{"#B0392E", "#FFB0392E"}, Hex{"#b0392e", "#FFB0392E"}, Hex{"#12", "#0000FF12"},
                       Hex{"#", "#000000FF"}, Hex{"#GGGGGG", "#FF7A9988"}, Hex{"#-12345", "#FF7A9988"},
                       Hex{"#0x1234", "#FF7A9988"}, Hex{"# B0392", "#FF7A9988"}, Hex{"#B0392E1", "#FF7A9988"},
                       Hex{"#B0392E ", "#FF7A9988"}})
    EXPECT_EQ(design::colorToArgbHex(AppearanceSettings::hex(QString::fromLatin1(h.text))), h.argb) << h.text;
  struct Check {
    const char* text;
    bool hex;
  };
  for (const Check& c : {Check{"#B0392E", true}, Check{" #b0392e\n", true}, Check{"#B0392", false},
                         Check{"#B0392E1", false}, Check{"B0392E1", false}, Check{"#B0 92E", false},
                         Check{"#-B0392", false}, Check{"", false}})
    EXPECT_EQ(AppearanceSettings::isHex(QString::fromLatin1(c.text)), c.hex) << c.text;
  EXPECT_EQ(patternsCompiled - before, 0);
}

TEST(AppearanceSettingsJson, ReadsEachFieldOnItsOwn) {
  struct Case {
    const char* json;
    const char* field;
    QString expected;
  };
  auto get = [](const AppearanceSettings& s, const QString& f) -> QString {
    const QJsonValue v = s.toJson().value(f);
    return v.isString() ? v.toString()
                        : QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact));
  };
  const Case cases[] = {
      {R"({"darkMode":true})", "mode", "dark"},
      {R"({"mode":"auto","darkMode":true})", "mode", "auto"},
      {R"({"mode":"auto","darkMode":true})", "darkMode", "[true]"},
      {R"({"mode":"sepia"})", "mode", "light"},
      {R"({"darkMode":"true"})", "darkMode", "[false]"},
      {R"({"themeColor":"#12345"})", "themeColor", "#B0392E"},
      {R"({"themeColor":" #123456 "})", "themeColor", " #123456 "},  // accepted trimmed, kept as given
      {R"({"secondaryColor":"red"})", "secondaryColor", "#C8A063"},
      {R"({"gradientAngle":60})", "gradientAngle", "[135]"},
      {R"({"gradientAngle":90})", "gradientAngle", "[90]"},
      {R"({"gradientAngle":"90"})", "gradientAngle", "[135]"},
      {R"({"colorMode":"DUO"})", "colorMode", "single"},
      {R"({"colorMode":"duo"})", "colorMode", "duo"},
      {R"({})", "fontSize", "medium"},
      {R"({"pageStyle":"ink"})", "pageStyle", "ink"},
  };
  for (const Case& c : cases) {
    const auto s = AppearanceSettings::fromJson(QJsonDocument::fromJson(c.json).object());
    EXPECT_EQ(get(s, c.field), c.expected) << c.json << " " << c.field;
  }
}

TEST(AppearanceSettingsJson, AFieldOfTheWrongKindKeepsTheOthers) {
  const auto s = AppearanceSettings::fromJson(
      QJsonDocument::fromJson(
          R"({"themeColor":"#123456","mode":"dark","useGradient":"yes","fontSize":7,"gradientAngle":90})")
          .object());
  EXPECT_EQ(s.themeColor, "#123456");
  EXPECT_EQ(s.mode, "dark");
  EXPECT_FALSE(s.useGradient);
  EXPECT_EQ(s.fontSize, "medium");
  EXPECT_EQ(s.gradientAngle, 90);
}

TEST(AppearanceSettingsJson, CopyWithKeepsTheBrightnessFieldsTogether) {
  AppearanceSettings s;
  EXPECT_EQ(s.copyWith({{}, {}, QString("dark"), false}).darkMode, true);  // mode wins
  const auto fromDark = s.copyWith({{}, {}, {}, true});
  EXPECT_EQ(fromDark.mode, "dark");
  EXPECT_EQ(s.copyWith({{}, {}, {}, false}).mode, "light");
  const auto plain = s.copyWith({QString("#000000"), {}, {}, {}});
  EXPECT_EQ(plain.mode, "auto");
  EXPECT_EQ(plain.themeColor, "#000000");
  EXPECT_EQ(AppearanceSettings::fromJson(s.toJson()), s);
}

TEST(AppearanceSettingsJson, HexAndGradient) {
  EXPECT_EQ(design::colorToArgbHex(AppearanceSettings::hex("#B0392E")), "#FFB0392E");
  EXPECT_EQ(design::colorToArgbHex(AppearanceSettings::hex("#GGGGGG")), "#FF7A9988");
  EXPECT_EQ(design::colorToArgbHex(AppearanceSettings::hex("#-12345")), "#FF7A9988");
  AppearanceSettings s;
  s.secondaryColor = "#000000";
  EXPECT_EQ(s.themeGradient(), (QList<QColor>{s.primary(), s.primary()}));
  s.colorMode = "duo";
  EXPECT_EQ(s.themeGradient(), (QList<QColor>{s.primary(), QColor(Qt::black)}));
}

TEST_F(AppearanceTest, EmptyStoreKeepsDefaultsAndNeedsNoRepair) {
  QSignalSpy changed(service_.get(), &AppearanceService::changed);
  service_->load();
  EXPECT_EQ(service_->settings().themeColor, "#B0392E");
  EXPECT_EQ(service_->settings().mode, "auto");
  EXPECT_EQ(changed.count(), 0);
  EXPECT_TRUE(storage_->getBool(kFlag));
}

TEST_F(AppearanceTest, LegacyColourIsRepairedOnceAndStored) {
  AppearanceSettings legacy;
  legacy.themeColor = "#7a9988";
  legacy.secondaryColor = "#111111";
  (void)storage_->setJson(kKey, legacy.toJson());
  reopen();
  QSignalSpy changed(service_.get(), &AppearanceService::changed);
  service_->load();
  EXPECT_EQ(service_->settings().themeColor, "#B0392E");
  EXPECT_EQ(service_->settings().secondaryColor, "#C8A063");
  EXPECT_EQ(changed.count(), 0);
  EXPECT_TRUE(storage_->getBool(kFlag));
  EXPECT_EQ(storage_->getJson(kKey)->value("themeColor").toString(), "#B0392E");

  // Chosen again later, the old colour stays.
  service_->update(legacy);
  reopen();
  service_->load();
  EXPECT_EQ(service_->settings().themeColor, "#7a9988");
}

TEST_F(AppearanceTest, ColourChosenInTheFirstRunSurvivesTheNextStart) {
  service_->load();  // nothing stored: a new installation has no legacy colour
  AppearanceSettings first;
  first.themeColor = "#7A9988";  // the legacy colour is also one of the presets
  service_->update(first);
  reopen();
  service_->load();
  EXPECT_EQ(service_->settings().themeColor, "#7A9988");
}

TEST_F(AppearanceTest, UnreadableRecordGivesDefaultsAndIsLeftAlone) {
  (void)storage_->setString(kKey, "[1,2,3]");
  reopen();
  service_->load();
  EXPECT_EQ(service_->settings(), AppearanceSettings{});
  EXPECT_EQ(storage_->getString(kKey), "[1,2,3]");
}

TEST_F(AppearanceTest, SetModeStoresNotifiesAndIgnoresRepeatsAndUnknownModes) {
  QSignalSpy changed(service_.get(), &AppearanceService::changed);
  service_->setMode("dark");
  EXPECT_EQ(service_->settings().mode, "dark");
  EXPECT_TRUE(service_->settings().darkMode);
  EXPECT_TRUE(service_->isDark());
  EXPECT_EQ(storage_->getJson(kKey)->value("mode").toString(), "dark");
  EXPECT_EQ(changed.count(), 1);
  service_->setMode("dark");
  service_->setMode("sepia");
  EXPECT_EQ(changed.count(), 1);
}

TEST_F(AppearanceTest, SystemBrightnessCountsOnlyInAutoMode) {
  service_->setMode("light");
  QSignalSpy changed(service_.get(), &AppearanceService::changed);
  service_->setSystemDark(true);
  EXPECT_TRUE(service_->systemDark());
  EXPECT_FALSE(service_->isDark());
  EXPECT_EQ(changed.count(), 0);
  service_->setMode("auto");
  EXPECT_TRUE(service_->isDark());
  service_->setSystemDark(false);
  EXPECT_EQ(changed.count(), 2);
  service_->setSystemDark(false);
  EXPECT_EQ(changed.count(), 2);
}

TEST_F(AppearanceTest, ViewsReadTheServiceAboveThemAndRepaintOnChange) {
  QWidget root;
  QWidget* child = new QWidget(&root);
  EXPECT_EQ(appearanceServiceOf(child), nullptr);
  EXPECT_EQ(appearanceOf(child), AppearanceSettings{});  // defaults without a service
  service_->provideTo(&root);
  EXPECT_EQ(appearanceServiceOf(child), service_.get());
  AppearanceSettings duo;
  duo.themeColor = "#112233";
  duo.secondaryColor = "#445566";
  duo.colorMode = "duo";
  service_->update(duo);
  EXPECT_EQ(appearanceOf(child).themeColor, "#112233");
  const QLinearGradient g = themeGradient(child, QRectF(0, 0, 100, 50));
  EXPECT_EQ(g.start(), QPointF(0, 0));
  EXPECT_EQ(g.finalStop(), QPointF(100, 50));
  EXPECT_EQ(g.stops().first().second, QColor("#112233"));
  EXPECT_EQ(g.stops().last().second, QColor("#445566"));
}

TEST(AppThemeBuild, LightAndDarkDifferButKeepTheThemeColours) {
  AppearanceSettings s;
  s.themeColor = "#3366CC";
  s.secondaryColor = "#CC6633";
  const AppTheme light = AppTheme::build(s.copyWith({{}, {}, {}, false}));
  const AppTheme dark = AppTheme::build(s.copyWith({{}, {}, {}, true}));
  EXPECT_FALSE(light.dark);
  EXPECT_TRUE(dark.dark);
  EXPECT_EQ(light.primary, QColor("#3366CC"));
  EXPECT_EQ(dark.primary, QColor("#3366CC"));
  EXPECT_EQ(light.secondary, dark.secondary);
  EXPECT_EQ(light.scheme.color(QPalette::Highlight), QColor("#3366CC"));
  EXPECT_EQ(design::colorToHex(light.pageBackground), "#FAF9F4");
  EXPECT_EQ(design::colorToHex(dark.pageBackground), "#1A1817");
  for (auto pick : {&AppTheme::card, &AppTheme::divider, &AppTheme::appBarForeground, &AppTheme::scrollThumb,
                    &AppTheme::snackBackground, &AppTheme::tooltipBorder, &AppTheme::hint}) {
    EXPECT_NE(light.*pick, dark.*pick);
  }
  EXPECT_NE(light.scheme.color(QPalette::Window), dark.scheme.color(QPalette::Window));
  EXPECT_NEAR(light.scrollThumb.alphaF(), 0.16, 0.01);
  EXPECT_NEAR(light.scrollThumbHover.alphaF(), 0.34, 0.01);
}

TEST(AppThemeBuild, FontSizeStepScalesEveryStyle) {
  const auto medium = AppTheme::textTheme(false, "medium");
  const auto other = AppTheme::textTheme(false, "huge");
  const auto small = AppTheme::textTheme(false, "small");
  const auto large = AppTheme::textTheme(false, "large");
  EXPECT_EQ(medium, other);
  for (auto it = medium.begin(); it != medium.end(); ++it) {
    EXPECT_DOUBLE_EQ(small.value(it.key()), it.value() * 0.92);
    EXPECT_DOUBLE_EQ(large.value(it.key()), it.value() * 1.08);
  }
}

}  // namespace
