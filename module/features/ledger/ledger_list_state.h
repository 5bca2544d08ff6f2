// The state of the ledger list page: all records 20 at a time with direction, month and search
// filters, the selection for the batch delete, and the export request. Each load carries a
// generation, so a reply to an older filter never replaces the list of a newer one. Plain
// logic; the page draws it and redraws on changed().
#pragma once

#include <QList>
#include <QObject>
#include <QStringList>

#include "core/async/task.h"
#include "features/ledger/ledger_record.h"
#include "features/ledger/ledger_support.h"

namespace halvo {
class Clock;
namespace design {
class TextController;
}
}  // namespace halvo

namespace halvo::ledger {

class LedgerListPageState : public QObject {
  Q_OBJECT
public:
  static constexpr int kPageSize = 20;

  LedgerListPageState(LedgerHooks hooks, Clock* clock = nullptr, QObject* parent = nullptr);

  design::TextController* searchInput;
  // The recordIds chosen for the batch delete, in the order they were chosen. Only records on
  // screen: every load that is not "load more" empties it.
  QStringList selected;
  QList<LedgerRecord> records;
  bool loading = true;
  bool loadingMore = false;
  bool selecting = false;
  QString directionFilter;
  QString monthFilter;
  int page = 1;
  bool hasMore = false;

  QString keyword() const;
  // The first page with the present filters, or (loadMore) the next one; a "load more" while
  // another runs does nothing.
  Task<> load(bool loadMore = false);
  void setDirectionFilter(const QString& direction);
  void setMonthFilter(const QString& month);
  void clearSearch();
  void enterSelection();
  void toggleSelected(const QString& recordId);
  // "全选 / 反选": all loaded records, or none when all are selected.
  void selectAllOrNone();
  Task<> deleteSelected();
  Task<> exportRecords();

  // The year the month sheet shows: monthFilter's year, else the present one.
  int sheetYear() const;
  static QString monthValue(int year, int month);

signals:
  void changed();

private:
  LedgerHooks hooks_;
  Clock* clock_;
  int generation_ = 0;
};

}  // namespace halvo::ledger
