#include "host/core/capture_files.h"

#include <algorithm>
#include <cstdio>

#include "host/core/fs_path.h"

namespace halvo::host {

std::string NewCapturePath(const std::string& folder, const LocalTime& t, const std::string& extension,
                           const std::function<bool(const std::string&)>& exists) {
  const std::string ext = extension.empty() ? ".jpg" : extension;
  char stem[40];
  std::snprintf(stem, sizeof stem, "cap_%04d%02d%02d_%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  std::string base = WithTrailingSeparator(folder);
  std::string path = base + stem + ext;
  for (int n = 2; exists && exists(path); ++n) path = base + stem + "_" + std::to_string(n) + ext;
  return path;
}

Size ScaledCaptureSize(int width, int height) {
  int longer = std::max(width, height);
  if (longer <= kCaptureMaxSide) return {width, height};
  double f = static_cast<double>(kCaptureMaxSide) / longer;
  return {std::max(1, static_cast<int>(width * f)), std::max(1, static_cast<int>(height * f))};
}

bool IsJpegPath(const std::string& path) {
  auto endsWith = [&](const char* tail, size_t n) {
    return path.size() >= 5 && path.size() >= n && path.compare(path.size() - n, n, tail) == 0;
  };
  return endsWith(".jpg", 4) || endsWith(".jpeg", 5);
}

bool IsBlankPicture(int width, int height, const std::function<std::optional<uint32_t>(int, int)>& pixel) {
  if (width <= 0 || height <= 0 || !pixel) return true;
  for (int i = 0; i <= 6; ++i) {
    for (int j = 0; j <= 4; ++j) {
      std::optional<uint32_t> rgb = pixel((i * (width - 1)) / 6, (j * (height - 1)) / 4);
      if (!rgb) continue;
      int sum = ((*rgb >> 16) & 0xFF) + ((*rgb >> 8) & 0xFF) + (*rgb & 0xFF);
      if (sum > 24) return false;
    }
  }
  return true;
}

}  // namespace halvo::host
