// The setup window under Wine and Xvfb: the form's controls found by id, typed into and
// clicked; the question when no shortcut is wanted; the folder handed to an elevated
// restart; the uninstall window.
//
// Wine shows no elevation prompt, so "runas" itself is not exercised: the test starts the
// program with the exact parameters the elevated restart passes and checks the form's folder.
#include <gtest/gtest.h>

#include <shlobj.h>

#include <vector>

#include "setup/core/command_line.h"
#include "setup/core/setup_constants.h"
#include "setup/core/utf.h"
#include "tests/setup/wine_setup_support.h"

namespace halvo::setup::wine {
namespace {

struct WindowSearch {
  DWORD pid;
  const wchar_t* cls;
  HWND found;
};

BOOL CALLBACK findWindowOf(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<WindowSearch*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  wchar_t cls[64] = {};
  GetClassNameW(window, cls, 64);
  if ((search->pid == 0 || pid == search->pid) && wcscmp(cls, search->cls) == 0 && IsWindowVisible(window)) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

// A visible top-level window of a class, of one process (or any with pid 0).
HWND waitForWindow(DWORD pid, const wchar_t* cls, DWORD timeoutMs = 20000) {
  WindowSearch search{pid, cls, nullptr};
  waitUntil(
      [&] {
        EnumWindows(findWindowOf, reinterpret_cast<LPARAM>(&search));
        return search.found != nullptr;
      },
      timeoutMs);
  return search.found;
}

// Window texts of another process's controls go by message: GetWindowText and SetWindowText
// do not reach them.
std::wstring textOf(HWND window) {
  wchar_t buffer[1024] = {};
  SendMessageW(window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(buffer));
  return buffer;
}

void type(HWND edit, const std::wstring& text) {
  SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

bool checked(HWND box) { return SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED; }

void click(HWND button) { PostMessageW(button, BM_CLICK, 0, 0); }

class SetupWindow : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    fs::remove_all(testRoot() / L"window");
    setup_ = buildSetup(testRoot() / L"window" / L"setup.exe", {{"data/app", "module"}});
  }
  void SetUp() override {
    resetProductState();
    work_ =
        testRoot() / L"window" / fs::u8path(::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(work_);
    fs::create_directories(work_);
    // Inherited by the setup program and by the host it starts.
    SetEnvironmentVariableW(L"HALVO_STANDIN_MARKER", marker().c_str());
  }
  void TearDown() override {
    if (running_.process) waitExit(running_, 1);
    resetProductState();
  }

  HWND openForm(const std::wstring& arguments) {
    running_ = start(setup_, arguments);
    HWND window = waitForWindow(running_.pid, kInstallerWindowClass);
    if (window) waitUntil([&] { return GetDlgItem(window, 106) != nullptr; }, 5000);
    return window;
  }

  fs::path marker() const { return work_ / L"host-started.txt"; }

  static inline fs::path setup_;
  fs::path work_;
  Started running_;
  SetupLog log_;
};

TEST_F(SetupWindow, FormChecksTheFolderThenInstallsWithTheChosenOptions) {
  const fs::path dir = work_ / L"app";
  HWND window = openForm(L"--dir=" + dir.wstring());
  ASSERT_NE(window, nullptr) << "no install window";
  EXPECT_EQ(textOf(window), std::wstring(kProductName) + L" 安装程序");
  HWND edit = GetDlgItem(window, 101);
  HWND desktop = GetDlgItem(window, 103);
  HWND startMenu = GetDlgItem(window, 104);
  HWND runAfter = GetDlgItem(window, 105);
  HWND install = GetDlgItem(window, 106);
  ASSERT_TRUE(edit && desktop && startMenu && runAfter && install && GetDlgItem(window, 107));
  EXPECT_EQ(textOf(edit), dir.wstring());
  EXPECT_EQ(textOf(GetDlgItem(window, 102)), L"浏览…");
  EXPECT_EQ(textOf(install), L"立即安装");
  EXPECT_TRUE(checked(desktop) && checked(startMenu) && checked(runAfter));

  struct Case {
    std::wstring typed;
    std::wstring message;
  };
  const Case refused[] = {
      {L"", L"FormMessage: [error] 请填写安装位置。"},
      {L"   \t", L"FormMessage: [error] 请填写安装位置。"},
      {L"D:foo", L"FormMessage: [error] 请填写完整路径，例如 D:\\Apps\\禾沃笺匣。"},
      {L"  " + dir.wstring(), L"FormMessage: [error] 请填写完整路径，例如 D:\\Apps\\禾沃笺匣。"},
  };
  for (const Case& c : refused) {
    log_.mark();
    type(edit, c.typed);
    click(install);
    EXPECT_TRUE(waitUntil([&] { return log_.contains(c.message); }, 10000)) << wideToUtf8(c.typed);
  }
  EXPECT_FALSE(fs::exists(dir / kAppExeName));

  type(edit, dir.wstring() + L"\\\\  ");
  click(desktop);
  click(runAfter);
  ASSERT_TRUE(waitUntil([&] { return !checked(desktop) && !checked(runAfter); }, 5000));
  log_.mark();
  click(install);
  EXPECT_EQ(waitExit(running_, 60000), 0);
  EXPECT_TRUE(log_.contains(L"StartInstall: 已确认目录 -> " + dir.wstring()));
  EXPECT_EQ(readBytes(dir / L"data" / L"app"), "module");
  EXPECT_FALSE(fs::exists(shellFolder(CSIDL_DESKTOPDIRECTORY) / kShortcutFileName));
  EXPECT_TRUE(fs::exists(shellFolder(CSIDL_PROGRAMS) / kShortcutFileName));
  EXPECT_EQ(regString(HKEY_CURRENT_USER, kUninstallKey, L"InstallLocation"), dir.wstring());
}

// What a user sees of the form: every control inside the client area (the window is sized from
// it, so a thick frame eats no button) and the texts in a face that has their Chinese glyphs
// (the prefix has no "Microsoft YaHei UI": asking for it alone drew boxes).
TEST_F(SetupWindow, TheFormIsWholeAndItsTextsHaveTheirGlyphs) {
  HWND window = openForm(L"--dir=" + (work_ / L"app").wstring());
  ASSERT_NE(window, nullptr) << "no install window";
  RECT client{};
  GetClientRect(window, &client);
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  for (int id = 101; id <= 107; ++id) {
    HWND c = GetDlgItem(window, id);
    ASSERT_NE(c, nullptr) << id;
    RECT r{};
    GetWindowRect(c, &r);
    EXPECT_GE(r.left - origin.x, 0) << id;
    EXPECT_GE(r.top - origin.y, 0) << id;
    EXPECT_LE(r.right - origin.x, client.right) << id << " cut at the right";
    EXPECT_LE(r.bottom - origin.y, client.bottom) << id << " cut at the bottom";
  }

  std::wstring logged = log_.sinceMark();
  const std::wstring mark = L"SetupWindow: font ";
  size_t at = logged.find(mark);
  ASSERT_NE(at, std::wstring::npos) << "the window names no font";
  std::wstring face = logged.substr(at + mark.size());
  face = face.substr(0, face.find_first_of(L"\r\n"));
  HDC dc = GetDC(nullptr);
  HFONT font = CreateFontW(-14, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH, face.c_str());
  HGDIOBJ old = SelectObject(dc, font);
  for (const std::wstring& text : {std::wstring(kProductName) + L" 安装程序", std::wstring(L"立即安装"),
                                   std::wstring(L"创建开始菜单快捷方式"), std::wstring(L"安装完成后运行")}) {
    std::vector<WORD> glyphs(text.size());
    GetGlyphIndicesW(dc, text.c_str(), static_cast<int>(text.size()), glyphs.data(),
                     GGI_MARK_NONEXISTING_GLYPHS);
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] != L' ')
        EXPECT_NE(glyphs[i], 0xFFFF) << wideToUtf8(face) << " has no glyph for " << wideToUtf8(text);
    }
  }
  SelectObject(dc, old);
  DeleteObject(font);
  ReleaseDC(nullptr, dc);
  click(GetDlgItem(window, 107));
  waitExit(running_, 20000);
}

