// The controls the first-run coach marks point at. Each carries one process-wide key: the view
// registers itself under its key when it is built, and the overlays find its rectangle through
// the key alone, never through the layout of the view that holds it.
#pragma once

#include <QPointer>
#include <QWidget>

namespace halvo {

enum class GuideKey { HomeInput, Awareness, MyBags, AllFeatures, DockCollapse, Ball };

inline constexpr GuideKey guideHomeInputKey = GuideKey::HomeInput;  // the letters home's question input
inline constexpr GuideKey guideAwarenessKey = GuideKey::Awareness;  // the trace card's "感知设置" button
inline constexpr GuideKey guideMyBagsKey = GuideKey::MyBags;        // the letter list card's title row
inline constexpr GuideKey guideAllFeaturesKey =
    GuideKey::AllFeatures;  // the side navigation's "全部功能" row
inline constexpr GuideKey guideDockCollapseKey =
    GuideKey::DockCollapse;                               // the dock's collapse-to-ball button
inline constexpr GuideKey guideBallKey = GuideKey::Ball;  // the floating ball

// Marks `view` as the carrier of `key`; the last view set wins, and a view that is deleted
// leaves the key without a carrier.
void setGuideTarget(GuideKey key, QWidget* view);
QWidget* guideTarget(GuideKey key);

}  // namespace halvo
