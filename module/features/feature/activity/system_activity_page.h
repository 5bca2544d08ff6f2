// "系统活动": the activity the platform runs now, and the sign-up form, or the registered card
// once the user has signed up.
#pragma once

#include "features/feature/activity/system_activity_state.h"

namespace halvo::design {
class GlowButton;
}

namespace halvo::feature {

inline const QColor kActivitySlate{0x7C, 0x93, 0xA8};

class SystemActivityPage : public reflection::ScaffoldPage {
  Q_OBJECT
public:
  explicit SystemActivityPage(QWidget* parent = nullptr);
  SystemActivityPageState* state() const { return state_; }
  design::GlowButton* applyButton() const;
  void refresh() override;
  // One labelled input of the form.
  QWidget* inputRow(const QString& label, const QString& hint, design::TextController* input);

protected:
  void firstShown() override;

private:
  QWidget* activityBody();
  QWidget* activityCard();

  SystemActivityPageState* state_;
  QPointer<reflection::KeyedSlot> body_;
  QPointer<reflection::KeyedSlot> card_;
  QPointer<design::GlowButton> button_;
};

}  // namespace halvo::feature
