// The ledger entry form's state against a loopback server on a manual clock: the category
// replies and `pick`, the edited record's loading, amount validation, the body sent, the
// record time, the direction switch, and the save's close and failures.
#include "features/ledger/ledger_add_state.h"

#include "design/paper_field.h"
#include "module/features/ledger/ledger_fixture.h"

using namespace halvo;
using namespace halvo::ledger;
using namespace halvo::test;
using namespace std::chrono_literals;

namespace {

QString u(const char* t) { return QString::fromUtf8(t); }

QJsonValue val(const char* json) {
  return QJsonDocument::fromJson((std::string(R"({"v":)") + json + "}").c_str()).object().value("v");
}

class LedgerAddTest : public LedgerFixture {
protected:
  std::unique_ptr<LedgerAddPageState> page(const char* recordId = "") {
    return std::make_unique<LedgerAddPageState>(u(recordId), hooks(), &clock);
  }
};

TEST(LedgerAddPick, NamesOfEveryItemShape) {
  EXPECT_EQ(LedgerAddPageState::pick(
                val(R"(["零食",{"name":"水果"},{"category":"宠物"},{},"",{"name":null,"category":"书"}])")),
            (QStringList{u("零食"), u("水果"), u("宠物"), u("书")}));
  EXPECT_EQ(LedgerAddPageState::pick(val(R"([12.5, true, " a "])")),
            (QStringList{u("12.5"), u("true"), u(" a ")}));
  EXPECT_EQ(LedgerAddPageState::pick(val(R"("餐饮")")), QStringList());
  EXPECT_EQ(LedgerAddPageState::pick(val("null")), QStringList());
}

TEST_F(LedgerAddTest, CategoryRepliesReplaceEachListOnlyWithNames) {
  struct Case {
    const char* data;
    int expense, income;
  } cases[] = {
      {R"({"expense":["零食",{"name":"水果"},{"category":"宠物"},{},""]})", 3, 8},
      {R"({"expense_categories":["a","b"],"income_categories":["c"]})", 2, 1},
      {R"({"expense":[],"expense_categories":["a","b"]})", 9, 8},
      {R"({"expense":null,"expense_categories":["a"]})", 9, 8},
      {R"({"expense":"a","income":{"name":"b"}})", 9, 8},
  };
  for (const Case& c : cases) {
    answer(kCategories, std::string(R"({"code":0,"data":)") + c.data + "}");
    auto s = page();
    waitFor(s->start());
    EXPECT_EQ(s->expenseCategories.size(), c.expense) << c.data;
    EXPECT_EQ(s->incomeCategories.size(), c.income) << c.data;
    EXPECT_TRUE(s->category.isEmpty());
  }
  // A new record asks only for the categories.
  EXPECT_EQ(requestsTo(kDetail), 0u);
  answer(kCategories, kRefused);
  auto s = page();
  waitFor(s->start());
  EXPECT_EQ(s->expenseCategories, LedgerAddPageState::defaultExpenseCategories());
  EXPECT_TRUE(pageToasts.isEmpty());
}

TEST_F(LedgerAddTest, AnEditedRecordFillsTheFormAfterTheCategories) {
  answer(kCategories, R"({"code":0,"data":{"income":["工资"]}})");
  answer(kDetail, R"({"code":0,"data":{"direction":"income","category":"彩票","amount":12.5,
      "merchant":"街口","note":"运气","trans_time":"2026-02-01 08:00:00"}})");
  auto s = page("77");
  EXPECT_FALSE(s->canSave());
  waitFor(s->start());
  const auto order = server.requests();
  ASSERT_EQ(order.size(), 2u);
  EXPECT_EQ(order[0].path, kCategories);
  EXPECT_EQ(order[1].path, kDetail);
  EXPECT_EQ(jsonOf(order[1].body).value("record_id").toString(), u("77"));
  EXPECT_EQ(s->direction, u("income"));
  EXPECT_EQ(s->category, u("彩票"));  // kept although no chip names it
  EXPECT_EQ(s->amountInput->text(), u("12.5"));
  EXPECT_EQ(s->noteInput->text(), u("运气"));
  EXPECT_EQ(s->loadedTime, u("2026-02-01 08:00:00"));
  EXPECT_TRUE(s->canSave());

  answer(kDetail, R"({"code":0,"data":{"description":"描述","note":"备注"}})");
  auto plain = page("78");
  waitFor(plain->start());
  EXPECT_EQ(plain->direction, u("expense"));
  EXPECT_EQ(plain->noteInput->text(), u("描述"));
}

TEST_F(LedgerAddTest, AnEditCannotBeSavedBeforeItsRecordHasLoaded) {
  answer(kDetail, kRefused);
  auto s = page("77");
  waitFor(s->start());
  EXPECT_FALSE(s->loading);
  EXPECT_FALSE(s->recordLoaded);
  s->amountInput->setText(u("5"));
  s->pickCategory(u("餐饮"));
  waitFor(s->save());
  EXPECT_EQ(requestsTo(kUpdate), 0u);
  EXPECT_EQ(pageToasts.last(), u("账目还没加载出来，请稍后再试"));
}

