// Runs the real HalvoSetup under Wine against setup programs built around the stand-in host.
//
// What Wine cannot show: the elevation prompt ("runas") and writes to HKEY_LOCAL_MACHINE that
// need administrator rights (Wine's user may write there anyway). The elevated restart is
// covered by its command line instead: the quoting round trip is a unit test, and the window
// test starts the program with exactly those parameters and finds the folder in its form.
#include <gtest/gtest.h>

#include <shlobj.h>

#include <sstream>

#include "setup/core/command_line.h"
#include "setup/core/setup_constants.h"
#include "setup/core/utf.h"
#include "tests/setup/package_test_util.h"
#include "tests/setup/wine_setup_support.h"

namespace halvo::setup::wine {
namespace {

using halvo::setup::testing::entryBytes;
using halvo::setup::testing::payload;
using halvo::setup::testing::payloadHeader;

const std::wstring kAppPaths = kAppPathsKey;
const std::wstring kUninstall = kUninstallKey;

std::string pattern(size_t size, int seed) {
  std::string s(size, '\0');
  uint32_t x = static_cast<uint32_t>(seed) * 2654435761u + 1;
  for (char& c : s) {
    x = x * 1664525u + 1013904223u;
    c = static_cast<char>(x >> 24);
  }
  return s;
}

// What the two test releases put beside the host program.
const Tree& releaseOne() {
  static const Tree tree = {
      {"data/app", pattern((1 << 20) + 4321, 1)},  // larger than one copy chunk
      {"data/flutter_assets/AssetManifest.json", "{\"v\":1}"},
      {"data/only_in_one.txt", "old"},
      {"empty.txt", ""},
  };
  return tree;
}

const Tree& releaseTwo() {
  static const Tree tree = {
      {"data/app", pattern(2 << 20, 2)},
      {"data/flutter_assets/AssetManifest.json", "{\"v\":2}"},
      {"data/version.txt", "2"},
  };
  return tree;
}

// Staging and backup folders of an install are hidden siblings named ".<folder>.new-..." and
// ".<folder>.old-..."; none may be left behind.
int stagingLeftovers(const fs::path& parent) {
  int n = 0;
  for (const auto& entry : fs::directory_iterator(parent)) {
    if (entry.path().filename().wstring().rfind(L".", 0) == 0) ++n;
  }
  return n;
}

std::vector<DWORD> markerPids(const fs::path& marker) {
  std::vector<DWORD> pids;
  std::istringstream in(readBytes(marker));
  for (DWORD pid; in >> pid;) pids.push_back(pid);
  return pids;
}

class SetupFlow : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    fs::remove_all(testRoot() / L"flow");
    fs::create_directories(testRoot() / L"flow");
    setupOne_ = buildSetup(testRoot() / L"flow" / L"setup-1.exe", releaseOne());
    setupTwo_ = buildSetup(testRoot() / L"flow" / L"setup-2.exe", releaseTwo());
  }

  void SetUp() override {
    resetProductState();
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    work_ = testRoot() / L"flow" / fs::u8path(name);
    fs::remove_all(work_);
    fs::create_directories(work_);
    marker_ = work_ / L"host-started.txt";
    // Inherited by the setup program and by the host it starts.
    SetEnvironmentVariableW(L"HALVO_STANDIN_MARKER", marker_.c_str());
  }

  void TearDown() override { resetProductState(); }

  // Installs release one silently into dir and waits for the host it starts.
  DWORD installReleaseOne(const fs::path& dir) {
    size_t before = markerPids(marker_).size();
    EXPECT_EQ(run(setupOne_, L"/S --dir=" + dir.wstring()), 0);
    EXPECT_TRUE(waitUntil([&] { return markerPids(marker_).size() > before; }, 15000)) << "host not started";
    auto pids = markerPids(marker_);
    return pids.empty() ? 0 : pids.back();
  }

  static inline fs::path setupOne_;
  static inline fs::path setupTwo_;
  fs::path work_;
  fs::path marker_;
  SetupLog log_;
};

