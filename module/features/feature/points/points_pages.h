// The points centre ("积分中心": the balance and the history of point changes) and the points
// rules page ("积分规则": how points are earned, fixed texts). Both only read.
#pragma once

#include "features/feature/points/points_state.h"

namespace halvo::feature {

inline const QColor kPointsGold{0xC9, 0xA0, 0x63};
inline const QColor kRulesSlate{0x7C, 0x93, 0xA8};
inline const QColor kGainRed{0xE5, 0x73, 0x73};
inline const QColor kLossGreen{0x4C, 0xAF, 0x50};

class PointsPage : public reflection::ScaffoldPage {
  Q_OBJECT
public:
  static constexpr const char* kRulesRoute = "/pkgFeature/pages/rules/rules";

  explicit PointsPage(QWidget* parent = nullptr);
  PointsPageState* state() const { return state_; }
  void refresh() override;
  // The row of one history record (index from 0: every row but the first has a hairline on top).
  QWidget* recordRow(const PointRecord& record, int index);

protected:
  void firstShown() override;

private:
  QWidget* balanceCard();
  QWidget* historyBlock();

  PointsPageState* state_;
};

class RulesPage : public reflection::ScaffoldPage {
  Q_OBJECT
public:
  explicit RulesPage(QWidget* parent = nullptr);
  void refresh() override;
};

}  // namespace halvo::feature
