// The ledger pages in their states: the home (records, empty, failed), the entry page (new with
// a category chosen, editing, saved), the record page (income, missing), the list (records,
// selection, empty) and the statistics (bars, empty).
#include <QJsonDocument>

#include "design/paper_field.h"
#include "features/ledger/ledger_add_page.h"
#include "features/ledger/ledger_detail_page.h"
#include "features/ledger/ledger_home_page.h"
#include "features/ledger/ledger_list_page.h"
#include "features/ledger/ledger_stats_page.h"
#include "features/ledger/ledger_views.h"
#include "gallery_views.h"

namespace halvo::gallery {

using namespace halvo::ledger;

namespace {

QString u(const char* t) { return QString::fromUtf8(t); }
QJsonObject obj(const char* json) { return QJsonDocument::fromJson(QByteArray(json)).object(); }

const QSize kPage(460, 900);

QList<LedgerRecord> sampleRecords() {
  const char* items[] = {
      R"({"record_id":"1","direction":"expense","amount":"32.5","category":"餐饮","merchant":"巷口面馆","note":"和同事的午饭","trans_time":"2026-03-05 12:30:45"})",
      R"({"record_id":"2","direction":"income","amount":"8600","category":"工资","merchant":"","note":"","trans_time":"2026-03-05 09:00:00"})",
      R"({"record_id":"3","direction":"expense","amount":"4","category":"交通","merchant":"地铁","note":"","trans_time":"2026-03-04 08:12:00"})",
      R"({"record_id":"4","direction":"expense","amount":"1299","category":"购物","merchant":"一个名字特别长特别长特别长特别长的商店","note":"给自己买的新耳机，犹豫了很久终于下单","trans_time":"2026-03-03 21:40:10"})",
      R"({"record_id":"5","direction":"expense","amount":"0.5","category":"","merchant":"","note":"","trans_time":"2026-03-02"})",
  };
  QList<LedgerRecord> out;
  for (const char* item : items) out << LedgerRecord(obj(item));
  return out;
}

LedgerHomePage* homePage(const std::function<void(LedgerHomePageState*)>& setUp) {
  auto* page = new LedgerHomePage;
  LedgerHomePageState* s = page->state();
  s->loading = false;
  s->monthLabel = u("2026 年 03 月");
  setUp(s);
  page->refresh();
  return page;
}

void fillTotals(LedgerHomePageState* s) {
  s->monthIncome = s->shownMonthIncome = 860000;
  s->monthExpense = s->shownMonthExpense = 133600;
  s->balance = s->shownBalance = 726400;
  s->todayIncome = s->shownTodayIncome = 860000;
  s->todayExpense = s->shownTodayExpense = 3250;
  s->monthCount = 5;
}

LedgerAddPage* addPage(const char* recordId, const std::function<void(LedgerAddPageState*)>& setUp) {
  auto* page = new LedgerAddPage(u(recordId));
  LedgerAddPageState* s = page->state();
  s->recordLoaded = true;
  s->loading = false;
  setUp(s);
  page->refresh();
  return page;
}

LedgerListPage* listPage(const std::function<void(LedgerListPageState*)>& setUp) {
  auto* page = new LedgerListPage;
  LedgerListPageState* s = page->state();
  s->loading = false;
  setUp(s);
  page->refresh();
  return page;
}

void finishBars(QWidget* view) {
  for (StatBarRow* row : view->findChildren<StatBarRow*>()) row->finish();
}

}  // namespace

QList<Entry> entriesLedger() {
  QList<Entry> list;
  list << Entry{QStringLiteral("ledger_home-records"),
                kPage,
                [] {
                  return homePage([](LedgerHomePageState* s) {
                    fillTotals(s);
                    s->records = sampleRecords();
                    s->applyFilter();
                  });
                },
                {}};
  list << Entry{QStringLiteral("ledger_home-empty"),
                kPage,
                [] { return homePage([](LedgerHomePageState* s) { s->applyFilter(); }); },
                {}};
  list << Entry{QStringLiteral("ledger_home-failed"),
                kPage,
                [] {
                  return homePage([](LedgerHomePageState* s) {
                    fillTotals(s);
                    s->failed = true;
                  });
                },
                {}};
  list << Entry{QStringLiteral("ledger_add-new"),
                kPage,
                [] {
                  return addPage("", [](LedgerAddPageState* s) {
                    s->amountInput->setText(u("32.5"));
                    s->category = u("餐饮");
                    s->merchantInput->setText(u("巷口面馆"));
                  });
                },
                {}};
  list << Entry{QStringLiteral("ledger_add-edit-income"),
                kPage,
                [] {
                  return addPage("2", [](LedgerAddPageState* s) {
                    s->direction = u("income");
                    s->category = u("工资");
                    s->amountInput->setText(u("8600"));
                    s->loadedTime = u("2026-03-05 09:00:00");
                  });
                },
                {}};
  list << Entry{QStringLiteral("ledger_add-saved"),
                kPage,
                [] {
                  return addPage("", [](LedgerAddPageState* s) {
                    s->amountInput->setText(u("4"));
                    s->category = u("交通");
                    s->saving = true;
                    s->saved = true;
                  });
                },
                {}};
  list << Entry{QStringLiteral("ledger_detail-income"),
                kPage,
                [] {
                  auto* page = new LedgerDetailPage(u("2"));
                  page->state()->loading = false;
                  page->state()->record = sampleRecords().at(1);
                  page->refresh();
                  return page;
                },
                {}};
  list << Entry{QStringLiteral("ledger_detail-expense"),
                kPage,
                [] {
                  auto* page = new LedgerDetailPage(u("4"));
                  page->state()->loading = false;
                  page->state()->record = sampleRecords().at(3);
                  page->refresh();
                  return page;
                },
                {}};
  list << Entry{QStringLiteral("ledger_detail-missing"),
                kPage,
                [] {
                  auto* page = new LedgerDetailPage(u("9"));
                  page->state()->loading = false;
                  page->refresh();
                  return page;
                },
                {}};
  list << Entry{QStringLiteral("ledger_list-records"),
                kPage,
                [] {
                  return listPage([](LedgerListPageState* s) {
                    s->records = sampleRecords();
                    s->hasMore = true;
                    s->monthFilter = u("2026-03");
                  });
                },
                {}};
  list << Entry{QStringLiteral("ledger_list-selecting"),
                kPage,
                [] {
                  return listPage([](LedgerListPageState* s) {
                    s->records = sampleRecords();
                    s->selecting = true;
                    s->directionFilter = u("expense");
                    s->selected = QStringList{u("1"), u("4")};
                  });
                },
                {}};
  list << Entry{
      QStringLiteral("ledger_list-empty"), kPage, [] { return listPage([](LedgerListPageState*) {}); }, {}};
  list << Entry{QStringLiteral("ledger_stats-bars"), kPage,
                [] {
                  auto* page = new LedgerStatsPage(u("2026-03"));
                  LedgerStatsPageState* s = page->state();
                  s->loading = false;
                  s->income = 860000;
                  s->expense = 133600;
                  s->balance = 726400;
                  s->categories = {{u("购物"), 129900, 1.0},
                                   {u("餐饮"), 3250, 3250.0 / 129900},
                                   {u("交通"), 400, 400.0 / 129900},
                                   {u("未分类"), 50, 50.0 / 129900}};
                  page->refresh();
                  return page;
                },
                finishBars};
  list << Entry{QStringLiteral("ledger_stats-empty"),
                kPage,
                [] {
                  auto* page = new LedgerStatsPage(u("2024-11"));
                  page->state()->loading = false;
                  page->refresh();
                  return page;
                },
                {}};
  return list;
}

}  // namespace halvo::gallery
