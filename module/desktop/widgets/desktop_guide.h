// The coach-mark state of the desktop program: whether the first-run guide runs, in which phase
// (the full window's five marks, then the ball's four) and at which step. Built once at start-up
// with the desktop settings and handed down the view tree; the overlays read it and move it on.
#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

#include "core/async/task.h"
#include "desktop/widgets/coach/guide_keys.h"

namespace halvo {

class DesktopSettings;

enum class GuidePhase { Full, Ball };
enum class CoachShape { Rect, Round };

struct GuideStep {
  GuideKey target;
  QString text;
  CoachShape shape;
  // The module whose page carries the target ("home": the letters home); empty for the full
  // window's own controls (the side navigation, the dock), which show whatever page is in front.
  // A step is shown only while that page is the one on screen.
  QString page = {};
};

class DesktopGuide : public QObject {
  Q_OBJECT
public:
  // The full phase: the letters-home input, the awareness card, the my-letters card, the
  // all-features entry of the side navigation, the dock's collapse button.
  static constexpr int kFullSteps = 5;
  // The ball phase: tap, double tap, right click, long press.
  static constexpr int kBallSteps = 4;
  static const QList<GuideStep>& fullSteps();
  static const QList<GuideStep>& ballSteps();

  explicit DesktopGuide(DesktopSettings* settings, QObject* parent = nullptr);

  bool active() const { return active_; }
  GuidePhase phase() const { return phase_; }
  int step() const { return index_; }  // the current step's index
  int stepCount() const { return static_cast<int>(steps_.size()); }
  const QList<GuideStep>& steps() const { return steps_; }
  // The current step: none when inactive or when the index lies outside the steps.
  std::optional<GuideStep> currentStep() const;

  // Enters the full phase at its first step unless the guide was done before.
  void start();
  // The next step; past the last one the guide ends and is stored as done.
  Task<> next();
  // Ends the guide for this run only (nothing stored).
  void finish();
  // While active: the ball phase at its first step.
  void toBallPhase();
  // Ends the guide (listeners told at once), then stores it as done; returns once written.
  Task<> finishAndPersist();

signals:
  void changed();

private:
  void enter(GuidePhase phase);

  DesktopSettings* settings_;
  bool active_ = false;
  GuidePhase phase_ = GuidePhase::Full;
  int index_ = 0;
  QList<GuideStep> steps_;
};

}  // namespace halvo
