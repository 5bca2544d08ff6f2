// The answer book, floating-ball guide, knowledge, emoji activity, harbour, points and mall pages
// driven as widgets in offscreen Qt: what each tap does, which page it opens, what the URL
// launcher and the clipboard receive, and that the mall's buttons rest while an exchange runs.
#include <QApplication>
#include <QClipboard>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <stdexcept>

#include "app/app_ui.h"
#include "app/navigator.h"
#include "core/provider.h"
#include "design/dq.h"
#include "design/glow_button.h"
#include "design/page_title.h"
#include "design/paper_field.h"
#include "design/paper_text.h"
#include "design/readable_ink.h"
#include "desktop/gates/gate_kit.h"
#include "features/feature/answer_book/answer_book_page.h"
#include "features/feature/ball_guide/ball_guide_page.h"
#include "features/feature/harbour/letter_form_pages.h"
#include "features/feature/info/feature_links.h"
#include "features/feature/info/info_pages.h"
#include "features/feature/mall/mall_page.h"
#include "features/feature/points/points_pages.h"
#include "features/feature/points/tone_views.h"
#include "module/core/api_fixture.h"
#include "support/app_ui_support.h"
#include "support/page_world.h"

using namespace halvo;
using namespace halvo::feature;

namespace {

QString u(const char* t) { return QString::fromUtf8(t); }

template <class T>
QList<T*> shown(QWidget* root, const char* name) {
  QList<T*> out;
  for (T* w : root->findChildren<T*>(QString::fromLatin1(name)))
    if (!w->isHidden() && w->isVisibleTo(root)) out << w;
  return out;
}

void click(QWidget* w) {
  QTest::mousePress(w, Qt::LeftButton, {}, w->rect().center());
  QTest::mouseRelease(w, Qt::LeftButton, {}, w->rect().center());
}

class FeaturePagesTest : public ::testing::Test {
protected:
  FeaturePagesTest() { world.open({QSize(480, 900), QColor(0x7A, 0x99, 0x88)}, {}); }
  ~FeaturePagesTest() override {
    desktop::setUrlLauncher({});
    world.close();
  }
  template <class Page>
  Page* open(Page* page) {
    nav->push(page);
    test::settleWidgets();
    return page;
  }

  test::PageWorld world;
  // The window and its navigator, by the names the tests use.
  std::unique_ptr<QWidget>& root = world.root;
  Navigator*& nav = world.nav;
};

// ---- Answer book

TEST_F(FeaturePagesTest, AnswerBookBlankQuestionBecomesTheDefaultAndATrimmedOneIsShownTrimmed) {
  AnswerBookPageState s([] { return 3; });
  s.question->setText(u("   "));
  s.reveal();
  EXPECT_EQ(s.question->text(), u("我心里的事"));
  EXPECT_EQ(s.askedQuestion, u("我心里的事"));
  EXPECT_EQ(s.answerText, u("找一个信任的人聊聊。"));
  EXPECT_EQ(s.hintText, u("有些事说出来就轻了一半。"));
  EXPECT_TRUE(s.revealed);

  s.question->setText(u("  要不要换工作  "));
  s.reveal();
  EXPECT_EQ(s.askedQuestion, u("要不要换工作"));
  EXPECT_EQ(s.question->text(), u("  要不要换工作  ")) << "the input keeps what was typed";
}

TEST_F(FeaturePagesTest, AnswerBookDrawsEveryRowOverManyTaps) {
  AnswerBookPageState s;
  QSet<QString> seen;
  for (int i = 0; i < 600; ++i) {
    s.reveal();
    seen.insert(s.answerText);
  }
  EXPECT_EQ(seen.size(), 10);
}

TEST_F(FeaturePagesTest, AnswerBookPageShowsTheAnswerCardOnlyAfterATap) {
  auto* page = open(new AnswerBookPage);
  EXPECT_TRUE(shown<QWidget>(page, "answerCard").isEmpty());
  click(shown<design::GlowButton>(page, "revealButton").value(0));
  test::settleWidgets();
  ASSERT_EQ(shown<QWidget>(page, "answerCard").size(), 1);
  EXPECT_EQ(shown<design::PaperText>(page, "answerText").value(0)->text(), page->state()->answerText);
}

// ---- Floating-ball guide

TEST_F(FeaturePagesTest, BallGuideChecksThenSaysUnsupportedAndStaysWhenItIsTheOnlyPage) {
  auto* page = new BallGuidePage;
  EXPECT_TRUE(page->checking());
  EXPECT_EQ(page->statusText(), u("检测中…"));
  open(page);
  ASSERT_TRUE(test::spinUntil([&] { return !page->checking(); }));
  EXPECT_EQ(shown<design::PaperText>(page, "status").value(0)->text(), u("当前平台不支持"));
  click(shown<design::GlowButton>(page, "doneButton").value(0));
  test::settleWidgets();
  EXPECT_EQ(nav->depth(), 1);
  EXPECT_TRUE(page->isVisible());
}

TEST_F(FeaturePagesTest, BallGuideDoneClosesThePageAboveAnother) {
  open(new QWidget);
  QPointer<BallGuidePage> page = open(new BallGuidePage);
  click(shown<design::GlowButton>(page, "doneButton").value(0));
  test::settleWidgets();
  EXPECT_EQ(nav->depth(), 1);
}

// ---- Knowledge and emoji activity

TEST_F(FeaturePagesTest, KnowledgeRowsAndButtonOpenTheOneAddress) {
  QList<QUrl> opened;
  desktop::setUrlLauncher([&](const QUrl& url) {
    opened << url;
    return true;
  });
  auto* page = open(new KnowledgePage);
  const auto rows = shown<QWidget>(page, "topicRow");
  ASSERT_EQ(rows.size(), 5);
  for (QWidget* row : rows) click(row);
  click(shown<design::GlowButton>(page, "openButton").value(0));
  ASSERT_EQ(opened.size(), 6);
  for (const QUrl& url : opened) EXPECT_EQ(url, QUrl(QString::fromLatin1(kKnowledgeBaseAddress)));
  EXPECT_EQ(opened[0].scheme(), QStringLiteral("https"));
}

TEST_F(FeaturePagesTest, KnowledgeLauncherFailureIsToastedAndARefusalIsSilent) {
  desktop::setUrlLauncher([](const QUrl&) -> bool { return false; });
  auto* page = open(new KnowledgePage);
  page->open();
  EXPECT_EQ(test::shownToastText(), QString());
  desktop::setUrlLauncher([](const QUrl&) -> bool { throw std::runtime_error("no browser"); });
  page->open();
  EXPECT_EQ(test::shownToastText(), u("打开失败，请稍后重试"));
}

TEST_F(FeaturePagesTest, EmojiActivityLinksOpenPointsAndContactAndBackReturns) {
  auto* page = open(new EmojiActivityPage);
  const auto links = shown<LinkRow>(page, "linkRow");
  ASSERT_EQ(links.size(), 2);
  EXPECT_EQ(links[0]->label(), u("查看积分明细"));
  click(links[0]);
  test::settleWidgets();
  EXPECT_EQ(nav->depth(), 2);
  EXPECT_FALSE(root->findChildren<PointsPage*>().isEmpty());
  nav->pop();
  test::settleWidgets();
  click(shown<LinkRow>(page, "linkRow").value(1));
  test::settleWidgets();
  EXPECT_EQ(nav->depth(), 2);
  bool contact = false;
  for (QWidget* w : root->findChildren<QWidget*>())
    if (w->objectName() == u("ContactPage") || w->objectName() == u("PlaceholderPage")) contact = true;
  EXPECT_TRUE(contact);
  nav->pop();
  test::settleWidgets();
  EXPECT_TRUE(page->isVisible());
}

// ---- Harbour and points

TEST_F(FeaturePagesTest, HarbourCopiesTheMailboxAndTheChipsFollowTheTopic) {
  auto* page = open(new HarborPage);
  click(shown<QWidget>(page, "copyPill").value(0));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromLatin1(kHarborMailbox));
  EXPECT_EQ(test::shownToastText(), u("港湾邮箱已复制"));
  auto chips = page->chips();
  ASSERT_EQ(chips.size(), 5);
  EXPECT_TRUE(chips[0]->selected());
  click(chips[2]);
  EXPECT_EQ(page->state()->choice, u("数据与隐私"));
  int selected = 0;
  for (ChoiceChip* c : page->chips()) selected += c->selected() ? 1 : 0;
  EXPECT_EQ(selected, 1);
  EXPECT_TRUE(page->chips()[2]->selected());
}

