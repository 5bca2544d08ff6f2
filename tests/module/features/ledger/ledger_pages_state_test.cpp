// The ledger record, list and statistics states against a loopback server on a manual clock:
// the record's load, reload and delete; the list's pages, filters, selection, batch delete,
// export and the order of overlapping loads; the statistics' months, figures and bars.
#include "features/ledger/ledger_detail_state.h"
#include "features/ledger/ledger_list_state.h"
#include "features/ledger/ledger_stats_state.h"

#include "design/paper_field.h"
#include "module/features/ledger/ledger_fixture.h"

using namespace halvo;
using namespace halvo::ledger;
using namespace halvo::test;
using namespace std::chrono_literals;

namespace {

QString u(const char* t) { return QString::fromUtf8(t); }

// A list reply of n records numbered from `first`.
std::string listOf(int n, int first = 1) {
  std::string items;
  for (int i = 0; i < n; ++i)
    items +=
        (i ? "," : "") + std::string(R"({"record_id":")") + std::to_string(first + i) + R"(","amount":1})";
  return R"({"code":0,"data":{"records":[)" + items + "]}}";
}

class LedgerPagesTest : public LedgerFixture {
protected:
  std::unique_ptr<LedgerDetailPageState> detail(const char* id) {
    return std::make_unique<LedgerDetailPageState>(u(id), hooks());
  }
  std::unique_ptr<LedgerListPageState> list() {
    return std::make_unique<LedgerListPageState>(hooks(), &clock);
  }
  std::unique_ptr<LedgerStatsPageState> stats(const char* yearMonth = "") {
    return std::make_unique<LedgerStatsPageState>(u(yearMonth), hooks(), &clock);
  }
  static QStringList idsOf(const QList<LedgerRecord>& records) {
    QStringList out;
    for (const auto& r : records) out << r.recordId();
    return out;
  }
};

// ---- The record page

TEST_F(LedgerPagesTest, RecordLoadsReloadsAndFallsBackToDefaults) {
  answer(kDetail, R"({"code":0,"data":{"record_id":"other","direction":"income","amount":88,
      "trans_time":"2026-03-05 12:30:45"}})");
  auto s = detail("5");
  EXPECT_TRUE(s->subtitle().isEmpty());
  waitFor(s->load());
  ASSERT_TRUE(s->record);
  EXPECT_EQ(s->record->amountText(), u("+¥88.00"));
  EXPECT_EQ(s->subtitle(), u("这一笔是收入"));
  EXPECT_EQ(s->dateText(), u("2026-03-05"));
  EXPECT_EQ(s->recordId(), u("5"));
  EXPECT_EQ(bodiesTo(kDetail).at(0).value("record_id").toString(), u("5"));

  // A failed reload keeps the record on screen.
  answer(kDetail, kRefused);
  waitFor(s->load());
  ASSERT_TRUE(s->record);
  EXPECT_EQ(pageToasts.last(), u("详情加载失败"));

  // "data" that is no map is a record of defaults, not a failure.
  answer(kDetail, R"({"code":0,"data":"gone"})");
  auto empty = detail("6");
  waitFor(empty->load());
  ASSERT_TRUE(empty->record);
  EXPECT_EQ(empty->record->amountText(), u("-¥0.00"));
  EXPECT_EQ(empty->record->category(), u("其他"));
  EXPECT_EQ(empty->subtitle(), u("这一笔是支出"));

  answer(kDetail, kRefused);
  auto missing = detail("7");
  waitFor(missing->load());
  EXPECT_FALSE(missing->record);
  EXPECT_FALSE(missing->loading);
}

