// Arithmetic of the setup window and the Uninstall entry, apart from the drawing code.
#pragma once

#include <cstdint>

namespace halvo::setup {

inline constexpr int kBaseDpi = 96;

// A reported DPI outside 96..480 (or none) counts as 96.
int usableDpi(uint32_t reportedDpi);

// A 96-dpi length at dpi, rounded like MulDiv.
int scaleForDpi(int value, int dpi);

// Pixel height of a font of `points` at dpi, negative as font creation expects.
int fontHeightForPoints(int points, int dpi);

double clampProgress(double progress);

// The whole percentage shown beside the bar: 0.995 reads 100.
int progressPercent(double progress);

// Width of the filled part of a bar of trackWidth pixels.
int progressBarWidth(double progress, int trackWidth);

inline constexpr uint64_t kEstimatedSizeCap = 64ull * 1024 * 1024 * 1024;

// The Uninstall entry's EstimatedSize in KiB, capped at 64 GiB.
uint32_t estimatedSizeKiB(uint64_t bytes);

}  // namespace halvo::setup
