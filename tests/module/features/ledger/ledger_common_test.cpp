// Money in fen and the reading rules of a ledger record, as tables of the cases that matter:
// the service's numbers in every shape, rounding on decimal digits, the sign after rounding,
// grouping, the record's fallbacks and the category emojis.
#include "features/ledger/ledger_common.h"
#include "features/ledger/ledger_record.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

using namespace halvo::ledger;

namespace {

QString u(const char* t) { return QString::fromUtf8(t); }

QJsonObject obj(const char* json) { return QJsonDocument::fromJson(QByteArray(json)).object(); }

// A value of one JSON member, so numbers go through Qt's own reading.
QJsonValue val(const char* json) {
  return obj((std::string(R"({"v":)") + json + "}").c_str()).value(QStringLiteral("v"));
}

TEST(LedgerMoney, NumOfReadsEveryShapeInFen) {
  struct Case {
    const char* json;
    qint64 fen;
  } cases[] = {
      {"null", 0},
      {"3", 300},
      {"12.5", 1250},
      {R"("  12.5 ")", 1250},
      {R"("abc")", 0},
      {R"("")", 0},
      {R"("1.2.3")", 0},
      {R"("1e3")", 100000},
      {R"("-2.5E-1")", -25},
      {"0.125", 13},   // an exact half rounds away from zero
      {"2.675", 268},  // on the written digits, not the binary fraction below them
      {"999.994", 99999},
      {"-0.001", 0},
      {R"("0.005")", 1},
      {R"("-0.005")", -1},
      {"true", 0},
      {R"([1])", 0},
      {R"("1e400")", LedgerCommon::kMaxFen},
      {R"("-1e400")", -LedgerCommon::kMaxFen},
      {R"("1e-400")", 0},
      {"123456789012345678901234", LedgerCommon::kMaxFen},
  };
  for (const Case& c : cases) EXPECT_EQ(LedgerCommon::numOf(val(c.json)), c.fen) << c.json;
  EXPECT_EQ(LedgerCommon::numOf(QJsonValue()), 0);
  EXPECT_EQ(LedgerCommon::numOf(QJsonValue(std::numeric_limits<double>::infinity())), LedgerCommon::kMaxFen);
  EXPECT_EQ(LedgerCommon::numOf(QJsonValue(std::nan(""))), 0);
}

TEST(LedgerMoney, MoneyGroupsAndTakesItsSignAfterRounding) {
  struct Case {
    QJsonValue value;
    const char* text;
  } cases[] = {
      {1234567.891, "1,234,567.89"},
      {0, "0.00"},
      {-12.5, "-12.50"},
      {999.994, "999.99"},
      {1000, "1,000.00"},
      {-0.001, "0.00"},
      {-0.0, "0.00"},
      {0.125, "0.13"},
      {100, "100.00"},
      {123456, "123,456.00"},
      {12345.6, "12,345.60"},
      {-1234.5, "-1,234.50"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LedgerCommon::money(LedgerCommon::numOf(c.value)), u(c.text)) << c.text;
  // Every amount a page shows: the sign before "¥", the magnitude grouped.
  EXPECT_EQ(LedgerCommon::yuan(-1200), u("-¥12.00"));
  EXPECT_EQ(LedgerCommon::yuan(-3550), u("-¥35.50"));
  EXPECT_EQ(LedgerCommon::yuan(500000), u("¥5,000.00"));
  EXPECT_EQ(LedgerCommon::yuan(0), u("¥0.00"));
  EXPECT_EQ(LedgerCommon::yuan(-LedgerCommon::kMaxFen), u("-¥999,999,999,999,999.99"));
  // The largest held amount still formats.
  EXPECT_EQ(LedgerCommon::money(LedgerCommon::kMaxFen), u("999,999,999,999,999.99"));
}

TEST(LedgerMoney, SignedMoneyShowsOneSignTakenFromTheRoundedEffect) {
  struct Case {
    const char* direction;
    qint64 fen;
    const char* text;
  };
  const Case cases[] = {
      {"income", 120000, "+¥1,200.00"}, {"expense", 3550, "-¥35.50"},
      {"income", -500, "-¥5.00"},       {"expense", -500, "+¥5.00"},
      {"refund", 100, "-¥1.00"},        {"expense", 0, "-¥0.00"},
      {"income", 0, "+¥0.00"},          {"income", -LedgerCommon::kMaxFen, "-¥999,999,999,999,999.99"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LedgerCommon::signedMoney(u(c.direction), c.fen), u(c.text)) << c.direction << " " << c.fen;
  // An amount read from the service is rounded to whole fen before its sign is taken.
  EXPECT_EQ(LedgerCommon::signedMoney(u("income"), LedgerCommon::numOf(QJsonValue(-0.004))), u("+¥0.00"));
}

TEST(LedgerMoney, EntryAmountsAreRefusedUnlessPlainPositiveAndSane) {
  struct Case {
    const char* text;
    std::optional<qint64> fen;
  } cases[] = {
      {"12.50", 1250},
      {"12", 1200},
      {".5", 50},
      {"5.", 500},
      {" 7.1 ", 710},
      {"0", {}},
      {"0.00", {}},
      {".", {}},
      {"", {}},
      {"1.2.3", {}},
      {"12.345", {}},
      {"-5", {}},
      {"1e3", {}},
      {"100000000", 10'000'000'000LL},
      {"100000000.01", {}},
      {"99999999999999999999999999999", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(LedgerCommon::entryFen(u(c.text)), c.fen) << c.text;
  EXPECT_EQ(LedgerCommon::yuanOf(1250), 12.5);
}

TEST(LedgerMoney, CountsRoundHalvesAwayFromZero) {
  EXPECT_EQ(LedgerCommon::countOf(val(R"("7.5")")), 8);
  EXPECT_EQ(LedgerCommon::countOf(val("7.49")), 7);
  EXPECT_EQ(LedgerCommon::countOf(val("12")), 12);
  EXPECT_EQ(LedgerCommon::countOf(val("null")), 0);
}

TEST(LedgerMoney, CategoryIconsLookOnlyInTheirDirectionsTable) {
  struct Case {
    const char* category;
    const char* direction;
    const char* icon;
  } cases[] = {
      {"宠物", "expense", "🐱"},
      {"宠物", "income", "💰"},
      {"", "expense", "💰"},
      {"餐饮", "income", "💰"},
      {"餐饮", "other", "🍜"},
      {"工资", "income", "💼"},
      {"退款", "income", "\u21A9\uFE0F"},
      {"理财", "income", "📊"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LedgerCommon::categoryIcon(u(c.category), u(c.direction)), u(c.icon)) << c.category;
  EXPECT_EQ(LedgerCommon::amountColor(u("income")), kExpenseGreen);
  EXPECT_EQ(LedgerCommon::amountColor(u("x")), kIncomeRed);
}

TEST(LedgerRecordTest, PropertiesFollowTheirFallbacks) {
  const LedgerRecord byId(obj(R"({"id":42})"));
  EXPECT_EQ(byId.recordId(), u("42"));
  EXPECT_EQ(byId.direction(), u("expense"));
  EXPECT_EQ(byId.amountText(), u("-¥0.00"));
  EXPECT_EQ(byId.category(), u("其他"));
  EXPECT_EQ(byId.icon(), u("💰"));
  EXPECT_EQ(LedgerRecord(obj(R"({"id":42,"record_id":"r-1"})")).recordId(), u("r-1"));
  EXPECT_EQ(LedgerRecord(obj(R"({"id":42,"record_id":null})")).recordId(), u("42"));

  const LedgerRecord notes(obj(R"({"note":null,"remark":"找零","description":"便利店"})"));
  EXPECT_EQ(notes.note(), u("找零"));
  EXPECT_EQ(notes.merchant(), u("便利店"));
  EXPECT_EQ(LedgerRecord(obj(R"({"note":"","remark":"找零"})")).note(), QString());
  EXPECT_EQ(LedgerRecord(obj(R"({"category":""})")).category(), QString());

  const LedgerRecord income(obj(R"({"direction":"income","amount":" 88 ","category":"工资"})"));
  EXPECT_EQ(income.amount(), 8800);
  EXPECT_EQ(income.amountText(), u("+¥88.00"));
  EXPECT_EQ(income.icon(), u("💼"));
  EXPECT_TRUE(income.isIncome());
}

TEST(LedgerRecordTest, ListRepliesGiveTheirMapItems) {
  struct Case {
    const char* reply;
    std::optional<int> count;
  } cases[] = {
      {R"({"data":[{"id":1},{"id":2},3,"x"]})", 2},
      {R"({"data":{"records":null,"list":[{"id":1}]}})", 1},
      {R"({"data":{"records":[{"id":1},{"id":2}],"list":[{"id":1}]}})", 2},
      {R"({"data":{}})", 0},
      {R"({"data":null})", 0},
      {R"({})", 0},
      {R"({"data":"oops"})", std::nullopt},
      {R"({"data":{"records":{"id":1}}})", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto records = recordsOf(obj(c.reply));
    ASSERT_EQ(records.has_value(), c.count.has_value()) << c.reply;
    if (records) {
      EXPECT_EQ(records->size(), *c.count) << c.reply;
    }
  }
}

}  // namespace
