// The appearance page driven with real clicks against a real preferences file: presets and
// modes go through the appearance service into "diary_appearance", wax colours into
// "wax_color_map", and both come back when the service objects are made anew.
#define QTEST_QPA_MOUSE_HANDLING

#include <gtest/gtest.h>

#include <QApplication>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include "core/provider.h"
#include "core/storage/storage_service.h"
#include "design/app_theme.h"
#include "design/appearance_page.h"
#include "design/appearance_service.h"
#include "design/dq.h"
#include "design/palette.h"
#include "design/wax.h"

using namespace halvo;
using namespace halvo::design;

namespace {

class AppearancePageTest : public ::testing::Test {
protected:
  void SetUp() override {
    loadWaxColors({});
    start();
  }
  void TearDown() override {
    window_.reset();
    loadWaxColors({});
  }

  // The service objects over the same file, as the next start of the program makes them.
  void start() {
    window_.reset();
    if (storage_) storage_->flushNow();
    service_.reset();
    storage_ = std::make_unique<StorageService>(dir_.filePath("prefs.json"));
    storage_->initSync();
    service_ = std::make_unique<AppearanceService>(storage_.get());
    service_->load();
  }

  AppearancePage* showPage() {
    window_ = std::make_unique<QWidget>();
    window_->resize(480, 1400);
    new DQ(DPalette(false, service_->settings().primary()), window_.get());
    new ThemeScope(AppTheme::build(service_->settings()), window_.get());
    Provider::on(window_.get())->provide<StorageService>(storage_.get());
    service_->provideTo(window_.get());
    auto* l = new QVBoxLayout(window_.get());
    l->setContentsMargins(0, 0, 0, 0);
    auto* page = new AppearancePage;
    l->addWidget(page);
    window_->show();
    QApplication::setActiveWindow(window_.get());
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    QApplication::processEvents();
    return page;
  }

  static void click(QWidget* w) {
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible());
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    QApplication::processEvents();
  }

  QJsonObject stored(const char* key) const {
    return storage_->getJson(QString::fromLatin1(key)).value_or(QJsonObject());
  }

  // Near-white pixels inside a preset's circle: its check mark.
  int whiteIn(QWidget* preset) {
    const QImage img = window_->grab().toImage();
    const QPoint origin = preset->mapTo(window_.get(), QPoint(preset->width() / 2 - 17, 0));
    int n = 0;
    for (int y = 4; y < 30; ++y)
      for (int x = 4; x < 30; ++x) {
        if ((x - 17) * (x - 17) + (y - 17) * (y - 17) > 12 * 12) continue;
        const QColor c = img.pixelColor(origin + QPoint(x, y));
        if (c.red() > 235 && c.green() > 235 && c.blue() > 235) ++n;
      }
    return n;
  }

  QList<QWidget*> sheetTaps(AppearancePage* page) {
    QList<QWidget*> out;
    for (auto* t : page->sheet()->findChildren<Tappable*>()) out << t;
    return out;
  }

  QTemporaryDir dir_;
  std::unique_ptr<StorageService> storage_;
  std::unique_ptr<AppearanceService> service_;
  std::unique_ptr<QWidget> window_;
};

TEST_F(AppearancePageTest, PresetAndModeClicksAreStoredAndSurviveARestart) {
  AppearancePage* page = showPage();
  QSignalSpy changed(service_.get(), &AppearanceService::changed);
  click(page->presetView(QStringLiteral("indigo")));
  EXPECT_EQ(service_->settings().themeColor, "#3E5C86");
  EXPECT_EQ(stored(AppearanceSettings::kStoreKey).value("themeColor").toString(), "#3E5C86");
  EXPECT_EQ(stored(AppearanceSettings::kStoreKey).value("secondaryColor").toString(), "#C8A063")
      << "only the theme colour changes";
  EXPECT_GT(whiteIn(page->presetView(QStringLiteral("indigo"))), 0)
      << "the page rebuilt with the check on indigo";
  EXPECT_EQ(whiteIn(page->presetView(QStringLiteral("cinnabar"))), 0);

  click(page->modeChipView(QStringLiteral("dark")));
  EXPECT_EQ(stored(AppearanceSettings::kStoreKey).value("mode").toString(), "dark");
  EXPECT_EQ(changed.count(), 2);
  click(page->modeChipView(QStringLiteral("dark")));
  EXPECT_EQ(changed.count(), 2) << "the selected mode chip does nothing";
  click(page->presetView(QStringLiteral("indigo")));
  EXPECT_EQ(changed.count(), 3) << "the selected preset stores the same record again";

  start();
  EXPECT_EQ(service_->settings().themeColor, "#3E5C86");
  EXPECT_EQ(service_->settings().mode, "dark");
  EXPECT_TRUE(service_->isDark());
}

