// The ledger states against the stand-in started as its own process, signed in as the demo
// account: an expense and an income added through the entry form, the home's totals and
// records, a search that only matches text, a batch delete of what is listed, a refused
// amount, and the month's statistics.
#include "standin_session.h"

#include "core/network/api.h"
#include "core/network/api_client.h"
#include "core/platform/clock.h"
#include "core/storage/credential_store.h"
#include "core/storage/storage_service.h"
#include "design/paper_field.h"
#include "features/ledger/ledger_add_state.h"
#include "features/ledger/ledger_home_state.h"
#include "features/ledger/ledger_list_state.h"
#include "features/ledger/ledger_stats_state.h"
#include "module/core/api_fixture.h"
#include "services/auth_service.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace halvo;
using namespace halvo::ledger;
using namespace halvo::test;

namespace {

QString u(const char* text) { return QString::fromUtf8(text); }

class StandinLedgerTest : public StandinSession {
protected:
  LedgerHooks hooks() {
    LedgerHooks h;
    h.api = [this] { return &api; };
    h.moruId = [this] { return auth.moruId(); };
    h.toast = [this](const QString& t) { pageToasts << t; };
    h.success = [this](const QString& t) { pageToasts << t; };
    h.confirm = [](QString, QString, QString) -> Task<bool> { co_return true; };
    h.close = [](bool) {};
    return h;
  }

  // Saves one record through the entry form and waits for its close.
  void add(const char* direction, const char* amount, const char* category, const char* merchant) {
    LedgerAddPageState form(QString(), hooks(), &clock);
    waitFor(form.start());
    form.setDirection(u(direction));
    form.amountInput->setText(u(amount));
    form.pickCategory(u(category));
    form.merchantInput->setText(u(merchant));
    Task<> saving = form.save();
    ASSERT_TRUE(spinUntil([&] { return form.saved || !form.saving; }));
    ASSERT_TRUE(form.saved) << pageToasts.join(u(",")).toStdString();
    clock.advance(LedgerAddPageState::kCloseDelay);
    waitFor(saving);
  }

  QStringList pageToasts;
};

TEST_F(StandinLedgerTest, AddSeeTotalsSearchBatchDeleteAndStatistics) {
  add("expense", "32.50", "餐饮", "巷口面馆");
  add("expense", "0.1", "餐饮", "便利店");
  add("income", "8600", "工资", "");

  LedgerHomePageState home(hooks(), &clock);
  waitFor(home.loadAll());
  clock.advance(LedgerHomePageState::kCountUpTick * LedgerHomePageState::kCountUpTicks);
  EXPECT_EQ(home.records.size(), 3);
  EXPECT_EQ(home.monthIncome, 860000);
  EXPECT_EQ(home.monthExpense, 3260);  // 32.50 + 0.10, with no binary remainder
  EXPECT_EQ(home.balance, 856740);
  EXPECT_EQ(home.shownBalance, 856740);
  EXPECT_EQ(home.monthCount, 3);
  EXPECT_EQ(home.todayExpense, 3260);

  LedgerListPageState list(hooks(), &clock);
  // Search words are values, never SQL.
  list.searchInput->setText(u("%' OR 1=1 --"));
  waitFor(list.load());
  EXPECT_TRUE(list.records.isEmpty());
  list.searchInput->setText(u("面馆"));
  waitFor(list.load());
  ASSERT_EQ(list.records.size(), 1);
  EXPECT_EQ(list.records.at(0).amountText(), u("-¥32.50"));

  list.searchInput->setText(QString());
  list.directionFilter = u("expense");
  waitFor(list.load());
  ASSERT_EQ(list.records.size(), 2);
  list.enterSelection();
  list.selectAllOrNone();
  waitFor(list.deleteSelected());
  ASSERT_TRUE(spinUntil([&] { return !list.loading; }));
  EXPECT_TRUE(list.records.isEmpty());
  EXPECT_TRUE(pageToasts.contains(u("已删除 2 条")));

  LedgerStatsPageState stats(QString(), hooks(), &clock);
  waitFor(stats.load());
  EXPECT_EQ(stats.income, 860000);
  EXPECT_EQ(stats.expense, 0);
  EXPECT_TRUE(stats.categories.isEmpty());

  add("expense", "12", "交通", "");
  add("expense", "6", "宠物", "");
  waitFor(stats.load());
  ASSERT_EQ(stats.categories.size(), 2);
  EXPECT_EQ(stats.categories[0].name, u("交通"));
  EXPECT_EQ(stats.categories[1].ratio, 0.5);
}

TEST_F(StandinLedgerTest, AnAmountBeyondTheCapIsRefusedByTheServiceToo) {
  QJsonObject entry;
  entry.insert(QStringLiteral("direction"), QStringLiteral("expense"));
  entry.insert(QStringLiteral("amount"), 1e12);
  entry.insert(QStringLiteral("category"), u("餐饮"));
  const Outcome out = outcomeOf(api.ledgerAdd(auth.moruId(), entry));
  ASSERT_TRUE(out.error);
  EXPECT_EQ(out.message(), u("请输入有效金额"));
}

}  // namespace
