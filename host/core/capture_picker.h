// The capture picker's rules, without a window: what each key and mouse event does to the
// selection, and where a frame's dimmed bands, outline, size label and hint bar go. The
// Win32 picker window and the Qt overlay feed their events here and draw what Layout says.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/core/window_geometry.h"

namespace halvo::host {

// A top-level window the picker can offer: an opaque handle and its rectangle (screen).
struct PickerWindow {
  uint64_t id = 0;
  Rect rect;
};
// The window under a screen point, the picker itself excluded (TopLevelWindowAt).
using WindowAtPoint = std::function<std::optional<PickerWindow>(Point)>;

// Windows of at most this size in either direction are never offered.
inline constexpr int kPickerMinWindowSide = 16;
// The frame's colours and sizes.
inline constexpr uint32_t kPickerAccentRgb = 0x7A9988;  // outline and size label
inline constexpr uint32_t kPickerHintBarRgb = 0x1C2220;
inline constexpr uint32_t kPickerHintTextRgb = 0xECF1EE;
inline constexpr int kPickerDimAlpha = 120;
inline constexpr int kPickerOutlineWidth = 2;

extern const char* const kPickerHintWindow;
extern const char* const kPickerHintRegion;

enum class PickerKey { Escape, F, R, W, Other };

struct CapturePicker {
  bool windowMode = false;
  bool done = false;
  bool cancelled = false;
  int originX = 0, originY = 0;
  int width = 0, height = 0;
  Rect selection;
  Point dragAnchor;
  bool dragging = false;
  std::optional<PickerWindow> hoverWindow;
  std::optional<PickerWindow> pickedWindow;

  bool finished() const { return done || cancelled; }
  static bool IsEmpty(const Rect& r) { return r.right <= r.left + 1 || r.bottom <= r.top + 1; }

  // Each returns true when the frame must be drawn again. A true finished() afterwards means the
  // window closes. Points are screen points (client point + origin).
  bool OnKey(PickerKey key);
  bool OnMouseMove(Point p, const WindowAtPoint& windowAt);
  bool OnLeftDown(Point p, const WindowAtPoint& windowAt);
  bool OnLeftUp();
  bool OnOtherButton();
  // Whether the picker holds the mouse (a region drag in progress).
  bool wantsMouseCapture() const { return dragging; }
};

// One frame of the picker in client coordinates.
struct PickerLayout {
  std::vector<Rect> dimBands;   // darkened at alpha 120
  std::optional<Rect> outline;  // the selection's client rectangle
  std::optional<Rect> labelBox;
  std::string labelText;  // "W x H"
  Rect hintBar;
  std::string hintText;
};
PickerLayout LayoutPickerFrame(const CapturePicker& picker);

}  // namespace halvo::host
