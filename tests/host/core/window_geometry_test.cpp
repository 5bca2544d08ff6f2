#include "host/core/window_geometry.h"

#include <gtest/gtest.h>

namespace halvo::host {
namespace {

struct ModeCase {
  const char* label;
  WindowMode mode;
  std::optional<Rect> work;  // physical
  double scale;
  Size expected;  // physical
};

TEST(WindowGeometry, ModeSizesFollowWorkAreaAndScale) {
  const Rect hd{0, 0, 1920, 1040}, laptop{0, 0, 1366, 728}, small{0, 0, 1024, 600}, wide{0, 0, 2560, 1400},
      flat{0, 0, 1920, 220};
  const ModeCase cases[] = {
      {"1920 ball", WindowMode::Ball, hd, 1.0, {72, 72}},
      {"1920 note", WindowMode::Note, hd, 1.0, {400, 560}},
      {"1920 full", WindowMode::Full, hd, 1.0, {1280, 840}},
      {"1920 capture", WindowMode::Capture, hd, 1.0, {520, 680}},
      {"1920 quick", WindowMode::Quick, hd, 1.0, {320, 430}},
      {"1920 unknown", WindowMode::Unknown, hd, 1.0, {1280, 840}},
      // The ball shrinks only below 1200 logical pixels of work width.
      {"1366 ball", WindowMode::Ball, laptop, 1.0, {72, 72}},
      {"1024 ball rounds 68.4", WindowMode::Ball, small, 1.0, {68, 68}},
      {"1366 full clamps height", WindowMode::Full, laptop, 1.0, {1280, 728}},
      {"1366 capture", WindowMode::Capture, laptop, 1.0, {520, 680}},
      {"1366 quick", WindowMode::Quick, laptop, 1.0, {320, 430}},
      {"1024 full keeps minimum height", WindowMode::Full, small, 1.0, {1024, 640}},
      {"1024 capture shrinks height", WindowMode::Capture, small, 1.0, {520, 576}},
      {"1024 quick", WindowMode::Quick, small, 1.0, {320, 430}},
      {"2560 ball grows", WindowMode::Ball, wide, 1.0, {79, 79}},
      {"2560 at 1.25 is 2048 logical", WindowMode::Ball, wide, 1.25, {90, 90}},
      {"220 high keeps capture height", WindowMode::Capture, flat, 1.0, {520, 680}},
      {"no work area: full default", WindowMode::Full, std::nullopt, 1.0, {1280, 840}},
      {"no work area: ball default", WindowMode::Ball, std::nullopt, 1.5, {108, 108}},
      {"1.25 note", WindowMode::Note, hd, 1.25, {500, 700}},
      {"1.5 quick", WindowMode::Quick, Rect{0, 0, 2880, 1560}, 1.5, {480, 645}},
      {"1.5 full 1920 logical", WindowMode::Full, Rect{0, 0, 2880, 1560}, 1.5, {1920, 1260}},
      {"2.0 capture", WindowMode::Capture, Rect{0, 0, 3840, 2080}, 2.0, {1040, 1360}},
      {"2.0 ball 1920 logical", WindowMode::Ball, Rect{0, 0, 3840, 2080}, 2.0, {144, 144}},
      {"2.0 small screen full", WindowMode::Full, Rect{0, 0, 2048, 1200}, 2.0, {2048, 1280}},
  };
  for (const ModeCase& c : cases) {
    EXPECT_EQ(modePhysicalSize(c.mode, c.work, c.scale), c.expected) << c.label;
  }
}

TEST(WindowGeometry, MinimumTrackSizeOnlyInFull) {
  EXPECT_EQ(minimumTrackSize(WindowMode::Full, 1.0), (Size{960, 640}));
  EXPECT_EQ(minimumTrackSize(WindowMode::Full, 1.25), (Size{1200, 800}));
  EXPECT_EQ(minimumTrackSize(WindowMode::Full, 1.5), (Size{1440, 960}));
  for (WindowMode mode :
       {WindowMode::Ball, WindowMode::Note, WindowMode::Capture, WindowMode::Quick, WindowMode::Unknown}) {
    EXPECT_EQ(minimumTrackSize(mode, 2.0), (Size{1, 1})) << modeName(mode);
  }
}

TEST(WindowGeometry, InitialWindowTruncatesTowardZero) {
  EXPECT_EQ(initialWindowRect(1.0), (Rect{60, 60, 1340, 900}));
  EXPECT_EQ(initialWindowRect(1.5), (Rect{90, 90, 90 + 1920, 90 + 1260}));
  // 60 x 1.1 is 66.000...01 in binary floating point: truncated, not rounded up.
  EXPECT_EQ(initialWindowRect(1.1), (Rect{66, 66, 66 + 1408, 66 + 924}));
}

// A framed window asked for as large as the work area (a small screen) comes whole onto it, title
// bar first; one asked for in the middle stays there, frame and all; one that fits is left alone.
TEST(WindowGeometry, AFramedWindowIsFittedFrameAndAllIntoTheWorkArea) {
  const FrameMargins frame{1, 30, 1, 1};
  const Size minimum{960, 640};
  struct Case {
    const char* label;
    Rect client, work, expected;
  } cases[] = {
      {"1366 x 768 below a 28 px panel", Rect{43, 28, 43 + 1280, 768}, Rect{0, 28, 1366, 768},
       Rect{43, 28 + 30, 43 + 1280, 767}},
      {"1280 x 720", Rect{0, 0, 1280, 720}, Rect{0, 0, 1280, 720}, Rect{1, 30, 1279, 719}},
      {"fits: left as it is", Rect{320, 120, 320 + 1280, 120 + 840}, Rect{0, 0, 1920, 1080},
       Rect{320, 120, 320 + 1280, 120 + 840}},
      {"below the screen's top: moved down", Rect{100, 10, 100 + 400, 10 + 300}, Rect{0, 0, 1920, 1080},
       Rect{100, 30, 100 + 400, 30 + 300}},
      {"never below the minimum, title bar kept", Rect{32, 0, 32 + 960, 600}, Rect{0, 0, 1024, 600},
       Rect{32, 30, 32 + 960, 30 + 640}},
  };
  for (const Case& c : cases) EXPECT_EQ(fitFramed(c.client, frame, c.work, minimum), c.expected) << c.label;
}

TEST(WindowGeometry, ModeNamesAreExact) {
  EXPECT_EQ(modeFromName("ball"), WindowMode::Ball);
  EXPECT_EQ(modeFromName("capture"), WindowMode::Capture);
  EXPECT_EQ(modeFromName("Ball"), WindowMode::Unknown);
  EXPECT_EQ(modeFromName("ball "), WindowMode::Unknown);
  EXPECT_EQ(modeFromName(""), WindowMode::Unknown);
  EXPECT_EQ(modeFromName("unknown"), WindowMode::Unknown);
  EXPECT_STREQ(modeName(WindowMode::Unknown), "unknown");
}

}  // namespace
}  // namespace halvo::host
