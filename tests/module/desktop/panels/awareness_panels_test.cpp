#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <QScreen>

#include "core/storage/storage_service.h"
#include "design/ui_scale.h"
#include "desktop/panels/awareness_quick_panel.h"
#include "desktop/panels/awareness_settings.h"
#include "desktop/panels/panel_kit.h"
#include "desktop/panels/topic_panel.h"
#include "desktop/widgets/glyphs/glaze_glyph.h"
#include "desktop/services/context_trace.h"
#include "desktop/services/topic_service.h"
#include "panel_fixture.h"

using halvo::DesktopWatchApp;
using halvo::DesktopWatchApps;
using halvo::PaceSummary;
using halvo::ShellMode;
using halvo::Topic;
using halvo::TopicService;
using halvo::desktop::AwarenessPanel;
using halvo::desktop::AwarenessQuickPanel;
using halvo::desktop::TopicPanel;
using namespace halvo::test;

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

class AwarenessTest : public PanelFixture {
protected:
  void SetUp() override { boot(); }
  AwarenessQuickPanel* quick() {
    auto* p = new AwarenessQuickPanel(services(), root.get());
    p->setGeometry(0, 0, 320, 430);
    p->show();
    drainEvents();
    return p;
  }
  AwarenessPanel* settingsDialog() {
    halvo::desktop::showAwarenessSettings(root.get(), services());
    halvo::design::GlassDialog* dialog = nullptr;
    EXPECT_TRUE(
        spinUntil([&] { return (dialog = root->findChild<halvo::design::GlassDialog*>()) != nullptr; }));
    return dialog ? dialog->findChild<AwarenessPanel*>() : nullptr;
  }
  bool dialogGone() {
    return spinUntil([&] { return root->findChild<halvo::design::GlassDialog*>() == nullptr; });
  }
};

// ---- Quick panel ----

TEST_F(AwarenessTest, QuickPanelRowsFollowTheWatchSetting) {
  using Row = AwarenessQuickPanel::Row;
  const QList<Row> off = AwarenessQuickPanel::rowsFor(false, true, false, false, true);
  EXPECT_EQ(off[1].hint, u("需先开启「应用使用记录」"));
  EXPECT_FALSE(off[1].on);  // stored on, shown off
  EXPECT_FALSE(off[1].enabled);
  const QList<Row> on = AwarenessQuickPanel::rowsFor(true, true, false, false, true);
  EXPECT_EQ(on[1].hint, u("额外记录窗口标题，仅保存在本机"));
  EXPECT_TRUE(on[1].on);
  EXPECT_TRUE(on[4].on);
  // The clipboard row says where copied text goes: waiting here, or uploaded with silent settling.
  EXPECT_EQ(on[3].hint, u("复制内容进入待确认列表"));
  EXPECT_TRUE(AwarenessQuickPanel::rowsFor(true, true, false, true, true, true)[3].hint.contains(u("上传")));

  waitFor(settings.setContextTitle(true));
  AwarenessQuickPanel* p = quick();
  auto* title = child<QAbstractButton>(p, "contextTitle");
  EXPECT_FALSE(title->isEnabled());
  EXPECT_FALSE(title->isChecked());
  // The row that cannot be switched yet: its title and switch are inactive and dimmed; its hint,
  // which says what to switch on first, is not dimmed (it read 1.9:1 under the row's dimming).
  const auto dimmed = [p](const QWidget* w) {
    for (; w && w != p; w = w->parentWidget())
      if (w->graphicsEffect()) return true;
    return false;
  };
  const QLabel* hint = nullptr;
  const QLabel* rowTitle = nullptr;
  for (const QLabel* l : p->findChildren<QLabel*>()) {
    if (l->text() == u("需先开启「应用使用记录」")) hint = l;
    if (l->text() == u("窗口标题记录")) rowTitle = l;
  }
  ASSERT_NE(hint, nullptr);
  ASSERT_NE(rowTitle, nullptr);
  EXPECT_FALSE(dimmed(hint));
  EXPECT_TRUE(hint->isEnabled());
  EXPECT_TRUE(dimmed(rowTitle));
  EXPECT_FALSE(rowTitle->isEnabled());
  EXPECT_TRUE(dimmed(title));
  const int syncs = rig.host.count("setContextWatch");
  click(title);
  EXPECT_TRUE(settings.contextTitle());
  EXPECT_EQ(rig.host.count("setContextWatch"), syncs);

  click(child(p, "contextWatch"));
  ASSERT_TRUE(spinUntil([&] { return settings.contextWatch(); }));
  drainEvents();
  EXPECT_TRUE(title->isEnabled());
  EXPECT_TRUE(title->isChecked());
  EXPECT_FALSE(dimmed(title));
  EXPECT_FALSE(dimmed(rowTitle));
  EXPECT_TRUE(rowTitle->isEnabled());
  foreground("code.exe", "a.cpp");
  ASSERT_EQ(context.samples().size(), 1);
  click(child(p, "contextWatch"));  // off again: today's trace goes, the stored title stays
  ASSERT_TRUE(spinUntil([&] { return !settings.contextWatch() && context.samples().isEmpty(); }));
  EXPECT_TRUE(settings.contextTitle());
}

