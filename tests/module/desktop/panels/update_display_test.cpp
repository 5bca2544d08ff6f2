#include <QFontDatabase>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QVariantAnimation>

#include "design/liquid_hover.h"
#include "desktop/desktop_app.h"
#include "desktop/panels/display_settings.h"
#include "desktop/panels/update_dialog.h"
#include "desktop/services/desktop_update_service.h"
#include "panel_fixture.h"

using halvo::DesktopUpdateService;
using halvo::ShellMode;
using halvo::UpdateInfo;
using halvo::desktop::DisplaySettings;
using halvo::desktop::UpdateDialog;
using namespace halvo::test;

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

class UpdateDisplayTest : public PanelFixture {
protected:
  UpdateDisplayTest() : update(api.get(), &rig.bridge, &clock, dir.filePath(QStringLiteral("updates"))) {}
  void SetUp() override { boot(); }
  halvo::design::GlassDialog* dialog() const { return root->findChild<halvo::design::GlassDialog*>(); }
  UpdateDialog* openUpdate(UpdateInfo info) {
    halvo::desktop::PanelServices s = services();
    s.update = &update;
    UpdateDialog::show(root.get(), std::move(info), s);
    EXPECT_TRUE(spinUntil([&] { return root->findChild<UpdateDialog*>() != nullptr; }));
    return root->findChild<UpdateDialog*>();
  }
  bool gone() {
    return spinUntil([&] { return dialog() == nullptr; });
  }
  static UpdateInfo info(bool mandatory) {
    UpdateInfo i;
    i.version = QStringLiteral("2.0.0");
    i.url = QStringLiteral("https://example.invalid/pkg.exe");
    i.mandatory = mandatory;
    i.size = 1048576;
    i.notes = u("<b>修了</b>一些问题");
    return i;
  }
  DesktopUpdateService update;
};

TEST_F(UpdateDisplayTest, SizeAndPercentTexts) {
  struct Size {
    qint64 bytes;
    const char* text;
  };
  for (const Size& s : {Size{1048576, "1.0 MB"}, Size{1048575, "1023 KB"}, Size{1536, "1 KB"},
                        Size{5 * 1048576 + 524288, "5.5 MB"}})
    EXPECT_EQ(UpdateDialog::sizeText(s.bytes), u(s.text)) << s.bytes;
  EXPECT_EQ(UpdateDialog::percentOf(0.999), 99);
  EXPECT_EQ(UpdateDialog::percentOf(1.0), 100);
  EXPECT_EQ(UpdateDialog::percentOf(0), 0);
}

TEST_F(UpdateDisplayTest, AnOptionalUpdateCanBeSkippedOrDismissed) {
  UpdateDialog* d = openUpdate(info(false));
  ASSERT_TRUE(d);
  EXPECT_EQ(child<QLabel>(d, "title")->text(), u("发现新版本 2.0.0"));
  EXPECT_TRUE(child(d, "cross")->isVisible());
  EXPECT_TRUE(child(d, "later")->isVisible());
  EXPECT_EQ(child<QLabel>(d, "size")->text(), u("包体 1.0 MB"));
  EXPECT_EQ(child<QPlainTextEdit>(d, "notes")->toPlainText(), u("<b>修了</b>一些问题"));  // plain text
  click(child(d, "cross"));
  ASSERT_TRUE(gone());
  EXPECT_TRUE(settings.skippedVersion().isEmpty());
  d = openUpdate(info(false));
  click(child(d, "later"));
  ASSERT_TRUE(gone());
  EXPECT_EQ(settings.skippedVersion(), QStringLiteral("2.0.0"));
}

TEST_F(UpdateDisplayTest, AMandatoryUpdateCannotBeDismissedButItsFailureCanBeClosed) {
  UpdateDialog* d = openUpdate(info(true));
  ASSERT_TRUE(d);
  EXPECT_FALSE(child(d, "cross")->isVisible());
  EXPECT_FALSE(child(d, "later")->isVisible());
  EXPECT_TRUE(child(d, "mandatory")->isVisible());
  EXPECT_FALSE(dialog()->barrierDismissible());
  QTest::keyClick(dialog(), Qt::Key_Escape);
  drainEvents();
  ASSERT_TRUE(dialog());
  // The service has no release to download: the error phase with its reason, and "关闭" works.
  waitFor(d->run());
  EXPECT_EQ(d->phase(), UpdateDialog::Phase::Error);
  EXPECT_EQ(d->errorText(), u("没拿到下载地址"));
  EXPECT_EQ(child<QLabel>(d, "title")->text(), u("更新没成功"));
  EXPECT_TRUE(child(d, "primary")->isVisible());
  click(child(d, "close"));
  EXPECT_TRUE(gone());
  EXPECT_EQ(rig.host.count("quit"), 0);
}

TEST_F(UpdateDisplayTest, DisplayChipsFollowTheStoredValues) {
  EXPECT_EQ(DisplaySettings::percentText(1.05), u("105%"));
  EXPECT_FALSE(DisplaySettings::scaleChosen(1.0, 1.05));
  EXPECT_FALSE(DisplaySettings::scaleChosen(1.1, 1.05));
  EXPECT_TRUE(DisplaySettings::scaleChosen(0.85, 0.85));
  EXPECT_TRUE(DisplaySettings::scaleChosen(1.25, 1.2505));

  waitFor(settings.setFontScale(1.05));
  waitFor(settings.setFontFamily(QStringLiteral("comic")));
  halvo::desktop::showDesktopDisplaySettings(root.get(), services());
  DisplaySettings* d = nullptr;
  ASSERT_TRUE(spinUntil([&] { return (d = root->findChild<DisplaySettings*>()) != nullptr; }));
  // A font key the table does not know is drawn in the system's font, and no font chip shows
  // as chosen (not even 系统默认).
  for (auto* chip : d->findChildren<halvo::desktop::PanelChip*>())
    if (chip->objectName().startsWith(u("font_"))) EXPECT_FALSE(chip->selected()) << chip->text().toStdString();
  EXPECT_EQ(child<QLabel>(d, "current")->text(), u("当前 105%，大屏建议 110%~125%"));
  EXPECT_EQ(child<QLabel>(d, "preview")->font().family(), QFont().family());
  click(child(d, "size_85%"));
  auto* chip = child<halvo::desktop::PanelChip>(d, "size_85%");
  EXPECT_TRUE(spinUntil([&] { return chip->selected(); }));  // once the store has the new scale
  EXPECT_EQ(settings.fontScale(), 0.85);
  click(child(d, "done"));
  EXPECT_TRUE(gone());
}