TEST_F(AppearancePageTest, PresetMatchesWhateverTheLetterCase) {
  AppearanceSettings s = service_->settings();
  s.themeColor = QStringLiteral("#b0392e");
  service_->update(s);
  AppearancePage* page = showPage();
  EXPECT_GT(whiteIn(page->presetView(QStringLiteral("cinnabar"))), 0);
  for (const char* other : {"ink", "celadon", "indigo", "ochre", "sage"})
    EXPECT_EQ(whiteIn(page->presetView(QString::fromLatin1(other))), 0) << other;
}

TEST_F(AppearancePageTest, WaxSheetWithRealClicksStoresColoursForTheNextStart) {
  AppearancePage* page = showPage();
  const QColor builtInA = waxColorOf(QStringLiteral("A"));
  click(page->sealView(QStringLiteral("A")));
  ASSERT_NE(page->sheet(), nullptr);
  ASSERT_TRUE(page->sheet()->isVisible());

  QList<QWidget*> taps = sheetTaps(page);
  ASSERT_EQ(taps.size(), 14) << "twelve swatches and two pills";
  click(taps[0]);
  QApplication::processEvents();
  EXPECT_EQ(waxColorOf(QStringLiteral("A")), QColor("#B0624B"));
  EXPECT_EQ(stored(AppearancePage::kWaxStoreKey), (QJsonObject{{"A", "#B0624B"}}));
  EXPECT_EQ(page->waxEpoch(), 1);
  EXPECT_NE(page->sealView(QStringLiteral("A")), nullptr) << "seals rebuilt under the new epoch";
  ASSERT_NE(page->sheet(), nullptr);
  EXPECT_TRUE(page->sheet()->isVisible()) << "the sheet stays open after a change";

  // The next start reads the stored colours back.
  start();
  loadWaxColors({});
  EXPECT_EQ(waxColorOf(QStringLiteral("A")), builtInA);
  loadStoredWaxColors(storage_.get());
  EXPECT_EQ(waxColorOf(QStringLiteral("A")), QColor("#B0624B"));

  // "恢复默认" in the sheet restores the built-in colour; "收起" closes it.
  page = showPage();
  click(page->sealView(QStringLiteral("A")));
  taps = sheetTaps(page);
  click(taps[12]);
  QApplication::processEvents();
  EXPECT_EQ(waxColorOf(QStringLiteral("A")), builtInA);
  EXPECT_EQ(stored(AppearancePage::kWaxStoreKey), QJsonObject());
  taps = sheetTaps(page);
  click(taps[13]);
  QApplication::processEvents();
  EXPECT_TRUE(page->sheet() == nullptr || !page->sheet()->isVisible());
}

TEST_F(AppearancePageTest, ResetAllClearsEveryLetterAndStoresAnEmptyMap) {
  setWaxColor(QStringLiteral("B"), QColor("#4F7C87"));
  setWaxColor(QStringLiteral("Z"), QColor("#A5657E"));
  AppearancePage* page = showPage();
  click(page->resetAllView());
  QApplication::processEvents();
  EXPECT_TRUE(exportWaxColors().isEmpty());
  EXPECT_TRUE(storage_->getJson(QString::fromLatin1(AppearancePage::kWaxStoreKey)).has_value());
  EXPECT_EQ(stored(AppearancePage::kWaxStoreKey), QJsonObject());
  EXPECT_EQ(page->waxEpoch(), 1);
}

TEST_F(AppearancePageTest, ASwatchIsSelectedOnlyWhenItIsTheLettersColour) {
  AppearancePage* page = showPage();
  // The check marks shown on the sheet of a letter.
  auto checks = [&](const QString& letter) {
    click(page->sealView(letter));
    const QImage img = page->sheet()->grab().toImage();
    int selected = 0;
    const QList<QWidget*> taps = sheetTaps(page);
    for (int i = 0; i < 12; ++i) {
      const QPoint c = taps[i]->mapTo(page->sheet(), taps[i]->rect().center());
      int white = 0;
      for (int dy = -6; dy <= 6; ++dy)
        for (int dx = -6; dx <= 6; ++dx) {
          const QColor px = img.pixelColor(c + QPoint(dx, dy));
          if (px.red() > 235 && px.green() > 235 && px.blue() > 235) ++white;
        }
      if (white > 0) ++selected;
    }
    page->sheet()->close();
    QApplication::processEvents();
    return selected;
  };
  const bool aIsSwatch = AppearancePage::waxSwatches().contains(waxColorOf(QStringLiteral("A")));
  EXPECT_EQ(checks(QStringLiteral("A")), aIsSwatch ? 1 : 0);
  setWaxColor(QStringLiteral("B"), QColor("#123456"));
  EXPECT_EQ(checks(QStringLiteral("B")), 0) << "a colour outside the swatches selects none";
}

}  // namespace
