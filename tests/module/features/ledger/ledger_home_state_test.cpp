// The ledger home's state against a loopback server on a manual clock: the overview's shapes
// and the split bar, the count-up ticks, the list's shapes and the direction filter, the
// delete with its reload of the totals, failures, and replies of an older load.
#include "features/ledger/ledger_home_state.h"

#include "module/features/ledger/ledger_fixture.h"

using namespace halvo;
using namespace halvo::ledger;
using namespace halvo::test;
using namespace std::chrono_literals;

namespace {

QString u(const char* t) { return QString::fromUtf8(t); }

class LedgerHomeTest : public LedgerFixture {
protected:
  std::unique_ptr<LedgerHomePageState> page() {
    return std::make_unique<LedgerHomePageState>(hooks(), &clock);
  }
  void countUp() { clock.advance(LedgerHomePageState::kCountUpTick * LedgerHomePageState::kCountUpTicks); }
  static std::string overview(const char* data) { return std::string(R"({"code":0,"data":)") + data + "}"; }
};

TEST_F(LedgerHomeTest, OverviewShapesGiveTotalsBalanceCountAndBarWeights) {
  struct Case {
    const char* data;
    qint64 income, expense, balance, count;
    int incomeWeight, expenseWeight;
  } cases[] = {
      {R"({"income":100,"expense":40})", 10000, 4000, 6000, 0, 714, 286},
      {R"({"month":{"income":0,"expense":0}})", 0, 0, 0, 0, 500, 500},
      {R"({"month":{"income":5,"expense":0}})", 500, 0, 500, 0, 1000, 1},
      {R"({"month":{"income":"12.5"},"total_expense":"2.25","balance":"1.10","month_record_count":"7.5"})",
       1250, 225, 110, 8, 847, 153},
      {R"({"total_income":null,"income":3,"expense":null,"balance":null})", 300, 0, 300, 0, 1000, 1},
  };
  for (const Case& c : cases) {
    answer(kOverview, overview(c.data));
    auto s = page();
    waitFor(s->loadAll());
    countUp();
    EXPECT_EQ(s->monthIncome, c.income) << c.data;
    EXPECT_EQ(s->monthExpense, c.expense) << c.data;
    EXPECT_EQ(s->balance, c.balance) << c.data;
    EXPECT_EQ(s->monthCount, c.count) << c.data;
    EXPECT_EQ(s->barWeights(), std::make_pair(c.incomeWeight, c.expenseWeight)) << c.data;
    EXPECT_EQ(s->shownBalance, c.balance) << c.data;
  }
  const QJsonObject sent = bodiesTo(kOverview).at(0);
  EXPECT_EQ(sent.value("year").toString(), u("2026"));
  EXPECT_EQ(sent.value("month").toString(), u("03"));
}

TEST_F(LedgerHomeTest, AnOverviewThatIsNoMapOrFailsChangesNothing) {
  answer(kOverview, overview(R"({"today":{"income":"8","expense":"2"},"month":{"income":50,"expense":20}})"));
  auto s = page();
  waitFor(s->loadAll());
  countUp();
  EXPECT_EQ(s->todayIncome, 800);
  EXPECT_EQ(s->todayExpense, 200);
  for (const char* reply : {R"({"code":0,"data":[1,2]})", R"({"code":0,"data":null})", kRefused}) {
    answer(kOverview, reply);
    waitFor(s->loadAll());
    countUp();
    EXPECT_EQ(s->monthIncome, 5000) << reply;
    EXPECT_EQ(s->shownMonthExpense, 2000) << reply;
    EXPECT_FALSE(s->loading);
  }
}

TEST_F(LedgerHomeTest, TotalsCountUpOnTheClockFromTheValuesOnScreen) {
  answer(kOverview, overview(R"({"month":{"income":100,"expense":0}})"));
  auto s = page();
  waitFor(s->loadAll());
  EXPECT_EQ(s->shownMonthIncome, 0);
  EXPECT_TRUE(s->countingUp());
  // e(n) = 1 - (1 - n/18)^2: fast first, slow last, exact at the 18th tick.
  const auto expectAt = [&](int ticks, qint64 from, qint64 to) {
    const double t = 1.0 - double(ticks) / 18;
    return from + std::llround(double(to - from) * (1 - t * t));
  };
  clock.advance(28ms);
  EXPECT_EQ(s->shownMonthIncome, expectAt(1, 0, 10000));
  clock.advance(28ms * 8);
  EXPECT_EQ(s->shownMonthIncome, expectAt(9, 0, 10000));
  EXPECT_EQ(s->shownMonthIncome, 7500);
  clock.advance(28ms * 9);
  EXPECT_EQ(s->shownMonthIncome, 10000);
  EXPECT_FALSE(s->countingUp());
  EXPECT_EQ(clock.activeTimers(), 0);

  // A second load counts from what is shown (mid-way included) to the new values.
  answer(kOverview, overview(R"({"month":{"income":300,"expense":0}})"));
  waitFor(s->loadAll());
  clock.advance(28ms);
  EXPECT_EQ(s->shownMonthIncome, expectAt(1, 10000, 30000));
  answer(kOverview, overview(R"({"month":{"income":0,"expense":0}})"));
  const qint64 midway = s->shownMonthIncome;
  waitFor(s->loadAll());
  clock.advance(28ms);
  EXPECT_EQ(s->shownMonthIncome, expectAt(1, midway, 0));
  countUp();
  EXPECT_EQ(s->shownMonthIncome, 0);
}

TEST_F(LedgerHomeTest, ListShapesAndTheDirectionFilter) {
  answer(kList, R"({"code":0,"data":{"records":[
      {"record_id":"1","direction":"expense","amount":"3"},
      {"record_id":"2","direction":"income","amount":5},
      {"record_id":"3","direction":"refund","amount":1},
      "junk"]}})");
  auto s = page();
  waitFor(s->loadAll());
  EXPECT_FALSE(s->loading);
  EXPECT_EQ(s->subtitle(), u("2026 年 03 月 · 本月 0 笔"));
  ASSERT_EQ(s->records.size(), 3);
  const auto ids = [&] {
    QStringList out;
    for (const auto& r : s->filtered) out << r.recordId();
    return out;
  };
  EXPECT_EQ(ids(), (QStringList{"1", "2", "3"}));
  s->setFilter(1);
  EXPECT_EQ(ids(), (QStringList{"1"}));
  s->setFilter(2);
  EXPECT_EQ(ids(), (QStringList{"2"}));
  const QJsonObject sent = bodiesTo(kList).at(0);
  EXPECT_EQ(sent.value("page").toInt(), 1);
  EXPECT_EQ(sent.value("page_size").toInt(), 30);
  EXPECT_FALSE(sent.contains("direction"));

  answer(kList, R"({"code":0,"data":{"records":[]}})");
  waitFor(s->loadAll());
  EXPECT_EQ(s->emptyTexts().first, u("还没有账目"));
}

