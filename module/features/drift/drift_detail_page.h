// The bottle page ("漂流瓶详情"): the bottle card, its options with their results (tap one to
// vote while voting runs), everybody's opinions in the chosen order with likes, and the top
// bar's menu (AI summary for everyone; ending the voting and deleting for the author).
#pragma once

#include "features/drift/drift_detail_state.h"
#include "widgets/tipcase_views.h"

class QVBoxLayout;

namespace halvo {
class Clock;
}

namespace halvo::drift {

class DriftDetailPage : public tipcase::LetterPage {
  Q_OBJECT
public:
  explicit DriftDetailPage(QString bottleId, QWidget* parent = nullptr);

  DriftDetailPageState* state() const { return state_; }
  void setClock(Clock* clock);
  // The menu's entries as shown now: "sediment" always, "close" and "delete" for the author.
  QList<QString> menuValues() const;
  Task<> openMenu();
  // "loading", "missing" or "bottle".
  QString bodyName() const { return bodyName_; }
  void refresh() override;

protected:
  void firstShown() override;
  void paintEvent(QPaintEvent* event) override;

private:
  QWidget* bottleCard(const DriftBottle& bottle) const;
  void fillOpinions(QVBoxLayout* col);

  DriftDetailPageState* state_;
  Clock* clock_;
  QVBoxLayout* header_ = nullptr;
  QVBoxLayout* body_ = nullptr;
  QString bodyName_;
};

}  // namespace halvo::drift
