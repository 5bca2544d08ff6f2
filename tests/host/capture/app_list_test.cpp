#include "host/core/app_list.h"

#include <gtest/gtest.h>

namespace halvo::host::test {
namespace {

TEST(AppListTest, DisplayIconNamesAnExecutable) {
  struct Case {
    const char* icon;
    std::optional<std::string> exe;
  } cases[] = {
      {"C:\\Program Files\\Editor\\EDITOR.EXE,0", "editor.exe"},
      {"\"C:\\Program Files\\Editor\\Editor.exe\",1", "editor.exe"},
      {"\"C:\\Program Files\\Editor\\Editor.exe", "editor.exe"},
      {"C:/tools/app.exe", "app.exe"},
      {"C:\\Program Files\\Editor\\editor.ico", std::nullopt},
      {"editor.exe", std::nullopt},  // no folder at all
      {"C:\\x\\.exe", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ExeFromDisplayIcon(c.icon), c.exe) << c.icon;
}

TEST(AppListTest, ExcludedNamesAreExact) {
  for (const char* n : {"svchost.exe", "registry", "system", "widgetservice.exe", "csrss.exe"})
    EXPECT_TRUE(IsExcludedProcessName(n)) << n;
  for (const char* n : {"SVCHOST.EXE", "svchost", "system.exe", "notepad.exe"})
    EXPECT_FALSE(IsExcludedProcessName(n)) << n;
}

TEST(AppListTest, MergeListsRunningFirstOnceEachInCodeUnitOrder) {
  std::vector<AppCandidate> running, installed;
  AddAppCandidate(running, {"editor.exe", "Editor Pro"});
  AddAppCandidate(running, {"editor.exe", "Second window"});  // two windows of one program
  AddAppCandidate(running, {"svchost.exe", "Host"});
  AddAppCandidate(running, {"notes.exe", ""});  // no description: its file name
  AddAppCandidate(running, {"wechat.exe", "微信"});
  AddAppCandidate(running, {"zed.exe", "apple"});
  AddAppCandidate(installed, {"editor.exe", "Editor (registry)"});
  AddAppCandidate(installed, {"paint.exe", "Paint"});
  AddAppCandidate(installed, {"paint.exe", "Paint (machine)"});  // the current user's came first
  AddAppCandidate(installed, {"lsass.exe", "LSA"});
  AddAppCandidate(installed, {"emoji.exe", "\xF0\x9F\x98\x80 smile"});  // U+1F600: a surrogate pair
  AddAppCandidate(installed, {"private.exe", "\xEE\x80\x80 private"});  // U+E000 sorts after it in UTF-16

  std::vector<AppEntry> merged = MergeAppLists(running, installed);
  std::vector<AppEntry> expected = {
      {"editor.exe", "Editor Pro", "run"},
      {"zed.exe", "apple", "run"},
      {"notes.exe", "notes.exe", "run"},
      {"wechat.exe", "微信", "run"},
      {"paint.exe", "Paint", "inst"},
      {"emoji.exe", "\xF0\x9F\x98\x80 smile", "inst"},
      {"private.exe", "\xEE\x80\x80 private", "inst"},
  };
  ASSERT_EQ(merged.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(merged[i].path, expected[i].path) << i;
    EXPECT_EQ(merged[i].name, expected[i].name) << i;
    EXPECT_EQ(merged[i].kind, expected[i].kind) << i;
  }
}

}  // namespace
}  // namespace halvo::host::test
