// The ledger entry page ("记一笔" / "编辑账目"): direction, amount, category chips, merchant and
// note of a new record or of the record being edited, and the save.
#pragma once

#include "design/route_host.h"
#include "features/ledger/ledger_add_state.h"
#include "widgets/tipcase_views.h"

class QVBoxLayout;

namespace halvo {
class Clock;
namespace design {
class GlowButton;
class PaperField;
class PaperScaffold;
class PaperText;
class SegSwitch;
}  // namespace design
}  // namespace halvo

namespace halvo::ledger {

class AmountEdit;

class LedgerAddPage : public tipcase::LetterPage, public design::PageBackStep {
  Q_OBJECT
public:
  explicit LedgerAddPage(QString recordId, QWidget* parent = nullptr, Clock* clock = nullptr);

  // Every way back: a changed form is saved (or, when it cannot be, given up after asking)
  // before the page leaves.
  void backStep() override { state_->requestBack(); }

  bool isEdit() const { return state_->isEdit(); }
  LedgerAddPageState* state() const { return state_; }
  design::PaperScaffold* scaffold() const { return scaffold_; }
  AmountEdit* amountField() const { return amountField_; }
  design::GlowButton* saveButton() const { return saveButton_; }
  void refresh() override;

protected:
  void firstShown() override;

private:
  QWidget* form();
  // The chosen category's label at the right of "分类".
  QWidget* chosenLabel() const;
  // A tap on a chip changes only the choice: the tiles keep their places and scale into it.
  void showChoice();
  void showSave();
  void fillCategories();

  struct Drawn {
    bool built = false;
    bool loading = false;
    bool saving = false;
    bool saved = false;
    QString direction;
    QString category;
    QStringList categories;
  };
  Drawn drawn_;
  QWidget* chosenHost_ = nullptr;

  LedgerAddPageState* state_;
  QVBoxLayout* root_;
  design::PaperScaffold* scaffold_ = nullptr;
  AmountEdit* amountField_ = nullptr;
  design::GlowButton* saveButton_ = nullptr;
  design::SegSwitch* directionSwitch_ = nullptr;
  design::PaperText* yuanSign_ = nullptr;
  QWidget* chips_ = nullptr;
};

}  // namespace halvo::ledger
