// The ledger pages as the user meets them, in offscreen Qt with real input against a loopback
// server: the home's totals, rows and filter and its reload after an entry; the entry form's
// amount filter, chips and save; the record page; the list's selection and month sheet; the
// statistics' chips and bars.
#include "features/ledger/ledger_views.h"

#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include "app/app_ui.h"
#include "app/navigator.h"
#include "design/glow_button.h"
#include "design/liquid_hover.h"
#include "design/page_title.h"
#include "design/paper_field.h"
#include "design/paper_scaffold.h"
#include "design/paper_text.h"
#include "design/seg_switch.h"
#include "features/ledger/ledger_add_page.h"
#include "features/ledger/ledger_detail_page.h"
#include "features/ledger/ledger_home_page.h"
#include "features/ledger/ledger_list_page.h"
#include "features/ledger/ledger_stats_page.h"
#include "module/features/diary/records_views_fixture.h"
#include "support/screenshot.h"
#include "widgets/common_views.h"

using namespace halvo;
using namespace halvo::ledger;
using namespace halvo::test;
using namespace std::chrono_literals;

namespace {

QString u(const char* t) { return QString::fromUtf8(t); }

template <class T>
T* named(QWidget* root, const char* name) {
  for (T* w : root->findChildren<T*>(QString::fromLatin1(name)))
    if (w->isVisibleTo(root)) return w;
  return nullptr;
}

int countVisible(QWidget* root, const char* name) { return int(visibleNamed<QWidget>(root, name).size()); }

void clickAt(QWidget* w, const QPointF& at) {
  ASSERT_TRUE(w);
  QTest::mouseClick(w, Qt::LeftButton, {}, at.toPoint());
}

const char* kRecords = R"({"code":0,"data":{"records":[
    {"record_id":"1","direction":"expense","amount":"32.5","category":"餐饮","note":"午饭","trans_time":"2026-01-05 12:30:45"},
    {"record_id":"2","direction":"income","amount":"8600","category":"工资","trans_time":"2026-01-05 09:00:00"},
    {"record_id":"3","direction":"expense","amount":"4","category":"","trans_time":"2026-01-04 08:12:00"}]}})";

class LedgerViewsTest : public RecordsViewsFixture {
protected:
  static constexpr const char* kList = "/ledger/list";
  static constexpr const char* kOverview = "/ledger/overview";
  int listRequests() const { return started(kList); }
};

TEST_F(LedgerViewsTest, HomeCountsUpFiltersAndReloadsAfterAnEntry) {
  answer(kList, kRecords);
  answer(kOverview, R"({"code":0,"data":{"month":{"income":8600,"expense":36.5},"month_record_count":3}})");
  auto* page = new LedgerHomePage;
  page->setClock(&clock);
  nav->push(page);
  ASSERT_TRUE(spinUntil([&] { return page->listName() == QLatin1String("records"); }));
  clock.advance(LedgerHomePageState::kCountUpTick * LedgerHomePageState::kCountUpTicks);
  settle();
  auto* balance = named<design::PaperText>(page, "balanceText");
  ASSERT_TRUE(balance);
  EXPECT_EQ(balance->text(), u("¥8,563.50"));  // as the rows and the statistics write money
  EXPECT_EQ(page->scaffold()->header()->subtitleText()->text(), u("2026 年 01 月 · 本月 3 笔"));
  EXPECT_EQ(countVisible(page, "homeRecordRow"), 3);
  auto* split = named<SplitBar>(page, "splitBar");
  ASSERT_TRUE(split);
  EXPECT_EQ(split->weights(), std::make_pair(996, 4));
  saveScreenshot(page, "ledger_home_records");

  auto* seg = page->findChild<design::SegSwitch*>();
  ASSERT_TRUE(seg);
  clickAt(seg, seg->segmentRect(2).center());
  settle();
  EXPECT_EQ(page->state()->filter, 2);
  EXPECT_TRUE(spinUntil([&] { return countVisible(page, "homeRecordRow") == 1; }));

  const int before = listRequests();
  click(named<design::GlowButton>(page, "addButton"));
  settle();
  ASSERT_EQ(nav->currentPage()->objectName(), u("LedgerAddPage"));
  nav->pop(QVariant());
  settle();
  EXPECT_TRUE(spinUntil([&] { return listRequests() == before + 1; }));
}

