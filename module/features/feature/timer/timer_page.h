// The focus timer page ("专注"): a local countdown for one round of focused work, optionally for
// a to-do, with three preset lengths. It talks to no service and stores nothing.
#pragma once

#include <QPointer>

#include "features/feature/timer/timer_state.h"
#include "widgets/reflection_common.h"

namespace halvo {
class Clock;
}

namespace halvo::design {
class GlowButton;
class Kicker;
class PaperText;
}  // namespace halvo::design

namespace halvo::feature {

class TimerPage : public reflection::ScaffoldPage {
  Q_OBJECT
public:
  static constexpr int kPresets[] = {25, 45, 5};

  TimerPage(QString todoId, QString todoTitle, int preset, Clock* clock = nullptr, QWidget* parent = nullptr);
  ~TimerPage() override;
  TimerPageState* state() const { return state_; }
  QString todoId() const { return todoId_; }
  QString subtitle() const;
  void refresh() override;

private:
  QString todoId_;
  QString todoTitle_;
  TimerPageState* state_;
  QPointer<design::Kicker> word_;
  QPointer<design::PaperText> rounds_;
  QPointer<design::PaperText> time_;
  QPointer<QWidget> bar_;
  QPointer<design::PaperText> line_;
  QPointer<QWidget> chips_;
  QPointer<design::GlowButton> button_;
};

}  // namespace halvo::feature
