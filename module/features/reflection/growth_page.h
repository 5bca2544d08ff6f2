// "成长看板": the stage and overall progress, one tube line per growth dimension, the writing
// counters, the quote of the day, the stage advice and the keywords.
#pragma once

#include "features/reflection/growth_state.h"

namespace halvo::reflection {

class GrowthPage : public ScaffoldPage {
  Q_OBJECT
public:
  explicit GrowthPage(QWidget* parent = nullptr);
  GrowthState* state() const { return state_; }
  void refresh() override;

protected:
  void firstShown() override;

private:
  QWidget* statsCard();
  QWidget* quoteCard();
  QWidget* systemCard();
  QWidget* dimRow(const Dim& dim);
  QWidget* adviceCard();
  QWidget* keywordCard();

  GrowthState* state_;
};

}  // namespace halvo::reflection
