// The mobile main shell (tabs and the back rule), the story page's single open chapter and the
// tag guide's chips, driven as widgets in offscreen Qt.
#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "app/navigator.h"
#include "core/provider.h"
#include "design/app_tab_bar.h"
#include "design/dq.h"
#include "design/envelope_card.h"
#include "design/paper_field.h"
#include "design/paper_text.h"
#include "features/home/home_page.h"
#include "features/reflection/context_pages.h"
#include "features/reflection/context_state.h"
#include "features/reflection/story_page.h"
#include "features/reflection/tag_guide_page.h"
#include "module/core/api_fixture.h"
#include "routes/main_shell_page.h"
#include "services/auth_service.h"
#include "widgets/reflection_views.h"

using namespace halvo;
using namespace halvo::reflection;

namespace {

QString u(const char* t) { return QString::fromUtf8(t); }
void dropDeleted() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

class MainShellTest : public ::testing::Test {
protected:
  MainShellTest() {
    root.resize(420, 860);
    nav = new Navigator(&root);
    nav->setAnimated(false);
    nav->resize(root.size());
    nav->push(new QWidget);
    shell = new MainShellPage(0);
    nav->push(shell);
    root.show();
    QCoreApplication::processEvents();
  }
  QWidget root;
  Navigator* nav;
  QPointer<MainShellPage> shell;
};

TEST_F(MainShellTest, StartsOnTheHomeTab) {
  EXPECT_EQ(shell->index(), 0);
  EXPECT_EQ(shell->page(0)->objectName(), u("HomePage"));
  EXPECT_TRUE(shell->page(0)->isVisible());
  for (int i = 1; i < MainShellPage::kTabs; ++i) EXPECT_FALSE(shell->page(i)->isVisible()) << i;
  EXPECT_EQ(shell->tabBar()->index(), 0);
  EXPECT_EQ(shell->page(1)->objectName(), u("DiaryPage"));
  EXPECT_EQ(shell->page(2)->objectName(), u("TodoPage"));
  EXPECT_EQ(shell->page(3)->objectName(), u("MePage"));
}

TEST_F(MainShellTest, BackOnTheFirstThreeTabsShowsMeAndBackOnMeLeaves) {
  for (int tab : {0, 1, 2}) {
    shell->tapTab(tab);
    EXPECT_FALSE(shell->requestBack()) << tab;
    EXPECT_EQ(shell->index(), MainShellPage::kMeTab) << tab;
    EXPECT_EQ(shell->tabBar()->index(), MainShellPage::kMeTab);
    EXPECT_EQ(nav->depth(), 2) << "still in the shell";
  }
  shell->tapTab(1);
  QTest::keyClick(shell, Qt::Key_Escape);
  EXPECT_EQ(shell->index(), MainShellPage::kMeTab) << "the system back key follows the same rule";
  EXPECT_TRUE(shell->requestBack());
  EXPECT_EQ(nav->depth(), 1);
}

TEST_F(MainShellTest, TabsKeepTheirPagesAndState) {
  auto* home = qobject_cast<home::HomePage*>(shell->page(0));
  ASSERT_TRUE(home);
  // The hero card's 58 px pouch stamp hangs at its foot.
  auto* hero = home->findChild<design::EnvelopeCard*>(QStringLiteral("hero"));
  ASSERT_TRUE(hero);
  EXPECT_TRUE(hero->bottomSeal());
  EXPECT_DOUBLE_EQ(hero->options().sealSize, 58);
  home->state()->askMode = 0;
  QWidget* diary = shell->page(1);
  shell->tapTab(0);  // the tab already shown: nothing changes
  EXPECT_EQ(shell->index(), 0);
  shell->tapTab(2);
  EXPECT_TRUE(shell->page(2)->isVisible());
  EXPECT_FALSE(home->isVisible());
  shell->tapTab(0);
  EXPECT_EQ(shell->page(0), home);
  EXPECT_EQ(shell->page(1), diary);
  EXPECT_EQ(home->state()->askMode, 0) << "switching tabs neither rebuilds nor reloads a page";
}

TEST(StoryPageTest, OneChapterOpensAtATime) {
  StoryPage page;
  page.resize(420, 800);
  page.show();
  QCoreApplication::processEvents();
  auto tapRow = [&](const char* id) {
    dropDeleted();
    auto* row = page.findChild<QWidget*>(QStringLiteral("chapter-") + QLatin1String(id));
    ASSERT_TRUE(row) << id;
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(10, 10));
  };
  tapRow("desk");
  EXPECT_EQ(page.openId(), u("desk"));
  tapRow("rhythm");
  EXPECT_EQ(page.openId(), u("rhythm")) << "opening another closes the first";
  tapRow("rhythm");
  EXPECT_TRUE(page.openId().isEmpty()) << "tapping the open chapter closes it";
}

