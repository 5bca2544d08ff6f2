// The coach-mark state of the desktop program: whether the first-run guide runs, in which phase
// (the full window's five marks, then the ball's) and at which step. Built once at start-up with
// the desktop settings and handed down the view tree; the overlays read it and move it on.
#pragma once

#include <QObject>

#include "core/async/task.h"

namespace halvo {

class DesktopSettings;

enum class GuidePhase { Full, Ball };

class DesktopGuide : public QObject {
  Q_OBJECT
public:
  // The full phase: the letters-home input, the awareness card, the my-letters card, the
  // all-features entry of the side navigation, the dock's collapse button.
  static constexpr int kFullSteps = 5;
  static constexpr int kBallSteps = 1;

  explicit DesktopGuide(DesktopSettings* settings, QObject* parent = nullptr);

  bool active() const { return active_; }
  GuidePhase phase() const { return phase_; }
  int step() const { return step_; }
  int stepCount() const { return steps_; }

  // Enters the full phase at its first step unless the guide was done before.
  void start();
  // The next step; past the last one the guide ends and is stored as done.
  Task<> next();
  // While active: the ball phase at its first step.
  void toBallPhase();
  // Ends the guide (listeners told at once), then stores it as done; returns once written.
  Task<> finishAndPersist();

signals:
  void changed();

private:
  DesktopSettings* settings_;
  bool active_ = false;
  GuidePhase phase_ = GuidePhase::Full;
  int step_ = 0;
  int steps_ = 0;
};

}  // namespace halvo