TEST_F(LedgerAddTest, AmountsAndCategoryAreCheckedBeforeAnythingIsSent) {
  auto s = page();
  s->pickCategory(u("餐饮"));
  for (const char* amount : {"", "0", "0.00", ".", "1.2.3", "12.345", "100000000.01"}) {
    s->amountInput->setText(u(amount));
    waitFor(s->save());
    EXPECT_EQ(pageToasts.last(), u("请输入有效金额")) << amount;
  }
  s->amountInput->setText(u("12.50"));
  s->setDirection(u("expense"));
  s->category.clear();
  waitFor(s->save());
  EXPECT_EQ(pageToasts.last(), u("请选择分类"));
  signOut();
  s->pickCategory(u("餐饮"));
  waitFor(s->save());
  EXPECT_EQ(pageToasts.last(), u("请先登录"));
  EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(LedgerAddTest, ANewRecordIsSentWithTheTapsTimeAndClosesAfterTheDelay) {
  auto s = page();
  s->amountInput->setText(u("12.50"));
  s->pickCategory(u("餐饮"));
  s->merchantInput->setText(u("  面馆 "));
  s->noteInput->setText(u(" 午饭 "));
  Task<> saving = s->save();  // ends only after the close delay on the manual clock
  ASSERT_TRUE(spinUntil([&] { return s->saved; }));
  const QJsonObject sent = bodiesTo(kAdd).at(0);
  EXPECT_EQ(sent.value("moru_id").toString(), u("10001"));
  EXPECT_EQ(sent.value("direction").toString(), u("expense"));
  EXPECT_EQ(sent.value("amount").toDouble(), 12.5);
  EXPECT_EQ(sent.value("category").toString(), u("餐饮"));
  EXPECT_EQ(sent.value("merchant").toString(), u("面馆"));
  EXPECT_EQ(sent.value("description").toString(), u("午饭"));
  EXPECT_EQ(sent.value("note").toString(), u("午饭"));
  EXPECT_EQ(sent.value("trans_time").toString(), u("2026-03-05 09:07:03"));
  EXPECT_EQ(sent.value("payment_method").toString(), QString());
  EXPECT_FALSE(sent.contains("record_id"));
  EXPECT_TRUE(s->saved);
  EXPECT_FALSE(s->canSave());
  EXPECT_FALSE(closedWith);
  // A tap after success sends nothing more.
  waitFor(s->save());
  EXPECT_EQ(requestsTo(kAdd), 1u);
  clock.advance(319ms);
  spinFor(20);
  EXPECT_FALSE(closedWith);
  clock.advance(1ms);
  waitFor(saving);
  ASSERT_TRUE(closedWith.has_value());
  EXPECT_TRUE(*closedWith);
}

TEST_F(LedgerAddTest, AnEditSendsItsLoadedTimeOrThePresentOne) {
  answer(kDetail, R"({"code":0,"data":{"category":"交通","amount":"3","trans_time":"2025-12-31 23:59:59"}})");
  auto s = page("9");
  waitFor(s->start());
  Task<> saving = s->save();
  ASSERT_TRUE(spinUntil([&] { return s->saved; }));
  QJsonObject sent = bodiesTo(kUpdate).at(0);
  EXPECT_EQ(sent.value("record_id").toString(), u("9"));
  EXPECT_EQ(sent.value("trans_time").toString(), u("2025-12-31 23:59:59"));
  EXPECT_EQ(sent.value("amount").toDouble(), 3.0);

  answer(kDetail, R"({"code":0,"data":{"category":"交通","amount":"3"}})");
  auto noTime = page("10");
  waitFor(noTime->start());
  Task<> savingAgain = noTime->save();
  ASSERT_TRUE(spinUntil([&] { return noTime->saved; }));
  sent = bodiesTo(kUpdate).at(1);
  EXPECT_EQ(sent.value("trans_time").toString(), u("2026-03-05 09:07:03"));
  clock.advance(LedgerAddPageState::kCloseDelay);
  waitFor(saving);
  waitFor(savingAgain);
}

TEST_F(LedgerAddTest, ARefusedSaveKeepsTheFormAndSaysTheServicesWords) {
  answer(kAdd, kRefused);
  auto s = page();
  s->amountInput->setText(u("8"));
  s->pickCategory(u("餐饮"));
  waitFor(s->save());
  EXPECT_FALSE(s->saving);
  EXPECT_FALSE(s->saved);
  EXPECT_EQ(pageToasts.last(), u("服务开小差了"));
  EXPECT_EQ(s->amountInput->text(), u("8"));
  EXPECT_TRUE(s->canSave());
}

TEST_F(LedgerAddTest, SwitchingDirectionClearsTheCategory) {
  auto s = page();
  s->pickCategory(u("餐饮"));
  s->setDirection(u("expense"));
  EXPECT_EQ(s->category, u("餐饮"));
  s->setDirection(u("income"));
  EXPECT_TRUE(s->category.isEmpty());
  EXPECT_EQ(s->categories(), LedgerAddPageState::defaultIncomeCategories());
  s->setDirection(u("expense"));
  EXPECT_TRUE(s->category.isEmpty());
}

}  // namespace
