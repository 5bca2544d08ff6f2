#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "host/core/clipboard_watch.h"
#include "host/core/context_watch.h"
#include "tests/host/tray_watches/watch_fixture.h"

namespace halvo::host::test {
namespace {

using channel::List;
using channel::Map;
using channel::Value;

// --- Clipboard -------------------------------------------------------------------------------

class ClipboardWatch : public WatchFixture {
protected:
  ClipboardWatch() {
    attach();
    value("setClipboardWatch", Map{{"value", true}});
  }
  // The user copies; returns what the host reported.
  std::vector<SentEvent> copy(const std::string& text, bool secret = false) {
    platform.clipboard = {text, secret};
    host.OnClipboardUpdate();
    return takeEvents();
  }
};

TEST_F(ClipboardWatch, RepeatsAreSuppressedAndChangesReported) {
  std::string limit(5000, 'a');
  std::string over = limit + "a";
  struct Step {
    std::string text;
    bool reported;
  } steps[] = {{"A", true},   {"A", false},   {"B", true},
               {"A", true},   {over, false},  {"A", false},  // too long: the last text stays "A"
               {limit, true}, {"复制", true}, {"复制", false}};
  for (const Step& s : steps) {
    std::vector<SentEvent> sent = copy(s.text);
    ASSERT_EQ(sent.size(), s.reported ? 1u : 0u) << s.text.substr(0, 8);
    if (s.reported) {
      EXPECT_EQ(sent[0].args, Value(Map{{"text", s.text}}));
    }
  }
}

TEST_F(ClipboardWatch, TheHostsOwnWriteIsSkipped) {
  value("setClipboardText", Map{{"text", "写回"}});
  EXPECT_TRUE(copy("写回").empty());  // the update the write caused
  EXPECT_TRUE(copy("写回").empty());  // the user copies the same text: equals the last
  EXPECT_EQ(copy("别的").size(), 1u);

  // Off and on forgets the last text.
  value("setClipboardWatch", Map{{"value", false}});
  EXPECT_TRUE(copy("别的").empty());  // off: no listener, nothing reported
  value("setClipboardWatch", Map{{"value", true}});
  EXPECT_EQ(copy("别的").size(), 1u);
}

TEST_F(ClipboardWatch, SecretContentIsNeverReported) {
  platform.imagePaths = {"/c/cap_1.jpg"};
  EXPECT_TRUE(copy("hunter2", true).empty());
  EXPECT_TRUE(copy("", true).empty());  // a secret picture is not saved either
  EXPECT_EQ(platform.imageSaves, 0);
  EXPECT_EQ(copy("hunter2").size(), 1u);  // the same text copied openly is news
}

TEST_F(ClipboardWatch, EachImageGivesItsOwnFileAndEvent) {
  platform.imagePaths = {"/c/cap_1.jpg", "/c/cap_2.jpg"};
  std::vector<SentEvent> first = copy("");
  std::vector<SentEvent> second = copy("");
  std::vector<SentEvent> failed = copy("");  // nothing saved: no event
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(first[0].name, "onClipboardImage");
  EXPECT_EQ(first[0].args, Value(Map{{"path", "/c/cap_1.jpg"}}));
  EXPECT_EQ(second[0].args, Value(Map{{"path", "/c/cap_2.jpg"}}));
  EXPECT_TRUE(failed.empty());
}

// The picture is encoded away from the UI thread: a watch turned off meanwhile gets no event,
// and the file written for it is removed (it is ours and nobody will use it).
TEST_F(ClipboardWatch, APictureFinishedAfterTheWatchWentOffIsRemoved) {
  std::filesystem::path folder = std::filesystem::temp_directory_path() / "halvo_clipboard_watch_test";
  std::filesystem::create_directories(folder);
  const std::string late = (folder / "cap_late.jpg").string(), kept = (folder / "cap_kept.jpg").string();
  for (const std::string& p : {late, kept}) std::ofstream(p) << "jpeg";
  platform.imagePaths = {late, kept};
  platform.holdImageSaves = true;
  EXPECT_TRUE(copy("").empty());  // on its way
  value("setClipboardWatch", Map{{"value", false}});
  host.OnClipboardImageSaved(platform.heldImageSaves.at(0));
  EXPECT_TRUE(takeEvents().empty());
  EXPECT_FALSE(std::filesystem::exists(late));
  value("setClipboardWatch", Map{{"value", true}});
  EXPECT_TRUE(copy("").empty());
  host.OnClipboardImageSaved(platform.heldImageSaves.at(1));
  const std::vector<SentEvent> sent = takeEvents();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].args, Value(Map{{"path", kept}}));
  EXPECT_TRUE(std::filesystem::exists(kept));
  std::filesystem::remove_all(folder);
}

