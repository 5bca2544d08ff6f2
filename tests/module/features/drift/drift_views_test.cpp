// The drift views and pages in offscreen Qt: what a bottle card shows for its bottle, which
// options take a tap, the author's menu, the publish form's add and remove buttons, and the
// square's body for its state.
#include "features/drift/drift_views.h"
#include "features/drift/drift_detail_page.h"
#include "features/drift/drift_home_page.h"
#include "features/drift/drift_publish_page.h"

#include <QJsonDocument>
#include <QRegularExpression>

#include "design/paper_field.h"
#include "design/paper_text.h"
#include "widgets/lazy_column.h"
#include "module/features/diary/records_views_fixture.h"
#include "module/features/drift/drift_fixture.h"

using namespace halvo;
using namespace halvo::drift;
using namespace halvo::test;

namespace {

QString u(const char* t) { return QString::fromUtf8(t); }
QJsonObject obj(const char* json) { return QJsonDocument::fromJson(QByteArray(json)).object(); }

QStringList textsOf(const QWidget* w) {
  QStringList out;
  for (const design::PaperText* t : w->findChildren<design::PaperText*>()) out << t->text();
  return out;
}

class DriftCardTest : public RecordsViewsFixture {
protected:
  QStringList card(const char* json) {
    BottleCard c(DriftBottle::fromJson(obj(json)), QDateTime(QDate(2026, 1, 5), QTime(8, 0)), {});
    QStringList texts = textsOf(&c);
    for (const SmallTag* t : c.findChildren<SmallTag*>()) texts.prepend(u("#") + t->text());
    return texts;
  }
};

TEST_F(DriftCardTest, ShowsTheFirstThreeOptionsAndOnlyWhatTheBottleHas) {
  const QStringList five = card(R"({"title":"T","description":"D","total_votes":3,"opinion_count":2,
      "options":[{"text":"A","vote_count":1},{"text":"B"},{"text":"C"},{"text":"D4"},{"text":"E"}]})");
  EXPECT_TRUE(five.contains(u("A")));
  EXPECT_TRUE(five.contains(u("C")));
  EXPECT_FALSE(five.contains(u("D4")));
  EXPECT_EQ(five.filter(QRegularExpression(u("^\\d+票$"))).size(), 3);
  EXPECT_TRUE(five.contains(u("3人投票")));
  EXPECT_TRUE(five.contains(u("2看法")));

  EXPECT_EQ(card(R"({"title":"T"})"),
            (QStringList{u("#其他"), u("进行中"), u("T"), u("匿名沐如"), u("0人投票"), u("0看法")}));
}

TEST_F(DriftCardTest, HeaderAndFooterFollowStatusAuthorAndTime) {
  const struct {
    const char* json;
    const char* must;
  } cases[] = {
      {R"({"status":"expired"})", "expired"},
      {R"({"source":"ai"})", "沃先知"},
      {R"({"source":"ai"})", "#AI"},
      {R"({"status":"closed","closed_at":"2026-01-05 10:00:00"})", "2026-01-05 截止"},
      {R"({"expire_at":"2026-01-06 09:00:00"})", "剩 1 天 1 小时"},
  };
  for (const auto& c : cases) EXPECT_TRUE(card(c.json).contains(u(c.must))) << c.json << " " << c.must;
  EXPECT_FALSE(card(R"({"source":"user"})").contains(u("#AI")));
}

class DriftPagesTest : public RecordsViewsFixture {};

TEST_F(DriftPagesTest, OnlyAnOpenBottleTakesTapsAndOnlyTheAuthorGetsTheOwnerEntries) {
  answer("/drift/detail", R"({"code":0,"data":{"status":"closed","author_moru_id":"10001",
      "options":[{"text":"A"},{"text":"B"}]}})");
  auto* page = new DriftDetailPage(u("b1"));
  nav->push(page);
  QList<OptionResultCard*> cards;
  ASSERT_TRUE(spinUntil([&] {
    cards = visibleNamed<OptionResultCard>(page, "optionCard");
    return page->bodyName() == u("bottle") && cards.size() == 2;
  }));
  for (const OptionResultCard* c : cards) EXPECT_FALSE(c->tappable());
  EXPECT_EQ(page->menuValues(), (QList<QString>{u("sediment"), u("close"), u("delete")}));

  answer("/drift/detail", R"({"code":0,"data":{"author_moru_id":"2","options":[{"text":"A"}]}})");
  auto* other = new DriftDetailPage(u("b2"));
  nav->push(other);
  ASSERT_TRUE(spinUntil([&] {
    return other->bodyName() == u("bottle") &&
           visibleNamed<OptionResultCard>(other, "optionCard").size() == 1 &&
           visibleNamed<QWidget>(other, "noOpinions").size() == 1;
  }));
  EXPECT_TRUE(visibleNamed<OptionResultCard>(other, "optionCard").at(0)->tappable());
  EXPECT_EQ(other->menuValues(), (QList<QString>{u("sediment")}));
}

