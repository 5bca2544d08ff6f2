#include "host/core/capture_picker.h"

#include <algorithm>

namespace halvo::host {

const char* const kPickerHintWindow = "点击选中窗口 · F 全屏 · R 自由框选 · 右键/Esc 取消";
const char* const kPickerHintRegion = "拖拽框选区域 · F 全屏 · W 选窗口 · 右键/Esc 取消";

bool CapturePicker::OnKey(PickerKey key) {
  switch (key) {
    case PickerKey::Escape:
      cancelled = true;
      return false;
    case PickerKey::F:
      selection = {originX, originY, originX + width, originY + height};
      pickedWindow.reset();
      done = true;
      return false;
    case PickerKey::R:
    case PickerKey::W: {
      bool toWindow = key == PickerKey::W;
      if (windowMode == toWindow) return false;
      dragging = false;
      windowMode = toWindow;
      hoverWindow.reset();
      pickedWindow.reset();
      selection = {};
      return true;
    }
    case PickerKey::Other:
      return false;
  }
  return false;
}

bool CapturePicker::OnMouseMove(Point p, const WindowAtPoint& windowAt) {
  if (windowMode) {
    hoverWindow = windowAt ? windowAt(p) : std::nullopt;
    selection = hoverWindow ? hoverWindow->rect : Rect{p.x, p.y, p.x, p.y};
    return true;
  }
  if (!dragging) return false;
  selection = {std::min(dragAnchor.x, p.x), std::min(dragAnchor.y, p.y), std::max(dragAnchor.x, p.x),
               std::max(dragAnchor.y, p.y)};
  return true;
}

bool CapturePicker::OnLeftDown(Point p, const WindowAtPoint& windowAt) {
  if (windowMode) {
    if (selection.width() <= 8 && windowAt) {
      if (std::optional<PickerWindow> found = windowAt(p)) {
        hoverWindow = found;
        selection = found->rect;
      }
    }
    if (selection.width() >= 9) {
      pickedWindow = hoverWindow;
      done = true;
    }
    return true;
  }
  dragging = true;
  dragAnchor = p;
  selection = {p.x, p.y, p.x, p.y};
  return true;
}

bool CapturePicker::OnLeftUp() {
  if (windowMode || !dragging) return false;
  dragging = false;
  if (selection.width() <= 8 || selection.height() <= 8) {
    selection = {};
  } else {
    done = true;
  }
  return true;
}

bool CapturePicker::OnOtherButton() {
  dragging = false;
  cancelled = true;
  return false;
}

PickerLayout LayoutPickerFrame(const CapturePicker& p) {
  PickerLayout layout;
  const Rect& s = p.selection;
  if (!CapturePicker::IsEmpty(s)) {
    int l = std::max(0, s.left - p.originX), t = std::max(0, s.top - p.originY);
    int r = std::min(p.width, s.right - p.originX), b = std::min(p.height, s.bottom - p.originY);
    if (t > 0) layout.dimBands.push_back({0, 0, p.width, t});
    if (p.height - b > 0) layout.dimBands.push_back({0, b, p.width, p.height});
    if (l > 0 && b - t > 0) layout.dimBands.push_back({0, t, l, b});
    if (p.width - r > 0 && b - t > 0) layout.dimBands.push_back({r, t, p.width, b});
    layout.outline = Rect{l, t, r, b};
    int boxLeft = r + 102 > p.width ? std::max(0, r - 102) : r + 6;
    int boxTop = b + 28 > p.height ? std::max(0, t - 28) : b + 6;
    layout.labelBox = Rect{boxLeft, boxTop, boxLeft + 96, boxTop + 22};
    layout.labelText = std::to_string(s.width()) + " x " + std::to_string(s.height());
  } else {
    layout.dimBands.push_back({0, 0, p.width, p.height});
  }
  int barWidth = std::min(p.width, 620);
  int barLeft = (p.width - barWidth) / 2;
  layout.hintBar = {barLeft, 18, barLeft + barWidth, 52};
  layout.hintText = p.windowMode ? kPickerHintWindow : kPickerHintRegion;
  return layout;
}

}  // namespace halvo::host
