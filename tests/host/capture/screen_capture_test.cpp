#include "host/core/screen_capture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "host/core/capture_files.h"
#include "host/core/fs_path.h"

namespace halvo::host::test {
namespace {

// A screen that the test describes: the foreground window, what freezing gives, what the
// picker does, whether writing works. It records what the capture asked of it.
class FakeSource : public CaptureSource {
public:
  ForegroundInfo fg;
  Rect vscreen{-1920, 0, 2560, 1440};
  FreezeReport freezeReport{FreezeStatus::Ok, 1, 1, 0};
  std::function<bool(CapturePicker&)> picker;
  bool writeOk = true;
  bool hostVisible = true;

  std::vector<std::string> calls;
  Rect frozen, written;

  ForegroundInfo foreground() override { return fg; }
  Rect virtualScreen() override { return vscreen; }
  bool hideHostWindow() override {
    calls.push_back("hide");
    return hostVisible;
  }
  void showHostWindow() override { calls.push_back("show"); }
  void settle() override { calls.push_back("settle"); }
  FreezeReport freeze(const Rect& rect, const CaptureLog& log) override {
    frozen = rect;
    if (freezeReport.status == FreezeStatus::Blank) {
      log.Append("route2 DISPLAY dc fail bitblt=1 err=0");
      log.Append("route3 PrintWindow fail ok=1 err=0");
    }
    return freezeReport;
  }
  bool runPicker(CapturePicker& p) override {
    calls.push_back(p.windowMode ? "picker window" : "picker region");
    return picker ? picker(p) : false;
  }
  ForegroundInfo describeWindow(uint64_t id) override {
    ForegroundInfo w;
    w.title = "picked " + std::to_string(id);
    w.app = "Picked.exe";
    return w;
  }
  bool writeImage(const Rect& crop, const std::string& path, bool) override {
    written = crop;
    std::ofstream out(FsPath(path), std::ios::binary);
    out << "image";
    return writeOk;
  }
  void releaseFrame() override { calls.push_back("release"); }
};

class ScreenCaptureTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::random_device rd;
    base_ = std::filesystem::temp_directory_path() / ("halvo_capture_" + std::to_string(rd()));
    folder_ = EnsureCapturesFolder(FsUtf8(base_));
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(base_, ec);
  }
  ScreenCapture make() {
    return ScreenCapture(source_, folder_, [this] { return now_; });
  }
  std::vector<std::string> logLines() const {
    std::ifstream in(FsPath(folder_) / "capture.log");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line.substr(21));  // after the time stamp
    return lines;
  }
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(FsPath(folder_)))
      names.push_back(FsUtf8(e.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
  }

  std::filesystem::path base_;
  std::string folder_;
  FakeSource source_;
  LocalTime now_{2024, 3, 5, 14, 15, 2};
};

TEST_F(ScreenCaptureTest, FullScreenWritesAFileNamedAfterTheTimeAndOneLogLine) {
  source_.fg = {true, false, true, false, Rect{10, 10, 500, 400}, "文档 - 编辑器", "Editor.exe"};
  ScreenCapture capture = make();
  CaptureOutcome out = capture.Capture("full");
  EXPECT_EQ(out.reason, "ok");
  EXPECT_EQ(FsUtf8(FsPath(out.path).filename()), "cap_20240305_141502.jpg");
  EXPECT_EQ(out.windowTitle, "文档 - 编辑器");
  EXPECT_EQ(out.appName, "Editor.exe");
  EXPECT_EQ(source_.frozen, source_.vscreen);
  EXPECT_EQ(source_.written, (Rect{0, 0, 4480, 1440}));
  EXPECT_EQ(source_.calls, (std::vector<std::string>{"hide", "settle", "release", "show"}));
  ASSERT_EQ(logLines().size(), 1u);
  EXPECT_EQ(logLines()[0],
            "mode=full route=1 size=4480x1440 origin=-1920,0 bitblt=1 err=0 reason=ok out=" + out.path);
}

TEST_F(ScreenCaptureTest, TwoCapturesInOneSecondKeepBothFiles) {
  ScreenCapture capture = make();
  std::string first = capture.Capture("full").path;
  std::string second = capture.Capture("full").path;
  EXPECT_NE(first, second);
  EXPECT_EQ(files(), (std::vector<std::string>{"cap_20240305_141502.jpg", "cap_20240305_141502_2.jpg",
                                               "capture.log"}));
}