// The panels' marks are the glaze glyphs where the family has one: the quick panel's collapse
// button draws exactly the glaze close mark, and its tooltip waits 400 ms of rest.
TEST_F(AwarenessTest, QuickPanelCloseIsTheGlazeMarkWithItsTooltipWait) {
  using halvo::desktop::GlazeMark;
  using halvo::desktop::GlyphButton;
  using halvo::desktop::GlyphId;
  using halvo::desktop::PanelGlyph;
  for (const auto& [panel, glaze] : {std::pair{PanelGlyph::Close, GlyphId::close}, {PanelGlyph::Tray, GlyphId::tray},
                                     {PanelGlyph::Pen, GlyphId::pen}, {PanelGlyph::Knob, GlyphId::knob},
                                     {PanelGlyph::Window, GlyphId::window}})
    EXPECT_EQ(halvo::desktop::glazeGlyphOf(panel), glaze);

  AwarenessQuickPanel* p = quick();
  auto* close = child<GlyphButton>(p, "toBall");
  auto picture = [](QWidget* w, QRect area) {
    QImage out(area.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    w->render(&out, QPoint(), QRegion(area), QWidget::DrawChildren);
    return out;
  };
  const int side = 15;
  const QRect box((close->width() - side) / 2, (close->height() - side) / 2, side, side);
  QWidget stage;
  auto* mark = new GlazeMark(GlyphId::close, halvo::desktop::PanelLook::of(false, QColor()).muted, side, true, false,
                             &stage);
  mark->setAttribute(Qt::WA_TranslucentBackground);
  EXPECT_EQ(picture(close, box), picture(mark, mark->rect()));

  EXPECT_EQ(close->tooltipTimer()->interval(), GlyphButton::kTooltipDelayMs);
  EXPECT_EQ(GlyphButton::kTooltipDelayMs, 400);
  QEvent enter(QEvent::Enter);
  QApplication::sendEvent(close, &enter);
  EXPECT_TRUE(close->tooltipTimer()->isActive());
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(close, &leave);
  EXPECT_FALSE(close->tooltipTimer()->isActive());
}

TEST_F(AwarenessTest, QuickPanelRecognitionSwitchOnlyStoresTheSetting) {
  AwarenessQuickPanel* p = quick();
  const bool before = settings.screenAutoParse();
  rig.host.calls.clear();
  click(child(p, "screenAutoParse"));
  ASSERT_TRUE(spinUntil([&] { return settings.screenAutoParse() != before; }));
  drainEvents();
  EXPECT_TRUE(rig.host.calls.empty());
}

TEST_F(AwarenessTest, QuickPanelBoundaryNoteAndWaysOut) {
  AwarenessQuickPanel* p = quick();
  QWidget* note = child(p, "boundaryNote");
  EXPECT_FALSE(note->isVisible());
  click(child(p, "boundary"));
  EXPECT_TRUE(note->isVisible());
  delete p;
  p = quick();
  EXPECT_FALSE(p->expanded());

  adopt("quick");
  QTest::keyClick(p, Qt::Key_Escape);
  ASSERT_TRUE(spinUntil([&] { return controller.mode() == ShellMode::Ball; }));
  adopt("quick");
  click(child(p, "toBall"));
  ASSERT_TRUE(spinUntil([&] { return controller.mode() == ShellMode::Ball; }));
  adopt("quick");
  click(child(p, "more"));
  ASSERT_TRUE(spinUntil([&] { return controller.mode() == ShellMode::Full; }));
  EXPECT_TRUE(halvo::takeDesktopAwareness());
}

// ---- Settings dialog ----

TEST_F(AwarenessTest, SummariesAndBlockListTexts) {
  DesktopWatchApps apps;
  EXPECT_EQ(AwarenessPanel::appsSummary(apps), u("挑几个应用，单独授权"));
  apps.insert(QStringLiteral("code.exe"), DesktopWatchApp{QStringLiteral("code.exe"), u("VS Code")});
  apps.insert(QStringLiteral("a.exe"), DesktopWatchApp{QStringLiteral("a.exe"), QString()});
  apps.insert(QStringLiteral("b.exe"), DesktopWatchApp{QStringLiteral("b.exe"), u("乙")});
  apps.insert(QStringLiteral("c.exe"), DesktopWatchApp{QStringLiteral("c.exe"), u("丙")});
  EXPECT_EQ(AwarenessPanel::appsSummary(apps), u("4 个 · VS Code · a.exe · 乙"));
  apps.insert(QStringLiteral("c.exe"), DesktopWatchApp{QStringLiteral("c.exe"), u("丙"), true, true});
  EXPECT_EQ(AwarenessPanel::appsSummary(apps), u("4 个 · 1 个在定时截图"));

  PaceSummary pace;
  EXPECT_EQ(AwarenessPanel::paceText(pace), QString());
  pace.activeTicks = 95;
  pace.rests = 2;
  pace.firstAt = QDateTime::currentDateTime();
  EXPECT_EQ(AwarenessPanel::paceText(pace), u("1 小时 35 分 · 离开 2 次"));

  EXPECT_EQ(AwarenessPanel::blocklistLabel(QString(), 15), u("不看的内容 · 默认 15 条"));
  EXPECT_EQ(AwarenessPanel::blocklistLabel(u("a,b,c"), 3), u("不看的内容 · 已改 3 条"));
  EXPECT_EQ(AwarenessPanel::blocklistLabel(u("a"), 20), u("不看的内容 · 已改 20 条"));

  struct Case {
    std::optional<QString> result;
    std::optional<QString> stored;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt},
      {QString::fromLatin1(AwarenessPanel::kReset), QString()},
      {u(" qq.exe、wechat.exe，tim.exe "), u("qq.exe,wechat.exe,tim.exe")},
      {u("a.exe\nb.exe;c.exe；d.exe"), u("a.exe,b.exe,c.exe,d.exe")},
  };
  for (const Case& c : cases) EXPECT_EQ(AwarenessPanel::storedFrom(c.result), c.stored);
}

