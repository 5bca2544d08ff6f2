// The ledger home ("记账本"): this month's balance, income and expense counted up as they
// arrive, today's totals, the split bar, the recent records with a direction filter, and the
// ways to add, open, delete and see the statistics.
#pragma once

#include <QPointer>

#include "app/reloadable_page.h"
#include "features/ledger/ledger_home_state.h"
#include "widgets/tipcase_views.h"

class QVBoxLayout;

namespace halvo {
class Clock;
namespace design {
class PaperScaffold;
class PaperText;
class SegSwitch;
}  // namespace design
}  // namespace halvo

namespace halvo::ledger {

class SplitBar;

class LedgerHomePage : public tipcase::LetterPage, public ReloadableModulePage {
  Q_OBJECT
public:
  explicit LedgerHomePage(QWidget* parent = nullptr);

  LedgerHomePageState* state() const { return state_; }
  void setClock(Clock* clock);
  design::PaperScaffold* scaffold() const { return scaffold_; }
  // "loading", "failed", "records" or "empty".
  QString listName() const { return listName_; }
  void refresh() override;
  // Records changed elsewhere: loads them again without touching the page's input.
  void reloadModule() override;

  Task<> openAdd();
  Task<> openRecord(LedgerRecord record);
  Task<> openStats();

protected:
  void firstShown() override;

private:
  void build();
  void refreshNumbers();
  void refreshList();

  LedgerHomePageState* state_;
  QVBoxLayout* root_;
  design::PaperScaffold* scaffold_ = nullptr;
  QPointer<design::PaperText> balance_, monthIncome_, monthExpense_, today_, monthLabel_, listCount_;
  QPointer<SplitBar> bar_;
  QPointer<design::SegSwitch> seg_;
  QPointer<QVBoxLayout> list_;
  QString listName_;
  QString listKey_;
};

}  // namespace halvo::ledger