TEST(ClipboardWatchOff, StartsOffAndAFailedListenerStaysOff) {
  WatchPlatform platform;
  channel::MessengerPair wires;
  DesktopHost host;
  host.Attach(platform, wires.first());
  EXPECT_FALSE(host.clipboardListenerOn());
  platform.clipboard = {"text", false};
  host.OnClipboardUpdate();
  EXPECT_TRUE(platform.serviceCalls.empty());
}

// A packed bitmap: header, colour table, optional masks, pixels.
std::vector<uint8_t> dib(uint32_t headerSize, int32_t width, int32_t height, uint16_t bits,
                         uint32_t compression, uint32_t coloursUsed, size_t extra) {
  std::vector<uint8_t> block(headerSize + extra, 0);
  auto put32 = [&](size_t at, uint32_t v) { std::memcpy(block.data() + at, &v, 4); };
  auto put16 = [&](size_t at, uint16_t v) { std::memcpy(block.data() + at, &v, 2); };
  put32(0, headerSize);
  put32(4, static_cast<uint32_t>(width));
  put32(8, static_cast<uint32_t>(height));
  put16(12, 1);
  put16(14, bits);
  put32(16, compression);
  put32(32, coloursUsed);
  return block;
}

TEST(ClipboardBitmap, HeadersAreCheckedAgainstTheBlockSize) {
  struct Case {
    const char* label;
    std::vector<uint8_t> block;
    std::optional<size_t> offset;
  } cases[] = {
      {"24-bit 3x2, rows padded to 12", dib(40, 3, 2, 24, 0, 0, 24), 40},
      {"24-bit one byte short", dib(40, 3, 2, 24, 0, 0, 23), std::nullopt},
      {"top-down rows", dib(40, 3, -2, 24, 0, 0, 24), 40},
      {"8-bit: 256 palette entries", dib(40, 4, 1, 8, 0, 0, 1024 + 4), 1064},
      {"8-bit with 16 used colours", dib(40, 4, 1, 8, 0, 16, 64 + 4), 104},
      {"bit fields after a plain header", dib(40, 1, 1, 32, 3, 0, 12 + 4), 52},
      {"bit fields inside a v5 header", dib(124, 1, 1, 32, 3, 0, 4), 124},
      {"colour count beyond any palette", dib(40, 1, 1, 8, 0, 0x40000000, 64), std::nullopt},
      {"dimensions that overflow", dib(40, 0x7FFFFFFF, 0x7FFFFFFF, 32, 0, 0, 64), std::nullopt},
      {"zero width", dib(40, 0, 1, 24, 0, 0, 4), std::nullopt},
      {"run-length compressed", dib(40, 4, 4, 8, 1, 0, 2048), std::nullopt},
      {"odd bit count", dib(40, 4, 4, 7, 0, 0, 2048), std::nullopt},
  };
  for (const Case& c : cases) {
    std::optional<DibHeader> header = ReadDibHeader(c.block.data(), c.block.size());
    ASSERT_TRUE(header) << c.label;
    EXPECT_EQ(DibPixelOffset(*header, c.block.size()), c.offset) << c.label;
  }
  std::vector<uint8_t> lying = dib(40, 1, 1, 24, 0, 0, 4);
  lying[0] = 200;  // announces a header longer than the block
  EXPECT_FALSE(ReadDibHeader(lying.data(), lying.size()));
  EXPECT_FALSE(ReadDibHeader(lying.data(), 39));
}

// --- Foreground and idle ---------------------------------------------------------------------

TEST(ContextRules, AllowListAndIdleSeconds) {
  std::vector<std::string> allow = NormaliseAllowList({"Code", "", "WORD", "微信"});
  EXPECT_EQ(allow, (std::vector<std::string>{"code", "word", "微信"}));
  EXPECT_TRUE(TitleAllowed("Code.exe", allow));
  EXPECT_TRUE(TitleAllowed("WINWORD.EXE", allow));
  EXPECT_FALSE(TitleAllowed("notepad.exe", allow));
  EXPECT_FALSE(TitleAllowed("co", allow));  // an entry longer than the name never matches

  struct Case {
    uint32_t now, last, seconds;
  } cases[] = {
      {160000, 100100, 59},                              // 59.9 s
      {100000, 100000, 0},       {500, 0xFFFFFE0Cu, 1},  // input 500 ms before the wrap, now 500 ms after it
      {30000, 0xFFFF8AD0u, 60},                          // a minute across the wrap
      {0xFFFFFFFFu, 0, 4294967},
  };
  for (const Case& c : cases) EXPECT_EQ(IdleSeconds(c.now, c.last), c.seconds) << c.now << " " << c.last;
}