TEST_F(LedgerPagesTest, RecordDeleteAsksFirstAndClosesWithTrue) {
  auto s = detail("5");
  confirmAnswer = false;
  waitFor(s->remove());
  EXPECT_EQ(requestsTo(kDelete), 0u);
  EXPECT_FALSE(closedWith);

  confirmAnswer = true;
  answer(kDelete, kRefused);
  waitFor(s->remove());
  EXPECT_EQ(pageToasts.last(), u("删除失败"));
  EXPECT_FALSE(closedWith);

  answer(kDelete, R"({"code":0})");
  waitFor(s->remove());
  EXPECT_EQ(confirmContents.last(), u("删除后不可恢复，确定继续吗？"));
  EXPECT_EQ(bodiesTo(kDelete).back().value("record_id").toString(), u("5"));
  EXPECT_EQ(pageToasts.last(), u("已删除"));
  ASSERT_TRUE(closedWith);
  EXPECT_TRUE(*closedWith);
}

TEST(LedgerShake, GoesLeftThenRightAndBackInStraightStretches) {
  struct Case {
    double v, x;
  } cases[] = {{0, 0}, {0.17, -4}, {0.34, -8}, {0.505, 0}, {0.67, 8}, {0.835, 4}, {1, 0}};
  for (const Case& c : cases) EXPECT_NEAR(LedgerDetailPageState::shakeX(c.v), c.x, 1e-9) << c.v;
}

// ---- The list page

TEST_F(LedgerPagesTest, ListPagesTwentyAtATime) {
  answer(kList, listOf(20));
  auto s = list();
  waitFor(s->load());
  EXPECT_TRUE(s->hasMore);
  EXPECT_FALSE(s->loading);
  answer(kList, listOf(0));
  waitFor(s->load(true));
  EXPECT_FALSE(s->hasMore);
  EXPECT_EQ(s->records.size(), 20);
  EXPECT_EQ(s->page, 2);
  EXPECT_EQ(bodiesTo(kList).back().value("page").toInt(), 2);
  EXPECT_EQ(bodiesTo(kList).back().value("page_size").toInt(), 20);

  answer(kList, listOf(19));
  waitFor(s->load());
  EXPECT_FALSE(s->hasMore);
  EXPECT_EQ(s->records.size(), 19);

  // A reply that is no list is a failure: the records stay, loading ends.
  answer(kList, R"({"code":0,"data":{"records":"x"}})");
  waitFor(s->load());
  EXPECT_EQ(s->records.size(), 19);
  EXPECT_FALSE(s->loading);
}

TEST_F(LedgerPagesTest, ARecordAddedBetweenTwoPagesShowsOnce) {
  answer(kList, listOf(20));
  auto s = list();
  waitFor(s->load());
  answer(kList, listOf(20, 18));
  waitFor(s->load(true));
  QStringList ids = idsOf(s->records);
  EXPECT_EQ(ids.size(), 37);
  EXPECT_EQ(ids.removeDuplicates(), 0);
  EXPECT_TRUE(s->hasMore);
}

TEST_F(LedgerPagesTest, ListFiltersGoIntoTheBodyOnlyWhenSet) {
  answer(kList, listOf(20));
  auto s = list();
  waitFor(s->load());
  waitFor(s->load(true));
  waitFor(s->load(true));
  EXPECT_EQ(s->page, 3);
  QJsonObject sent = bodiesTo(kList).front();
  EXPECT_FALSE(sent.contains("direction"));
  EXPECT_FALSE(sent.contains("year_month"));
  EXPECT_FALSE(sent.contains("keyword"));

  answer(kList, listOf(2, 100));
  s->setDirectionFilter(u("income"));
  ASSERT_TRUE(spinUntil([&] { return !s->loading; }));
  EXPECT_EQ(s->page, 1);
  EXPECT_EQ(idsOf(s->records), (QStringList{"100", "101"}));
  sent = bodiesTo(kList).back();
  EXPECT_EQ(sent.value("page").toInt(), 1);
  EXPECT_EQ(sent.value("direction").toString(), u("income"));

  s->searchInput->setText(u("  面馆 "));
  s->setMonthFilter(u("2025-07"));
  ASSERT_TRUE(spinUntil([&] { return !s->loading; }));
  sent = bodiesTo(kList).back();
  EXPECT_EQ(sent.value("keyword").toString(), u("面馆"));
  EXPECT_EQ(sent.value("year_month").toString(), u("2025-07"));
  EXPECT_EQ(s->sheetYear(), 2025);

  s->searchInput->setText(u("   "));
  s->setMonthFilter(QString());
  ASSERT_TRUE(spinUntil([&] { return !s->loading; }));
  sent = bodiesTo(kList).back();
  EXPECT_FALSE(sent.contains("keyword"));
  EXPECT_FALSE(sent.contains("year_month"));
  EXPECT_EQ(s->sheetYear(), 2026);
  EXPECT_EQ(LedgerListPageState::monthValue(2026, 3), u("2026-03"));
}

