// The feature index: the shared store key with the home page, pins added and removed, damaged
// stored values, the banner's hides on the manual clock, search over titles and the group
// cards; the page's star that does not open the module while the rest of the cell does.
#include "features/feature/index/all_modules_state.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include "app/app_ui.h"
#include "app/navigator.h"
#include "core/platform/clock.h"
#include "core/provider.h"
#include "core/storage/storage_service.h"
#include "design/dq.h"
#include "design/paper_field.h"
#include "features/feature/index/all_modules_page.h"
#include "features/home/home_quick_modules.h"
#include "module/core/api_fixture.h"
#include "support/page_world.h"

#include <gtest/gtest.h>

using namespace halvo;
using namespace halvo::feature;
using namespace halvo::test;
using namespace std::chrono_literals;
using design::QuickModule;
using design::QuickModules;

namespace {

QString u(const char* t) { return QString::fromUtf8(t); }
const QString kKey = QStringLiteral("home_quick_v1");

QStringList titles(const QList<QuickModule>& modules) {
  QStringList out;
  for (const QuickModule& m : modules) out << m.title;
  return out;
}

QuickModule byId(const char* id) { return *QuickModules::enabledById(u(id)); }

class AllModulesTest : public ::testing::Test {
protected:
  AllModulesTest() : storage(dir.filePath(QStringLiteral("prefs.json"))) { storage.initSync(); }
  QStringList stored() {
    QStringList out;
    for (const QJsonValue& v : QJsonDocument::fromJson(storage.getString(kKey).toUtf8()).array())
      out << v.toString();
    return out;
  }
  QTemporaryDir dir;
  StorageService storage;
  ManualClock clock;
};

TEST(AllModulesRecords, DecodeIdsAndGlyphs) {
  const struct {
    const char* stored;
    QStringList ids;
  } cases[] = {
      {"", {}},
      {R"(["diary","ledger"])", {"diary", "ledger"}},
      {R"(["timer","",7,null,"timer"])", {"timer", "7", "timer"}},
      {R"({"diary":1})", {}},
      {"diary,ledger", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(AllModulesPageState::decodeIds(u(c.stored)), c.ids) << c.stored;
  EXPECT_EQ(AllModulesPageState::glyphKind(u("folders")), u("folder"));
  EXPECT_EQ(AllModulesPageState::glyphKind(u("messages")), u("message"));
  EXPECT_EQ(AllModulesPageState::glyphKind(u("ball_guide")), u("feature"));
}

TEST_F(AllModulesTest, StarsShareTheHomePagesKeyAndRemoveEveryCopy) {
  EXPECT_EQ(QString::fromLatin1(QuickModules::kStoreKey), kKey);
  AllModulesPageState s(&storage, &clock);
  s.loadStarred();
  EXPECT_TRUE(s.starred.isEmpty());
  s.toggleStar(byId("timer"));
  EXPECT_EQ(stored(), QStringList{u("timer")});
  EXPECT_EQ(s.bannerText, u("已把「专注」放到首页"));
  // The home page reads what the index wrote.
  home::HomeQuickModules homeModules(&storage);
  homeModules.loadQuick();
  ASSERT_EQ(homeModules.quick().size(), 1);
  EXPECT_EQ(homeModules.quick()[0].id, u("timer"));

  (void)storage.setString(kKey, u(R"(["diary","timer","diary"])"));
  s.loadStarred();
  EXPECT_TRUE(s.isStarred(u("diary")));
  s.toggleStar(byId("diary"));
  EXPECT_EQ(stored(), QStringList{u("timer")});
  EXPECT_EQ(s.bannerText, u("已从首页移除「手记」"));
  s.toggleStar(byId("timer"));
  EXPECT_EQ(storage.getString(kKey), u("[]"));
}

TEST_F(AllModulesTest, ADamagedValueIsNoPinsAndTheNextTapOverwritesIt) {
  (void)storage.setString(kKey, u("not json"));
  AllModulesPageState s(&storage, &clock);
  s.loadStarred();
  EXPECT_TRUE(s.starred.isEmpty());
  s.toggleStar(byId("ledger"));
  EXPECT_EQ(stored(), QStringList{u("ledger")});
}

TEST_F(AllModulesTest, EachTapHidesTheBannerOnItsOwnSchedule) {
  AllModulesPageState s(&storage, &clock);
  s.toggleStar(byId("timer"));
  clock.advance(1000ms);
  s.toggleStar(byId("diary"));
  EXPECT_TRUE(s.bannerShown);
  EXPECT_EQ(s.bannerText, u("已把「手记」放到首页"));
  clock.advance(400ms);
  EXPECT_FALSE(s.bannerShown);
  clock.advance(1000ms);
  EXPECT_FALSE(s.bannerShown);
  spinFor(20);
  EXPECT_EQ(s.pendingHides(), 0);
}

TEST_F(AllModulesTest, SearchMatchesTitlesOnlyTrimmedAndRegardlessOfCase) {
  AllModulesPageState s(&storage, &clock);
  EXPECT_EQ(titles(s.groupVisible(u("记录"))), (QStringList{u("手记"), u("记账"), u("待办")}));
  EXPECT_TRUE(s.groupVisible(u("共建")).isEmpty());
  EXPECT_EQ(titles(s.groupVisible(u("社区"))), QStringList{u("港湾")});
  s.search->setText(u("  记 "));
  EXPECT_EQ(titles(s.searchResults()), (QStringList{u("手记"), u("记账"), u("日记秘库")}));
  s.search->setText(u("timer"));
  EXPECT_TRUE(s.searchResults().isEmpty());  // ids are not searched
  s.search->setText(u("没有这个"));
  EXPECT_TRUE(s.searchResults().isEmpty());
}

class AllModulesPageTest : public AllModulesTest {
protected:
  AllModulesPageTest() {
    world.open({QSize(480, 900), QColor(0x7A, 0x99, 0x88)},
               [this](QWidget* r) { PageWorld::provide(r, &storage); });
  }
  ~AllModulesPageTest() override { world.close(); }
  QWidget* cellOf(QWidget* page, const char* id) {
    for (QWidget* w : page->findChildren<QWidget*>(QStringLiteral("moduleCell")))
      if (w->isVisibleTo(page) && w->property("moduleId").toString() == u(id)) return w;
    return nullptr;
  }
  PageWorld world;
  // The window and its navigator, by the names the tests use.
  std::unique_ptr<QWidget>& root = world.root;
  Navigator*& nav = world.nav;
};

TEST_F(AllModulesPageTest, TheStarPinsWithoutOpeningAndTheCellOpensTheModule) {
  nav->pushNamed(QStringLiteral("/pages/all-features/all-features"));
  auto* page = qobject_cast<AllModulesPage*>(nav->currentPage());
  ASSERT_TRUE(page);
  ASSERT_TRUE(spinUntil([&] { return cellOf(page, "timer") != nullptr; }));
  EXPECT_EQ(page->findChildren<QWidget*>(QStringLiteral("groupCard")).size(), 5);
  QWidget* star = cellOf(page, "timer")->findChild<QWidget*>(QStringLiteral("star"));
  ASSERT_TRUE(star);
  QTest::mouseClick(star, Qt::LeftButton, {}, star->rect().center());
  EXPECT_EQ(nav->currentPage(), page);
  EXPECT_EQ(stored(), QStringList{u("timer")});
  ASSERT_TRUE(spinUntil([&] { return page->banner()->isVisible(); }));

  QWidget* cell = cellOf(page, "timer");
  QTest::mouseClick(cell, Qt::LeftButton, {}, QPoint(20, cell->height() / 2));
  ASSERT_TRUE(spinUntil([&] { return nav->currentPage() != page; }));
  EXPECT_EQ(nav->currentPage()->objectName(), u("TimerPage"));
}

// The banner after a star tap hides itself a moment later; a press on a module that spans the
// banner going away still opens the module (before, the hide built the whole grid again and the
// release met a new cell that had seen no press).
TEST_F(AllModulesPageTest, APressSpanningTheBannerHidingStillOpensTheModule) {
  auto* page = new AllModulesPage(&clock);
  nav->push(page);
  ASSERT_TRUE(spinUntil([&] { return cellOf(page, "timer") != nullptr; }));
  QWidget* star = cellOf(page, "timer")->findChild<QWidget*>(QStringLiteral("star"));
  ASSERT_TRUE(star);
  QTest::mouseClick(star, Qt::LeftButton, {}, star->rect().center());
  ASSERT_TRUE(spinUntil([&] { return page->banner()->isVisible(); }));

  QWidget* cell = cellOf(page, "timer");
  const QPoint at = cell->mapTo(root.get(), QPoint(20, cell->height() / 2));
  // Through the window, as real input comes: the release goes to whatever is under the pointer.
  QWindow* window = root->windowHandle();
  ASSERT_TRUE(window);
  QTest::mousePress(window, Qt::LeftButton, {}, at);
  clock.advance(std::chrono::milliseconds(AllModulesPageState::kBannerMs));
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  EXPECT_FALSE(page->banner()->isVisible());
  QTest::mouseRelease(window, Qt::LeftButton, {}, at);
  ASSERT_TRUE(spinUntil([&] { return nav->currentPage() != page; }));
  EXPECT_EQ(nav->currentPage()->objectName(), u("TimerPage"));
}

}  // namespace