// The form is no dialog but runs the dialog keys: the focus must start on the default button
// (else Enter and the space bar have nothing to act on), and Esc must do what "取消" does. The keys
// go to the control that holds the focus, as the keyboard would deliver them.
TEST_F(SetupWindow, KeysActAsInADialogFocusOnInstallEscCancelsEnterInstalls) {
  const fs::path dir = work_ / L"app";
  auto focusOf = [](HWND window) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info);
    return info.hwndFocus;
  };
  auto press = [&](HWND window, WPARAM key) {
    HWND focus = focusOf(window);
    PostMessageW(focus ? focus : window, WM_KEYDOWN, key, 1);
    PostMessageW(focus ? focus : window, WM_KEYUP, key, 0xC0000001);
  };

  HWND window = openForm(L"--dir=" + dir.wstring());
  ASSERT_NE(window, nullptr);
  HWND install = GetDlgItem(window, 106);
  EXPECT_TRUE(waitUntil([&] { return focusOf(window) == install; }, 5000)) << "the focus is not on 立即安装";
  press(window, VK_ESCAPE);
  EXPECT_EQ(waitExit(running_, 20000), 0) << "Esc did not leave the form";
  EXPECT_FALSE(fs::exists(dir / kAppExeName));
  EXPECT_FALSE(regKeyExists(HKEY_CURRENT_USER, kUninstallKey));

  window = openForm(L"--dir=" + dir.wstring());
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(waitUntil([&] { return focusOf(window) == GetDlgItem(window, 106); }, 5000));
  press(window, VK_RETURN);
  EXPECT_EQ(waitExit(running_, 60000), 0) << "Enter did not install";
  EXPECT_TRUE(fs::exists(dir / kAppExeName));
}