TEST_F(AwarenessTest, BlockListEditorStoresResetsAndCancels) {
  AwarenessPanel* panel = settingsDialog();
  ASSERT_TRUE(panel);
  EXPECT_EQ(child<QLabel>(panel, "blocklist")->text(), u("不看的内容 · 默认 15 条"));
  std::optional<QString> answer = u("qq.exe、wechat.exe\nfoo.exe");
  QString offered;
  panel->askBlocklist = [&](QWidget*, QString text) -> halvo::Task<std::optional<QString>> {
    offered = text;
    co_return answer;
  };
  waitFor(panel->editBlocklist());
  EXPECT_TRUE(offered.startsWith(u("wechat.exe、weixin.exe、")));
  EXPECT_EQ(settings.contextBlocklist(), u("qq.exe,wechat.exe,foo.exe"));
  EXPECT_EQ(child<QLabel>(panel, "blocklist")->text(), u("不看的内容 · 已改 3 条"));
  answer.reset();
  waitFor(panel->editBlocklist());
  EXPECT_EQ(offered, u("qq.exe、wechat.exe、foo.exe"));
  EXPECT_EQ(settings.contextBlocklist(), u("qq.exe,wechat.exe,foo.exe"));
  answer = QString::fromLatin1(AwarenessPanel::kReset);
  waitFor(panel->editBlocklist());
  EXPECT_EQ(settings.contextBlocklist(), QString());
  EXPECT_EQ(child<QLabel>(panel, "blocklist")->text(), u("不看的内容 · 默认 15 条"));
}

