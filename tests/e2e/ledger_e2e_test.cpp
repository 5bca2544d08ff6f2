// The ledger on the real program against the stand-in: an expense and an income added on the
// entry page, the home's totals, a third record deleted again from the home's list (right click,
// "删除") with the totals following, and the statistics of the month. The ledger is reached with
// the quick switcher (Ctrl+K); what was sent is read from the stand-in's request log and its data.
// The ledger list page with its batch delete has no way in from the desktop window (no page opens
// its route); its batch delete is run against the stand-in in standin_ledger_test. In dark, the
// page's ground meets the side column.
#include <QJsonArray>
#include <algorithm>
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

  // The records the stand-in holds for the user, newest first.
  QJsonArray records() {
    return standinPost(QStringLiteral("/ledger/list"),
                       QJsonObject{{QStringLiteral("moru_id"), moruId}, {QStringLiteral("page_size"), 100}})
        .value(QStringLiteral("data"))
        .toObject()
        .value(QStringLiteral("records"))
        .toArray();
  }
  // The month's income and expense as the service adds them up.
  QJsonObject monthTotals() {
    return standinPost(QStringLiteral("/ledger/overview"), QJsonObject{{QStringLiteral("moru_id"), moruId}})
        .value(QStringLiteral("data"))
        .toObject()
        .value(QStringLiteral("month"))
        .toObject();
  }

  // Where the pages put their controls in the full window (1280 × 840).
  static inline const QPoint kAddButton{745, 728};
  static inline const QPoint kIncomeSegment{368, 174};
  static inline const QPoint kFirstCategory{290, 337};
  static inline const QPoint kAmountField{600, 226};
  static inline const QPoint kStatsPill{1225, 36};
  static inline const QPoint kFirstRow{745, 501};
  static inline const QPoint kConfirmDelete{727, 457};
};

TEST_F(LedgerEndToEnd, AnExpenseAndAnIncomeGiveTheTotalsADeleteTakesItsShareOffAndTheStatisticsFollow) {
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
  EXPECT_GE(requestsTo(QStringLiteral("/ledger/overview")), 3);
  const QJsonObject month = monthTotals();
  EXPECT_EQ(month.value(QStringLiteral("income")).toDouble(), 8600.0);
  EXPECT_EQ(month.value(QStringLiteral("expense")).toDouble(), 32.5);

  // A third record, then deleted again from the home's list: a right click asks, "删除" confirms.
  addRecord(*w, false, QStringLiteral("18"), "e2e_ledger_6_third");
  const QJsonArray three = records();
  ASSERT_EQ(three.size(), 3);
  const QString third = three.at(0).toObject().value(QStringLiteral("record_id")).toVariant().toString();
  ASSERT_EQ(three.at(0).toObject().value(QStringLiteral("amount")).toString(), QStringLiteral("18.00"));
  EXPECT_EQ(monthTotals().value(QStringLiteral("expense")).toDouble(), 50.5);
  const int overviews = requestsTo(QStringLiteral("/ledger/overview"));
  click(w->rect.topLeft() + kFirstRow, 3);
  pause(600);
  keep(shot(w->rect), "e2e_ledger_7_confirm");
  click(w->rect.topLeft() + kConfirmDelete);
  ASSERT_TRUE(waitUntil([&] { return requestsTo(QStringLiteral("/ledger/delete")) == 1; }, 10000))
      << "the delete was not sent";
  EXPECT_EQ(fieldsSentTo(QStringLiteral("/ledger/delete"))
                .at(0)
                .value(QStringLiteral("record_id"))
                .toVariant()
                .toString(),
            third);
  // The home asks for the month's totals again after the delete.
  ASSERT_TRUE(waitUntil([&] { return requestsTo(QStringLiteral("/ledger/overview")) > overviews; }, 10000));
  pause(900);  // the count-up runs its 18 ticks
  keep(shot(w->rect), "e2e_ledger_8_deleted");
  const QJsonArray two = records();
  ASSERT_EQ(two.size(), 2);
  for (const QJsonValue& r : two)
    EXPECT_NE(r.toObject().value(QStringLiteral("record_id")).toVariant().toString(), third);
  EXPECT_EQ(monthTotals().value(QStringLiteral("expense")).toDouble(), 32.5);
  EXPECT_EQ(monthTotals().value(QStringLiteral("income")).toDouble(), 8600.0);

  // The statistics of the month.
  click(w->rect.topLeft() + kStatsPill);
  ASSERT_TRUE(waitUntil([&] { return requestsTo(QStringLiteral("/ledger/stats")) > 0; }, 10000))
      << "the statistics did not open";
  pause(1200);
  keep(shot(w->rect), "e2e_ledger_5_stats");
}