TEST_F(DriftPagesTest, RemoveButtonsOnlyAboveTwoFieldsAndAddHiddenAtSix) {
  auto* page = new DriftPublishPage;
  nav->push(page);
  DriftPublishPageState* s = page->state();
  ASSERT_TRUE(spinUntil([&] { return page->optionFields().size() == 2; }));
  EXPECT_TRUE(page->removeButtons().isEmpty());
  ASSERT_TRUE(page->addOptionButton());
  click(page->addOptionButton());
  ASSERT_TRUE(spinUntil([&] { return page->optionFields().size() == 3; }));
  EXPECT_EQ(page->removeButtons().size(), 3);
  while (s->canAddOption()) s->addOption();
  spinFor(10);
  EXPECT_EQ(page->optionFields().size(), 6);
  EXPECT_FALSE(page->addOptionButton());
  click(page->removeButtons().at(5));
  ASSERT_TRUE(spinUntil([&] { return page->optionFields().size() == 5; }));
  EXPECT_TRUE(page->addOptionButton());

  typeText(page->titleField()->editor(), QString(45, QLatin1Char('x')));
  EXPECT_EQ(s->titleController->text().size(), 40);
  EXPECT_EQ(page->counterText(), u("40/40"));
}

TEST_F(DriftPagesTest, TheSquareShowsItsBodyForItsStateAndMoreOnlyAfterAFullPage) {
  answer("/drift/list", bottlesReply(20));
  auto* page = new DriftHomePage;
  nav->push(page);
  ASSERT_TRUE(spinUntil([&] {
    return page->bodyName() == u("list") && page->bottleRows()->count() == 20 &&
           !visibleNamed<BottleCard>(page, "bottleCard").isEmpty();
  }));
  EXPECT_EQ(visibleNamed<QWidget>(page, "loadMore").size(), 1);

  answer("/drift/list", bottlesReply(0));
  click(visibleNamed<QWidget>(page, "tab_mine").value(0));
  ASSERT_TRUE(spinUntil([&] {
    return page->bodyName() == u("empty") && !page->state()->loading &&
           visibleNamed<QWidget>(page, "mine_published").size() == 1;
  }));
  EXPECT_EQ(visibleNamed<QWidget>(page, "loadMore").size(), 0);
  EXPECT_EQ(bodiesTo("/drift/mine").size(), 1u);
}

// "加载更多" adds the next page under the cards already built: it builds no card again, and the
// cards built stay as few as the screen needs whether the list holds 40 bottles or 160.
TEST_F(DriftPagesTest, LoadingMoreKeepsTheCardsBuiltAndBuildsOnlyWhatComesIntoView) {
  answer("/drift/list", bottlesReply(20));
  auto* page = new DriftHomePage;
  nav->push(page);
  ASSERT_TRUE(spinUntil([&] { return page->bodyName() == u("list") && page->state()->bottles.size() == 20; }));
  settle();
  auto cards = [&] { return visibleNamed<BottleCard>(page, "bottleCard"); };
  // Cards built since the last call: each is marked when first seen.
  auto fresh = [&] {
    int k = 0;
    for (QWidget* c : cards()) {
      if (c->property("seen").toBool()) continue;
      c->setProperty("seen", true);
      ++k;
    }
    return k;
  };
  fresh();
  QScrollBar* bar = page->scrollArea()->verticalScrollBar();
  std::vector<int> builtPerPage;
  for (int from = 21; from <= 141; from += 20) {
    SCOPED_TRACE(from);
    // At the end of the list, as a reader reaches "加载更多".
    bar->setValue(bar->maximum());
    settle();
    fresh();
    const int place = bar->value();
    answer("/drift/list", bottlesReply(20, from));
    QWidget* more = visibleNamed<QWidget>(page, "loadMore").value(0);
    ASSERT_TRUE(more);
    click(more);
    ASSERT_TRUE(spinUntil([&] { return page->state()->bottles.size() == from + 19; }));
    settle();
    EXPECT_EQ(bar->value(), place);
    // The new cards under the fold come into view only as the reader goes on.
    builtPerPage.push_back(fresh());
    EXPECT_LE(int(cards().size()), 40);
  }
  // What a page of bottles builds does not grow with the list above it.
  EXPECT_EQ(builtPerPage.front(), builtPerPage.back());
}

// The add button floats over the square's corner; the list ends above its band, so whatever the
// list holds and the window's size, at the top or scrolled to the end, no card lies under it.
TEST_F(DriftPagesTest, NothingOfTheListLiesUnderTheAddButton) {
  for (const int bottles : {20, 0}) {
    SCOPED_TRACE(bottles);
    answer("/drift/list", bottlesReply(bottles));
    auto* page = new DriftHomePage;
    nav->push(page);
    ASSERT_TRUE(spinUntil([&] {
      return page->bodyName() == (bottles ? u("list") : u("empty")) &&
             (bottles ? page->bottleRows()->count() == bottles && page->bottleRows()->isVisibleTo(page)
                      : page->bottleRows()->isHidden());
    }));
    QScrollBar* bar = page->scrollArea()->verticalScrollBar();
    for (const QSize size : {QSize(866, 562), QSize(640, 420), QSize(1180, 760)}) {
      root->resize(size);
      settle();
      for (const bool end : {false, true}) {
        SCOPED_TRACE(QStringLiteral("%1 x %2, %3")
                         .arg(size.width())
                         .arg(size.height())
                         .arg(end ? QStringLiteral("scrolled to the end") : QStringLiteral("at the top"))
                         .toStdString());
        bar->setValue(end ? bar->maximum() : 0);
        settle();
        EXPECT_EQ(shownUnder(page, page->scrollArea(), page->addButton()).join(u("; ")).toStdString(), "");
      }
    }
    nav->pop(QVariant());
    settle();
  }
}

}  // namespace