TEST_F(SetupFlow, SilentInstallWritesFilesRegistryAndShortcutsAndStartsTheHost) {
  const fs::path dir = work_ / L"HalvoSpace" / L"app";
  installReleaseOne(dir);

  EXPECT_TRUE(holdsTree(dir, releaseOne()));
  EXPECT_EQ(readBytes(dir / kAppExeName), readBytes(standinHost()));
  EXPECT_EQ(readBytes(dir / L"Uninstall.exe"), readBytes(setupStub()));
  EXPECT_EQ(stagingLeftovers(dir.parent_path()), 0);

  const std::wstring d = dir.wstring();
  EXPECT_EQ(regString(HKEY_CURRENT_USER, kUninstall, L"DisplayName"), kProductName);
  EXPECT_EQ(regString(HKEY_CURRENT_USER, kUninstall, L"DisplayVersion"), utf8ToWide(HALVO_TEST_VERSION));
  EXPECT_EQ(regString(HKEY_CURRENT_USER, kUninstall, L"DisplayIcon"), d + L"\\" + kAppExeName);
  EXPECT_EQ(regString(HKEY_CURRENT_USER, kUninstall, L"InstallLocation"), d);
  EXPECT_EQ(regString(HKEY_CURRENT_USER, kUninstall, L"UninstallString"), L"\"" + d + L"\\Uninstall.exe\"");
  EXPECT_EQ(regString(HKEY_CURRENT_USER, kUninstall, L"QuietUninstallString"),
            L"\"" + d + L"\\Uninstall.exe\" /S");
  EXPECT_EQ(regString(HKEY_CURRENT_USER, kUninstall, L"Publisher"), kPublisher);
  EXPECT_EQ(regString(HKEY_CURRENT_USER, kUninstall, L"HelpLink"), kProductUrl);
  EXPECT_EQ(regString(HKEY_CURRENT_USER, kUninstall, L"InstallDate").value_or(L"").size(), 8u);
  EXPECT_EQ(regDword(HKEY_CURRENT_USER, kUninstall, L"NoModify"), 1u);
  EXPECT_EQ(regDword(HKEY_CURRENT_USER, kUninstall, L"NoRepair"), 1u);
  EXPECT_GE(regDword(HKEY_CURRENT_USER, kUninstall, L"EstimatedSize").value_or(0), 1024u);
  EXPECT_EQ(regString(HKEY_CURRENT_USER, kAppPaths, nullptr), d + L"\\" + kAppExeName);
  EXPECT_EQ(regString(HKEY_CURRENT_USER, kAppPaths, L"Path"), d + L"\\");
  EXPECT_EQ(regQuery(L"HKCU\\" + kUninstall), 0);
  EXPECT_EQ(regQuery(L"HKCU\\" + kAppPaths), 0);

  for (int csidl : {CSIDL_DESKTOPDIRECTORY, CSIDL_PROGRAMS}) {
    fs::path link = shellFolder(csidl) / kShortcutFileName;
    ASSERT_TRUE(fs::exists(link)) << link;
    EXPECT_TRUE(_wcsicmp(shortcutTarget(link).c_str(), (d + L"\\" + kAppExeName).c_str()) == 0)
        << shortcutTarget(link);
  }
  EXPECT_TRUE(log_.contains(L"RunInstaller: silent=1"));
}

TEST_F(SetupFlow, UpdateClosesTheRunningHostsAndReplacesTheFiles) {
  const fs::path dir = work_ / L"app";
  DWORD started = installReleaseOne(dir);
  ASSERT_TRUE(processAlive(started));
  // A second copy that ignores the close request has to be terminated.
  Started stubborn = start(dir / kAppExeName, L"--ignore-close");
  ASSERT_TRUE(waitUntil([&] { return markerPids(marker_).size() == 2; }, 15000));

  // A program under an earlier executable name is not the host: it is left running even
  // though it holds the same mutex (the waits then count processes only).
  const fs::path legacy = work_ / L"legacy" / L"halvo_desk.exe";
  fs::create_directories(legacy.parent_path());
  fs::copy_file(standinHost(), legacy);
  Started other = start(legacy, L"--ignore-close");
  ASSERT_TRUE(waitUntil([&] { return markerPids(marker_).size() == 3; }, 15000));

  EXPECT_EQ(run(setupTwo_, L"/S --dir=" + dir.wstring()), 0);
  EXPECT_FALSE(processAlive(started));
  EXPECT_FALSE(processAlive(stubborn.pid));
  EXPECT_EQ(waitExit(stubborn, 5000), 0);
  EXPECT_TRUE(processAlive(other.pid));
  TerminateProcess(other.process, 0);
  waitExit(other, 5000);

  EXPECT_TRUE(holdsTree(dir, releaseTwo()));
  EXPECT_FALSE(fs::exists(dir / L"data" / L"only_in_one.txt"));
  EXPECT_FALSE(fs::exists(dir / L"empty.txt"));
  EXPECT_EQ(regString(HKEY_CURRENT_USER, kUninstall, L"InstallLocation"), dir.wstring());
  EXPECT_EQ(stagingLeftovers(work_), 0);
  // The updated host is started again.
  EXPECT_TRUE(waitUntil([&] { return markerPids(marker_).size() == 4; }, 15000));
}

