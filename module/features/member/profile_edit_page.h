// "个人资料": the preset avatar, the nickname and six optional lines, and the bound e-mail
// address changed with a code mailed to the new one.
#pragma once

#include <QPointer>

#include "features/member/profile_edit_state.h"
#include "widgets/reflection_common.h"

namespace halvo::design {
class GlowButton;
}

namespace halvo::member {

class CodePill;

class ProfileEditPage : public reflection::ScaffoldPage {
  Q_OBJECT
public:
  explicit ProfileEditPage(QWidget* parent = nullptr);
  ProfileEditPage(AccountHooks hooks, Clock* clock, QWidget* parent = nullptr);
  ProfileEditState* state() const { return state_; }
  void refresh() override;
  // What the code control reads now.
  QString codeLabelShown() const;

protected:
  void firstShown() override;

private:
  QWidget* avatarSection();
  QWidget* emailSection();
  QWidget* loadFailure();
  void showCountdown();
  ProfileEditState* state_;
  QPointer<CodePill> codeButton_;
  QString builtKey_;
  QPointer<design::GlowButton> save_;
  QPointer<design::GlowButton> submitEmail_;
  QPointer<reflection::KeyedSlot> failureSlot_;
  QPointer<reflection::KeyedSlot> avatarSlot_;
  QPointer<reflection::KeyedSlot> emailSlot_;
};

}  // namespace halvo::member