TEST_F(AwarenessTest, TheRealEditorSavesWhatWasTyped) {
  halvo::desktop::showAwarenessSettings(root.get(), services());
  ASSERT_TRUE(spinUntil([&] { return root->findChild<AwarenessPanel*>() != nullptr; }));
  AwarenessPanel* panel = root->findChild<AwarenessPanel*>();
  panel->editBlocklist();
  QPlainTextEdit* field = nullptr;
  ASSERT_TRUE(spinUntil([&] { return (field = root->findChild<QPlainTextEdit*>("blocklist")) != nullptr; }));
  field->setPlainText(u("a.exe；b.exe"));
  click(field->parentWidget()->findChild<QWidget*>("save"));
  ASSERT_TRUE(spinUntil([&] { return settings.contextBlocklist() == u("a.exe,b.exe"); }));
}

TEST_F(AwarenessTest, WithTheWatchOffTitleAndWatchedAppsAreDisabled) {
  waitFor(settings.setContextTitle(true));
  AwarenessPanel* panel = settingsDialog();
  ASSERT_TRUE(panel);
  auto* title = child<QAbstractButton>(panel, "contextTitle");
  EXPECT_FALSE(title->isEnabled());
  EXPECT_FALSE(title->isChecked());
  EXPECT_FALSE(child(panel, "watchApps")->isEnabled());
  auto* clear = child<QAbstractButton>(panel, "clearToday");
  EXPECT_EQ(clear->text(), u("今天还没有记录"));
  EXPECT_FALSE(clear->isEnabled());
  click(child(panel, "done"));
  EXPECT_TRUE(dialogGone());
  EXPECT_TRUE(settings.contextTitle());
}

TEST_F(AwarenessTest, SilentSettleSwitchSaysWhatChanged) {
  controller.setSettle(&settle);
  waitFor(settings.setSilentSettle(true));
  ASSERT_TRUE(settle.offer(u("一段安静收下的文字，够长了"), QString()));
  AwarenessPanel* panel = settingsDialog();
  ASSERT_TRUE(panel);
  EXPECT_TRUE(child(panel, "settleNow")->isVisible());
  waitFor(panel->setSilentSettle(false));
  EXPECT_FALSE(settings.silentSettle());
  EXPECT_EQ(screen.submits.size(), 1u);  // the waiting items went first
  ASSERT_TRUE(halvo::AppUi::currentToast());
}

// ---- Topic panel ----

class TopicPanelTest : public PanelFixture {
protected:
  TopicPanelTest() : topics(&storage, dir.filePath(QStringLiteral("materials.json")), &clock) {
    topics.load();
  }
  TopicPanel* panel() {
    halvo::desktop::PanelServices s = services();
    s.topic = &topics;
    auto* p = new TopicPanel(s, root.get());
    p->resize(560, 600);
    p->show();
    drainEvents();
    return p;
  }
  TopicService topics;
};

TEST_F(TopicPanelTest, KeywordsAndTimes) {
  EXPECT_EQ(TopicPanel::splitKeywords(u("提示词，prompt, ,返工")),
            (QStringList{u("提示词"), u("prompt"), u("返工")}));
  EXPECT_EQ(TopicPanel::splitKeywords(u("  ")), QStringList());
  EXPECT_EQ(TopicPanel::timeText(QDateTime(QDate(2026, 3, 5), QTime(9, 7))), u("3-5 09:07"));
  EXPECT_EQ(TopicPanel::timeText(QDateTime(QDate(2026, 12, 25), QTime(23, 59))), u("12-25 23:59"));
}

