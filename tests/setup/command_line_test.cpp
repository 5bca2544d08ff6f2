#include "setup/core/command_line.h"

#include <gtest/gtest.h>

namespace halvo::setup {
namespace {

TEST(SetupSwitches, MatchInAnyCaseAndTheLastFolderWins) {
  struct Case {
    std::vector<std::wstring> args;
    bool silent, resumed, elevated, dirGiven;
    std::wstring dir;
  };
  const Case cases[] = {
      {{}, false, false, false, false, L""},
      {{L"/S"}, true, false, false, false, L""},
      {{L"/s"}, true, false, false, false, L""},
      {{L"-S"}, true, false, false, false, L""},
      {{L"--SILENT"}, true, false, false, false, L""},
      {{L"--Resumed", L"/S"}, true, true, false, false, L""},
      {{L"--DIR=D:/Apps/X/"}, false, false, false, true, L"D:/Apps/X/"},
      {{L"--dir=C:\\a", L"--dir=D:\\b"}, false, false, false, true, L"D:\\b"},
      {{L"--dir="}, false, false, false, true, L""},
      {{L"--elevated", L"--dir=D:\\"}, false, false, true, true, L"D:\\"},
      {{L"-silent", L"/SS", L"dir=C:\\x", L"--resumedx"}, false, false, false, false, L""},
  };
  for (const Case& c : cases) {
    SetupSwitches s = parseSwitches(c.args);
    SCOPED_TRACE(c.args.empty() ? std::wstring(L"(none)") : c.args.front());
    EXPECT_EQ(s.silent, c.silent);
    EXPECT_EQ(s.resumed, c.resumed);
    EXPECT_EQ(s.elevated, c.elevated);
    EXPECT_EQ(s.dirGiven, c.dirGiven);
    EXPECT_EQ(s.dirAsTyped, c.dir);
  }
}

TEST(SetupMode, OnlyTheHandOffOrTheUninstallerNameUninstalls) {
  EXPECT_EQ(chooseMode(false, L"禾沃笺匣-v1.0-安装包.exe"), SetupMode::Install);
  EXPECT_EQ(chooseMode(false, L"HalvoSetup.exe"), SetupMode::Install);
  // A download that lost its package keeps its setup name and must not uninstall.
  EXPECT_EQ(chooseMode(false, L"HalvoSetup (1).exe"), SetupMode::Install);
  EXPECT_EQ(chooseMode(false, L"Uninstall.exe"), SetupMode::Uninstall);
  EXPECT_EQ(chooseMode(false, L"UNINSTALL.EXE"), SetupMode::Uninstall);
  EXPECT_EQ(chooseMode(true, L"HalvoUninstaller_42.exe"), SetupMode::Uninstall);
  EXPECT_EQ(chooseMode(false, L"HalvoUninstaller_42.exe"), SetupMode::Install);
}

TEST(SetupCommandLine, SplitsByTheWindowsRules) {
  struct Case {
    std::wstring line;
    std::vector<std::wstring> args;
  };
  const Case cases[] = {
      {L"/S  --dir=C:\\a", {L"/S", L"--dir=C:\\a"}},
      {L"\"--dir=C:\\Program Files\\x\"", {L"--dir=C:\\Program Files\\x"}},
      {L"--dir=\"C:\\Program Files\\x\" /S", {L"--dir=C:\\Program Files\\x", L"/S"}},
      {L"a\\\\b \\\"c", {L"a\\\\b", L"\"c"}},
      {L"\"a\\\\\" b", {L"a\\", L"b"}},
      // The unescaped form the quoting fixes: the quote after a lone backslash is literal.
      {L"--dir=\"D:\\\" /S", {L"--dir=D:\" /S"}},
      {L"\"\"", {L""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(splitArguments(c.line), c.args);
  }
}

TEST(SetupCommandLine, ElevatedRestartKeepsTheFolderWhole) {
  const std::wstring folders[] = {L"D:\\", L"D:\\Apps\\", L"C:\\Program Files\\禾沃笺匣",
                                  L"\\\\server\\share\\", L"E:\\a b\\\\"};
  for (const std::wstring& dir : folders) {
    SCOPED_TRACE(dir);
    std::vector<std::wstring> args = splitArguments(elevatedRestartParameters(dir) + L" /X");
    ASSERT_EQ(args.size(), 3u);
    SetupSwitches s = parseSwitches(args);
    EXPECT_TRUE(s.elevated);
    EXPECT_EQ(s.dirAsTyped, dir);
    EXPECT_EQ(args[2], L"/X");
  }
  EXPECT_EQ(elevatedRestartParameters(L"D:\\"), L"--elevated --dir=\"D:\\\\\"");
  EXPECT_EQ(elevatedRestartParameters(L"D:\\Apps"), L"--elevated --dir=\"D:\\Apps\"");
}

}  // namespace
}  // namespace halvo::setup