// The balance bar splits red income from green expense by their weights; a month with nothing
// in or out draws it neutral, neither half red nor half green, on the page and in its pixels.
TEST_F(LedgerViewsTest, TheBalanceBarIsNeutralAtZero) {
  answer(kList, R"({"code":0,"data":{"records":[]}})");
  answer(kOverview, R"({"code":0,"data":{"month":{"income":0,"expense":0},"month_record_count":0}})");
  auto* page = new LedgerHomePage;
  page->setClock(&clock);
  nav->push(page);
  ASSERT_TRUE(spinUntil([&] { return page->listName() == QLatin1String("empty"); }));
  auto* split = named<SplitBar>(page, "splitBar");
  ASSERT_TRUE(split);
  EXPECT_TRUE(spinUntil([&] { return split->empty(); }));

  struct Case {
    int income, expense;
    bool empty;
    bool red, green;  // drawn somewhere in the bar
  } cases[] = {{500, 500, true, false, false}, {996, 4, false, true, true}, {1, 1000, false, false, true}};
  for (const Case& c : cases) {
    split->setWeights(c.income, c.expense, c.empty);
    const QImage img = split->grab().toImage();
    bool red = false, green = false;
    for (int x = 0; x < img.width(); ++x) {
      const QColor px = img.pixelColor(x, img.height() / 2);
      red = red || (px.red() > 200 && px.green() < 140);
      green = green || (px.green() > 150 && px.red() < 110);
    }
    EXPECT_EQ(red, c.red) << c.income << "/" << c.expense;
    EXPECT_EQ(green, c.green) << c.income << "/" << c.expense;
  }
}

// The floating "记一笔" never lies over "最近流水": as first shown and scrolled to the end, none
// of its rows, texts and buttons is under the button's bar, nor is the body's scroll bar, with
// many records, none, or a failed load, at the smallest full window's page (the content column
// of a 960 x 640 window), a smaller and a larger one, so everything can be read and clicked.
TEST_F(LedgerViewsTest, NothingOfTheListLiesUnderTheFloatingButton) {
  QString many;
  for (int i = 1; i <= 14; ++i) {
    if (i > 1) many += u(",");
    many +=
        QStringLiteral(
            R"({"record_id":"%1","direction":"expense","amount":"%1.5","category":"餐饮","note":"午饭 %1","trans_time":"2026-01-05 12:30:45"})")
            .arg(i);
  }
  struct Case {
    const char* name;
    QString list;
    const char* shown;  // the list card's content
  };
  const Case cases[] = {
      {"many records", u(R"({"code":0,"data":{"records":[)") + many + u("]}}"), "records"},
      {"no records", u(R"({"code":0,"data":{"records":[]}})"), "empty"},
      {"failed", u(R"({"code":500,"msg":"x"})"), "failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    answer(kList, c.list.toStdString());
    answer(kOverview, R"({"code":0,"data":{"month":{"income":0,"expense":100},"month_record_count":14}})");
    auto* page = new LedgerHomePage;
    page->setClock(&clock);
    nav->push(page);
    ASSERT_TRUE(spinUntil([&] { return page->listName() == QLatin1String(c.shown); }));
    for (const QSize size : {QSize(866, 562), QSize(640, 420), QSize(1180, 760)}) {
      root->resize(size);
      settle();
      design::PaperScaffold* scaffold = page->scaffold();
      QScrollBar* bar = scaffold->scrollArea()->verticalScrollBar();
      for (const bool end : {false, true}) {
        SCOPED_TRACE(QStringLiteral("%1 x %2, %3")
                         .arg(size.width())
                         .arg(size.height())
                         .arg(end ? QStringLiteral("scrolled to the end") : QStringLiteral("at the top"))
                         .toStdString());
        bar->setValue(end ? bar->maximum() : 0);
        settle();
        auto* add = named<design::GlowButton>(page, "addButton");
        ASSERT_TRUE(add);
        // Nothing of the list, nor the scroll bar, lies under the button's bar (wider than the button).
        EXPECT_EQ(shownUnder(page, scaffold->scrollArea(), add->parentWidget()).join(u("; ")).toStdString(), "");
      }
    }
    // Scrolled to the end, the last row takes a click where the user sees it.
    if (c.shown == std::string("records")) {
      QWidget* last = visibleNamed<QWidget>(page, "homeRecordRow").last();
      QWidget* hit = page->scaffold()->childAt(last->mapTo(page->scaffold(), last->rect().center()));
      EXPECT_TRUE(hit == last || last->isAncestorOf(hit)) << "the last row takes the click";
    }
    nav->pop(QVariant());
    settle();
  }
}

TEST_F(LedgerViewsTest, RowsShowOneSignTakenFromWhatTheRecordDoes) {
  answer(kList, R"({"code":0,"data":{"records":[
      {"record_id":"1","direction":"income","amount":-5,"category":"工资","trans_time":"2026-01-05 09:00:00"},
      {"record_id":"2","direction":"expense","amount":-5,"category":"餐饮","trans_time":"2026-01-05 08:00:00"},
      {"record_id":"3","direction":"income","amount":5,"category":"奖金","trans_time":"2026-01-05 07:00:00"}]}})");
  answer(kOverview, R"({"code":0,"data":{"month":{"income":0,"expense":0},"month_record_count":3}})");
  auto* page = new LedgerHomePage;
  page->setClock(&clock);
  nav->push(page);
  ASSERT_TRUE(spinUntil([&] { return page->listName() == QLatin1String("records"); }));
  settle();
  QStringList amounts;
  for (auto* a : visibleNamed<design::PaperText>(page, "rowAmount")) amounts << a->text();
  EXPECT_EQ(amounts, (QStringList{u("-¥5.00"), u("+¥5.00"), u("+¥5.00")}));
}