TEST_F(LedgerPagesTest, SelectionHoldsOnlyWhatIsOnScreen) {
  answer(kList, listOf(5));
  auto s = list();
  waitFor(s->load());
  s->enterSelection();
  for (const char* id : {"1", "2", "3"}) s->toggleSelected(u(id));
  s->toggleSelected(u("2"));
  EXPECT_EQ(s->selected, (QStringList{"1", "3"}));
  s->toggleSelected(u("2"));
  s->selectAllOrNone();
  EXPECT_EQ(s->selected.size(), 5);
  s->selectAllOrNone();
  EXPECT_TRUE(s->selected.isEmpty());

  // "Load more" keeps the selection; any other load empties it.
  s->toggleSelected(u("4"));
  answer(kList, listOf(0));
  waitFor(s->load(true));
  EXPECT_EQ(s->selected, QStringList{u("4")});
  answer(kList, listOf(1, 50));
  s->setDirectionFilter(u("expense"));
  ASSERT_TRUE(spinUntil([&] { return !s->loading; }));
  EXPECT_TRUE(s->selected.isEmpty());
  EXPECT_TRUE(s->selecting);
}

TEST_F(LedgerPagesTest, BatchDeleteSendsTheSelectionAndReloads) {
  answer(kList, listOf(3));
  auto s = list();
  waitFor(s->load());
  waitFor(s->deleteSelected());
  EXPECT_TRUE(confirmTitles.isEmpty());

  s->enterSelection();
  s->toggleSelected(u("3"));
  s->toggleSelected(u("1"));
  answer(kBatchDelete, kRefused);
  waitFor(s->deleteSelected());
  EXPECT_EQ(confirmTitles.last(), u("批量删除"));
  EXPECT_EQ(confirmContents.last(), u("确定删除选中的 2 条记录？删除后不可恢复。"));
  EXPECT_EQ(pageToasts.last(), u("服务开小差了"));
  EXPECT_EQ(s->selected.size(), 2);

  answer(kBatchDelete, R"({"code":0})");
  answer(kList, listOf(1, 2));
  waitFor(s->deleteSelected());
  const QJsonArray ids = bodiesTo(kBatchDelete).back().value("record_ids").toArray();
  EXPECT_EQ(ids, (QJsonArray{"3", "1"}));
  EXPECT_EQ(successes.last(), u("已删除 2 条"));
  EXPECT_FALSE(s->selecting);
  ASSERT_TRUE(spinUntil([&] { return !s->loading && s->records.size() == 1; }));
}

