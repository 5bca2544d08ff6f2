// The ledger statistics page ("收支统计"): a row of month chips, the month's balance, income and
// expense, and its expenses by category as bars that grow one after another.
#pragma once

#include "features/ledger/ledger_stats_state.h"
#include "widgets/tipcase_views.h"

class QVBoxLayout;

namespace halvo {
class Clock;
namespace design {
class PaperScaffold;
}
}  // namespace halvo

namespace halvo::ledger {

class LedgerStatsPage : public tipcase::LetterPage {
  Q_OBJECT
public:
  explicit LedgerStatsPage(QString yearMonth, QWidget* parent = nullptr, Clock* clock = nullptr);

  LedgerStatsPageState* state() const { return state_; }
  design::PaperScaffold* scaffold() const { return scaffold_; }
  // "loading", "bars" or "empty".
  QString categoriesName() const { return categoriesName_; }
  void refresh() override;

protected:
  void firstShown() override;

private:
  QWidget* monthChips();
  QWidget* totalsCard();
  QWidget* categoriesCard();

  LedgerStatsPageState* state_;
  QVBoxLayout* root_;
  design::PaperScaffold* scaffold_ = nullptr;
  QString categoriesName_;
  int chipsScroll_ = -1;
};

}  // namespace halvo::ledger