TEST_F(LedgerViewsTest, EntryFormFiltersTheAmountAndSaves) {
  answer("/ledger/add", R"({"code":0,"data":{"record_id":"9"}})");
  auto* page = new LedgerAddPage(QString(), nullptr, &clock);
  nav->push(page);
  ASSERT_TRUE(spinUntil([&] { return page->amountField() && started("/ledger/categories") == 1; }));
  settle();
  typeText(page->amountField(), u("1a2.5 "));
  EXPECT_EQ(page->state()->amountInput->text(), u("12.5"));
  EXPECT_EQ(countVisible(page, "categoryTile"), 9);
  auto* chosen = named<design::PaperText>(page, "chosenCategory");
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->text(), u("选一个"));
  click(named<CategoryTile>(page, "categoryTile"));
  settle();
  EXPECT_EQ(page->state()->category, u("餐饮"));
  ASSERT_TRUE(named<design::PaperText>(page, "chosenCategory"));
  EXPECT_EQ(named<design::PaperText>(page, "chosenCategory")->text(), u("餐饮"));
  saveScreenshot(page, "ledger_add_new");

  // The other direction offers its own chips and forgets the choice.
  auto* seg = named<design::SegSwitch>(page, "directionSwitch");
  ASSERT_TRUE(seg);
  clickAt(seg, seg->segmentRect(1).center());
  settle();
  EXPECT_EQ(page->state()->direction, u("income"));
  EXPECT_EQ(countVisible(page, "categoryTile"), 8);
  EXPECT_TRUE(page->state()->category.isEmpty());
  click(named<CategoryTile>(page, "categoryTile"));
  settle();

  click(page->saveButton());
  ASSERT_TRUE(spinUntil([&] { return page->state()->saved; }));
  settle();
  EXPECT_EQ(page->saveButton()->label(), u("✓ 已存好"));
  EXPECT_FALSE(page->saveButton()->buttonEnabled());
  const QJsonObject sent = bodiesTo("/ledger/add").at(0);
  EXPECT_EQ(sent.value("amount").toDouble(), 12.5);
  EXPECT_EQ(sent.value("direction").toString(), u("income"));
  EXPECT_EQ(sent.value("category").toString(), u("工资"));
  clock.advance(LedgerAddPageState::kCloseDelay);
  EXPECT_TRUE(spinUntil([&] { return nav->depth() == 1; }));
}