TEST_F(LedgerHomeTest, AFailedReloadKeepsItsRecordsShownAndSaysSo) {
  // Nothing to show yet: the failure view.
  answer(kList, kRefused);
  auto s = page();
  waitFor(s->loadAll());
  EXPECT_TRUE(s->failed);
  answer(kList, R"({"code":0,"data":[{"id":1}]})");
  s->failed = false;
  waitFor(s->loadAll());
  EXPECT_FALSE(s->failed);
  pageToasts.clear();

  // A reload that fails keeps the records shown (no loading view either) and says so.
  answer(kList, kRefused);
  bool loadingShown = false;
  QObject::connect(s.get(), &LedgerHomePageState::changed, [&] { loadingShown |= s->loading; });
  waitFor(s->loadAll());
  EXPECT_FALSE(s->failed) << "the failure view took the records' place";
  EXPECT_FALSE(s->loading);
  EXPECT_FALSE(loadingShown);
  EXPECT_EQ(s->records.size(), 1);
  EXPECT_EQ(pageToasts, QStringList{u("流水加载失败")});
  waitFor(s->loadAll());
  EXPECT_FALSE(loadingShown) << "the reload after a failed one showed the loading view";
}

TEST_F(LedgerHomeTest, SignedOutAsksNothingAndKeepsLoading) {
  signOut();
  auto s = page();
  waitFor(s->loadAll());
  EXPECT_TRUE(s->loading);
  EXPECT_EQ(s->subtitle(), u("正在翻账本…"));
  EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(LedgerHomeTest, DeleteRemovesTheRecordAndReloadsTheTotals) {
  answer(kList, R"({"code":0,"data":[{"id":1,"direction":"income"},{"id":2},{"id":2}]})");
  answer(kOverview, overview(R"({"month":{"income":10,"expense":4}})"));
  auto s = page();
  waitFor(s->loadAll());
  countUp();
  s->setFilter(2);

  confirmAnswer = false;
  waitFor(s->remove(s->records.at(1)));
  EXPECT_EQ(requestsTo(kDelete), 0u);

  confirmAnswer = true;
  answer(kDelete, kRefused);
  waitFor(s->remove(s->records.at(1)));
  EXPECT_EQ(s->records.size(), 3);
  EXPECT_EQ(pageToasts.last(), u("删除失败"));

  answer(kDelete, R"({"code":0})");
  answer(kOverview, overview(R"({"month":{"income":10,"expense":0}})"));
  waitFor(s->remove(s->records.at(1)));
  EXPECT_EQ(confirmTitles.last(), u("删除记录"));
  EXPECT_EQ(bodiesTo(kDelete).back().value("record_id").toString(), u("2"));
  ASSERT_EQ(s->records.size(), 1);  // every record with that id goes
  EXPECT_EQ(pageToasts.last(), u("已删除"));
  EXPECT_EQ(requestsTo(kOverview), 2u);
  countUp();
  EXPECT_EQ(s->shownMonthExpense, 0);
  EXPECT_EQ(s->monthExpense, 0);
}

TEST_F(LedgerHomeTest, AnOlderLoadsRepliesAreDropped) {
  answer(kList, R"({"code":0,"data":[{"id":"new"}]})");
  answer(kOverview, overview(R"({"month":{"income":2}})"));
  int seen = 0;
  holdBack(
      [&seen](const RecordedRequest& r) {
        return r.path == "/ledger/list" && r.body.find("\"page\":1") != std::string::npos && seen++ == 0;
      },
      R"({"code":0,"data":[{"id":"old"}]})");
  auto s = page();
  Task<> first = s->loadAll();
  ASSERT_TRUE(spinUntil([&] { return server.requestCount() >= 2u; }));
  waitFor(s->loadAll());
  ASSERT_EQ(s->records.size(), 1);
  EXPECT_EQ(s->records.at(0).recordId(), u("new"));
  release();
  waitFor(first);
  EXPECT_EQ(s->records.at(0).recordId(), u("new"));
  EXPECT_FALSE(s->loading);
}

}  // namespace