// A size chip changes the sample at once (the app's text takes the new size as it is chosen, so
// the sample shows it before "完成"), and the chips move between their looks over 140 ms, each
// with the shared hover and a shadow while selected.
TEST_F(UpdateDisplayTest, TheSampleFollowsTheChosenSizeAtOnceAndTheChipsMoveBetweenLooks) {
  halvo::desktop::showDesktopDisplaySettings(root.get(), services());
  DisplaySettings* d = nullptr;
  ASSERT_TRUE(spinUntil([&] { return (d = root->findChild<DisplaySettings*>()) != nullptr; }));
  auto* preview = child<QLabel>(d, "preview");
  const QScreen* screen = d->screen() ? d->screen() : QGuiApplication::primaryScreen();
  const double width = screen ? screen->geometry().width() : 0;
  const auto px = [&](double scale) { return qRound(14 * halvo::desktopTextScale(scale, width, 1.0)); };
  EXPECT_EQ(preview->font().pixelSize(), px(settings.fontScale()));
  struct Case {
    const char* chip;
    double scale;
  } cases[] = {{"size_125%", 1.25}, {"size_85%", 0.85}, {"size_140%", 1.4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chip);
    auto* chip = child<halvo::desktop::PanelChip>(d, c.chip);
    click(chip);
    ASSERT_TRUE(spinUntil([&] { return settings.fontScale() == c.scale && chip->selected(); }));
    EXPECT_EQ(preview->font().pixelSize(), px(c.scale)) << "the sample did not follow the chosen size";
    auto* change = chip->findChild<QVariantAnimation*>();
    ASSERT_TRUE(change) << "the chip took its look at once";
    EXPECT_EQ(change->duration(), DisplaySettings::kChipChangeMs);
    EXPECT_TRUE(spinUntil([&] { return chip->selectedness() == 1.0; }));
    EXPECT_TRUE(
        d->findChild<halvo::design::LiquidHover*>(QString::fromLatin1(c.chip) + QStringLiteral("_hover")));
  }
  EXPECT_TRUE(child<halvo::design::PressableScale>(d, "doneScale"));
  click(child(d, "done"));
  EXPECT_TRUE(gone());
}

// The stored font (by default "微软雅黑") may not be on this computer, as on Linux: the chips show
// the font the text is really drawn in, and a missing font cannot be chosen.
TEST_F(UpdateDisplayTest, AFontThisComputerLacksIsNeitherShownChosenNorChoosable) {
  const QString missing = QStringLiteral("Microsoft YaHei UI");
  if (QFontDatabase::hasFamily(missing)) GTEST_SKIP() << "this computer has the font";
  ASSERT_EQ(settings.fontFamily(), "yahei") << "the default";
  halvo::desktop::showDesktopDisplaySettings(root.get(), services());
  DisplaySettings* d = nullptr;
  ASSERT_TRUE(spinUntil([&] { return (d = root->findChild<DisplaySettings*>()) != nullptr; }));
  auto* yahei = child<halvo::desktop::PanelChip>(d, "font_yahei");
  auto* system = child<halvo::desktop::PanelChip>(d, "font_system");
  EXPECT_TRUE(system->selected());
  EXPECT_TRUE(system->isEnabled());
  EXPECT_FALSE(yahei->selected());
  EXPECT_FALSE(yahei->isEnabled());
  EXPECT_EQ(yahei->toolTip(), u("这台电脑没有这个字体"));
  click(yahei);
  drainEvents();
  EXPECT_EQ(settings.fontFamily(), "yahei");
  EXPECT_TRUE(system->selected());
  click(child(d, "done"));
  EXPECT_TRUE(gone());
}

TEST_F(UpdateDisplayTest, HidingTheBallHidesTheWindowOnlyInBallMode) {
  halvo::desktop::showDesktopDisplaySettings(root.get(), services());
  DisplaySettings* d = nullptr;
  ASSERT_TRUE(spinUntil([&] { return (d = root->findChild<DisplaySettings*>()) != nullptr; }));
  rig.host.calls.clear();
  click(child(d, "showBall"));
  ASSERT_TRUE(spinUntil([&] { return !settings.showBall(); }));
  drainEvents();
  EXPECT_EQ(rig.host.count("setVisible"), 0);
  auto* sw = child<QAbstractButton>(d, "showBall");
  ASSERT_TRUE(spinUntil([&] { return !sw->isChecked(); }));
  click(sw);
  ASSERT_TRUE(spinUntil([&] { return settings.showBall() && sw->isChecked(); }));
  adopt("ball");
  rig.host.calls.clear();
  click(sw);
  // The window is hidden at once (a late answer of the mode switch may come in between).
  EXPECT_TRUE(spinUntil([&] {
    for (const auto& c : rig.host.calls)
      if (c.method == "setVisible" && !c.argumentsMap()->find("visible")->asBool()) return true;
    return false;
  }));
}

}  // namespace