TEST_F(LedgerViewsTest, RecordPageShowsTheRecordAndOpensTheEditor) {
  answer("/ledger/detail", R"({"code":0,"data":{"record_id":"other","direction":"income","amount":88,
      "category":"奖金","trans_time":"2026-03-05 12:30:45"}})");
  QJsonObject args;
  args.insert(QStringLiteral("record_id"), QStringLiteral("5"));
  nav->pushNamed(QStringLiteral("/pkgFeature/pages/ledger/ledger-detail"), args);
  auto* page = qobject_cast<LedgerDetailPage*>(nav->currentPage());
  ASSERT_TRUE(page);
  ASSERT_TRUE(spinUntil([&] { return page->bodyName() == QLatin1String("record"); }));
  settle();
  design::PaperText* amount = nullptr;
  ASSERT_TRUE(spinUntil([&] { return (amount = named<design::PaperText>(page, "amountText")) != nullptr; }));
  EXPECT_EQ(amount->text(), u("+¥88.00"));
  auto* date = named<design::PaperText>(page, "dateText");
  ASSERT_TRUE(date);
  EXPECT_EQ(date->text(), u("2026-03-05"));
  QStringList values;
  for (auto* v : visibleNamed<design::PaperText>(page, "fieldValue")) values << v->text();
  EXPECT_EQ(values, (QStringList{u("奖金"), u("\u2014"), u("2026-03-05 12:30:45"), u("5")}));
  EXPECT_EQ(page->scaffold()->header()->subtitleText()->text(), u("这一笔是收入"));
  saveScreenshot(page, "ledger_detail_income");

  click(page->scaffold()->header()->actionPill());
  settle();
  auto* edit = qobject_cast<LedgerAddPage*>(nav->currentPage());
  ASSERT_TRUE(edit);
  EXPECT_TRUE(edit->isEdit());
  EXPECT_EQ(edit->state()->recordId(), u("5"));
}

// The merchant typed on the entry page is on the record page, between the category and the note;
// a record without one shows no empty row (the case above).
TEST_F(LedgerViewsTest, RecordPageShowsTheMerchantTyped) {
  answer("/ledger/detail", R"({"code":0,"data":{"record_id":"7","direction":"expense","amount":18,
      "category":"餐饮","merchant":"街角咖啡","note":"拿铁","trans_time":"2026-03-05 08:10:00"}})");
  QJsonObject args;
  args.insert(QStringLiteral("record_id"), QStringLiteral("7"));
  nav->pushNamed(QStringLiteral("/pkgFeature/pages/ledger/ledger-detail"), args);
  auto* page = qobject_cast<LedgerDetailPage*>(nav->currentPage());
  ASSERT_TRUE(page);
  ASSERT_TRUE(spinUntil([&] { return page->bodyName() == QLatin1String("record"); }));
  settle();
  QStringList values;
  for (auto* v : visibleNamed<design::PaperText>(page, "fieldValue")) values << v->text();
  EXPECT_EQ(values, (QStringList{u("餐饮"), u("街角咖啡"), u("拿铁"), u("2026-03-05 08:10:00"), u("7")}));
  EXPECT_TRUE(named<QWidget>(page, "merchantRow"));
}

// A record edited on its page changes the home's row and totals: the record page answers true
// when the user leaves it after an edit, and the home reloads.
TEST_F(LedgerViewsTest, TheHomeReloadsAfterARecordIsEdited) {
  answer(kList, kRecords);
  answer(kOverview, R"({"code":0,"data":{"month":{"income":8600,"expense":36.5},"month_record_count":3}})");
  answer("/ledger/detail", R"({"code":0,"data":{"record_id":"1","direction":"expense","amount":"32.5",
      "category":"餐饮","trans_time":"2026-01-05 12:30:45"}})");
  answer("/ledger/update", R"({"code":0})");
  auto* home = new LedgerHomePage;
  home->setClock(&clock);
  nav->push(home);
  ASSERT_TRUE(spinUntil([&] { return home->listName() == QLatin1String("records"); }));
  settle();
  click(named<QWidget>(home, "homeRecordRow"));
  auto* record = qobject_cast<LedgerDetailPage*>(nav->currentPage());
  ASSERT_TRUE(record);
  ASSERT_TRUE(spinUntil([&] { return record->bodyName() == QLatin1String("record"); }));
  settle();
  click(record->scaffold()->header()->actionPill());  // 编辑
  auto* edit = qobject_cast<LedgerAddPage*>(nav->currentPage());
  ASSERT_TRUE(edit);
  ASSERT_TRUE(
      spinUntil([&] { return edit->amountField() && !edit->state()->amountInput->text().isEmpty(); }));
  settle();
  edit->state()->amountInput->setText(QStringLiteral("40"));
  const int lists = listRequests();
  const int overviews = started(kOverview);
  click(edit->saveButton());
  ASSERT_TRUE(spinUntil([&] { return nav->currentPage() == record; }, 5000));
  EXPECT_EQ(bodiesTo("/ledger/update").at(0).value("amount").toDouble(), 40);
  settle();
  click(record->scaffold()->header()->backButton());
  ASSERT_TRUE(spinUntil([&] { return nav->currentPage() == home; }));
  EXPECT_TRUE(spinUntil([&] { return listRequests() > lists && started(kOverview) > overviews; }));
}

