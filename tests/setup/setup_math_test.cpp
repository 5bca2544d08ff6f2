#include "setup/core/setup_math.h"

#include <gtest/gtest.h>

#include "setup/core/install_texts.h"
#include "setup/core/setup_log_line.h"

namespace halvo::setup {
namespace {

TEST(SetupWindowMath, DpiScalingAndPercentages) {
  EXPECT_EQ(usableDpi(0), 96);
  EXPECT_EQ(usableDpi(72), 96);
  EXPECT_EQ(usableDpi(481), 96);
  EXPECT_EQ(usableDpi(144), 144);
  EXPECT_EQ(scaleForDpi(520, 144), 780);
  EXPECT_EQ(scaleForDpi(352, 144), 528);
  EXPECT_EQ(scaleForDpi(520, 96), 520);
  EXPECT_EQ(scaleForDpi(13, 120), 16);  // 16.25 rounds down
  EXPECT_EQ(scaleForDpi(14, 120), 18);  // 17.5 rounds up, as MulDiv does
  EXPECT_EQ(fontHeightForPoints(10, 96), -13);
  EXPECT_EQ(fontHeightForPoints(17, 144), -34);

  struct Case {
    double progress;
    int percent, bar;
  };
  const Case cases[] = {{0.0, 0, 0},     {0.004, 0, 1}, {0.5, 50, 228},  {0.995, 100, 453},
                        {1.0, 100, 456}, {-0.3, 0, 0},  {1.7, 100, 456}, {0.0 / 0.0, 0, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(progressPercent(c.progress), c.percent) << c.progress;
    EXPECT_EQ(progressBarWidth(c.progress, 456), c.bar) << c.progress;
  }
}

TEST(SetupUninstallEntry, ValuesBuiltFromTheFolder) {
  EXPECT_EQ(uninstallString(L"D:\\Apps\\禾沃笺匣"), L"\"D:\\Apps\\禾沃笺匣\\Uninstall.exe\"");
  EXPECT_EQ(quietUninstallString(L"D:\\Apps"), L"\"D:\\Apps\\Uninstall.exe\" /S");
  EXPECT_EQ(installDateText(2026, 3, 7), L"20260307");
  EXPECT_EQ(estimatedSizeKiB(0), 0u);
  EXPECT_EQ(estimatedSizeKiB(1023), 0u);
  EXPECT_EQ(estimatedSizeKiB(5 * 1024 + 1000), 5u);
  EXPECT_EQ(estimatedSizeKiB(~uint64_t{0}), 67108864u);
}

TEST(SetupFinishText, NamesTheFolderOnlyWhenThereIsNoShortcut) {
  EXPECT_EQ(finishText(true, true, true, L"D:\\X"), L"安装完成，正在启动 禾沃笺匣…");
  EXPECT_EQ(finishText(false, true, false, L"D:\\X"), L"安装完成");
  EXPECT_EQ(finishText(false, false, true, L"D:\\X"), L"安装完成\u3000已装到 D:\\X");
}

TEST(SetupLogLine, StampedAndAlwaysEndedByALineBreak) {
  EXPECT_EQ(formatLogLine(9, 5, 7, 42, L"argv: silent=1"), L"[09:05:07.042] argv: silent=1\r\n");
  std::wstring line = formatLogLine(23, 59, 59, 999, std::wstring(5000, L'x'));
  EXPECT_EQ(line.size(), kMaxLogLineChars);
  EXPECT_EQ(line.substr(line.size() - 2), L"\r\n");
  EXPECT_EQ(formatLogLine(0, 0, 0, 0, L"a\r\nforged"), L"[00:00:00.000] a  forged\r\n");
}

TEST(SetupSelfDelete, WaitsThenRemovesThePrivateFolderBySystemPaths) {
  auto p = selfDeleteParameters(L"C:\\windows\\system32",
                                L"C:\\Users\\Li\\AppData\\Local\\Temp\\HalvoUninst-0a1b");
  ASSERT_TRUE(p.has_value());
  EXPECT_EQ(*p,
            L"/d /s /c \"\"C:\\windows\\system32\\PING.EXE\" 127.0.0.1 -n 3 >nul & rd /s /q "
            L"\"C:\\Users\\Li\\AppData\\Local\\Temp\\HalvoUninst-0a1b\"\"");
  // A temporary folder whose name cmd.exe would read as syntax gets no command at all.
  for (const wchar_t* folder :
       {L"C:\\Users\\A&B\\Temp\\HalvoUninst-1", L"C:\\Users\\%X%\\Temp\\HalvoUninst-1",
        L"C:\\T\"\\HalvoUninst-1", L"C:\\Users\\A^B\\HalvoUninst-1", L""}) {
    EXPECT_FALSE(selfDeleteParameters(L"C:\\windows\\system32", folder).has_value()) << folder;
  }
}

}  // namespace
}  // namespace halvo::setup
