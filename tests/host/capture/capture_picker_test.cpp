#include "host/core/capture_picker.h"

#include <gtest/gtest.h>

namespace halvo::host::test {
namespace {

CapturePicker Picker(bool windowMode, int width = 1920, int height = 1080) {
  CapturePicker p;
  p.windowMode = windowMode;
  p.width = width;
  p.height = height;
  return p;
}

// One window of 400 x 300 at (100, 100); nothing anywhere else.
std::optional<PickerWindow> OneWindow(Point p) {
  Rect r{100, 100, 500, 400};
  if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom) return PickerWindow{42, r};
  return std::nullopt;
}

TEST(CapturePickerTest, KeysInBothSelectionKinds) {
  for (bool windowMode : {true, false}) {
    CapturePicker f = Picker(windowMode);
    f.originX = -1920;
    f.OnKey(PickerKey::F);
    EXPECT_TRUE(f.done);
    EXPECT_EQ(f.selection, (Rect{-1920, 0, 0, 1080}));
    EXPECT_FALSE(f.pickedWindow);

    CapturePicker esc = Picker(windowMode);
    esc.OnKey(PickerKey::Escape);
    EXPECT_TRUE(esc.cancelled);

    CapturePicker other = Picker(windowMode);
    EXPECT_FALSE(other.OnKey(PickerKey::Other));
    EXPECT_FALSE(other.finished());
  }
}

TEST(CapturePickerTest, WindowSelectionHoversAndClicks) {
  CapturePicker p = Picker(true);
  p.OnMouseMove({50, 50}, OneWindow);
  EXPECT_EQ(p.selection, (Rect{50, 50, 50, 50}));
  p.OnLeftDown({50, 50}, OneWindow);  // nothing there: the picker stays open
  EXPECT_FALSE(p.finished());

  p.OnMouseMove({200, 200}, OneWindow);
  EXPECT_EQ(p.selection, (Rect{100, 100, 500, 400}));
  p.OnLeftDown({200, 200}, OneWindow);
  EXPECT_TRUE(p.done);
  ASSERT_TRUE(p.pickedWindow);
  EXPECT_EQ(p.pickedWindow->id, 42u);

  // A click without a move before it still finds the window.
  CapturePicker click = Picker(true);
  click.OnLeftDown({300, 300}, OneWindow);
  EXPECT_TRUE(click.done);
}

TEST(CapturePickerTest, RegionDrags) {
  CapturePicker p = Picker(false);
  p.OnLeftDown({300, 300}, OneWindow);
  p.OnMouseMove({292, 700}, OneWindow);  // 8 wide: discarded, picker stays open
  EXPECT_EQ(p.selection, (Rect{292, 300, 300, 700}));
  p.OnLeftUp();
  EXPECT_FALSE(p.finished());
  EXPECT_EQ(p.selection, Rect{});

  p.OnMouseMove({10, 10}, OneWindow);  // no drag: nothing changes
  EXPECT_EQ(p.selection, Rect{});
  p.OnLeftDown({300, 300}, OneWindow);
  p.OnMouseMove({100, 200}, OneWindow);
  p.OnLeftUp();
  EXPECT_TRUE(p.done);
  EXPECT_EQ(p.selection, (Rect{100, 200, 300, 300}));
  EXPECT_FALSE(p.pickedWindow);
}

TEST(CapturePickerTest, SwitchingKindsAndCancellingMidDrag) {
  CapturePicker p = Picker(false);
  p.OnLeftDown({300, 300}, OneWindow);
  p.OnMouseMove({400, 400}, OneWindow);
  EXPECT_FALSE(p.OnKey(PickerKey::R));  // already region selection: nothing
  EXPECT_TRUE(p.dragging);
  EXPECT_TRUE(p.OnKey(PickerKey::W));
  EXPECT_TRUE(p.windowMode);
  EXPECT_FALSE(p.dragging);
  EXPECT_EQ(p.selection, Rect{});

  CapturePicker mid = Picker(false);
  mid.OnLeftDown({300, 300}, OneWindow);
  mid.OnOtherButton();
  EXPECT_TRUE(mid.cancelled);
  EXPECT_FALSE(mid.wantsMouseCapture());
}

TEST(CapturePickerTest, FrameLayout) {
  CapturePicker p = Picker(false);
  PickerLayout empty = LayoutPickerFrame(p);
  EXPECT_EQ(empty.dimBands, (std::vector<Rect>{{0, 0, 1920, 1080}}));
  EXPECT_FALSE(empty.outline);
  EXPECT_EQ(empty.hintBar, (Rect{650, 18, 1270, 52}));
  EXPECT_EQ(empty.hintText, kPickerHintRegion);

  p.selection = {100, 200, 700, 600};
  PickerLayout mid = LayoutPickerFrame(p);
  EXPECT_EQ(mid.dimBands,
            (std::vector<Rect>{
                {0, 0, 1920, 200}, {0, 600, 1920, 1080}, {0, 200, 100, 600}, {700, 200, 1920, 600}}));
  EXPECT_EQ(mid.outline, (Rect{100, 200, 700, 600}));
  EXPECT_EQ(mid.labelBox, (Rect{706, 606, 802, 628}));
  EXPECT_EQ(mid.labelText, "600 x 400");

  // Near the bottom-right corner the label goes above and to the left, inside the picture.
  p.selection = {1500, 900, 1920, 1080};
  PickerLayout corner = LayoutPickerFrame(p);
  EXPECT_EQ(corner.labelBox, (Rect{1818, 872, 1914, 894}));
  EXPECT_EQ(corner.dimBands.size(), 2u);  // top and left only

  CapturePicker narrow = Picker(true, 500, 400);
  PickerLayout bar = LayoutPickerFrame(narrow);
  EXPECT_EQ(bar.hintBar, (Rect{0, 18, 500, 52}));
  EXPECT_EQ(bar.hintText, kPickerHintWindow);
}

}  // namespace
}  // namespace halvo::host::test