TEST_F(ScreenCaptureTest, ActiveModeTakesTheForegroundWindowWhenLargeEnough) {
  struct Case {
    ForegroundInfo fg;
    Rect expected;
    std::string title;
  } cases[] = {
      // A window of another program, partly off the screen: clipped to the virtual screen.
      {{true, false, true, false, Rect{2400, 100, 2700, 500}, "t", "a.exe"}, {2400, 100, 2560, 500}, "t"},
      // 40 pixels high: the whole screen, but the window's title.
      {{true, false, true, false, Rect{0, 0, 800, 40}, "thin", "a.exe"}, source_.vscreen, "thin"},
      // The host's own window in front: the whole screen and no title.
      {{true, true, true, false, Rect{0, 0, 800, 600}, "own", "halvo_desk.exe"}, source_.vscreen, ""},
      {{true, false, true, true, Rect{0, 0, 800, 600}, "min", "a.exe"}, source_.vscreen, "min"},
      {{true, false, false, false, Rect{0, 0, 800, 600}, "hidden", "a.exe"}, source_.vscreen, "hidden"},
      {{}, source_.vscreen, ""},
  };
  for (const Case& c : cases) {
    source_.fg = c.fg;
    ScreenCapture capture = make();
    CaptureOutcome out = capture.Capture("active");
    EXPECT_EQ(source_.frozen, c.expected) << c.fg.title;
    EXPECT_EQ(out.windowTitle, c.title);
  }
}

TEST_F(ScreenCaptureTest, ReasonsAndTheirLogLines) {
  ScreenCapture capture = make();
  source_.freezeReport = {FreezeStatus::Blank, 0, 1, 0};
  CaptureOutcome blank = capture.Capture("full");
  EXPECT_EQ(blank.reason, "blank");
  EXPECT_EQ(blank.path, "");

  source_.freezeReport = {FreezeStatus::Ok, 2, 0, 5};
  source_.writeOk = false;
  CaptureOutcome encode = capture.Capture("full");
  EXPECT_EQ(encode.reason, "encode");
  EXPECT_EQ(encode.path, "");

  source_.vscreen = {0, 0, 0, 0};
  EXPECT_EQ(capture.Capture("full").reason, "no_dc");

  std::vector<std::string> lines = logLines();
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "route2 DISPLAY dc fail bitblt=1 err=0");
  EXPECT_EQ(lines[1], "route3 PrintWindow fail ok=1 err=0");
  EXPECT_EQ(lines[2],
            "mode=full route=0 size=4480x1440 origin=-1920,0 bitblt=1 err=0 reason=blank out=(none)");
  EXPECT_EQ(lines[3],
            "mode=full route=2 size=4480x1440 origin=-1920,0 bitblt=0 err=5 reason=encode out=(none)");
  EXPECT_EQ(lines[4], "mode=full route=0 size=0x0 origin=0,0 bitblt=0 err=0 reason=no_dc out=(none)");
  // A failed encode leaves no file behind, not even a partial one.
  EXPECT_EQ(files(), (std::vector<std::string>{"capture.log"}));
}

TEST_F(ScreenCaptureTest, PickerOutcomes) {
  source_.vscreen = {0, 0, 1920, 1080};
  source_.fg = {true, false, true, false, Rect{0, 0, 300, 300}, "front", "front.exe"};
  struct Case {
    std::string mode;
    std::function<bool(CapturePicker&)> picker;
    std::string reason, title;
    Rect written;
    std::string closeLine;
  } cases[] = {
      {"region",
       [](CapturePicker& p) {
         p.cancelled = true;
         return true;
       },
       "cancelled",
       "front",
       {},
       "picker close ok=0 sel=0,0-0,0"},
      {"region",
       [](CapturePicker&) { return false; },
       "cancelled",
       "front",
       {},
       "picker close ok=0 sel=0,0-0,0"},
      {"region",
       [](CapturePicker& p) {
         p.selection = {100, 100, 101, 500};
         p.done = true;
         return true;
       },
       "too_small",
       "front",
       {},
       "picker close ok=1 sel=100,100-101,500"},
      {"region",
       [](CapturePicker& p) {
         p.selection = {100, 200, 700, 600};
         p.done = true;
         return true;
       },
       "ok",
       "front",
       {100, 200, 700, 600},
       "picker close ok=1 sel=100,200-700,600"},
      // A picked window reaching past the screen is cut at the screen's edge.
      {"window",
       [](CapturePicker& p) {
         p.selection = {1800, -20, 2100, 300};
         p.pickedWindow = PickerWindow{7, p.selection};
         p.done = true;
         return true;
       },
       "ok",
       "picked 7",
       {1800, 0, 1920, 300},
       "picker close ok=1 sel=1800,-20-2100,300"},
  };
  for (const Case& c : cases) {
    source_.picker = c.picker;
    source_.written = {};
    std::filesystem::remove(FsPath(folder_) / "capture.log");
    ScreenCapture capture = make();
    CaptureOutcome out = capture.Capture(c.mode);
    EXPECT_EQ(out.reason, c.reason) << c.closeLine;
    EXPECT_EQ(out.windowTitle, c.title);
    EXPECT_EQ(source_.written, c.written);
    std::vector<std::string> lines = logLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "picker open mode=" + c.mode + " freeze=1 vscreen=0,0 1920x1080");
    EXPECT_EQ(lines[1], c.closeLine);
  }
}