TEST_F(SetupFlow, SilentUpdateWithoutAFolderMovesARegisteredInstallToTheDefault) {
  const fs::path old = work_ / L"elsewhere";
  installReleaseOne(old);
  const fs::path defaultDir = shellFolder(CSIDL_LOCAL_APPDATA) / L"HalvoSpace" / L"app";
  fs::remove_all(defaultDir);

  EXPECT_EQ(run(setupTwo_, L"/S"), 0);
  EXPECT_TRUE(holdsTree(defaultDir, releaseTwo()));
  EXPECT_FALSE(fs::exists(old));
  EXPECT_EQ(regString(HKEY_CURRENT_USER, kUninstall, L"InstallLocation"), defaultDir.wstring());
  terminateHosts();
  fs::remove_all(defaultDir);
}

TEST_F(SetupFlow, UninstallRunsFromAPrivateCopyThatRemovesEverythingAndThenItself) {
  const fs::path productFolder = work_ / L"HalvoSpace";
  const fs::path dir = productFolder / L"app";
  DWORD host = installReleaseOne(dir);
  writeBytes(productFolder / L"captures" / L"cap_20260101_101010.jpg", "jpeg");

  // Read-only files go too.
  SetFileAttributesW((dir / L"data" / L"app").c_str(), FILE_ATTRIBUTE_READONLY);

  log_.mark();
  Started uninstaller = start(dir / L"Uninstall.exe", L"/S");
  const DWORD firstPid = uninstaller.pid;
  EXPECT_EQ(waitExit(uninstaller, 30000), 0);
  ASSERT_TRUE(
      waitUntil([&] { return !fs::exists(dir) && !regKeyExists(HKEY_CURRENT_USER, kUninstall); }, 40000))
      << "install folder or Uninstall entry still there";

  EXPECT_FALSE(processAlive(host));
  EXPECT_FALSE(regKeyExists(HKEY_CURRENT_USER, kAppPaths));
  EXPECT_NE(regQuery(L"HKCU\\" + kUninstall), 0);
  for (int csidl : {CSIDL_DESKTOPDIRECTORY, CSIDL_PROGRAMS}) {
    EXPECT_FALSE(fs::exists(shellFolder(csidl) / kShortcutFileName));
  }
  // Only the install folder goes; the host's own data beside it stays.
  EXPECT_TRUE(fs::exists(productFolder / L"captures" / L"cap_20260101_101010.jpg"));

  // The copy ran from a private folder under the temporary folder, named after the first
  // process, and that folder disappears a few seconds after the copy has ended.
  std::wstring text = log_.sinceMark();
  const std::wstring tag = L"HandOff: 已启动临时副本 -> ";
  size_t at = text.find(tag);
  ASSERT_NE(at, std::wstring::npos) << "no hand-off logged";
  fs::path copy = text.substr(at + tag.size(), text.find(L"\r\n", at) - at - tag.size());
  EXPECT_EQ(copy.filename().wstring(), L"HalvoUninstaller_" + std::to_wstring(firstPid) + L".exe");
  EXPECT_EQ(copy.parent_path().parent_path().wstring() + L"\\", tempFolder().wstring());
  EXPECT_EQ(copy.parent_path().filename().wstring().rfind(kTempCopyFolderPrefix, 0), 0u);
  EXPECT_TRUE(waitUntil([&] { return !fs::exists(copy.parent_path()); }, 30000))
      << copy << " was not removed";
  EXPECT_TRUE(log_.contains(L"RunUninstaller: 完成"));
}

