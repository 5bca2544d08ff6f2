#include "desktop/desktop_constants.h"
#include "desktop/desktop_enums.h"

#include <gtest/gtest.h>

using namespace halvo;

namespace {

TEST(DesktopConstantsTest, ProcessNamesAreNamedAndClassifiedByTheOrderedLists) {
  struct Pretty {
    const char* process;
    const char* pretty;
  } pretty[] = {{"Code.EXE", "Code"}, {".exe", ".exe"}, {"my_tool.exe.bak", "my tool"}, {"vim", "vim"}};
  for (const Pretty& c : pretty) EXPECT_EQ(ContextApp::prettyName(c.process), c.pretty) << c.process;

  struct Category {
    const char* process;
    const char* category;
    ContextIcon icon;
  } categories[] = {
      {"WINWORD.EXE", "写文档", ContextIcon::Description},
      {"vscode.exe", "写代码", ContextIcon::Code},
      {"calc.exe", "其他", ContextIcon::Apps},
      {"cabinet.exe", "写文档", ContextIcon::Description},
      {"optim.exe", "沟通", ContextIcon::ChatBubble},
      {"qqmusic.exe", "影音", ContextIcon::PlayCircle},
      {"League of Legends.exe", "游戏", ContextIcon::SportsEsports},
      {"devecostudio64.exe", "写代码", ContextIcon::Code},
      {"", "其他", ContextIcon::Apps},
  };
  for (const Category& c : categories) {
    const QString category = ContextApp::categoryOf(c.process);
    EXPECT_EQ(category, QString::fromUtf8(c.category)) << c.process;
    EXPECT_EQ(ContextApp::iconOf(category), c.icon) << c.process;
  }
  EXPECT_EQ(contextIconName(ContextApp::iconOf("命令行")), "terminal");
}

TEST(DesktopConstantsTest, LookupsFallBackAsTheTablesSay) {
  EXPECT_STREQ(desktopFontOf("kaiti").key, "kaiti");
  EXPECT_EQ(desktopFontOf("kaiti").family, "KaiTi");
  EXPECT_STREQ(desktopFontOf("comic").key, "system");
  EXPECT_EQ(desktopFontOf("comic").family, std::nullopt);
  EXPECT_EQ(desktopFonts().size(), 6u);

  EXPECT_STREQ(wardrobeOf("  Career ").key, "career");
  // (7 * 31 + 'a') & 0x7FFFFFFF = 314; 314 mod 7 = 6.
  EXPECT_EQ(desktopTextHash("a"), 314u);
  EXPECT_STREQ(wardrobeOf("", "a").key, "meaning");
  EXPECT_EQ(wardrobeOf("unknown").index, static_cast<int>(desktopTextHash("unknown") % 7));
  // The hash folds in 32 bits: long texts never overflow into a negative index.
  const QString longText(500, QChar(0xFFFF));
  EXPECT_LT(wardrobeOf(longText).index, 7);

  ASSERT_NE(homeWidgetMetaOf("todo"), nullptr);
  EXPECT_EQ(homeWidgetMetaOf("todo")->color, QColor(0x8A, 0x9C, 0xC4));
  EXPECT_EQ(homeWidgetMetaOf("story")->emoji, QString::fromUtf8("\xF0\x9F\xAA\x91"));
  EXPECT_EQ(homeWidgetMetaOf("home"), nullptr);
  EXPECT_EQ(homeWidgetMetas().size(), 15u);
}

TEST(DesktopConstantsTest, NamedValuesRoundTripByExactName) {
  for (ShellMode m :
       {ShellMode::Ball, ShellMode::Note, ShellMode::Full, ShellMode::Capture, ShellMode::Quick}) {
    EXPECT_EQ(shellModeFromName(shellModeName(m)), m);
  }
  EXPECT_EQ(shellModeFromName("unknown"), std::nullopt);
  EXPECT_EQ(shellModeFromName("Full"), std::nullopt);
  EXPECT_EQ(captureScopeFromName("window"), CaptureScope::Window);
  EXPECT_EQ(captureKindName(CaptureKind::Ledger), "ledger");
}

}  // namespace
