#include "shell_fixture.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

#include "core/constants/app_version.h"

#include <QTextDocument>
#include "design/glass_panel.h"
#include "design/glass_tip.h"
#include "design/liquid_hover.h"
#include "design/surface.h"
#include "models/user_info.h"
#include "support/loopback_http_server.h"
#include "support/screenshot.h"
#include "widgets/bottom_sheet.h"
#include "widgets/common_views.h"

using namespace halvo;
using namespace halvo::test;
using halvo::desktop::PageSpec;
using halvo::desktop::SideNav;

namespace {

// What Qt's tool tip shows for a tool tip text: rich text when the text looks like HTML.
QString shownToolTip(const QString& tip) {
  if (!Qt::mightBeRichText(tip)) return tip;
  QTextDocument doc;
  doc.setHtml(tip);
  return doc.toPlainText();
}

QString u(const char* text) { return QString::fromUtf8(text); }

TEST(ShortcutReorder, MovesAShortcutToThePositionItTakes) {
  const QList<PageSpec> specs = DesktopFullShellState().buildSpecs();
  const QStringList abc{"diary", "todo", "ledger"};
  struct Case {
    int from, drop;
    QStringList expected;
  } cases[] = {
      {0, 3, {"todo", "ledger", "diary"}},  // the first dragged to the end
      {0, 2, {"todo", "diary", "ledger"}},  // between the second and the third
      {2, 0, {"ledger", "diary", "todo"}},  // the last to the top
  };
  for (const Case& c : cases) {
    const int to = DesktopFullShellState::reorderTarget(c.from, c.drop);
    EXPECT_EQ(DesktopFullShellState::reorderedShortcuts(specs, abc, c.from, to), c.expected)
        << c.from << c.drop;
  }
  // Ids that show no shortcut keep their places.
  const QStringList mixed{"nope", "diary", "all", "todo", "me", "ledger"};
  EXPECT_EQ(DesktopFullShellState::reorderedShortcuts(specs, mixed, 0, 2),
            (QStringList{"nope", "all", "todo", "me", "ledger", "diary"}));
  for (auto [from, to] : {std::pair{-1, 0}, std::pair{0, 3}, std::pair{3, 0}}) {
    EXPECT_FALSE(DesktopFullShellState::reorderedShortcuts(specs, mixed, from, to)) << from << to;
  }
}

class SideNavTest : public ShellFixture {
protected:
  SideNav* nav() const { return shell->sideNav(); }
  QWidget* row(const QString& name) const { return nav()->rowFor(name); }
  QStringList pinnedIds() const {
    QStringList ids;
    for (const auto& e : nav()->model().pinned) ids << e.spec.id;
    return ids;
  }
};

TEST_F(SideNavTest, RowsOfTheExpandedColumn) {
  run(settings.setHomeWidgets({"ledger", "all", "nope", "diary"}));
  makeShell();
  EXPECT_EQ(pinnedIds(), (QStringList{"ledger", "diary"}));
  EXPECT_NE(row("fixed_feedback"), nullptr);
  EXPECT_NE(row("quick_ledger"), nullptr);
  EXPECT_EQ(row("quick_all"), nullptr);
  EXPECT_NE(row("nav_all"), nullptr);
  EXPECT_NE(row("nav_me"), nullptr);
  EXPECT_EQ(nav()->addRowWidget(), nullptr);  // only while editing
  // Rows select their module, and the selected one is drawn so.
  EXPECT_TRUE(nav()->highlightedIndices().isEmpty());
  click(row("quick_ledger"));
  EXPECT_EQ(shell->state().selected(), 5);
  EXPECT_EQ(nav()->highlightedIndices(), QList<int>{5});
  shell->openModuleById(QStringLiteral("me"));
  EXPECT_EQ(nav()->highlightedIndices(), QList<int>{16});
  click(row("nav_all"));
  EXPECT_EQ(shell->state().selected(), 1);
  click(nav()->heroCard());
  EXPECT_EQ(shell->state().selected(), 0);
  click(row("fixed_feedback"));
  EXPECT_EQ(shell->state().selected(), 18);
  click(nav()->productRow());
  EXPECT_EQ(shell->state().selected(), 0);
}

TEST_F(SideNavTest, EditModeRemovesAddsAndLocks) {
  run(settings.setHomeWidgets({"ledger", "diary"}));
  makeShell();
  click(nav()->editToggle());
  EXPECT_TRUE(shell->state().editingShortcuts());
  // A pinned row opens nothing while editing; the fixed row still opens its module.
  click(row("quick_ledger"));
  EXPECT_EQ(shell->state().selected(), 0);
  click(row("fixed_feedback"));
  EXPECT_EQ(shell->state().selected(), 18);
  // Its remove button unpins it.
  click(row("quick_ledger")->findChild<QWidget*>(QStringLiteral("remove")));
  ASSERT_TRUE(spinUntil([&] { return pinnedIds() == QStringList{"diary"}; }));
  EXPECT_EQ(settings.homeWidgets(), QStringList{"diary"});

  // The add sheet offers every unpinned module without a fixed group, "home" and "feedback" too.
  ASSERT_NE(nav()->addRowWidget(), nullptr);
  click(nav()->addRowWidget());
  auto sheets = root->findChildren<BottomSheet*>();
  ASSERT_EQ(sheets.size(), 1);
  EXPECT_NE(sheets[0]->findChild<QWidget*>(QStringLiteral("add_home")), nullptr);
  EXPECT_NE(sheets[0]->findChild<QWidget*>(QStringLiteral("add_feedback")), nullptr);
  EXPECT_EQ(sheets[0]->findChild<QWidget*>(QStringLiteral("add_all")), nullptr);
  EXPECT_EQ(sheets[0]->findChild<QWidget*>(QStringLiteral("add_diary")), nullptr);
  auto* timerRow = sheets[0]->findChild<QWidget*>(QStringLiteral("add_timer"));
  ASSERT_TRUE(
      spinUntil([&] { return timerRow->isVisible() && timerRow->mapTo(root.get(), QPoint()).y() < 800; }));
  click(timerRow);
  ASSERT_TRUE(spinUntil([&] { return settings.homeWidgets() == QStringList({"diary", "timer"}); }));

  // With everything pinned the add row goes away.
  QStringList all;
  for (const auto& e : nav()->model().addable) all << e.spec.id;
  run(settings.setHomeWidgets(settings.homeWidgets() + all));
  ASSERT_TRUE(spinUntil([&] { return nav()->model().addable.isEmpty(); }));
  EXPECT_EQ(nav()->addRowWidget(), nullptr);
  click(nav()->editToggle());
  EXPECT_FALSE(shell->state().editingShortcuts());
}

TEST_F(SideNavTest, ALongPressDragReordersTheShortcuts) {
  run(settings.setHomeWidgets({"diary", "todo", "ledger"}));
  makeShell();
  QWidget* first = row("quick_diary");
  QWidget* last = row("quick_ledger");
  ASSERT_TRUE(first && last);
  QWidget* list = first->parentWidget();
  const QPoint below = last->geometry().bottomLeft() + QPoint(10, 8);
  QTest::mousePress(first, Qt::LeftButton, {}, first->rect().center());
  clock.advance(std::chrono::milliseconds(SideNav::kLongPressMs));
  ASSERT_TRUE(nav()->dragging());
  QMouseEvent move(QEvent::MouseMove, QPointF(first->rect().center()), QPointF(list->mapToGlobal(below)),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(first, &move);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(first->rect().center()),
                      QPointF(list->mapToGlobal(below)), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(first, &release);
  ASSERT_TRUE(spinUntil([&] { return settings.homeWidgets() == QStringList({"todo", "ledger", "diary"}); }));
  EXPECT_EQ(shell->state().selected(), 0);  // a drop opens nothing

  // A short press is a tap.
  settle();
  QWidget* todo = row("quick_todo");
  QTest::mousePress(todo, Qt::LeftButton, {}, todo->rect().center());
  clock.advance(std::chrono::milliseconds(100));
  QTest::mouseRelease(todo, Qt::LeftButton, {}, todo->rect().center());
  settle();
  EXPECT_FALSE(nav()->dragging());
  EXPECT_EQ(shell->state().selected(), 4);
}

TEST_F(SideNavTest, AwarenessSwitch) {
  makeShell();
  EXPECT_FALSE(settings.contextWatch());
  EXPECT_EQ(nav()->awarenessSwitch()->accessibleDescription(), u("已关闭，笺匣不观察你"));
  click(nav()->awarenessSwitch());
  ASSERT_TRUE(spinUntil([&] { return settings.contextWatch(); }));
  EXPECT_TRUE(spinUntil(
      [&] { return nav()->awarenessSwitch()->accessibleDescription() == u("正在默默记下你在做什么"); }));
}

TEST_F(SideNavTest, AccountCardOpensMeAndTheAvatarOpensThePicker) {
  waitFor(storage.setString(QStringLiteral("moru_id"), QStringLiteral("42")));
  UserInfo me;
  me.flowerName = u("小禾");
  auth.setUserInfo(me);
  EXPECT_EQ(SideNav::nameLine(&auth), u("小禾"));
  EXPECT_EQ(SideNav::idLine(&auth), QStringLiteral("ID 42"));
  makeShell();
  click(nav()->avatar());
  EXPECT_EQ(shell->state().selected(), 0);
  EXPECT_NE(openDialog(), nullptr);
  openDialog()->close();
  settle();
  click(nav()->accountCard(), QPoint(nav()->accountCard()->width() / 2, 10));
  EXPECT_EQ(shell->state().selected(), 16);
}

TEST_F(SideNavTest, BuiltOnceAtItsWidthAndKeptWhenTheUserInfoArrives) {
  // The column is built once, in the form of the shell's final width (not first in the form of
  // a shell without a size and again when the size arrives).
  for (const int width : {999, 1280}) {
    SCOPED_TRACE(width);
    delete shell;
    settle();
    makeShell(QSize(width, 720));
    EXPECT_EQ(nav()->builds(), 1);
    EXPECT_EQ(nav()->model().expanded, DesktopFullShellState::expandedFor(width));
    EXPECT_EQ(nav()->width(), SideNav::widthFor(DesktopFullShellState::expandedFor(width)));
  }
  const int builds = nav()->builds();
  QWidget* card = nav()->accountCard();
  QWidget* avatar = nav()->avatar();
  UserInfo me;
  me.flowerName = u("小禾");
  me.avatarEmoji = QStringLiteral("🌱");
  auth.setUserInfo(me);
  settle();
  // The card takes the new name and picture in place: nothing of the column is built again.
  EXPECT_EQ(nav()->builds(), builds);
  EXPECT_EQ(nav()->accountCard(), card);
  EXPECT_EQ(nav()->avatar(), avatar);
  EXPECT_EQ(avatar->findChildren<QWidget*>().size(), 1);
}

// The column holds two surfaces that cast shadows, the letters shortcut's card and the user's
// picture; the column paints their shadows while they rest, so the glass panel holds no surface
// of its own and is drawn straight on its first paint instead of through a picture of its whole
// content (two pictures before, wide and narrow alike).
TEST_F(SideNavTest, TheColumnIsDrawnStraightOnItsFirstPaintWithItsShadows) {
  waitFor(storage.setString(QStringLiteral("moru_id"), QStringLiteral("42")));
  UserInfo me;
  me.flowerName = u("小禾");
  auth.setUserInfo(me);
  for (const int width : {999, 1280}) {
    SCOPED_TRACE(width);
    delete shell;
    settle();
    makeShell(QSize(width, 720));
    auto* panel = nav()->findChild<design::GlassPanel*>();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->graphicsEffect(), nullptr);
    EXPECT_EQ(design::surfaceOf(panel)->picturesTaken(), 0);
    QWidget* card = static_cast<desktop::TipcaseHero*>(nav()->heroCard())->surface();
    const QList<UserAvatar*> pictures = nav()->avatar()->findChildren<UserAvatar*>();
    ASSERT_EQ(pictures.size(), 1);
    for (QWidget* surface : {card, static_cast<QWidget*>(pictures[0])}) {
      EXPECT_TRUE(design::surfaceOf(surface)->shadowsRestOnHost()) << surface->metaObject()->className();
    }
    // The card's shadow still shows in its rounded corners (the rect's corner, outside the card's
    // round shape): darker than the column beside the card.
    const QImage shot = root->grab().toImage();
    const QPoint corner = card->mapTo(root.get(), QPoint(1, card->height() - 2));
    const QPoint beside = card->mapTo(root.get(), QPoint(1, card->height() + 3));
    EXPECT_LT(shot.pixelColor(corner).lightness(), shot.pixelColor(beside).lightness());
  }
}

// The column is put together from its rows and few widgets besides: its gaps and insets are
// spaces of its layouts, and a row's hover glow is made when the pointer first comes (56 to 62
// widgets before, wide and narrow, with and without editing; 34 to 38 then). A row is one widget
// that paints itself and is its own hover (a hover wrapper around a painted view before), the
// section labels and rules are drawn by the list and the column in spaces of their layouts, the
// pinned rows' own list is made only when there are pinned rows (28 to 31: 36 to 40 before), the
// list has no scroll area while its rows fit (22 to 25), and the letters shortcut's card is its
// own hover (21 to 24 now).
TEST_F(SideNavTest, TheColumnIsBuiltFromFewWidgets) {
  waitFor(storage.setString(QStringLiteral("moru_id"), QStringLiteral("42")));
  run(settings.setHomeWidgets({"ledger", "all", "nope", "diary"}));
  for (const int width : {999, 1280}) {
    for (const bool editing : {false, true}) {
      SCOPED_TRACE(testing::Message() << width << (editing ? " editing" : ""));
      delete shell;
      settle();
      makeShell(QSize(width, 720));
      if (editing) {
        click(nav()->editToggle());
        settle();
      }
      ASSERT_EQ(nav()->model().editing, editing);
      EXPECT_LE(nav()->findChildren<QWidget*>().size(), 24);
      // The card and each row hold no widget but a row's remove button while editing.
      EXPECT_TRUE(static_cast<desktop::TipcaseHero*>(nav()->heroCard())->surface()->findChildren<QWidget*>().isEmpty());
      QStringList rows{"fixed_feedback", "quick_ledger", "quick_diary", "nav_all", "nav_me"};
      if (editing) rows << "addRow";
      for (const QString& name : rows) {
        const QWidget* row = name == "addRow" ? nav()->addRowWidget() : this->row(name);
        ASSERT_NE(row, nullptr) << name.toStdString();
        for (const QWidget* inside : row->findChildren<QWidget*>())
          EXPECT_EQ(inside->objectName(), QStringLiteral("remove")) << name.toStdString();
      }
    }
  }
}

// The list of shortcuts and groups lies straight in the column while its rows fit, and scrolls
// once the column is too short for them: built short, or made short afterwards.
TEST_F(SideNavTest, TheListScrollsOnlyWhenTheColumnIsTooShortForIt) {
  run(settings.setHomeWidgets({"ledger", "diary", "todo", "growth", "timer", "story"}));
  auto scroll = [&] { return nav()->findChild<QScrollArea*>(); };
  makeShell(QSize(1280, 800));
  EXPECT_EQ(scroll(), nullptr);
  EXPECT_TRUE(nav()->findChildren<QScrollBar*>().isEmpty());
  // Every row shows whole inside the column.
  const QRect column = nav()->rect();
  for (const QString& name : {"quick_story", "nav_me"}) {
    const QWidget* r = row(name);
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(column.contains(QRect(r->mapTo(nav(), QPoint(0, 0)), r->size()))) << name.toStdString();
  }

  struct Case {
    const char* what;
    bool builtShort;
  } cases[] = {{"made short", false}, {"built short", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.builtShort) {
      delete shell;
      settle();
      makeShell(QSize(1280, 420));
    } else {
      root->resize(1280, 420);
      shell->setGeometry(root->rect());
      drainEvents();
    }
    ASSERT_NE(scroll(), nullptr);
    EXPECT_GT(scroll()->verticalScrollBar()->maximum(), 0);
    // The last row scrolls into view and opens its module.
    scroll()->ensureWidgetVisible(row("nav_me"));
    drainEvents();
    click(row("nav_me"));
    EXPECT_EQ(shell->state().selected(), 16);
    shell->openModuleById(QStringLiteral("home"));
    drainEvents();
  }
}

TEST_F(SideNavTest, AccountLinesWithoutAUser) {
  EXPECT_EQ(SideNav::nameLine(nullptr), u("沃青春"));
  EXPECT_EQ(SideNav::idLine(&auth), u("未登录"));
  UserInfo unnamed;
  auth.setUserInfo(unnamed);
  EXPECT_EQ(SideNav::nameLine(&auth), u("沃青春"));
}

TEST_F(SideNavTest, TheVersionChipIsAGapWhenCollapsedWithoutANewerBuild) {
  makeShell(QSize(999, 720));
  EXPECT_EQ(nav()->versionChip()->height(), 6);
  delete shell;
  makeShell(QSize(1200, 720));
  EXPECT_EQ(SideNav::versionText(), QStringLiteral("v") + appVersionNumber());
  EXPECT_TRUE(nav()->versionChip()->toolTip().contains(SideNav::versionText()));
}

// How much of the chip is drawn in the new-release red.
int redPixels(QWidget* chip) {
  const QImage image = chip->grab().toImage();
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      n += c.red() > 220 && c.green() < 130 && c.blue() < 130;
    }
  return n;
}

