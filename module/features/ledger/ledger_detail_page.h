// The ledger record page ("账目详情"): one record in full, the way to edit it, and its delete
// behind a shake and a confirmation.
#pragma once

#include <QPointer>
#include <QVariantAnimation>

#include "features/ledger/ledger_detail_state.h"
#include "widgets/tipcase_views.h"

class QVBoxLayout;

namespace halvo::design {
class PaperScaffold;
}

namespace halvo::ledger {

// The delete pill: the palette's sunken colour with the label in red, moved sideways by the
// shake.
class ShakePill : public tipcase::Tappable {
  Q_OBJECT
public:
  ShakePill(const QString& label, std::function<void()> onTap, QWidget* parent = nullptr);
  void setOffset(double x);
  double offset() const { return offset_; }
  QString label() const { return label_; }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QString label_;
  double offset_ = 0;
};

class LedgerDetailPage : public tipcase::LetterPage {
  Q_OBJECT
public:
  static constexpr int kShakeMs = 240;

  explicit LedgerDetailPage(QString recordId, QWidget* parent = nullptr);

  LedgerDetailPageState* state() const { return state_; }
  design::PaperScaffold* scaffold() const { return scaffold_; }
  // "loading", "missing" or "record".
  QString bodyName() const { return bodyName_; }
  void refresh() override;

  Task<> onEdit();
  Task<> fireDelete();

protected:
  void firstShown() override;

private:
  QWidget* card();

  LedgerDetailPageState* state_;
  QVBoxLayout* root_;
  design::PaperScaffold* scaffold_ = nullptr;
  QPointer<ShakePill> deletePill_;
  QVariantAnimation shake_;
  QString bodyName_;
};

}  // namespace halvo::ledger