TEST_F(SetupFlow, UninstallThatLeavesFilesBehindSaysWhatRemains) {
  const fs::path dir = work_ / L"app";
  installReleaseOne(dir);
  terminateHosts();
  // A file some other program keeps open cannot be deleted.
  HANDLE held = CreateFileW((dir / L"data" / L"app").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  fs::path uninstaller = work_ / L"bin" / L"Uninstall.exe";
  fs::create_directories(uninstaller.parent_path());
  fs::copy_file(setupStub(), uninstaller);

  log_.mark();
  EXPECT_EQ(run(uninstaller, L"--resumed /S"), 2);
  CloseHandle(held);
  EXPECT_TRUE(log_.contains(L"卸载未完成，仍有文件留在：" + dir.wstring()));
  EXPECT_TRUE(fs::exists(dir / L"data" / L"app"));
  EXPECT_FALSE(fs::exists(dir / L"empty.txt"));
  EXPECT_FALSE(regKeyExists(HKEY_CURRENT_USER, kUninstallKey));
}

TEST_F(SetupFlow, DamagedPackagesFailBeforeAnythingIsTouched) {
  const fs::path dir = work_ / L"app";
  DWORD host = installReleaseOne(dir);
  const std::string good = readBytes(setupOne_);
  const std::string stub = readBytes(setupStub());

  struct Case {
    const wchar_t* name;
    fs::path setup;
    const wchar_t* logged;
  };
  std::string pastPayload = payloadHeader(1) + entryBytes(wideToUtf8(kAppExeName), "MZ");
  pastPayload.resize(pastPayload.size() - 1);
  const Case cases[] = {
      {L"cut-off download", work_ / L"cut.exe", L"安装包数据损坏（找不到内嵌载荷）"},
      {L"no package at all", work_ / L"HalvoSetup.exe", L"安装包数据损坏（找不到内嵌载荷）"},
      {L"entry past the payload", buildRawSetup(work_ / L"past.exe", pastPayload),
       L"安装包数据损坏（文件数据不完整）"},
      {L"path length 0", buildRawSetup(work_ / L"len0.exe", payloadHeader(1) + entryBytes("", "x")),
       L"安装包数据损坏（路径长度非法）"},
      {L"version 2", buildRawSetup(work_ / L"v2.exe", payloadHeader(0, 2)), L"安装包版本不受支持"},
      {L"no host program", buildSetup(work_ / L"nohost.exe", releaseTwo(), false),
       L"安装结果异常：找不到主程序"},
  };
  writeBytes(work_ / L"cut.exe", good.substr(0, good.size() * 3 / 5));
  writeBytes(work_ / L"HalvoSetup.exe", stub);

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log_.mark();
    EXPECT_EQ(run(c.setup, L"/S --dir=" + dir.wstring()), 1);
    EXPECT_TRUE(log_.contains(c.logged)) << "log: " << wideToUtf8(log_.sinceMark());
    EXPECT_TRUE(holdsTree(dir, releaseOne()));
    EXPECT_TRUE(fs::exists(dir / L"Uninstall.exe"));
    EXPECT_TRUE(processAlive(host)) << "the running host was closed for nothing";
    EXPECT_EQ(regString(HKEY_CURRENT_USER, kUninstall, L"InstallLocation"), dir.wstring());
    EXPECT_EQ(stagingLeftovers(work_), 0);
  }
}

TEST_F(SetupFlow, HostileEntriesAreNeverWritten) {
  const fs::path dir = work_ / L"inner" / L"app";
  const std::string host = readBytes(standinHost());
  const char* hostile[] = {"../escape.txt", "a/../../escape2.txt",
                           "/abs.txt",      "C:/halvo-setup-test/drive.txt",
                           "CON.txt",       "trail.",
                           "a:stream",      "sub/./dot.txt",
                           "x|y.txt",       "nul"};
  std::vector<std::pair<std::string, std::string>> entries;
  for (const char* name : hostile) entries.emplace_back(name, "evil");
  entries.emplace_back("sub/ok.txt", "fine");
  entries.emplace_back(wideToUtf8(kAppExeName), host);
  fs::path setup = buildRawSetup(work_ / L"hostile.exe", payload(entries));

  log_.mark();
  EXPECT_EQ(run(setup, L"/S --dir=" + dir.wstring()), 0);
  EXPECT_EQ(readBytes(dir / L"sub" / L"ok.txt"), "fine");
  EXPECT_FALSE(fs::exists(work_ / L"inner" / L"escape.txt"));
  EXPECT_FALSE(fs::exists(work_ / L"escape2.txt"));
  EXPECT_FALSE(fs::exists(L"C:\\abs.txt"));
  EXPECT_FALSE(fs::exists(testRoot() / L"drive.txt"));
  std::wstring text = log_.sinceMark();
  size_t refused = 0;
  for (size_t at = text.find(L"拒绝条目"); at != std::wstring::npos; at = text.find(L"拒绝条目", at + 1))
    ++refused;
  EXPECT_EQ(refused, std::size(hostile));
}

