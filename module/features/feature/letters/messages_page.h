// The in-app letters page ("站内信"): the service's letters to the user with the unread count,
// a read mark on tap, and the way to the community posts.
#pragma once

#include "features/feature/letters/messages_state.h"
#include "widgets/reflection_common.h"

namespace halvo::feature {

class MessagesPage : public reflection::ScaffoldPage {
  Q_OBJECT
public:
  explicit MessagesPage(QWidget* parent = nullptr);
  MessagesPageState* state() const { return state_; }
  void refresh() override;

protected:
  void firstShown() override;

private:
  QWidget* row(const Msg& msg, bool first);
  MessagesPageState* state_;
};

}  // namespace halvo::feature
