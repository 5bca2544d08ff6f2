// The ledger list page ("账目管理"): every record 20 at a time with direction, month and search
// filters, a selection mode for the batch delete, and the export. A plain page in the theme
// colour of the appearance settings.
#pragma once

#include <QPointer>

#include "features/ledger/ledger_list_state.h"
#include "widgets/tipcase_views.h"

class QScrollArea;
class QVBoxLayout;

namespace halvo {
class Clock;
namespace design {
class PaperField;
}
}  // namespace halvo

namespace halvo::ledger {

class LedgerListPage : public tipcase::LetterPage {
  Q_OBJECT
public:
  explicit LedgerListPage(QWidget* parent = nullptr, Clock* clock = nullptr);

  LedgerListPageState* state() const { return state_; }
  design::PaperField* searchField() const { return search_; }
  // "loading", "records" or "empty".
  QString listName() const { return listName_; }
  void refresh() override;

  // The month sheet; sets the month filter from its choice.
  Task<> pickMonth();
  Task<> openRecord(LedgerRecord record);

protected:
  void firstShown() override;
  // A plain page: the palette's page colour under everything.
  void paintEvent(QPaintEvent* event) override;

private:
  void build();
  void refreshControls();
  void refreshList();
  QColor theme();

  LedgerListPageState* state_;
  QVBoxLayout* root_ = nullptr;
  QPointer<QWidget> actions_;
  QPointer<QWidget> chips_;
  QPointer<QWidget> selectionRow_;
  QPointer<QVBoxLayout> list_;
  QPointer<QScrollArea> scroll_;
  design::PaperField* search_ = nullptr;
  QString listName_;
};

}  // namespace halvo::ledger
