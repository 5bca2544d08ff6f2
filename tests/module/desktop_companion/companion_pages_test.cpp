// The full window's companion views and the first-run dialogs: more-page columns and tiles,
// all-features hits, groups, breakpoints and stars, dock tooltips (text and delay on the clock)
// and actions, the appearance picker's hex fallback, selection and finish, the introduction's
// steps and set-once flag, and the phone-reminder dialog.
#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "../desktop/controller_fixture.h"
#include "core/async/task.h"
#include "core/provider.h"
#include "design/appearance_service.h"
#include "design/glass_dialog.h"
#include "desktop/widgets/coach/guide_keys.h"
#include "desktop/widgets/dock/desktop_dock.h"
#include "design/glass_tip.h"
#include "desktop/widgets/onboarding/jianxia_onboarding.h"
#include "desktop/widgets/pages/all_features_page.h"
#include "desktop/widgets/pages/appearance_picker.h"
#include "desktop/widgets/pages/desktop_more_page.h"
#include "support/screenshot.h"

#include <gtest/gtest.h>

namespace halvo::test {
namespace {

using namespace std::chrono_literals;
using desktop::AllFeaturesPage;
using desktop::AppearancePickerView;
using desktop::DesktopDock;
using desktop::DesktopMorePage;
using desktop::FeatureEntry;
using desktop::JianxiaOnboarding;
using desktop::MiniappBindView;

TEST(MorePage, ColumnsFollowTheWidth) {
  struct Row {
    double width;
    int columns;
  };
  for (const Row r : {Row{300, 1}, Row{543, 1}, Row{544, 2}, Row{815, 2}, Row{816, 3}, Row{1087, 3},
                      Row{1088, 4}, Row{3000, 4}, Row{10, 1}})
    EXPECT_EQ(DesktopMorePage::columnsFor(r.width), r.columns) << r.width;
  EXPECT_DOUBLE_EQ(DesktopMorePage::tileWidthFor(1087), (1087 - 24) / 3.0);
  EXPECT_DOUBLE_EQ(DesktopMorePage::tileWidthFor(300), 300);
  int tiles = 0;
  for (const auto& s : DesktopMorePage::sections()) tiles += static_cast<int>(s.tiles.size());
  EXPECT_EQ(tiles, 16);
  EXPECT_EQ(DesktopMorePage::sections().size(), 5);
}

QList<FeatureEntry> sampleEntries() {
  auto e = [](const char* id, const char* title, const char* group, const char* subtitle,
              bool pinnable = true) {
    return FeatureEntry{QString::fromUtf8(id),
                        QString::fromUtf8(title),
                        QString::fromUtf8(group),
                        QString::fromUtf8(subtitle),
                        {},
                        std::nullopt,
                        pinnable};
  };
  return {e("tipcase", "全部笺匣", "记录", "求笺匣 · 我的笺匣"),
          e("diary", "手记", "记录", "随手记一句"),
          e("growth", "成长看板", "洞察", "七维度进度与趋势"),
          e("timer", "专注计时", "工具", "番茄钟 · 专注时段"),
          e("me", "我的", "我", "账号 · 外观", false),
          e("odd", "孤儿", "别处", "没有分组")};
}

TEST(AllFeatures, HitsGroupsAndBreakpoints) {
  const auto entries = sampleEntries();
  EXPECT_EQ(AllFeaturesPage::hits(entries, QString()).size(), entries.size());
  const auto diary = AllFeaturesPage::hits(entries, QStringLiteral("  Diary "));
  ASSERT_EQ(diary.size(), 1);
  EXPECT_EQ(diary[0].id, QStringLiteral("diary"));
  const auto bySubtitle = AllFeaturesPage::hits(entries, QStringLiteral("番茄"));
  ASSERT_EQ(bySubtitle.size(), 1);
  const auto sections = AllFeaturesPage::sectionsOf(bySubtitle);
  ASSERT_EQ(sections.size(), 1);
  EXPECT_EQ(sections[0].group, QStringLiteral("工具"));
  EXPECT_TRUE(AllFeaturesPage::sectionsOf(AllFeaturesPage::hits(entries, QStringLiteral("zzz"))).isEmpty());
  // Display order, empty groups left out, an entry of no known group never shown.
  QStringList groups;
  for (const auto& s : AllFeaturesPage::sectionsOf(entries)) groups << s.group;
  EXPECT_EQ(groups, (QStringList{QStringLiteral("记录"), QStringLiteral("洞察"), QStringLiteral("工具"),
                                 QStringLiteral("我")}));
  struct Row {
    double width;
    int columns;
  };
  for (const Row r : {Row{900, 4}, Row{899, 3}, Row{660, 3}, Row{659, 2}, Row{440, 2}, Row{439, 1}})
    EXPECT_EQ(AllFeaturesPage::columnsFor(r.width), r.columns) << r.width;
  EXPECT_DOUBLE_EQ(AllFeaturesPage::aspectFor(1), 4.4);
  EXPECT_DOUBLE_EQ(AllFeaturesPage::aspectFor(3), 2.35);
}

class CompanionViewsTest : public ControllerFixture {
protected:
  void SetUp() override {
    storage.initSync();
    settings.load();
    boot();
    host.resize(1000, 700);
    Provider* p = Provider::on(&host);
    p->provide<DesktopController>(&controller);
    p->provide<AppearanceService>(&appearance);
    p->provide<DesktopSettings>(&settings);
    host.show();
    drainEvents();
  }
  void TearDown() override {
    waitFor(storage.flush());
    drainEvents();
  }
  AppearanceService appearance{&storage};
  QWidget host;
};

TEST_F(CompanionViewsTest, AllFeaturesSearchStarsAndOpens) {
  QStringList opened;
  auto* page = new AllFeaturesPage(
      sampleEntries(), [&](const QString& id) { opened << id; }, &host);
  page->setGeometry(host.rect());
  page->show();
  drainEvents();
  EXPECT_FALSE(page->starOf(QStringLiteral("me")));  // "me" carries no star
  ASSERT_TRUE(page->starOf(QStringLiteral("diary")));
  QTest::mouseClick(page->tiles()[1], Qt::LeftButton, {}, QPoint(20, 20));
  EXPECT_EQ(opened, QStringList{QStringLiteral("diary")});

  const bool before = settings.homeHas(QStringLiteral("growth"));
  QWidget* star = page->starOf(QStringLiteral("growth"));
  QTest::mouseClick(star, Qt::LeftButton, {}, QPoint(14, 14));
  EXPECT_TRUE(spinUntil([&] { return settings.homeHas(QStringLiteral("growth")) != before; }));
  EXPECT_EQ(opened.size(), 1);  // the star does not open the module
  const QString tip = before ? QStringLiteral("放到首页") : QStringLiteral("从首页移除");
  EXPECT_TRUE(spinUntil([&] { return page->starOf(QStringLiteral("growth"))->toolTip() == tip; }));
  saveScreenshot(&host, QStringLiteral("all_features_page"));

  QTest::keyClicks(page->searchField(), QStringLiteral("zzz"));
  EXPECT_TRUE(page->showsNoHits());
  EXPECT_TRUE(page->headings().isEmpty());
  page->searchField()->clear();
  EXPECT_FALSE(page->showsNoHits());
  EXPECT_EQ(page->headings().size(), 4);
}

TEST_F(CompanionViewsTest, DockTooltipsAndActions) {
  bool tipcase = false, quick = false, colours = false;
  auto* dock =
      new DesktopDock([&] { tipcase = true; }, [&] { quick = true; }, [&] { colours = true; }, &clock, &host);
  dock->move(100, 500);
  dock->show();
  drainEvents();
  EXPECT_EQ(DesktopDock::captureTooltip(QString()), QStringLiteral("截屏记日记（双击悬浮球 / Ctrl+Alt+S）"));
  EXPECT_EQ(DesktopDock::captureTooltip(QStringLiteral("D")),
            QStringLiteral("截屏记日记（双击悬浮球 / Ctrl+Alt+D）"));
  EXPECT_EQ(dock->tooltipOf(DesktopDock::Pill), QStringLiteral("江湖笺匣（Ctrl+Alt+J）"));
  EXPECT_EQ(dock->tooltipOf(DesktopDock::Collapse), QStringLiteral("收起到悬浮球（记录不会停，一直在跑）"));

  // The pointer rests on the quick-switch button: the tooltip after 320 ms, not before.
  const QPoint onQuick = dock->itemRect(DesktopDock::QuickSwitch).center().toPoint();
  QEnterEvent enter(onQuick, onQuick, dock->mapToGlobal(onQuick));
  QApplication::sendEvent(dock, &enter);
  QTest::mouseMove(dock, onQuick);
  // The button rises to its hover look along the shared hover curve, not at once.
  EXPECT_LT(dock->hoverValue(DesktopDock::QuickSwitch), 1.0);
  EXPECT_TRUE(spinUntil([&] { return dock->hoverValue(DesktopDock::QuickSwitch) == 1.0; }));
  EXPECT_EQ(dock->hoverValue(DesktopDock::Capture), 0.0);
  clock.advance(319ms);
  EXPECT_TRUE(dock->shownTooltip().isEmpty());
  clock.advance(1ms);
  EXPECT_EQ(dock->shownTooltip(), QStringLiteral("快速跳转（Ctrl+K）"));
  // The tip stands above the hovered button, centred on it, and covers neither it nor its
  // neighbours (at their hovered size).
  QWidget* tip = design::shownTip();
  ASSERT_TRUE(tip);
  const int shadow = tip->property("boxMargin").toInt();
  const QRect tipBox = QRect(tip->mapTo(&host, QPoint(0, 0)), tip->size()).adjusted(shadow, shadow, -shadow, -shadow);
  for (auto item : {DesktopDock::Capture, DesktopDock::QuickSwitch, DesktopDock::Appearance}) {
    QRectF r = dock->itemRect(item);
    r = r.adjusted(-r.width() * 0.07, -r.height() * 0.07 - 3, r.width() * 0.07, r.height() * 0.07);
    const QRect onHost(dock->mapTo(&host, r.toAlignedRect().topLeft()), r.toAlignedRect().size());
    EXPECT_LT(tipBox.bottom(), onHost.top()) << int(item);
  }
  const int quickCentre = dock->mapTo(&host, dock->itemRect(DesktopDock::QuickSwitch).center().toPoint()).x();
  EXPECT_NEAR(tipBox.center().x(), quickCentre, 1);

  dock->activate(DesktopDock::Pill);
  dock->activate(DesktopDock::QuickSwitch);
  dock->activate(DesktopDock::Appearance);
  EXPECT_TRUE(tipcase && quick && colours);
  dock->activate(DesktopDock::Collapse);
  EXPECT_TRUE(spinUntil([&] { return controller.mode() == ShellMode::Ball; }));
  saveScreenshot(dock, QStringLiteral("desktop_dock"));
}

TEST_F(CompanionViewsTest, DockCollapseTargetCoversTheRestingButton) {
  auto* dock = new DesktopDock([] {}, [] {}, [] {}, &clock, &host);
  // Away from the pointer (wherever the tests before this one left it): a dock shown under it
  // comes up hovered, not at rest.
  dock->move(100, QCursor::pos().y() > 300 ? 20 : 500);
  ASSERT_FALSE(QRect(dock->mapToGlobal(QPoint(0, 0)), dock->size()).contains(QCursor::pos()));
  dock->show();
  drainEvents();
  ASSERT_FALSE(dock->hovered());
  ASSERT_DOUBLE_EQ(dock->slide(), 1.0);  // at rest, sunk
  QWidget* target = guideTarget(guideDockCollapseKey);
  ASSERT_TRUE(target);
  const QRectF drawn =
      dock->itemRect(DesktopDock::Collapse).translated(0, DesktopDock::kSink * DesktopDock::kBarHeight);
  const QRect hole(target->mapTo(dock, QPoint(0, 0)), target->size());
  // The button's bottom edge and its centre both fall in the hole, as drawn at rest.
  for (const QPointF at :
       {drawn.center(), QPointF(drawn.center().x(), drawn.bottom() - 1), drawn.topLeft() + QPointF(1, 1)})
    EXPECT_TRUE(hole.contains(at.toPoint())) << at.x() << "," << at.y();
  EXPECT_LE(std::abs(hole.center().y() - drawn.center().y()), 1.0);
}

TEST(AppearancePicker, HexFallback) {
  EXPECT_EQ(desktop::pickerHex(QStringLiteral("#3D6FA8")), QColor(0x3D, 0x6F, 0xA8));
  EXPECT_EQ(desktop::pickerHex(QStringLiteral("#d9a441")), QColor(0xD9, 0xA4, 0x41));
  EXPECT_EQ(desktop::pickerHex(QStringLiteral("#3D6FA8")).alpha(), 255);
  for (const char* bad : {"", "zz", "#12345", "#GGGGGG", "3D6FA8", "#3D6FA8FF"})
    EXPECT_EQ(desktop::pickerHex(QString::fromLatin1(bad)), QColor(0xD9, 0xA4, 0x41)) << bad;
}

TEST_F(CompanionViewsTest, PickerSelectionAppliesAtOnceAndFinishStoresTheChoice) {
  int finished = 0;
  auto* picker = new AppearancePickerView(
      &appearance, &settings, [&] { ++finished; }, &host);
  picker->resize(440, 260);
  picker->show();
  drainEvents();
  appearance.update(appearance.settings().copyWith({QStringLiteral("#B0392E"), {}, {}, {}}));
  EXPECT_EQ(picker->selectedIndex(), -1);  // not one of the twelve
  appearance.update(appearance.settings().copyWith({QStringLiteral("#d9a441"), {}, {}, {}}));
  EXPECT_EQ(picker->selectedIndex(), 0);  // compared ignoring case
  for (int i : {3, 7, 10})
    QTest::mouseClick(picker, Qt::LeftButton, {}, picker->swatchRect(i).center().toPoint());
  EXPECT_EQ(appearance.settings().themeColor, QStringLiteral("#8B6F52"));
  EXPECT_EQ(picker->selectedIndex(), 10);
  EXPECT_FALSE(settings.appearanceChosen());
  QTest::mouseClick(picker, Qt::LeftButton, {}, picker->defaultButtonRect().center().toPoint());
  EXPECT_TRUE(spinUntil([&] { return finished == 1; }));
  EXPECT_TRUE(settings.appearanceChosen());
  EXPECT_EQ(appearance.settings().themeColor, QStringLiteral("#8B6F52"));  // "先用默认" keeps the colour
  saveScreenshot(picker, QStringLiteral("appearance_picker"));
}

TEST_F(CompanionViewsTest, IntroductionStepsAndItsFlag) {
  EXPECT_EQ(JianxiaOnboarding::steps().size(), 3);
  EXPECT_EQ(JianxiaOnboarding::steps()[0].emoji, QString::fromUtf8("\u2709\uFE0F"));
  // First run: the backdrop does not close it; "跳过" on step 1 does and marks it done.
  Task<> first = desktop::runJianxiaOnboarding(&host, true);
  JianxiaOnboarding* intro = nullptr;
  ASSERT_TRUE(spinUntil([&] { return (intro = host.findChild<JianxiaOnboarding*>()) != nullptr; }));
  auto* dialog = host.findChild<design::GlassDialog*>();
  ASSERT_TRUE(dialog);
  EXPECT_FALSE(dialog->barrierDismissible());
  EXPECT_EQ(intro->counterText(), QStringLiteral("1/3"));
  // The footer follows the lines' box closely: no empty band between them.
  spinUntil([&] { return dialog->progress() >= 1.0; });
  EXPECT_LE(intro->skipRect().top() - intro->linesRect().bottom(), 24);
  EXPECT_GE(intro->skipRect().top() - intro->linesRect().bottom(), 12);
  intro->next();
  intro->next();
  EXPECT_EQ(intro->counterText(), QStringLiteral("3/3"));
  EXPECT_EQ(intro->primaryLabel(), QStringLiteral("开始使用"));
  saveScreenshot(intro, QStringLiteral("jianxia_onboarding_step3"));
  QTest::mouseClick(intro, Qt::LeftButton, {}, intro->skipRect().center().toPoint());
  waitFor(first);
  EXPECT_TRUE(settings.onboardingDone());
  ASSERT_TRUE(spinUntil([&] { return !host.findChild<design::GlassDialog*>(); }));

  // From "怎么用" later: the backdrop closes it, and nothing is written again.
  QSignalSpy writes(&settings, &DesktopSettings::changed);
  Task<> again = desktop::runJianxiaOnboarding(&host, false);
  ASSERT_TRUE(spinUntil([&] { return host.findChild<design::GlassDialog*>() != nullptr; }));
  EXPECT_TRUE(host.findChild<design::GlassDialog*>()->barrierDismissible());
  host.findChild<design::GlassDialog*>()->close();
  waitFor(again);
  EXPECT_EQ(writes.count(), 0);
}

TEST_F(CompanionViewsTest, PhoneReminderConfirmsOnce) {
  int closed = 0;
  MiniappBindView view(QColor(0xD9, 0xA4, 0x41), false, &settings, [&] { ++closed; });
  view.resize(440, 330);
  waitFor(view.confirm());
  EXPECT_TRUE(settings.miniappBound());
  EXPECT_EQ(closed, 1);
  QSignalSpy writes(&settings, &DesktopSettings::changed);
  waitFor(view.confirm());  // already bound: nothing written, the dialog just closes
  EXPECT_EQ(writes.count(), 0);
  EXPECT_EQ(closed, 2);
}

}  // namespace
}  // namespace halvo::test
