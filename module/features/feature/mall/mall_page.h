// "积分商城": the products the user can exchange for points in a two-column grid, the balance in
// the title bar, and the exchange of one product after a confirmation. A plain page in the
// theme's colours (not the paper style).
#pragma once

#include <QWidget>

#include "features/feature/mall/mall_state.h"
#include "widgets/tipcase_views.h"

class QScrollArea;
class QVBoxLayout;

namespace halvo::design {
class PaperText;
}

namespace halvo::feature {

class MallPage : public tipcase::LetterPage {
  Q_OBJECT
public:
  explicit MallPage(QWidget* parent = nullptr);
  MallPageState* state() const { return state_; }
  void refresh() override;
  // The balance text at the right of the title bar.
  QString balanceText() const;
  // The exchange buttons now on screen, in product order.
  QList<tipcase::Tappable*> exchangeButtons() const;

protected:
  void firstShown() override;
  void paintEvent(QPaintEvent* event) override;

private:
  QWidget* productCell(const QJsonObject& product);

  MallPageState* state_;
  design::PaperText* balance_ = nullptr;
  QVBoxLayout* bodyLayout_ = nullptr;
  QWidget* body_ = nullptr;
};

}  // namespace halvo::feature
