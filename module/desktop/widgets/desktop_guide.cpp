#include "desktop/widgets/desktop_guide.h"

#include <QPointer>

#include "desktop/desktop_settings.h"

namespace halvo {

DesktopGuide::DesktopGuide(DesktopSettings* settings, QObject* parent)
    : QObject(parent), settings_(settings) {}

void DesktopGuide::start() {
  if (!settings_ || settings_->guideDone()) return;
  active_ = true;
  phase_ = GuidePhase::Full;
  step_ = 0;
  steps_ = kFullSteps;
  emit changed();
}

Task<> DesktopGuide::next() {
  if (!active_) co_return;
  if (step_ + 1 < steps_) {
    ++step_;
    emit changed();
    co_return;
  }
  co_await finishAndPersist();
}

void DesktopGuide::toBallPhase() {
  if (!active_) return;
  phase_ = GuidePhase::Ball;
  step_ = 0;
  steps_ = kBallSteps;
  emit changed();
}

Task<> DesktopGuide::finishAndPersist() {
  active_ = false;
  step_ = 0;
  emit changed();
  // The settings outlive every view; the guide itself lives as long as the program.
  if (settings_) co_await settings_->setGuideDone();
}

}  // namespace halvo
