#include "setup/core/setup_math.h"

#include <cmath>

namespace halvo::setup {

int usableDpi(uint32_t reportedDpi) {
  if (reportedDpi < 96 || reportedDpi > 480) return kBaseDpi;
  return static_cast<int>(reportedDpi);
}

int scaleForDpi(int value, int dpi) {
  int64_t product = static_cast<int64_t>(value) * dpi;
  int64_t half = kBaseDpi / 2;
  return static_cast<int>(product >= 0 ? (product + half) / kBaseDpi : (product - half) / kBaseDpi);
}

int fontHeightForPoints(int points, int dpi) {
  int64_t product = static_cast<int64_t>(points) * dpi;
  return -static_cast<int>((product + 36) / 72);
}

double clampProgress(double progress) {
  if (!(progress > 0.0)) return 0.0;  // also NaN
  return progress > 1.0 ? 1.0 : progress;
}

int progressPercent(double progress) { return static_cast<int>(clampProgress(progress) * 100.0 + 0.5); }

int progressBarWidth(double progress, int trackWidth) {
  if (trackWidth <= 0) return 0;
  return static_cast<int>(clampProgress(progress) * trackWidth);
}

uint32_t estimatedSizeKiB(uint64_t bytes) {
  if (bytes > kEstimatedSizeCap) bytes = kEstimatedSizeCap;
  return static_cast<uint32_t>(bytes / 1024);
}

}  // namespace halvo::setup