TEST_F(ScreenCaptureTest, ACaptureDuringACaptureIsBusy) {
  ScreenCapture capture = make();
  CaptureOutcome inner;
  source_.picker = [&](CapturePicker& p) {
    // The picker dispatches messages; a second captureScreen arrives meanwhile.
    inner = capture.Capture("full");
    p.cancelled = true;
    return true;
  };
  EXPECT_EQ(capture.Capture("region").reason, "cancelled");
  EXPECT_EQ(inner.reason, "busy");
  EXPECT_EQ(inner.path, "");
  EXPECT_EQ(capture.Capture("full").reason, "ok");
}

TEST(CaptureFiles, NamesSizesAndFormats) {
  auto none = [](const std::string&) { return false; };
#ifdef _WIN32
  const std::string sep = "\\";
#else
  const std::string sep = "/";
#endif
  EXPECT_EQ(NewCapturePath("/c", {2024, 3, 5, 14, 15, 2}, "", none), "/c" + sep + "cap_20240305_141502.jpg");
  EXPECT_EQ(NewCapturePath("/c/", {2024, 12, 31, 0, 0, 9}, ".png", none), "/c/cap_20241231_000009.png");

  struct SizeCase {
    Size in, out;
  } sizes[] = {{{2560, 1440}, {1920, 1080}}, {{1000, 3000}, {640, 1920}}, {{1920, 1920}, {1920, 1920}},
               {{3840, 2160}, {1920, 1080}}, {{5000, 1}, {1920, 1}},      {{100, 50}, {100, 50}}};
  for (const SizeCase& c : sizes) EXPECT_EQ(ScaledCaptureSize(c.in.width, c.in.height), c.out);

  for (const char* jpeg : {"a.jpg", "cap.jpeg", "/x/y.jpg"}) EXPECT_TRUE(IsJpegPath(jpeg)) << jpeg;
  for (const char* png : {".jpg", "a.JPG", "a.Jpeg", "a.png", "jpg"}) EXPECT_FALSE(IsJpegPath(png)) << png;
}

TEST(CaptureFiles, BlankTestSamplesThirtyFivePoints) {
  const int w = 1920, h = 1080;
  auto picture = [](std::optional<Point> lit) {
    return [lit](int x, int y) -> std::optional<uint32_t> {
      return lit && lit->x == x && lit->y == y ? 0x0A0A0Bu : 0x080808u;
    };
  };
  EXPECT_TRUE(IsBlankPicture(w, h, picture(std::nullopt)));
  // (3 * 1919) / 6 = 959, (2 * 1079) / 4 = 539: a sample; one lit sample is enough.
  EXPECT_FALSE(IsBlankPicture(w, h, picture(Point{959, 539})));
  EXPECT_TRUE(IsBlankPicture(w, h, picture(Point{960, 539})));
  // 8 + 8 + 8 = 24 is not lit; 25 is.
  EXPECT_TRUE(IsBlankPicture(w, h, [](int, int) { return std::optional<uint32_t>(0x080808); }));
  EXPECT_FALSE(IsBlankPicture(w, h, [](int, int) { return std::optional<uint32_t>(0x080809); }));
  EXPECT_TRUE(IsBlankPicture(w, h, [](int, int) { return std::optional<uint32_t>(); }));
  EXPECT_TRUE(IsBlankPicture(0, h, picture(std::nullopt)));
}

}  // namespace
}  // namespace halvo::host::test