TEST_F(SideNavTest, ANewerBuildShowsTheRedBadgeWideAndNarrow) {
  makeShell(QSize(1200, 720));
  EXPECT_EQ(redPixels(nav()->versionChip()), 0);
  delete shell;

  // The service offers a newer build.
  LoopbackHttpServer server;
  server.setHandler([](const RecordedRequest& r) {
    if (r.path == "/desktop/latest")
      return CannedResponse{
          200,
          R"({"code":0,"data":{"latest":{"version":"99.0","url":"/pkg/x.exe","sha256":"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa","file_name":"x.exe"}}})"};
    return CannedResponse{200, R"({"code":0,"data":{}})"};
  });
  client.setBaseUrl(QUrl(QString::fromStdString(server.baseUrl())));
  QTemporaryDir packages;
  DesktopUpdateService service(&api, &rig.bridge, &clock, packages.path());
  ASSERT_TRUE(waitFor(service.check(QString())));
  update = &service;

  makeShell(QSize(1200, 720));
  QWidget* chip = nav()->versionChip();
  EXPECT_EQ(shownToolTip(chip->toolTip()), u("发现新版本 v99.0，点击更新"));
  EXPECT_GT(redPixels(chip), 20) << "the badge and its words";
  saveScreenshot(shell, QStringLiteral("side_nav_new_version"));
  delete shell;
  // Collapsed, the badge alone stays where the gap was.
  makeShell(QSize(999, 720));
  EXPECT_EQ(nav()->versionChip()->height(), 20);
  EXPECT_GT(redPixels(nav()->versionChip()), 4);
  delete shell;
  // A version text that looks like HTML shows as the characters it is.
  const std::string hostile = R"(99.1<img src=\"/tmp/x.png\"><b>粗</b>)";
  server.setHandler([&hostile](const RecordedRequest& r) {
    if (r.path == "/desktop/latest")
      return CannedResponse{200, R"({"code":0,"data":{"latest":{"version":")" + hostile +
                                     R"(","url":"/pkg/x.exe","sha256":")" + std::string(64, 'a') +
                                     R"(","file_name":"x.exe"}}})"};
    return CannedResponse{200, R"({"code":0,"data":{}})"};
  });
  ASSERT_TRUE(waitFor(service.check(QString())));
  makeShell(QSize(1200, 720));
  EXPECT_EQ(shownToolTip(nav()->versionChip()->toolTip()),
            u("发现新版本 v99.1<img src=\"/tmp/x.png\"><b>粗</b>，点击更新"));
  delete shell;
  shell = nullptr;
  service.waitForFiles();
}

}  // namespace

// Each tooltip of the column waits as long as its kind asks: an expanded row's subtitle 500 ms,
// a collapsed icon's title 350 ms, the 江湖笺匣 card and tile 320 ms (not the theme's 420 ms).
TEST_F(SideNavTest, TooltipsWaitAsLongAsTheirKindAsks) {
  struct Case {
    QSize size;
    int rowWait;
  } cases[] = {{QSize(1200, 720), 500}, {QSize(999, 720), 350}};
  for (const Case& c : cases) {
    makeShell(c.size);
    ASSERT_TRUE(row("nav_all")) << c.size.width();
    EXPECT_EQ(design::tooltipWaitOf(row("nav_all")), c.rowWait) << c.size.width();
    EXPECT_EQ(design::tooltipWaitOf(nav()->heroCard()), 320) << c.size.width();
    delete shell;
    shell = nullptr;
  }
}
