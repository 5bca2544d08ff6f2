// The state of the ledger statistics page: the month chips, the selected month's totals and
// its expenses by category. Loads for months no longer selected are dropped, so the page
// always shows the month its chip names. Plain logic; the page draws it and redraws on
// changed().
#pragma once

#include <QDate>
#include <QList>
#include <QObject>
#include <QStringList>

#include <chrono>

#include "core/async/task.h"
#include "features/ledger/ledger_support.h"

namespace halvo {
class Clock;
}

namespace halvo::ledger {

struct Month {
  QString key;  // "YYYY-MM"
  bool operator==(const Month&) const = default;
};

struct Cat {
  QString name;
  qint64 amount = 0;  // fen
  double ratio = 0;   // amount / the largest amount, 0 when that is not above 0
};

class LedgerStatsPageState : public QObject {
  Q_OBJECT
public:
  LedgerStatsPageState(QString yearMonth, LedgerHooks hooks, Clock* clock = nullptr,
                       QObject* parent = nullptr);

  // The twelve months from now's backwards, newest first; a selection with "-" that is none
  // of them goes in front.
  static QList<Month> buildMonths(const QDate& now, const QString& selected);
  // The bar's final fill in percent of its track: ratio × 100 held within 2..100.
  static double fillPercent(double ratio);
  // The wait before a row's bar starts growing.
  static std::chrono::milliseconds stagger(int index);
  // The standard ease-out cubic curve (cubic Bézier 0.215, 0.61, 0.355, 1.0).
  static double easeOutCubic(double t);

  bool loading = true;
  qint64 income = 0, expense = 0, balance = 0;  // fen
  QString selected;
  QList<Cat> categories;
  QList<Month> months;
  // Bumped by every finished load that set rows, so the page replays the bars.
  int revision = 0;

  QString subtitle() const;
  Task<> load();
  void selectMonth(const QString& key);

signals:
  void changed();

private:
  // Reads a stats reply; false when it is not one.
  void apply(const QJsonObject& reply);

  LedgerHooks hooks_;
  Clock* clock_;
  int generation_ = 0;
};

}  // namespace halvo::ledger