// Every way back from "编辑账目" goes through the page's own back step, as on the diary and to-do
// pages: a changed record is saved before the page leaves (Esc, Alt+Left, the back control), one
// that cannot be saved (the amount emptied) asks before the change is given up, and an untouched
// one leaves sending nothing. Nothing is thrown away without a word.
TEST_F(LedgerViewsTest, EveryWayBackFromTheEditorSavesOrAsks) {
  answer("/ledger/detail", R"({"code":0,"data":{"record_id":"1","direction":"expense","amount":"20",
      "category":"餐饮","trans_time":"2026-01-05 12:30:45"}})");
  answer("/ledger/update", R"({"code":0})");
  enum class Way { Esc, AltLeft, BackControl };
  struct Row {
    const char* amount;  // typed over the record's amount; none: left as it is
    Way way;
    bool giveUp;     // the answer when the page asks
    bool leaves;     // the page closes
    double updated;  // the amount sent, 0 when nothing is
  } const rows[] = {
      {"26", Way::Esc, false, true, 26},         {"27", Way::AltLeft, false, true, 27},
      {"28", Way::BackControl, false, true, 28}, {"", Way::Esc, true, true, 0},
      {"", Way::Esc, false, false, 0},           {nullptr, Way::Esc, false, true, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.amount ? row.amount : "untouched") + " " + std::to_string(int(row.way)) +
                 (row.giveUp ? " given up" : ""));
    const size_t updatesBefore = bodiesTo("/ledger/update").size();
    nav->push(new QWidget);  // the record's page the editor was opened from
    const int under = nav->depth();
    auto* page = new LedgerAddPage(QStringLiteral("1"), nullptr, &clock);
    std::optional<QVariant> result;
    [](Task<QVariant> route, std::optional<QVariant>* out) -> Task<> { *out = co_await std::move(route); }(
                                                               nav->push(page), &result);
    QPointer<LedgerAddPage> edit(page);
    ASSERT_TRUE(spinUntil([&] { return edit->amountField() && edit->state()->recordLoaded; }));
    settle();
    if (row.amount) {
      edit->amountField()->setFocus(Qt::OtherFocusReason);
      QTest::keyClick(edit->amountField(), Qt::Key_A, Qt::ControlModifier);
      if (*row.amount)
        typeText(edit->amountField(), u(row.amount));
      else
        QTest::keyClick(edit->amountField(), Qt::Key_Backspace);
    }
    QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : edit.data();
    switch (row.way) {
      case Way::Esc:
        QTest::keyClick(focus, Qt::Key_Escape);
        break;
      case Way::AltLeft:
        QTest::keyClick(focus, Qt::Key_Left, Qt::AltModifier);
        break;
      case Way::BackControl:
        click(edit->scaffold()->header()->backButton());
        break;
    }
    if (row.amount && !*row.amount) {
      ASSERT_TRUE(spinUntil([&] { return AppUi::confirmDialog() != nullptr; }, 5000)) << "leaving did not ask";
      settle();
      auto* button = AppUi::confirmDialog()->findChild<QPushButton*>(row.giveUp ? QStringLiteral("ok")
                                                                                : QStringLiteral("cancel"));
      ASSERT_TRUE(button);
      button->click();
    }
    settle();
    clock.advance(LedgerAddPageState::kCloseDelay);
    settle();
    EXPECT_EQ(result.has_value(), row.leaves);
    const std::vector<QJsonObject> updates = bodiesTo("/ledger/update");
    if (row.updated > 0) {
      ASSERT_EQ(updates.size(), updatesBefore + 1) << "the change was not saved";
      EXPECT_EQ(updates.back().value("amount").toDouble(), row.updated);
      EXPECT_TRUE(result && result->toBool()) << "the record page would not read the record again";
    } else {
      EXPECT_EQ(updates.size(), updatesBefore);
    }
    EXPECT_EQ(nav->depth(), row.leaves ? under : under + 1) << "left more or less than once";
    while (nav->depth() > 0 && nav->removeRoute(nav->currentPage())) {
    }
    settle();
  }
}

