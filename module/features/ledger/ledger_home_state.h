// The state of the ledger home: this month's totals (counted up on the module's clock when they
// arrive), today's totals, the 30 most recent records with a direction filter, and the delete
// of one record. Plain logic; the page draws it and redraws on changed().
#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>
#include <utility>

#include "core/async/task.h"
#include "core/list_load.h"
#include "features/ledger/ledger_record.h"
#include "features/ledger/ledger_support.h"

namespace halvo {
class Clock;
class PeriodicTimer;
}  // namespace halvo

namespace halvo::ledger {

class LedgerHomePageState : public QObject {
  Q_OBJECT
public:
  static constexpr int kListSize = 30;
  static constexpr int kCountUpTicks = 18;
  static constexpr std::chrono::milliseconds kCountUpTick{28};

  LedgerHomePageState(LedgerHooks hooks, Clock* clock = nullptr, QObject* parent = nullptr);
  ~LedgerHomePageState() override;
  // Before the first load (tests and the gallery run the count-up on their own clock).
  void setClock(Clock* clock);

  QList<LedgerRecord> records;
  QList<LedgerRecord> filtered;
  // Loading before the first list only: a later load (a save elsewhere, back from a record)
  // leaves the list shown until its answer replaces the rows.
  bool loading = true;
  bool failed = false;
  // Amounts in fen.
  qint64 todayIncome = 0, todayExpense = 0, monthIncome = 0, monthExpense = 0, balance = 0;
  qint64 monthCount = 0;
  QString monthLabel;
  int filter = 0;  // 0 all, 1 expense, 2 income
  qint64 shownBalance = 0, shownMonthIncome = 0, shownMonthExpense = 0, shownTodayIncome = 0,
         shownTodayExpense = 0;

  // The full load: totals and records side by side. A reply to an earlier load that arrives
  // after a later one started is dropped.
  Task<> loadAll();
  void applyFilter();
  void setFilter(int index);
  // Asks first; removes the record and reloads the totals.
  Task<> remove(LedgerRecord record);
  bool countingUp() const { return static_cast<bool>(countUpTimer_); }

  // "正在翻账本…" while loading, else "2026 年 03 月 · 本月 12 笔".
  QString subtitle() const;
  // The income and expense weights of the split bar, each within 1..1000.
  std::pair<int, int> barWeights() const;
  bool barEmpty() const;  // nothing in or out this month: the bar shows neither part
  // The empty list's title and hint.
  std::pair<QString, QString> emptyTexts() const;

signals:
  void changed();

private:
  ListLoad load_;
  Task<> fetchList(QString moruId, int generation);
  Task<> fetchOverview(QString moruId, QString year, QString month, int generation);
  // Takes the totals of an overview reply; false when its "data" is no map.
  bool applyOverview(const QJsonObject& reply);
  std::pair<QString, QString> yearMonthNow() const;
  void startCountUp();

  LedgerHooks hooks_;
  Clock* clock_;
  // The newest list and overview requests; older replies are dropped.
  int listGeneration_ = 0;
  int overviewGeneration_ = 0;
  std::unique_ptr<PeriodicTimer> countUpTimer_;
};

}  // namespace halvo::ledger
