#include "host/core/window_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace halvo::host {

namespace {

constexpr double kBallLargeWorkWidth = 2100, kBallLargeFactor = 1.1;
constexpr double kBallSmallWorkWidth = 1200, kBallSmallFactor = 0.95;
constexpr LogicalSize kNoteSize{400, 560};
constexpr LogicalSize kCaptureSize{520, 680};
constexpr double kCaptureMargin = 24;
constexpr LogicalSize kQuickSize{320, 430};
constexpr double kQuickMargin = 16;
// A panel side only shrinks to the work area when what is left is still usable.
constexpr double kPanelShrinkFloor = 200;

double panelSide(double defaultSide, double workSide, double margin) {
  double candidate = workSide - margin;
  return candidate > kPanelShrinkFloor ? std::min(candidate, defaultSide) : defaultSide;
}

LogicalSize panelSize(LogicalSize defaults, std::optional<LogicalSize> work, double margin) {
  if (!work) return defaults;
  return {panelSide(defaults.width, work->width, margin), panelSide(defaults.height, work->height, margin)};
}

}  // namespace

int toPhysical(double logical, double scale) { return static_cast<int>(std::lround(logical * scale)); }

double toLogical(int physical, double scale) { return physical / scale; }

LogicalSize modeLogicalSize(WindowMode mode, std::optional<LogicalSize> work) {
  using namespace geometry;
  switch (mode) {
    case WindowMode::Ball: {
      double factor = 1.0;
      if (work && work->width > kBallLargeWorkWidth) factor = kBallLargeFactor;
      if (work && work->width < kBallSmallWorkWidth) factor = kBallSmallFactor;
      return {kBallSide * factor, kBallSide * factor};
    }
    case WindowMode::Note:
      return kNoteSize;
    case WindowMode::Full:
      if (!work) return {kInitialWidth, kInitialHeight};
      return {std::min(std::max(work->width, kFullMinWidth), kInitialWidth),
              std::min(std::max(work->height, kFullMinHeight), kInitialHeight)};
    case WindowMode::Capture:
      return panelSize(kCaptureSize, work, kCaptureMargin);
    case WindowMode::Quick:
      return panelSize(kQuickSize, work, kQuickMargin);
    case WindowMode::Unknown:
      break;
  }
  return {kInitialWidth, kInitialHeight};
}

Size modePhysicalSize(WindowMode mode, std::optional<Rect> workArea, double scale) {
  std::optional<LogicalSize> work;
  if (workArea) work = LogicalSize{workArea->width() / scale, workArea->height() / scale};
  LogicalSize logical = modeLogicalSize(mode, work);
  return {toPhysical(logical.width, scale), toPhysical(logical.height, scale)};
}

Size minimumTrackSize(WindowMode mode, double scale) {
  if (mode != WindowMode::Full) return {1, 1};
  return {toPhysical(geometry::kFullMinWidth, scale), toPhysical(geometry::kFullMinHeight, scale)};
}

Rect initialWindowRect(double scale) {
  using namespace geometry;
  int left = static_cast<int>(kInitialX * scale);
  int top = static_cast<int>(kInitialY * scale);
  return {left, top, left + static_cast<int>(kInitialWidth * scale),
          top + static_cast<int>(kInitialHeight * scale)};
}

Rect fitFramed(Rect client, FrameMargins frame, Rect work, Size minimum) {
  // One axis at a time: the client's start and length, the frame before and after it, the work
  // area's start and length.
  auto fit = [](int& start, int& length, int before, int after, int workStart, int workLength, int least) {
    // A window that fits, frame and all, stays where it was asked for.
    if (start - before >= workStart && start + length + after <= workStart + workLength) return;
    const bool centred = std::abs((2 * start + length) - (2 * workStart + workLength)) <= 2;
    const int room = workLength - before - after;
    if (length > room) length = std::max(room, least);
    const int outer = before + length + after;
    int outerStart = start - before;
    if (centred) outerStart = workStart + (workLength - outer) / 2;
    outerStart = std::min(outerStart, workStart + workLength - outer);
    outerStart = std::max(outerStart, workStart);
    start = outerStart + before;
  };
  int x = client.left, width = client.width(), y = client.top, height = client.height();
  fit(x, width, frame.left, frame.right, work.left, work.width(), minimum.width);
  fit(y, height, frame.top, frame.bottom, work.top, work.height(), minimum.height);
  return {x, y, x + width, y + height};
}

}  // namespace halvo::host