TEST(TagGuidePageTest, FourDimensionSectionsCarryFourChipsEach) {
  TagGuidePage page;
  page.resize(420, 900);
  page.show();
  QCoreApplication::processEvents();
  dropDeleted();
  const auto sections = page.findChildren<QWidget*>(QStringLiteral("section"));
  ASSERT_EQ(sections.size(), 6);
  QStringList chips;
  for (int i = 0; i < sections.size(); ++i) {
    const auto inSection = sections[i]->findChildren<Chip*>();
    EXPECT_EQ(inSection.size(), (i == 0 || i == 5) ? 0 : 4) << i;
    EXPECT_EQ(sections[i]->findChild<QWidget*>(QStringLiteral("tagRow")) != nullptr, i != 0 && i != 5) << i;
    for (Chip* c : inSection) chips << c->text();
  }
  EXPECT_EQ(chips.mid(0, 4), (QStringList{u("#读书"), u("#课程"), u("#技能"), u("#复盘")}));
}

// The analysis page's answers are light Markdown: the greeting's key points (and a service
// answer's items and emphasis) read as "· " items, with no raw "- " or "**" in any bubble.
class ContextPageTest : public test::ApiFixture {};

TEST_F(ContextPageTest, AnswersShowTheirListsWithoutMarkdownMarks) {
  storage.setString(QStringLiteral("moru_id"), QStringLiteral("10001"));
  reply(200, R"({"code":0,"data":{"title":"作息","organized":{"key_points":["先承认累","拆成小事"]},"messages":[]}})");
  QWidget root;
  root.resize(480, 860);
  new design::DQ(design::DPalette(false, QColor(0x45, 0xB5, 0xA3)), &root);
  Provider::on(&root)->provide<AuthService>(&session);
  auto* page = new ContextDetailPage(QStringLiteral("ctx1"));
  auto* l = new QVBoxLayout(&root);
  l->addWidget(page);
  root.show();
  auto bubbleTexts = [&] {
    QStringList out;
    for (QWidget* b : page->findChildren<QWidget*>(QStringLiteral("answerBubble")))
      for (auto* t : b->findChildren<design::PaperText*>()) out << t->text();
    return out;
  };
  ASSERT_TRUE(test::spinUntil([&] { return !bubbleTexts().isEmpty(); }));
  const QString greeting = bubbleTexts().join(u("|"));
  EXPECT_TRUE(greeting.contains(u("· 先承认累\n· 拆成小事"))) << greeting.toStdString();
  EXPECT_FALSE(greeting.contains(u("- "))) << greeting.toStdString();

  reply(200, R"({"code":0,"data":{"answer":"可以这样：\n- **先**睡够\n- 再安排"}})");
  page->state()->input->setText(u("怎么开始？"));
  halvo::waitFor(page->state()->send());
  ASSERT_TRUE(test::spinUntil([&] { return bubbleTexts().size() == 2; }));
  EXPECT_EQ(bubbleTexts().last(), u("可以这样：\n· 先睡够\n· 再安排"));
  bool userAsTyped = false;
  for (QWidget* b : page->findChildren<QWidget*>(QStringLiteral("userBubble")))
    for (auto* t : b->findChildren<design::PaperText*>()) userAsTyped |= t->text() == u("怎么开始？");
  EXPECT_TRUE(userAsTyped);
}

}  // namespace