TEST_F(LedgerPagesTest, ExportSaysWhetherALinkCameBack) {
  struct Case {
    const char* reply;
    const char* toast;
  } cases[] = {
      {R"({"code":0,"data":{"download_url":"https://x/y.csv"}})", "导出成功"},
      {R"({"code":0,"data":{"url":"https://x/y.csv"}})", "导出成功"},
      {R"({"code":0,"data":{"url":null}})", "导出任务已提交"},
      {R"({"code":0,"data":null})", "导出任务已提交"},
      {kRefused, "服务开小差了"},
  };
  auto s = list();
  s->directionFilter = u("expense");
  for (const Case& c : cases) {
    answer(kExport, c.reply);
    waitFor(s->exportRecords());
    EXPECT_EQ(pageToasts.last(), u(c.toast)) << c.reply;
  }
  EXPECT_EQ(bodiesTo(kExport).at(0).value("direction").toString(), u("expense"));
}

TEST_F(LedgerPagesTest, AnOlderFiltersReplyNeverReplacesANewerOne) {
  answer(kList, listOf(1, 200));
  holdBack([](const RecordedRequest& r) { return r.body.find("\"income\"") != std::string::npos; },
           listOf(1, 100));
  auto s = list();
  s->setDirectionFilter(u("income"));
  ASSERT_TRUE(spinUntil([&] { return server.requestCount() >= 1u; }));
  s->setDirectionFilter(u("expense"));
  ASSERT_TRUE(spinUntil([&] { return !s->loading; }));
  EXPECT_EQ(idsOf(s->records), QStringList{u("200")});
  release();
  spinFor(100);
  EXPECT_EQ(idsOf(s->records), QStringList{u("200")});
}

TEST_F(LedgerPagesTest, ASecondLoadMoreWhileOneRunsDoesNothing) {
  answer(kList, listOf(20));
  auto s = list();
  waitFor(s->load());
  holdBack([](const RecordedRequest& r) { return r.body.find("\"page\":2") != std::string::npos; },
           listOf(20, 21));
  Task<> first = s->load(true);
  waitFor(s->load(true));
  release();
  waitFor(first);
  EXPECT_EQ(requestsTo(kList), 2u);
  EXPECT_EQ(s->records.size(), 40);
  EXPECT_EQ(s->page, 2);
}

TEST_F(LedgerPagesTest, SignedOutListAsksNothing) {
  signOut();
  auto s = list();
  waitFor(s->load());
  waitFor(s->exportRecords());
  EXPECT_TRUE(s->loading);
  EXPECT_EQ(server.requestCount(), 0u);
}

// ---- The statistics page

TEST(LedgerStatsMonths, TwelveMonthsBackwardsAndASelectionOutsideThem) {
  const auto keys = [](const QList<Month>& months) {
    QStringList out;
    for (const Month& m : months) out << m.key;
    return out;
  };
  QStringList jan = keys(LedgerStatsPageState::buildMonths(QDate(2026, 1, 31), u("2026-01")));
  ASSERT_EQ(jan.size(), 12);
  EXPECT_EQ(jan.front(), u("2026-01"));
  EXPECT_EQ(jan.at(1), u("2025-12"));
  EXPECT_EQ(jan.back(), u("2025-02"));
  struct Case {
    const char* selected;
    int count;
    const char* first;
  } cases[] = {{"2025-04", 12, "2026-03"}, {"2025-03", 13, "2025-03"}, {"2026-04", 13, "2026-04"},
               {"2024-3", 13, "2024-3"},   {"2024", 12, "2026-03"},    {"", 12, "2026-03"}};
  for (const Case& c : cases) {
    const QStringList k = keys(LedgerStatsPageState::buildMonths(QDate(2026, 3, 31), u(c.selected)));
    EXPECT_EQ(k.size(), c.count) << c.selected;
    EXPECT_EQ(k.front(), u(c.first)) << c.selected;
  }
}

TEST(LedgerStatsBars, FillAndStagger) {
  EXPECT_EQ(LedgerStatsPageState::fillPercent(0), 2);
  EXPECT_EQ(LedgerStatsPageState::fillPercent(0.5), 50);
  EXPECT_EQ(LedgerStatsPageState::fillPercent(1.7), 100);
  EXPECT_EQ(LedgerStatsPageState::fillPercent(-1), 2);
  struct Case {
    int index;
    int ms;
  } cases[] = {{0, 0}, {3, 120}, {7, 280}, {8, 300}, {20, 300}};
  for (const Case& c : cases) EXPECT_EQ(LedgerStatsPageState::stagger(c.index).count(), c.ms) << c.index;
  EXPECT_EQ(LedgerStatsPageState::easeOutCubic(0), 0);
  EXPECT_EQ(LedgerStatsPageState::easeOutCubic(1), 1);
  EXPECT_GT(LedgerStatsPageState::easeOutCubic(0.5), 0.85);  // fast first, slow last
  EXPECT_LT(LedgerStatsPageState::easeOutCubic(0.5), 0.9);
}

TEST_F(LedgerPagesTest, StatsStartFromTheRouteArgument) {
  struct Case {
    const char* yearMonth;
    const char* selected;
    const char* sentMonth;
    const char* sentYear;
  } cases[] = {{"", "2026-03", "03", "2026"},
               {"2024", "2026-03", "03", "2026"},
               {"2023-07", "2023-07", "07", "2023"},
               {"2024-3", "2024-3", "03", "2024"},
               {"2024-03-15", "2024-03", "03", "2024"}};
  for (const Case& c : cases) {
    auto s = stats(c.yearMonth);
    EXPECT_EQ(s->selected, u(c.selected)) << c.yearMonth;
    waitFor(s->load());
    const QJsonObject sent = bodiesTo(kStats).back();
    EXPECT_EQ(sent.value("month").toString(), u(c.sentMonth)) << c.yearMonth;
    EXPECT_EQ(sent.value("year").toString(), u(c.sentYear)) << c.yearMonth;
  }
}

TEST_F(LedgerPagesTest, StatsFiguresAndCategoryBars) {
  answer(kStats, R"({"code":0,"data":{"total_income":1200,"total_expense":"800","categories":[
      {"name":"餐饮","amount":300},{"category":"交通","total":"150"},{"amount":0},7]}})");
  auto s = stats();
  waitFor(s->load());
  EXPECT_EQ(s->income, 120000);
  EXPECT_EQ(s->expense, 80000);
  EXPECT_EQ(s->balance, 40000);
  ASSERT_EQ(s->categories.size(), 3);
  EXPECT_EQ(s->categories[0].name, u("餐饮"));
  EXPECT_EQ(s->categories[0].ratio, 1.0);
  EXPECT_EQ(s->categories[1].name, u("交通"));
  EXPECT_EQ(s->categories[1].ratio, 0.5);
  EXPECT_EQ(s->categories[2].name, u("未分类"));
  EXPECT_EQ(s->categories[2].ratio, 0.0);
  EXPECT_EQ(s->subtitle(), u("2026-03 · 这个月钱去哪了"));

  answer(kStats, R"({"code":0,"data":{"month":{"income":1,"expense":1235.5},"balance":-1234.5,
      "expense_categories":[{"name":"a","amount":-5},{"name":"b","amount":0}]}})");
  waitFor(s->load());
  EXPECT_EQ(s->balance, -123450);
  EXPECT_EQ(s->categories[0].ratio, 0.0);
  EXPECT_EQ(s->categories[1].ratio, 0.0);

  // A failure keeps the figures under the new chip and says so.
  answer(kStats, kRefused);
  s->selectMonth(u("2026-02"));
  ASSERT_TRUE(spinUntil([&] { return !s->loading; }));
  EXPECT_EQ(s->balance, -123450);
  EXPECT_EQ(pageToasts.last(), u("统计加载失败"));
}

TEST_F(LedgerPagesTest, StatsDropARepliedMonthThatIsNoLongerSelected) {
  answer(kStats, R"({"code":0,"data":{"month":{"income":2}}})");
  holdBack([](const RecordedRequest& r) { return r.body.find("\"01\"") != std::string::npos; },
           R"({"code":0,"data":{"month":{"income":1}}})");
  auto s = stats();
  s->selectMonth(u("2026-01"));
  ASSERT_TRUE(spinUntil([&] { return server.requestCount() >= 1u; }));
  s->selectMonth(u("2026-02"));
  ASSERT_TRUE(spinUntil([&] { return !s->loading; }));
  release();
  spinFor(100);
  EXPECT_EQ(s->income, 200);
  EXPECT_EQ(s->selected, u("2026-02"));
}

TEST_F(LedgerPagesTest, SignedOutStatsEndLoadingWithoutARequest) {
  signOut();
  auto s = stats();
  waitFor(s->load());
  EXPECT_FALSE(s->loading);
  EXPECT_EQ(server.requestCount(), 0u);
}

}  // namespace