TEST_F(SetupWindow, NoShortcutQuestionNoKeepsTheFormYesInstallsWithoutShortcuts) {
  const fs::path dir = work_ / L"app";
  HWND window = openForm(L"--dir=" + dir.wstring());
  ASSERT_NE(window, nullptr);
  click(GetDlgItem(window, 103));
  click(GetDlgItem(window, 104));
  log_.mark();
  click(GetDlgItem(window, 106));
  HWND question = waitForWindow(running_.pid, L"#32770");
  ASSERT_NE(question, nullptr) << "no question asked";
  EXPECT_EQ(textOf(question), kProductName);
  click(GetDlgItem(question, IDNO));
  EXPECT_TRUE(waitUntil(
      [&] { return log_.contains(L"FormMessage: 已取消。建议至少勾选「开始菜单快捷方式」。"); }, 10000));
  EXPECT_TRUE(log_.contains(L"StartInstall: 用户放弃「不建快捷方式」的安装"));
  // The write probe made the folder; nothing was installed into it.
  EXPECT_TRUE(fs::exists(dir));
  EXPECT_FALSE(fs::exists(dir / kAppExeName));
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(window, 101)));

  // Asked again and answered Yes: installed without shortcuts, the host still started.
  click(GetDlgItem(window, 106));
  question = waitForWindow(running_.pid, L"#32770");
  ASSERT_NE(question, nullptr) << "no question asked the second time";
  click(GetDlgItem(question, IDYES));
  EXPECT_EQ(waitExit(running_, 60000), 0);
  EXPECT_TRUE(fs::exists(dir / kAppExeName));
  EXPECT_FALSE(fs::exists(shellFolder(CSIDL_DESKTOPDIRECTORY) / kShortcutFileName));
  EXPECT_FALSE(fs::exists(shellFolder(CSIDL_PROGRAMS) / kShortcutFileName));
  EXPECT_TRUE(waitUntil([&] { return !readBytes(marker()).empty(); }, 15000)) << "host not started";
}

TEST_F(SetupWindow, FailedInstallKeepsTheWindowWithItsErrorUntilClosed) {
  const fs::path dir = work_ / L"app";
  fs::path broken = buildSetup(work_ / L"nohost.exe", {{"data/app", "module"}}, false);
  running_ = start(broken, L"--dir=" + dir.wstring());
  HWND window = waitForWindow(running_.pid, kInstallerWindowClass);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(waitUntil([&] { return GetDlgItem(window, 106) != nullptr; }, 5000));
  click(GetDlgItem(window, 106));
  // The failure waits a moment on screen; the window stays afterwards, its form hidden.
  ASSERT_TRUE(
      waitUntil([&] { return log_.contains(L"RunInstaller: 失败 -> 安装结果异常：找不到主程序"); }, 30000));
  Sleep(3500);
  EXPECT_TRUE(IsWindow(window));
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(window, 101)));
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(window, 106)));
  EXPECT_FALSE(fs::exists(dir / L"data" / L"app"));
  EXPECT_FALSE(regKeyExists(HKEY_CURRENT_USER, kUninstallKey));
  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(waitExit(running_, 20000), 1);
}

TEST_F(SetupWindow, ElevatedRestartParametersFillTheFormWithTheFolder) {
  // A drive root as typed ends in a backslash right before the closing quote.
  const fs::path dir = work_ / L"elevated";
  HWND window = openForm(elevatedRestartParameters(dir.wstring() + L"\\"));
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(textOf(GetDlgItem(window, 101)), dir.wstring());
  EXPECT_TRUE(log_.contains(L"dir=[" + dir.wstring() + L"\\]"));
  click(GetDlgItem(window, 107));  // 取消
  EXPECT_EQ(waitExit(running_, 20000), 0);
  EXPECT_FALSE(regKeyExists(HKEY_CURRENT_USER, kUninstallKey));
}

TEST_F(SetupWindow, UninstallShowsItsProgressWindowAndRemovesTheInstall) {
  const fs::path dir = work_ / L"app";
  ASSERT_EQ(run(setup_, L"/S --dir=" + dir.wstring()), 0);
  terminateHosts();
  EXPECT_EQ(run(dir / L"Uninstall.exe", L""), 0);
  HWND window = waitForWindow(0, kUninstallerWindowClass);
  ASSERT_NE(window, nullptr) << "no uninstall window";
  EXPECT_EQ(textOf(window), std::wstring(kProductName) + L" 卸载");
  EXPECT_EQ(GetDlgItem(window, 101), nullptr);
  EXPECT_TRUE(waitUntil([&] { return !IsWindow(window); }, 30000));
  EXPECT_FALSE(fs::exists(dir));
  EXPECT_FALSE(regKeyExists(HKEY_CURRENT_USER, kUninstallKey));
}

}  // namespace
}  // namespace halvo::setup::wine
