// "消息中心": the user's notifications, marked read one by one or all at once, deleted, and
// opening the letter a letter notification points to.
#pragma once

#include "features/message/message_center_state.h"
#include "widgets/reflection_common.h"

namespace halvo::message {

class MessageCenterPage : public reflection::ScaffoldPage {
  Q_OBJECT
public:
  explicit MessageCenterPage(QWidget* parent = nullptr);
  MessageCenterPage(AccountHooks hooks, QWidget* parent = nullptr);
  MessageCenterState* state() const { return state_; }
  void refresh() override;

protected:
  void firstShown() override;

private:
  QWidget* row(const AppNotification& n);
  MessageCenterState* state_;
};

}  // namespace halvo::message
