// The ledger on the real program against the stand-in: an expense and an income added on the
// entry page, the home's totals, and the statistics of the month. The ledger is reached with the
// quick switcher (Ctrl+K); what was sent is read from the stand-in's request log and its data.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "e2e/e2e_support.h"

#include <X11/keysym.h>

namespace {

using namespace halvo::e2e;

class LedgerEndToEnd : public DeskEndToEnd {
protected:
  // On the home: "记一笔", the direction, the first category, the amount, Return.
  void addRecord(const Shown& w, bool income, const QString& amount, const char* name) {
    const QPoint page = w.rect.topLeft();
    const int before = requestsTo(QStringLiteral("/ledger/add"));
    click(page + kAddButton);
    ASSERT_TRUE(waitUntil([&] { return requestsTo(QStringLiteral("/ledger/categories")) > before; }, 10000));
    pause(800);
    if (income) {
      click(page + kIncomeSegment);
      pause(400);
    }
    click(page + kFirstCategory);
    pause(300);
    click(page + kAmountField);
    pause(200);
    typeText(amount);
    pause(300);
    keep(shot(w.rect), name);
    keyWith(XK_Return, {});
    ASSERT_TRUE(waitUntil([&] { return requestsTo(QStringLiteral("/ledger/add")) == before + 1; }, 10000))
        << "the record was not sent";
    pause(1200);  // the page closes after its check mark and the home loads again
  }

  // Where the pages put their controls in the full window (1280 × 840).
  static inline const QPoint kAddButton{745, 728};
  static inline const QPoint kIncomeSegment{368, 174};
  static inline const QPoint kFirstCategory{290, 337};
  static inline const QPoint kAmountField{600, 226};
  static inline const QPoint kStatsPill{1225, 36};
};

TEST_F(LedgerEndToEnd, AnExpenseAndAnIncomeGiveTheMonthsTotalsAndStatistics) {
  std::optional<Shown> w = startFocused();
  ASSERT_TRUE(w);
  openModule(QStringLiteral("ledger"));
  ASSERT_TRUE(waitUntil([&] { return requestsTo(QStringLiteral("/ledger/overview")) > 0; }, 10000));
  pause(800);
  keep(shot(w->rect), "e2e_ledger_1_home");

  addRecord(*w, false, QStringLiteral("32.5"), "e2e_ledger_2_expense");
  addRecord(*w, true, QStringLiteral("8600"), "e2e_ledger_3_income");
  keep(shot(w->rect), "e2e_ledger_4_totals");

  const std::vector<QJsonObject> sent = fieldsSentTo(QStringLiteral("/ledger/add"));
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].value(QStringLiteral("direction")).toString(), QStringLiteral("expense"));
  EXPECT_EQ(sent[0].value(QStringLiteral("amount")).toDouble(), 32.5);
  EXPECT_EQ(sent[0].value(QStringLiteral("category")).toString(), QString::fromUtf8("餐饮"));
  EXPECT_EQ(sent[1].value(QStringLiteral("direction")).toString(), QStringLiteral("income"));
  EXPECT_EQ(sent[1].value(QStringLiteral("amount")).toDouble(), 8600.0);

  // The service's totals, and the home asked for them again after each entry.
  const QJsonObject overview =
      standinPost(QStringLiteral("/ledger/overview"), QJsonObject{{QStringLiteral("moru_id"), moruId}});
  const QJsonObject month =
      overview.value(QStringLiteral("data")).toObject().value(QStringLiteral("month")).toObject();
  EXPECT_EQ(month.value(QStringLiteral("income")).toDouble(), 8600.0);
  EXPECT_EQ(month.value(QStringLiteral("expense")).toDouble(), 32.5);
  EXPECT_GE(requestsTo(QStringLiteral("/ledger/overview")), 3);

  // The statistics of the month.
  click(w->rect.topLeft() + kStatsPill);
  ASSERT_TRUE(waitUntil([&] { return requestsTo(QStringLiteral("/ledger/stats")) > 0; }, 10000))
      << "the statistics did not open";
  pause(1200);
  keep(shot(w->rect), "e2e_ledger_5_stats");
}

}  // namespace