TEST_F(LedgerViewsTest, ListSelectsAndPicksAMonth) {
  answer(kList, kRecords);
  auto* page = new LedgerListPage(nullptr, &clock);
  nav->push(page);
  ASSERT_TRUE(spinUntil([&] { return page->listName() == QLatin1String("records"); }));
  settle();
  EXPECT_EQ(countVisible(page, "recordCard"), 3);
  auto* line = named<design::PaperText>(page, "merchantLine");
  ASSERT_TRUE(line);
  EXPECT_EQ(line->text(), u("无备注 · 2026-01-05 12:30:45"));

  click(named<QWidget>(page, "enterSelection"));
  settle();
  ASSERT_TRUE(named<QWidget>(page, "deleteSelected"));
  auto* card = named<AppCard>(page, "recordCard");
  ASSERT_TRUE(card && card->hover());
  click(card->hover());
  settle();
  EXPECT_EQ(page->state()->selected, QStringList{u("1")});
  auto* count = named<design::PaperText>(page, "selectedCount");
  ASSERT_TRUE(count);
  EXPECT_EQ(count->text(), u("已选 1 条"));
  click(named<QWidget>(page, "selectAll"));
  settle();
  EXPECT_EQ(page->state()->selected.size(), 3);
  saveScreenshot(page, "ledger_list_selecting");

  click(named<QWidget>(page, "monthButton"));
  settle();
  QWidget* sheet = nullptr;
  ASSERT_TRUE(spinUntil(
      [&] { return (sheet = root->findChild<QWidget*>(QStringLiteral("monthSheet"))) != nullptr; }));
  QWidget* march = nullptr;
  for (auto* cell : sheet->findChildren<QWidget*>(QStringLiteral("monthCell")))
    if (cell->property("monthValue").toString() == u("2026-03")) march = cell;
  ASSERT_TRUE(march);
  click(march);
  ASSERT_TRUE(
      spinUntil([&] { return page->state()->monthFilter == u("2026-03") && !page->state()->loading; }));
  EXPECT_EQ(bodiesTo(kList).back().value("year_month").toString(), u("2026-03"));
  // The new load shows only what it brought: the selection went with the old list.
  EXPECT_TRUE(page->state()->selected.isEmpty());
}

TEST_F(LedgerViewsTest, StatsChipsLoadTheirMonthAndGrowBars) {
  answer("/ledger/stats", R"({"code":0,"data":{"month":{"income":100,"expense":60},
      "categories":[{"name":"餐饮","amount":40},{"name":"交通","amount":20}]}})");
  auto* page = new LedgerStatsPage(QString(), nullptr, &clock);
  nav->push(page);
  ASSERT_TRUE(spinUntil([&] { return page->categoriesName() == QLatin1String("bars"); }));
  settle();
  EXPECT_EQ(countVisible(page, "monthChip"), 12);
  ASSERT_TRUE(named<design::PaperText>(page, "balanceText"));
  EXPECT_EQ(named<design::PaperText>(page, "balanceText")->text(), u("¥40.00"));
  auto rows = visibleNamed<StatBarRow>(page, "statBarRow");
  ASSERT_EQ(rows.size(), 2);
  ASSERT_TRUE(spinUntil([&] { return rows.at(1)->fillShare() >= 0.5 - 1e-9; }, 3000));
  EXPECT_NEAR(rows.at(0)->fillShare(), 1.0, 1e-9);

  auto chips = visibleNamed<LedgerFilterChip>(page, "monthChip");
  click(chips.at(1));
  ASSERT_TRUE(spinUntil([&] { return page->state()->selected == u("2025-12") && !page->state()->loading; }));
  EXPECT_EQ(bodiesTo("/ledger/stats").back().value("month").toString(), u("12"));
  EXPECT_EQ(bodiesTo("/ledger/stats").back().value("year").toString(), u("2025"));
}

}  // namespace