TEST_F(TopicPanelTest, ABlankNameStartsNothingAndAGoodOneStartsTheTopic) {
  TopicPanel* p = panel();
  EXPECT_TRUE(p->showsForm());
  int started = 0;
  QObject::connect(p, &TopicPanel::started, [&] { ++started; });
  p->nameField()->setText(u("   "));
  waitFor(p->start());
  EXPECT_TRUE(topics.topics().isEmpty());
  EXPECT_EQ(started, 0);
  p->nameField()->setText(u(" 提示词返工 "));
  p->keywordsField()->setText(u("提示词，prompt, ,返工"));
  waitFor(p->start());
  ASSERT_TRUE(topics.activeTopic());
  EXPECT_EQ(topics.activeTopic()->name, u("提示词返工"));
  EXPECT_EQ(topics.activeTopic()->keywords, (QStringList{u("提示词"), u("prompt"), u("返工")}));
  EXPECT_TRUE(topics.activeTopic()->appWhitelist.isEmpty());  // no samples today: every program
  EXPECT_EQ(started, 1);
}

TEST_F(TopicPanelTest, TheOpenTopicListsTheNewestSixtyAndFinishingShowsTheForm) {
  waitFor(topics.createTopic(u("读书"), QString(), {}, {}));
  for (int i = 0; i < 80; ++i) {
    clock.advance(std::chrono::seconds(1));
    topics.ingest(QStringLiteral("code.exe"), u("材料 %1").arg(i));
  }
  TopicPanel* p = panel();
  settleEvents();
  EXPECT_FALSE(p->showsForm());
  EXPECT_EQ(child<QLabel>(p, "count")->text(), u("本专题已归拢 80 条材料"));
  EXPECT_EQ(p->listedMaterials(), 60);
  topics.ingest(QStringLiteral("code.exe"), u("新来的"));
  settleEvents();
  EXPECT_EQ(child<QLabel>(p, "count")->text(), u("本专题已归拢 81 条材料"));
  waitFor(p->finish());
  drainEvents();
  EXPECT_TRUE(p->showsForm());
}

TEST_F(TopicPanelTest, OpeningFromTheQuickPanelShowsTheDialogInTheFullWindow) {
  boot();
  adopt("quick");
  halvo::desktop::PanelServices s = services();
  s.topic = &topics;
  halvo::desktop::TopicPanel::open(s);
  ASSERT_TRUE(spinUntil([&] { return root->findChild<TopicPanel*>() != nullptr; }));
  EXPECT_EQ(controller.mode(), ShellMode::Full);
}

}  // namespace


namespace {

// The section marks and the line above the buttons are boxes of one colour inside a dialog drawn
// through a surface effect. As widgets filling their background from the palette they counted as
// opaque, their part was left out of the dialog's paint and the screen showed what lay behind the
// dialog there. What reaches the screen (the window's backing store, not a grab of the widgets)
// holds their colours, at every text size.
TEST_F(AwarenessTest, SectionMarksAndTheBottomLineReachTheScreenInTheirColours) {
  for (const double scale : {0.85, 1.0, 1.4}) {
    halvo::design::ui::setFontScale(scale);
    AwarenessPanel* p = settingsDialog();
    ASSERT_TRUE(p);
    const QList<halvo::desktop::FillBox*> boxes = p->findChildren<halvo::desktop::FillBox*>();
    ASSERT_GE(boxes.size(), 3) << "two section marks and the bottom line";
    QImage screen;
    const auto drawn = [&] {
      screen = root->screen()->grabWindow(root->winId()).toImage();
      for (const halvo::desktop::FillBox* box : boxes) {
        const QPoint centre = box->mapTo(root.get(), box->rect().center());
        const QColor want = box->colour();
        const QColor got = screen.pixelColor(centre);
        // The line's colour is translucent over the card: near the card, not the backdrop.
        const int tolerance = want.alpha() == 255 ? 24 : 60;
        if (std::abs(got.red() - want.red()) > tolerance || std::abs(got.green() - want.green()) > tolerance ||
            std::abs(got.blue() - want.blue()) > tolerance)
          return false;
      }
      return true;
    };
    EXPECT_TRUE(spinUntil(drawn)) << "at " << scale;
    root->findChild<halvo::design::GlassDialog*>()->close();
    ASSERT_TRUE(dialogGone());
  }
  halvo::design::ui::setFontScale(1.0);
}

}  // namespace