// Esc on "编辑账目" goes through the page's own back step: the amount changed from 20 to 26 is
// saved before the page leaves, not thrown away.
TEST_F(LedgerEndToEnd, EscOnAnEditedRecordSavesTheEdit) {
  std::optional<Shown> w = startFocused();
  ASSERT_TRUE(w);
  openModule(QStringLiteral("ledger"));
  ASSERT_TRUE(waitUntil([&] { return requestsTo(QStringLiteral("/ledger/overview")) > 0; }, 10000));
  pause(800);
  addRecord(*w, false, QStringLiteral("20"), "e2e_ledger_9_twenty");
  const QPoint page = w->rect.topLeft();
  const int details = requestsTo(QStringLiteral("/ledger/detail"));
  click(page + kFirstRow);  // the record's page
  ASSERT_TRUE(waitUntil([&] { return requestsTo(QStringLiteral("/ledger/detail")) > details; }, 10000));
  pause(800);
  click(page + kStatsPill);  // "编辑", at the right end of the header
  ASSERT_TRUE(waitUntil([&] { return requestsTo(QStringLiteral("/ledger/detail")) > details + 1; }, 10000))
      << "the editor did not open";
  pause(800);
  click(page + kAmountField);
  pause(200);
  keyWith(XK_a, {XK_Control_L});
  typeText(QStringLiteral("26"));
  pause(300);
  keep(shot(w->rect), "e2e_ledger_10_edited");
  keyWith(XK_Escape, {});
  ASSERT_TRUE(waitUntil([&] { return requestsTo(QStringLiteral("/ledger/update")) == 1; }, 10000))
      << "Esc threw the edit away";
  EXPECT_EQ(fieldsSentTo(QStringLiteral("/ledger/update")).at(0).value(QStringLiteral("amount")).toDouble(), 26.0);
  EXPECT_EQ(records().at(0).toObject().value(QStringLiteral("amount")).toString(), QStringLiteral("26.00"));
  pause(1000);
  keep(shot(w->rect), "e2e_ledger_11_saved");
}

// In dark, the ledger's wash (the gold and teal band across the page) runs on to the side
// column's glass: the strip between the glass and the page shows the page's ground, not a band of
// bare backdrop 14 px wide beside it.
TEST_F(LedgerEndToEnd, InDarkThePagesGroundMeetsTheSideColumn) {
  const QJsonObject dark{{QStringLiteral("mode"), QStringLiteral("dark")},
                         {QStringLiteral("darkMode"), true},
                         {QStringLiteral("themeColor"), QStringLiteral("#D9A441")}};
  std::optional<Shown> w = startFocused(QJsonObject{
      {QStringLiteral("diary_appearance"), QString::fromUtf8(QJsonDocument(dark).toJson(QJsonDocument::Compact))},
      {QStringLiteral("diary_appearance_color_migrated_v16"), true}});
  ASSERT_TRUE(w);
  openModule(QStringLiteral("ledger"));
  ASSERT_TRUE(waitUntil([&] { return requestsTo(QStringLiteral("/ledger/overview")) > 0; }, 10000));
  pause(1200);
  const QImage page = keep(shot(w->rect), "e2e_ledger_dark_beside_the_column");
  // The side column's glass ends at 206 (10 + 196), the content area starts at 220; its rows run
  // from 8 to 70 above the window's foot. Rows where the strip's middle and the page's first
  // column differ by more than two levels (the backdrop's grain marks a few).
  ASSERT_LT(qGray(page.pixel(640, 420)), 100) << "the window is not dark";
  int apart = 0, most = 0;
  for (int y = 8; y < page.height() - 70; ++y) {
    const QRgb strip = page.pixel(213, y), ground = page.pixel(221, y);
    const int d = std::max({std::abs(qRed(strip) - qRed(ground)), std::abs(qGreen(strip) - qGreen(ground)),
                            std::abs(qBlue(strip) - qBlue(ground))});
    apart += d > 2;
    most = std::max(most, d);
  }
  EXPECT_LE(apart, (page.height() - 78) / 50)
      << apart << " rows of the strip beside the side column are not the page's ground (up to " << most
      << " levels apart)";
}

}  // namespace
