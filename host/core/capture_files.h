// The rules of capture files that are not OS calls: names, the size limit, the encoding
// choice and the blank test.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "host/core/capture_log.h"
#include "host/core/window_geometry.h"

namespace halvo::host {

inline constexpr int kCaptureMaxSide = 1920;

// "cap_YYYYMMDD_HHMMSS" + extension (".jpg" when empty). When that file exists, "_2", "_3", ...
// go before the extension, so two captures in one second never overwrite each other.
std::string NewCapturePath(const std::string& folder, const LocalTime& time, const std::string& extension,
                           const std::function<bool(const std::string&)>& exists);

// The size a picture is written at: the longer side at most 1920, each side at least 1.
Size ScaledCaptureSize(int width, int height);

// JPEG for paths ending in ".jpg" or ".jpeg" (case-sensitive), PNG otherwise.
bool IsJpegPath(const std::string& path);

// 35 samples (7 columns x 5 rows over the picture); blank when none can be read or none is lit
// (red + green + blue above 24). pixel(x, y) gives 0xRRGGBB, nullopt when unreadable.
bool IsBlankPicture(int width, int height, const std::function<std::optional<uint32_t>(int, int)>& pixel);

}  // namespace halvo::host