TEST_F(FeaturePagesTest, PointsPillOpensTheRules) {
  auto* page = open(new PointsPage);
  ASSERT_TRUE(page->scaffold()->header()->actionPill());
  click(page->scaffold()->header()->actionPill());
  test::settleWidgets();
  EXPECT_EQ(nav->depth(), 2);
  EXPECT_FALSE(root->findChildren<RulesPage*>().isEmpty());
}

TEST_F(FeaturePagesTest, PointsRowsColourGainsRedAndTheRestGreen) {
  auto* page = open(new PointsPage);
  for (const auto& [amount, colour] :
       {std::pair{"+5", kGainRed}, std::pair{"0", kLossGreen}, std::pair{"-2", kLossGreen}}) {
    std::unique_ptr<QWidget> row(
        page->recordRow(PointRecord{u("t"), u(amount), u("2024-05-01 12:34:56")}, 1));
    auto* text = row->findChild<design::PaperText*>(QStringLiteral("amount"));
    ASSERT_TRUE(text);
    // The pair's colour, as far toward the ink as it must go to read on the palette.
    EXPECT_EQ(text->currentColour(), design::toneText(design::DQ::read(text), colour)) << amount;
  }
}

// ---- Mall

TEST_F(FeaturePagesTest, MallButtonsRestWhileAnExchangeRuns) {
  auto* page = new MallPage;
  page->state()->loading = false;
  page->state()->balance = 0;
  page->state()->products = {test::jsonOf(R"({"id":1,"name":"书签","points":0})"),
                             test::jsonOf(R"({"id":2,"points":10})")};
  open(page);
  page->refresh();
  test::settleWidgets();
  EXPECT_EQ(page->balanceText(), u("我的积分：0"));
  auto buttons = page->exchangeButtons();
  ASSERT_EQ(buttons.size(), 2);
  click(buttons[0]);  // cost 0: the confirmation opens
  test::settleWidgets();
  EXPECT_TRUE(page->state()->exchanging);
  ASSERT_TRUE(AppUi::confirmDialog());
  for (tipcase::Tappable* b : page->exchangeButtons()) EXPECT_FALSE(b->isEnabled());
  QTest::keyClick(AppUi::confirmDialog(), Qt::Key_Escape);  // declined
  ASSERT_TRUE(test::spinUntil([&] { return !page->state()->exchanging; }));
  test::settleWidgets();
  for (tipcase::Tappable* b : page->exchangeButtons()) EXPECT_TRUE(b->isEnabled());
}

}  // namespace
