#include "core/constants/app_constants.h"

#include <cstring>

namespace halvo {

int pointsOf() {
  for (const auto& rule : pointsRules) {
    if (std::strcmp(rule.code, "daily_login") == 0) return rule.points;
  }
  return 0;
}

QString defaultAvatarAssetOf(int id) {
  for (const auto& preset : avatarPresets) {
    if (preset.id == id) return QString::fromUtf8(preset.asset);
  }
  return QString::fromUtf8(avatarPresets[0].asset);
}

}  // namespace halvo
