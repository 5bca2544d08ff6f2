// "周期回顾": the counts of the user's diary activity, the current period's review letter, the
// stage advice and the earlier reviews, with one button that asks for a new review.
#pragma once

#include "features/reflection/review_state.h"

namespace halvo::reflection {

class ReviewPage : public ScaffoldPage {
  Q_OBJECT
public:
  explicit ReviewPage(QWidget* parent = nullptr);
  ReviewState* state() const { return state_; }
  void refresh() override;

protected:
  void firstShown() override;

private:
  QWidget* statsCard();
  QWidget* reportCard();
  QWidget* emptyReportCard();
  QWidget* bullets(const QString& label, const QStringList& items);
  QWidget* adviceCard();
  QWidget* historyCard();
  QWidget* historyRow(const QJsonObject& entry);

  ReviewState* state_;
};

}  // namespace halvo::reflection
