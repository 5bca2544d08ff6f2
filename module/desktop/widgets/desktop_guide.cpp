#include "desktop/widgets/desktop_guide.h"

#include <QPointer>

#include "desktop/desktop_settings.h"

namespace halvo {

const QList<GuideStep>& DesktopGuide::fullSteps() {
  static const QList<GuideStep> steps{
      {guideHomeInputKey, QStringLiteral("写一件事，求笺匣"), CoachShape::Rect, QStringLiteral("home")},
      {guideAwarenessKey, QStringLiteral("无感化在这调"), CoachShape::Rect, QStringLiteral("home")},
      {guideMyBagsKey, QStringLiteral("回复都在这看"), CoachShape::Rect, QStringLiteral("home")},
      {guideAllFeaturesKey, QStringLiteral("全部功能在这"), CoachShape::Rect},
      {guideDockCollapseKey, QStringLiteral("点这，收成小球"), CoachShape::Round},
  };
  return steps;
}

const QList<GuideStep>& DesktopGuide::ballSteps() {
  static const QList<GuideStep> steps{
      {guideBallKey, QStringLiteral("点一下 · 开列表"), CoachShape::Round},
      {guideBallKey, QStringLiteral("双击 · 截图日记"), CoachShape::Round},
      {guideBallKey, QStringLiteral("右键 · 无感记录"), CoachShape::Round},
      {guideBallKey, QStringLiteral("长按 · 开主界面"), CoachShape::Round},
  };
  return steps;
}

DesktopGuide::DesktopGuide(DesktopSettings* settings, QObject* parent)
    : QObject(parent), settings_(settings) {}

std::optional<GuideStep> DesktopGuide::currentStep() const {
  if (!active_ || index_ < 0 || index_ >= steps_.size()) return std::nullopt;
  return steps_[index_];
}

void DesktopGuide::enter(GuidePhase phase) {
  phase_ = phase;
  steps_ = phase == GuidePhase::Full ? fullSteps() : ballSteps();
  index_ = 0;
  active_ = true;
  emit changed();
}

void DesktopGuide::start() {
  if (!settings_ || settings_->guideDone()) return;
  enter(GuidePhase::Full);
}

Task<> DesktopGuide::next() {
  if (!active_) co_return;
  if (index_ + 1 < steps_.size()) {
    ++index_;
    emit changed();
    co_return;
  }
  co_await finishAndPersist();
}

void DesktopGuide::finish() {
  if (!active_) return;
  active_ = false;
  index_ = 0;
  emit changed();
}

void DesktopGuide::toBallPhase() {
  if (!active_) return;
  enter(GuidePhase::Ball);
}

Task<> DesktopGuide::finishAndPersist() {
  finish();
  // The settings outlive every view; the guide itself lives as long as the program.
  if (settings_) co_await settings_->setGuideDone();
}

}  // namespace halvo
