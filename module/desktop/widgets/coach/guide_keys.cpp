#include "desktop/widgets/coach/guide_keys.h"

#include <array>

namespace halvo {

namespace {
std::array<QPointer<QWidget>, 6>& carriers() {
  static std::array<QPointer<QWidget>, 6> views;
  return views;
}
}  // namespace

void setGuideTarget(GuideKey key, QWidget* view) { carriers()[static_cast<size_t>(key)] = view; }

QWidget* guideTarget(GuideKey key) { return carriers()[static_cast<size_t>(key)].data(); }

}  // namespace halvo