TEST_F(SetupFlow, InstallNeverWritesThroughALinkInTheTarget) {
  // The chosen folder holds other files, so the install goes into its 禾沃笺匣 sub-folder,
  // which already exists and holds a link to a folder outside.
  const fs::path outside = work_ / L"outside";
  const fs::path chosen = work_ / L"apps";
  const fs::path target = chosen / kProductName;
  fs::create_directories(outside);
  fs::create_directories(target);
  writeBytes(chosen / L"other.txt", "other");
  const bool made =
      CreateSymbolicLinkW((target / L"data").c_str(), outside.c_str(),
                          SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
  const DWORD attributes = GetFileAttributesW((target / L"data").c_str());
  if (!made || attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    // Wine 8 makes no link that it reports back as one; on Windows this runs.
    GTEST_SKIP() << "this Wine cannot make directory links";
  }
  log_.mark();
  EXPECT_EQ(run(setupOne_, L"/S --dir=" + chosen.wstring()), 1);
  EXPECT_TRUE(fs::is_empty(outside));
  EXPECT_TRUE(log_.contains(L"无法合并 -> " + (target / L"data").wstring()));
  EXPECT_EQ(readBytes(chosen / L"other.txt"), "other");
  EXPECT_FALSE(regKeyExists(HKEY_CURRENT_USER, kUninstallKey));
}

TEST_F(SetupFlow, UninstallRemovesOnlyAFolderThatHoldsTheProduct) {
  // The uninstaller is started as the temporary copy would be, so it works in place.
  fs::path uninstaller = work_ / L"bin" / L"Uninstall.exe";
  fs::create_directories(uninstaller.parent_path());
  fs::copy_file(setupStub(), uninstaller);
  auto registerLocation = [](const fs::path& folder) {
    HKEY key = nullptr;
    ASSERT_EQ(
        RegCreateKeyExW(HKEY_CURRENT_USER, kUninstallKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
        ERROR_SUCCESS);
    std::wstring value = folder.wstring();
    RegSetValueExW(key, L"InstallLocation", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
  };

  // A folder of the user's own files, registered by mistake or on purpose.
  const fs::path userFiles = work_ / L"documents";
  writeBytes(userFiles / L"keep.txt", "mine");
  registerLocation(userFiles);
  log_.mark();
  EXPECT_EQ(run(uninstaller, L"--resumed /S"), 2);
  EXPECT_EQ(readBytes(userFiles / L"keep.txt"), "mine");
  EXPECT_FALSE(regKeyExists(HKEY_CURRENT_USER, kUninstall));
  EXPECT_TRUE(log_.contains(L"未找到可卸载的程序文件，已跳过删除：" + userFiles.wstring()));

  // A protected shell folder stays even when it holds a file named like the host program.
  const fs::path desktop = shellFolder(CSIDL_DESKTOPDIRECTORY);
  writeBytes(desktop / kAppExeName, "not really");
  writeBytes(desktop / L"note.txt", "mine");
  registerLocation(desktop);
  log_.mark();
  EXPECT_EQ(run(uninstaller, L"--resumed /S"), 2);
  EXPECT_EQ(readBytes(desktop / L"note.txt"), "mine");
  EXPECT_TRUE(log_.contains(L"受保护的系统目录，已跳过删除：" + desktop.wstring()));
  fs::remove(desktop / kAppExeName);
  fs::remove(desktop / L"note.txt");
}

}  // namespace
}  // namespace halvo::setup::wine
