#include "setup/core/path_rules.h"

#include <gtest/gtest.h>

#include "setup/core/protected_folders.h"

namespace halvo::setup {
namespace {

TEST(SetupPaths, NormaliseAndTrimLikeTheForm) {
  EXPECT_EQ(normalizePath(L"D:/Apps/X/"), L"D:\\Apps\\X");
  EXPECT_EQ(normalizePath(L"D:\\"), L"D:\\");
  EXPECT_EQ(normalizePath(L"D:/"), L"D:\\");
  EXPECT_EQ(normalizePath(L"D:\\Apps\\\\"), L"D:\\Apps");
  EXPECT_EQ(normalizePath(L""), L"");

  EXPECT_EQ(trimFormText(L"D:\\Apps\\  \t"), L"D:\\Apps");
  EXPECT_EQ(trimFormText(L"  D:\\Apps"), L"  D:\\Apps");
  EXPECT_EQ(trimFormText(L"D:\\"), L"D:\\");
  EXPECT_EQ(trimFormText(L"D:\\a//"), L"D:\\a");
}

TEST(SetupPaths, OnlyFullPathsPassTheForm) {
  for (const wchar_t* ok : {L"D:\\", L"D:/Apps", L"c:\\x", L"\\\\server\\share", L"\\\\?\\D:\\x"}) {
    EXPECT_TRUE(isFullInstallPath(ok)) << ok;
  }
  for (const wchar_t* bad :
       {L"", L"D:", L"D:foo", L"  D:\\Apps", L"Apps", L"\\Apps", L"\\\\", L"1:\\x", L":\\x"}) {
    EXPECT_FALSE(isFullInstallPath(bad)) << bad;
  }
}

TEST(SetupPaths, DriveRootsGetTheProductFolder) {
  EXPECT_EQ(withProductFolderIfDriveRoot(L"D:\\"), L"D:\\禾沃笺匣");
  EXPECT_EQ(withProductFolderIfDriveRoot(L"D:/"), L"D:\\禾沃笺匣");
  EXPECT_EQ(withProductFolderIfDriveRoot(L"D:\\Apps\\"), L"D:\\Apps");
  EXPECT_TRUE(isDriveRoot(L"e:/"));
  EXPECT_FALSE(isDriveRoot(L"e:\\x"));
}

TEST(SetupPaths, PartsOfAPath) {
  EXPECT_EQ(fileNameOf(L"C:\\a\\b.exe"), L"b.exe");
  EXPECT_EQ(fileNameOf(L"bin/x.dll"), L"x.dll");
  EXPECT_EQ(fileNameOf(L"x.dll"), L"x.dll");
  EXPECT_EQ(parentOf(L"C:\\a\\b.exe"), L"C:\\a");
  EXPECT_EQ(parentOf(L"C:\\a"), L"C:\\");
  EXPECT_EQ(parentOf(L"x"), L"");
  EXPECT_EQ(joinPath(L"C:\\", L"x"), L"C:\\x");
  EXPECT_EQ(joinPath(L"C:\\a", L"x"), L"C:\\a\\x");
  EXPECT_TRUE(isPathInside(L"c:\\APPS\\x\\y", L"C:\\Apps\\"));
  EXPECT_TRUE(isPathInside(L"C:\\Apps", L"C:\\apps"));
  EXPECT_FALSE(isPathInside(L"C:\\Apps2\\x", L"C:\\Apps"));
}

TEST(SetupEntryGuard, RefusesEveryEntryThatCouldLeaveOrAliasTheFolder) {
  struct Case {
    const wchar_t* raw;
    const wchar_t* safe;  // nullptr: refused
  };
  const Case cases[] = {
      {L"bin/x.dll", L"bin\\x.dll"},
      {L"禾沃笺匣.exe", L"禾沃笺匣.exe"},
      {L"data\\flutter_assets\\a b.txt", L"data\\flutter_assets\\a b.txt"},
      {L".hidden", L".hidden"},
      {L"a..b", L"a..b"},
      {L"console.txt", L"console.txt"},
      {L"COM10", L"COM10"},
      {L"", nullptr},
      {L"/x", nullptr},
      {L"\\x", nullptr},
      {L"C:/x", nullptr},
      {L"C:x", nullptr},
      {L"a:stream", nullptr},
      {L"../x", nullptr},
      {L"a/../../x", nullptr},
      {L"a/./b", nullptr},
      {L"..", nullptr},
      {L"a//b", nullptr},
      {L"a/", nullptr},
      {L"...", nullptr},
      {L" . ", nullptr},
      {L"trail.", nullptr},
      {L"trail ", nullptr},
      {L"dir./x", nullptr},
      {L"a<b", nullptr},
      {L"a>b", nullptr},
      {L"a\"b", nullptr},
      {L"a|b", nullptr},
      {L"a?b", nullptr},
      {L"a*b", nullptr},
      {L"a\tb", nullptr},
      {L"a\x01"
       L"b",
       nullptr},
      {L"CON", nullptr},
      {L"nul.txt", nullptr},
      {L"sub/Aux.dll", nullptr},
      {L"com1", nullptr},
      {L"LPT9.log", nullptr},
      {L"prn .txt", nullptr},
      {L"CONIN$", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.raw);
    std::optional<std::wstring> got = safeEntryPath(c.raw);
    if (c.safe) {
      ASSERT_TRUE(got.has_value());
      EXPECT_EQ(*got, c.safe);
    } else {
      EXPECT_FALSE(got.has_value());
    }
  }
}

TEST(SetupEntryGuard, TargetsStayInsideTheInstallFolder) {
  EXPECT_EQ(entryTarget(L"C:\\App\\", L"bin/x.dll"), std::optional<std::wstring>(L"C:\\App\\bin\\x.dll"));
  EXPECT_EQ(entryTarget(L"D:\\", L"x"), std::optional<std::wstring>(L"D:\\x"));
  EXPECT_FALSE(entryTarget(L"C:\\App", L"../App2/x").has_value());
  EXPECT_FALSE(entryTarget(L"C:\\App", L"C:/App/x").has_value());
}

TEST(SetupProtectedFolders, RootsShellFoldersAndTheirParentsAreRefused) {
  const std::vector<std::wstring> shell = {
      L"C:\\Windows",   L"C:\\Windows\\System32",  L"C:\\Program Files", L"C:\\Users\\Li\\AppData\\Local",
      L"C:\\Users\\Li", L"C:\\Users\\Li\\Desktop", L"D:\\Docs\\Li",      L""};
  for (const wchar_t* p : {L"", L"C:\\", L"D:/", L"d:", L"C:\\windows", L"c:\\program files\\",
                           L"C:/Users/Li/AppData/Local/", L"C:\\USERS\\LI", L"C:\\Users",
                           L"C:\\Users\\Li\\AppData", L"D:\\Docs", L"C:\\Users\\Li\\Desktop\\"}) {
    EXPECT_TRUE(isProtectedFolder(p, shell)) << p;
  }
  for (const wchar_t* p : {L"C:\\Program Files\\X", L"C:\\Users\\Li\\AppData\\Local\\HalvoSpace\\app",
                           L"C:\\Users\\Lin", L"D:\\Docs2", L"E:\\Apps\\禾沃笺匣", L"C:\\Windows2"}) {
    EXPECT_FALSE(isProtectedFolder(p, shell)) << p;
  }
}

}  // namespace
}  // namespace halvo::setup