class ContextWatch : public WatchFixture {
protected:
  ContextWatch() { attach(); }
};

TEST_F(ContextWatch, ForegroundReportsFollowTheTitleRules) {
  value("setContextWatch", Map{{"value", true}, {"titleAllow", List{"code"}}});  // no window in front yet
  struct Step {
    const char* label;
    std::optional<ForegroundWindow> front;
    std::optional<Value> reported;
  } steps[] = {
      {"allowed app with its title", ForegroundWindow{"Code.exe", "main.cpp"},
       Value(Map{{"app", "Code.exe"}, {"title", "main.cpp"}})},
      {"same app, titled: reported again", ForegroundWindow{"Code.exe", "other.cpp"},
       Value(Map{{"app", "Code.exe"}, {"title", "other.cpp"}})},
      {"other app: no title", ForegroundWindow{"notepad.exe", "secret.txt"},
       Value(Map{{"app", "notepad.exe"}, {"title", ""}})},
      {"same app without title: nothing", ForegroundWindow{"notepad.exe", "b.txt"}, std::nullopt},
      {"our own window / nothing in front", std::nullopt, std::nullopt},
      {"process that cannot be queried", ForegroundWindow{"", "x"}, std::nullopt},
  };
  for (const Step& s : steps) {
    platform.foreground = s.front;
    host.OnForegroundChanged();
    std::vector<SentEvent> sent = takeEvents();
    ASSERT_EQ(sent.size(), s.reported ? 1u : 0u) << s.label;
    if (s.reported) {
      EXPECT_EQ(sent[0].name, "onForeground");
      EXPECT_EQ(sent[0].args, *s.reported) << s.label;
    }
  }
  // Off and on again: the first report is always sent.
  value("setContextWatch", Map{{"value", false}});
  platform.foreground = ForegroundWindow{"notepad.exe", "b.txt"};
  host.OnForegroundChanged();
  EXPECT_TRUE(takeEvents().empty());
  value("setContextWatch", Map{{"value", true}});
  EXPECT_EQ(takeEvents().size(), 1u);
}

TEST_F(ContextWatch, TitlesAreCutTo511Units) {
  platform.foreground = ForegroundWindow{"app", std::string(600, 'x')};
  value("setContextWatch", Map{{"value", true}, {"title", true}});
  std::vector<SentEvent> sent = takeEvents();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].args, Value(Map{{"app", "app"}, {"title", std::string(511, 'x')}}));
}

TEST_F(ContextWatch, IdleIsReportedEveryMinuteWhileOn) {
  platform.ticks = InputTicks{0, 0};
  value("setContextWatch", Map{{"value", true}});
  platform.ticks = InputTicks{59900, 0};
  platform.advance(59999);
  EXPECT_TRUE(takeEvents().empty());
  platform.advance(1);
  std::vector<SentEvent> sent = takeEvents();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].name, "onIdle");
  EXPECT_EQ(sent[0].args, Value(Map{{"seconds", 59.0}}));
  platform.ticks.reset();  // cannot be read: no report
  platform.advance(60000);
  EXPECT_TRUE(takeEvents().empty());
  value("setContextWatch", Map{{"value", false}});
  host.OnTimer(TimerId::IdleReport);  // a tick already queued when the watch went off
  EXPECT_TRUE(takeEvents().empty());
}

TEST_F(ContextWatch, AFailedHookIsTriedAgainAndDetachRemovesIt) {
  platform.hookWorks = false;
  value("setContextWatch", Map{{"value", true}});
  platform.hookWorks = true;
  value("setContextWatch", Map{{"value", true}});
  EXPECT_EQ(platform.hooks, 2);  // the failed one counted; the second holds
  value("setContextWatch", Map{{"value", true}});
  EXPECT_EQ(platform.hooks, 2);
  host.Detach();
  EXPECT_EQ(platform.hooks, 1);
  EXPECT_FALSE(platform.timerRunning(TimerId::IdleReport));
}

}  // namespace
}  // namespace halvo::host::test
