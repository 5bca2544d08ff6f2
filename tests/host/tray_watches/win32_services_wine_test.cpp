// The Win32 backend's tray, hotkeys and watches under Wine (with Xvfb). Skipped here, and why:
// - Wine delivers no out-of-context foreground event of another process to the hook: with a
//   second program in front, the test posts the message the hook would post and checks what the
//   host reads and reports, and marks the hook's own delivery as skipped;
// - the balloon and the tip are drawn by the shell: only the icon's add and removal are seen.
#include <gtest/gtest.h>

#include <windows.h>
// After windows.h.
#include <shellapi.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/core/clipboard_watch.h"
#include "host/core/hotkeys.h"
#include "host/win32/app_window.h"
#include "host/win32/local_app_data.h"
#include "host/win32/text_conversion.h"
#include "host/win32/win32_clipboard.h"
#include "host/win32/win32_host_platform.h"
#include "tests/host/win32/fake_win32_engine.h"
#include "tests/host/win32/message_pump.h"

namespace halvo::host::test {
namespace {

using channel::Map;
using channel::Value;

// A plain window of the test: another clipboard owner, another window in front.
HWND otherWindow(const wchar_t* title) {
  static bool registered = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"HalvoTestOther";
    return RegisterClassW(&wc) != 0;
  }();
  if (!registered) return nullptr;
  return CreateWindowExW(0, L"HalvoTestOther", title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 100,
                         nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}

void putOnClipboard(HWND owner, const std::wstring& text, const wchar_t* mark = nullptr) {
  ASSERT_TRUE(OpenClipboard(owner));
  EmptyClipboard();
  size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
  memcpy(GlobalLock(memory), text.c_str(), bytes);
  GlobalUnlock(memory);
  SetClipboardData(CF_UNICODETEXT, memory);
  if (mark) {
    HGLOBAL flag = GlobalAlloc(GMEM_MOVEABLE, sizeof(DWORD));
    *static_cast<DWORD*>(GlobalLock(flag)) = 0;
    GlobalUnlock(flag);
    SetClipboardData(RegisterClipboardFormatW(mark), flag);
  }
  CloseClipboard();
}

// A packed bitmap of `height` announced rows, `rows` of them present, in one colour (at 24 bits a
// pixel; at 1, 4 or 8 bits with a colour table of greys), put on the clipboard by `owner` as a
// program does: its own window opens the clipboard and empties it, then hands over a CF_DIB.
// False when the clipboard did not take the block.
bool putBitmapOnClipboard(HWND owner, int width, int height, int rows, int bits = 24) {
  const size_t colours = bits <= 8 ? size_t{1} << bits : 0;
  const size_t stride = ((size_t(width) * size_t(bits) + 31) / 32) * 4;
  const size_t table = colours * sizeof(RGBQUAD);
  const size_t bytes = sizeof(BITMAPINFOHEADER) + table + stride * size_t(rows);
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
  if (!memory) return false;
  auto* block = static_cast<uint8_t*>(GlobalLock(memory));
  auto* header = reinterpret_cast<BITMAPINFOHEADER*>(block);
  header->biSize = sizeof(BITMAPINFOHEADER);
  header->biWidth = width;
  header->biHeight = height;
  header->biPlanes = 1;
  header->biBitCount = WORD(bits);
  header->biCompression = BI_RGB;
  auto* greys = reinterpret_cast<RGBQUAD*>(block + sizeof(BITMAPINFOHEADER));
  for (size_t i = 0; i < colours; ++i) {
    const auto level = BYTE(i * 255 / (colours - 1));
    greys[i] = RGBQUAD{level, level, level, 0};
  }
  uint8_t* pixels = block + sizeof(BITMAPINFOHEADER) + table;
  for (size_t y = 0; y < size_t(rows); ++y) {
    if (bits != 24) {
      std::fill_n(pixels + y * stride, stride, uint8_t(0x5A));
      continue;
    }
    for (int x = 0; x < width; ++x) {
      uint8_t* pixel = pixels + y * stride + size_t(x) * 3;
      pixel[0] = 30;   // blue
      pixel[1] = 30;   // green
      pixel[2] = 220;  // red
    }
  }
  GlobalUnlock(memory);
  EXPECT_TRUE(OpenClipboard(owner));
  EmptyClipboard();
  const bool put = SetClipboardData(CF_DIB, memory) != nullptr;
  CloseClipboard();
  if (!put) GlobalFree(memory);
  return put;
}

std::string captureLog() {
  std::ifstream in(std::filesystem::path(LocalAppDataFolder()) / L"HalvoSpace" / L"captures" / L"capture.log",
                   std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class Win32Services : public ::testing::Test {
protected:
  void create() {
    window = std::make_unique<AppWindow>(engine::EngineProject{}, fakeHooks(&fake));
    ASSERT_TRUE(window->Create(L"", {60, 60}, {400, 300}));
    hwnd = window->WindowHandle();
    fake->app->setMethodCallHandler([this](const channel::MethodCall& call, auto) {
      events.push_back({call.method, call.arguments});
    });
    fake->fakeEngine.frame();
  }
  Value call(const std::string& method, Value args = {}) {
    Value reply;
    fake->app->invokeMethod(method, std::move(args), [&](const channel::MethodReply& r) { reply = r.value; });
    return reply;
  }
  size_t count(const std::string& name) const {
    size_t n = 0;
    for (const auto& e : events) n += e.first == name;
    return n;
  }
  const Value* last(const std::string& name) const {
    for (auto it = events.rbegin(); it != events.rend(); ++it) {
      if (it->first == name) return &it->second;
    }
    return nullptr;
  }

  FakeViewController* fake = nullptr;
  std::unique_ptr<AppWindow> window;
  HWND hwnd = nullptr;
  std::vector<std::pair<std::string, Value>> events;
};

TEST_F(Win32Services, HotkeysRegisterFallBackAndArrive) {
  // Another window holds Ctrl+Alt+S, as another program would.
  HWND holder = otherWindow(L"holder");
  ASSERT_TRUE(RegisterHotKey(holder, 77, MOD_CONTROL | MOD_ALT, 'S'));
  create();
  EXPECT_EQ(call("captureHotkey"), Value(Map{{"id", 3}, {"key", "D"}}));
  EXPECT_NE(captureLog().find("  hotkey registered id=3 note=Ctrl+Alt+Q=1 tipcase=Ctrl+Alt+J=1\n"),
            std::string::npos);
  // Ctrl+Alt+D is ours now: registering it again fails with the system's "already registered".
  EXPECT_FALSE(RegisterHotKey(holder, 78, MOD_CONTROL | MOD_ALT, 'D'));

  // The messages the system sends for the hotkeys become the channel's events.
  for (int id : {kHotkeyNote, kHotkeyCapture, kHotkeyCaptureAlt, kHotkeyTipcase}) {
    SendMessageW(hwnd, WM_HOTKEY, id, 0);
  }
  EXPECT_EQ(count("onHotkey"), 1u);
  EXPECT_EQ(count("onCaptureHotkey"), 1u);  // id 3 only; id 2 is not ours
  EXPECT_EQ(count("onTipcaseHotkey"), 1u);

  window->Destroy();  // lets the hotkeys go
  EXPECT_TRUE(RegisterHotKey(holder, 79, MOD_CONTROL | MOD_ALT, 'Q'));
  UnregisterHotKey(holder, 77);
  UnregisterHotKey(holder, 79);
  DestroyWindow(holder);
}

TEST_F(Win32Services, ClipboardWritesArriveOnceSecretsAndOwnWritesNot) {
  create();
  HWND other = otherWindow(L"clipboard");
  putOnClipboard(other, L"before the watch");
  pump(100);
  EXPECT_EQ(count("onClipboard"), 0u);

  call("setClipboardWatch", Map{{"value", true}});
  putOnClipboard(other, L"来自别处");
  pump(200);
  ASSERT_EQ(count("onClipboard"), 1u);
  EXPECT_EQ(*last("onClipboard"), Value(Map{{"text", "来自别处"}}));
  putOnClipboard(other, L"来自别处");
  putOnClipboard(other, L"hunter2", L"ExcludeClipboardContentFromMonitorProcessing");
  putOnClipboard(other, L"hunter3", L"CanIncludeInClipboardHistory");
  call("setClipboardText", Map{{"text", "写回"}});
  pump(200);
  EXPECT_EQ(count("onClipboard"), 1u);
  putOnClipboard(other, L"又一段");
  pump(200);
  ASSERT_EQ(count("onClipboard"), 2u);
  EXPECT_EQ(*last("onClipboard"), Value(Map{{"text", "又一段"}}));

  // A text past the limit is found too long after the limit's characters, before any of it is
  // converted; one at the limit arrives.
  putOnClipboard(other, std::wstring(30'000'000, L'长'));
  const ClipboardText huge = ReadClipboardText(hwnd);
  EXPECT_TRUE(huge.tooLong);
  EXPECT_TRUE(huge.text.empty());
  pump(200);
  EXPECT_EQ(count("onClipboard"), 2u);
  putOnClipboard(other, std::wstring(kClipboardTextLimit, L'x'));
  pump(200);
  ASSERT_EQ(count("onClipboard"), 3u);
  EXPECT_EQ(*last("onClipboard"), Value(Map{{"text", std::string(kClipboardTextLimit, 'x')}}));
  DestroyWindow(other);
}

TEST_F(Win32Services, CopiedPicturesBecomeCaptureFilesWhenTheirHeaderHolds) {
  create();
  HWND other = otherWindow(L"pictures");
  call("setClipboardWatch", Map{{"value", true}});
  ASSERT_TRUE(putBitmapOnClipboard(other, 40, 30, 30));
  ASSERT_TRUE(pumpUntil([&] { return count("onClipboardImage") == 1; }, 10000));
  std::string path = last("onClipboardImage")->asMap().find("path")->asString();
  EXPECT_NE(path.find("\\HalvoSpace\\captures\\cap_"), std::string::npos) << path;
  EXPECT_EQ(path.substr(path.size() - 4), ".jpg");
  std::error_code ec;
  EXPECT_GT(std::filesystem::file_size(std::filesystem::path(ToUtf16(path)), ec), 100u);

  // A header announcing more rows than the block holds is never drawn.
  ASSERT_TRUE(putBitmapOnClipboard(other, 40, 30000, 30));
  pump(300);
  EXPECT_EQ(count("onClipboardImage"), 1u);
  EXPECT_EQ(call("clipboardImage"), Value(Map{{"path", ""}}));

  // Large pictures are scaled and encoded away from the window's thread, up to the bound of
  // kClipboardPicturePixelLimit (2^26 pixels); one past it is refused from its header, nothing of
  // it drawn: a small copy made after it is the next and only picture saved.
  const struct {
    const char* name;
    int width, height, bits;
    bool kept;
  } sizes[] = {
      {"a 4K screen", 3840, 2160, 24, true},
      {"a 20 MP photo", 5472, 3648, 24, true},
      {"past the bound (one bit a pixel: 8.4 MB holding all it claims)", 8200, 8200, 1, false},
  };
  size_t saved = count("onClipboardImage");
  // Each copy above was taken out of the clipboard to be saved but the one whose header lies.
  int started = int(saved);
  for (const auto& c : sizes) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(uint64_t(c.width) * uint64_t(c.height) <= kClipboardPicturePixelLimit, c.kept);
    ASSERT_TRUE(putBitmapOnClipboard(other, c.width, c.height, c.height, c.bits))
        << "the clipboard did not take it";
    if (!c.kept) {
      pump(500);
      ASSERT_TRUE(putBitmapOnClipboard(other, 40, 30, 30));
    }
    ASSERT_TRUE(pumpUntil([&] { return count("onClipboardImage") > saved; }, 30000)) << "no onClipboardImage";
    pump(300);
    // One picture taken each time: the one kept, or the small one after the one past the bound
    // (whose copy came first: had it been taken, it would be counted by now, encoded or not).
    ++started;
    EXPECT_EQ(window->platform()->clipboardWork().started, started) << "the picture past the bound was taken";
    ASSERT_EQ(count("onClipboardImage"), ++saved);
    const std::filesystem::path file(ToUtf16(last("onClipboardImage")->asMap().find("path")->asString()));
    EXPECT_GT(std::filesystem::file_size(file, ec), c.kept ? 1000u : 100u);
  }
  const Win32HostPlatform::ClipboardWork work = window->platform()->clipboardWork();
  EXPECT_EQ(work.started, started);
  EXPECT_EQ(work.saved, int(saved));
  EXPECT_EQ(work.onWindowThread, 0) << "a picture was encoded on the window's thread";
  DestroyWindow(other);
}

TEST_F(Win32Services, ForegroundReportsTitleAndExecutable) {
  create();
  call("setContextWatch", Map{{"value", true}, {"titleAllow", channel::List{"services"}}});
  HWND front = otherWindow(L"前台窗口");
  SetForegroundWindow(front);
  pump(100);
  events.clear();
  // What the hook posts for a change to another program's window.
  PostMessageW(hwnd, WM_APP + 3, 0, 0);
  pump(100);
  ASSERT_EQ(count("onForeground"), 1u);
  EXPECT_EQ(*last("onForeground"),
            Value(Map{{"app", "host_win32_services_wine_test.exe"}, {"title", "前台窗口"}}));
  // Our own window in front: nothing.
  SetForegroundWindow(hwnd);
  PostMessageW(hwnd, WM_APP + 3, 0, 0);
  pump(100);
  EXPECT_EQ(count("onForeground"), 1u);
  DestroyWindow(front);
}

TEST_F(Win32Services, AnotherProgramInFrontReachesTheHook) {
  create();
  call("setContextWatch", Map{{"value", true}, {"title", true}});
  events.clear();
  // The helper sits beside the test executable.
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring helper = std::filesystem::path(self).replace_filename(L"fake_front_win.exe").wstring();
  std::wstring command = L"\"" + helper + L"\" 别的程序";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  AllowSetForegroundWindow(ASFW_ANY);
  ASSERT_TRUE(CreateProcessW(helper.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                             &startup, &process));
  // The helper takes the foreground itself; the hook reports it to the host.
  DWORD end = GetTickCount() + 4000;
  auto helperInFront = [&] {
    DWORD pid = 0;
    GetWindowThreadProcessId(GetForegroundWindow(), &pid);
    return pid == process.dwProcessId;
  };
  while (count("onForeground") == 0 && static_cast<LONG>(end - GetTickCount()) > 0) pump(50);
  bool hookDelivered = count("onForeground") == 1;
  if (!hookDelivered && helperInFront()) {
    // What the hook would have posted: the report reads the other process's name and title.
    PostMessageW(hwnd, WM_APP + 3, 0, 0);
    pump(200);
  }
  TerminateProcess(process.hProcess, 0);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  ASSERT_EQ(count("onForeground"), 1u);
  EXPECT_EQ(*last("onForeground"), Value(Map{{"app", "fake_front_win.exe"}, {"title", "别的程序"}}));
  if (!hookDelivered) {
    GTEST_SKIP() << "Wine sends out-of-context EVENT_SYSTEM_FOREGROUND events of other processes to no "
                    "hook; the report itself was checked through the hook's message";
  }
}

TEST_F(Win32Services, IdleComesFromTheLastInput) {
  create();
  call("setContextWatch", Map{{"value", true}});
  INPUT key[2]{};
  key[0].type = key[1].type = INPUT_KEYBOARD;
  key[0].ki.wVk = key[1].ki.wVk = VK_SHIFT;
  key[1].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(2, key, sizeof(INPUT));
  pump(50);
  SendMessageW(hwnd, WM_TIMER, static_cast<WPARAM>(TimerId::IdleReport), 0);
  const Value* idle = last("onIdle");
  ASSERT_TRUE(idle);
  double seconds = idle->asMap().find("seconds")->toDouble(-1);
  EXPECT_GE(seconds, 0.0);
  EXPECT_LE(seconds, 5.0);
}

// The menu runs modally; this closes it from inside its own loop, as a user's input would.
enum class MenuAct { ClickElsewhere, ChooseFirst, ChooseLast } menuAct;
void CALLBACK actOnMenu(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  if (menuAct == MenuAct::ClickElsewhere) {
    INPUT click[3]{};
    click[0].type = click[1].type = click[2].type = INPUT_MOUSE;
    click[0].mi.dx = 65535;  // the far corner of the screen
    click[0].mi.dy = 65535;
    click[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    click[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    click[2].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(3, click, sizeof(INPUT));
  } else {
    INPUT keys[4]{};
    for (INPUT& k : keys) k.type = INPUT_KEYBOARD;
    // From the top, down is the first entry and up wraps to the last.
    keys[0].ki.wVk = keys[1].ki.wVk = menuAct == MenuAct::ChooseFirst ? VK_DOWN : VK_UP;
    keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
    keys[2].ki.wVk = keys[3].ki.wVk = VK_RETURN;
    keys[3].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(4, keys, sizeof(INPUT));
  }
  // Should input not reach the menu, it is ended all the same so the test cannot hang.
  SetTimer(nullptr, 0, 2000, [](HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    EndMenu();
  });
}

// Whether the shell knows icon 1 of the window (a change to a missing icon fails).
bool trayIconExists(HWND window) {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof(data);
  data.hWnd = window;
  data.uID = 1;
  return Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
}

TEST_F(Win32Services, TrayIconAndItsMenu) {
  create();
  EXPECT_TRUE(trayIconExists(hwnd));
  call("updateTrayMenu",
       Map{{"items", channel::List{Map{{"id", "open"}, {"label", "打开主界面"}}, Map{{"separator", true}},
                                   Map{{"id", "quit"}, {"label", "完全退出"}}}}});
  // Left button: open.
  SendMessageW(hwnd, WM_APP + 1, 0, MAKELPARAM(WM_LBUTTONUP, 0));
  EXPECT_EQ(*last("onTray"), Value(Map{{"action", "open"}}));

  menuAct = MenuAct::ClickElsewhere;
  SetTimer(nullptr, 0, 300, actOnMenu);
  DWORD opened = GetTickCount();
  SendMessageW(hwnd, WM_APP + 1, 0, MAKELPARAM(WM_RBUTTONUP, 0));
  EXPECT_EQ(count("onTray"), 1u);  // dismissed: nothing
  EXPECT_LT(GetTickCount() - opened, 1500u) << "the click did not close the menu";

  menuAct = MenuAct::ChooseLast;
  SetTimer(nullptr, 0, 300, actOnMenu);
  SendMessageW(hwnd, WM_APP + 1, 0, MAKELPARAM(WM_CONTEXTMENU, 0));
  pump(100);
  ASSERT_EQ(count("onTray"), 2u);
  EXPECT_EQ(*last("onTray"), Value(Map{{"action", "quit"}}));

  // Explorer restarts: its icons are gone, and it tells every top-level window once it is back.
  NOTIFYICONDATAW icon{};
  icon.cbSize = sizeof(icon);
  icon.hWnd = hwnd;
  icon.uID = 1;
  ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &icon));
  ASSERT_FALSE(trayIconExists(hwnd));
  const UINT taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
  ASSERT_NE(taskbarCreated, 0u);
  SendMessageW(hwnd, taskbarCreated, 0, 0);
  EXPECT_TRUE(trayIconExists(hwnd)) << "the icon did not come back with the notification area";
  // Told again while the icon is there (a change of the display's scale sends it too): still one
  // icon, which goes with the window.
  SendMessageW(hwnd, taskbarCreated, 0, 0);
  EXPECT_TRUE(trayIconExists(hwnd));

  HWND gone = hwnd;
  window->Destroy();
  EXPECT_FALSE(trayIconExists(gone));
}

// The full window minimised (its taskbar button, or Win+M): the tray's click and its menu's
// "打开主界面" bring it back. The app answers the tray's open for a full window already current by
// asking for the full mode again, then for the window to show and take the focus: the mode
// placed again alone shows a minimised window, and so do the show and the focus.
TEST_F(Win32Services, TheTraysOpenBringsAMinimisedFullWindowBack) {
  create();
  call("updateTrayMenu",
       Map{{"items", channel::List{Map{{"id", "open"}, {"label", "打开主界面"}}, Map{{"separator", true}},
                                   Map{{"id", "quit"}, {"label", "完全退出"}}}}});
  call("setMode", Map{{"mode", "full"}});
  pump(50);
  ASSERT_TRUE(IsWindowVisible(hwnd));
  RECT full{};
  GetWindowRect(hwnd, &full);
  struct Case {
    const char* how;
    LPARAM notice;
    bool menu;
    bool showAndFocus;  // the app's answer goes on after the mode
  } cases[] = {{"a click on the icon, the mode alone", MAKELPARAM(WM_LBUTTONUP, 0), false, false},
               {"a click on the icon", MAKELPARAM(WM_LBUTTONUP, 0), false, true},
               {"打开主界面 in its menu", MAKELPARAM(WM_RBUTTONUP, 0), true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    ShowWindow(hwnd, SW_MINIMIZE);
    pump(50);
    ASSERT_TRUE(IsIconic(hwnd));
    const size_t opens = count("onTray");
    if (c.menu) {
      menuAct = MenuAct::ChooseFirst;
      SetTimer(nullptr, 0, 300, actOnMenu);
    }
    SendMessageW(hwnd, WM_HOST_TRAY, 0, c.notice);
    pump(100);
    ASSERT_EQ(count("onTray"), opens + 1);
    ASSERT_EQ(*last("onTray"), Value(Map{{"action", "open"}}));
    call("setMode", Map{{"mode", "full"}});
    if (c.showAndFocus) {
      call("setVisible", Map{{"visible", true}});
      call("focusWindow");
    }
    pump(100);
    EXPECT_FALSE(IsIconic(hwnd));
    EXPECT_TRUE(IsWindowVisible(hwnd));
    RECT back{};
    GetWindowRect(hwnd, &back);
    EXPECT_EQ(back.right - back.left, full.right - full.left);
    EXPECT_EQ(back.bottom - back.top, full.bottom - full.top);
  }
}

// `c` drawn alone with `font` on a white 48 x 48 bitmap, as the system draws menu text.
std::vector<uint32_t> drawnAlone(HFONT font, wchar_t c) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = 48;
  info.bmiHeader.biHeight = -48;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
  HGDIOBJ oldFont = SelectObject(dc, font);
  RECT all{0, 0, 48, 48};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkMode(dc, TRANSPARENT);
  TextOutW(dc, 8, 8, &c, 1);
  GdiFlush();
  std::vector<uint32_t> pixels(static_cast<const uint32_t*>(bits),
                               static_cast<const uint32_t*>(bits) + 48 * 48);
  SelectObject(dc, oldFont);
  SelectObject(dc, oldBitmap);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return pixels;
}

// The system draws the tray menu (and message boxes) with its menu (message) font, and the
// balloons of the notification area with its status font, the title in bold; a character that
// font and its linked fonts lack comes out as the font's missing-glyph box, without any error.
// Each character the program shows there must differ from that box: the drawing of a code point
// no font has (U+0378).
TEST(Win32TrayMenuText, ChineseItemsAreDrawnWithRealGlyphs) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0));
  LOGFONTW boldStatus = metrics.lfStatusFont;
  boldStatus.lfWeight = FW_BOLD;
  struct Case {
    const char* name;
    LOGFONTW logFont;
    std::wstring text;
  };
  const Case cases[] = {
      {"menu", metrics.lfMenuFont, L"打开主界面速记截屏日记完全退出检查更新…"},
      {"message box", metrics.lfMessageFont, L"打开主界面速记截屏日记完全退出"},
      {"balloon title", boldStatus, L"检查更新截屏失败"},
      {"balloon text", metrics.lfStatusFont, L"已经是最新版本（v1.0.0）"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HFONT font = CreateFontIndirectW(&c.logFont);
    ASSERT_NE(font, nullptr);
    const std::vector<uint32_t> box = drawnAlone(font, 0x0378);
    const std::vector<uint32_t> blank(box.size(), 0x00FFFFFFu);
    ASSERT_NE(box, blank) << "the " << c.name << " font draws nothing for a missing character";
    int boxes = 0;
    for (wchar_t ch : c.text) boxes += drawnAlone(font, ch) == box;
    EXPECT_EQ(boxes, 0) << "the " << c.name << " font draws " << boxes << " characters as boxes";
    DeleteObject(font);
  }
}

// Qt takes a font whose character map it can read for an outline font and asks for its outline
// metrics; a font that answers the one and not the other (under Wine, a colour font made of
// embedded bitmaps, or a replacement name for a CFF font) crashed the program while it shaped
// text. No font the system lists may be such a font, the emoji fonts the program names included.
int CALLBACK noteUnreadableFont(const LOGFONTW* listed, const TEXTMETRICW*, DWORD, LPARAM context) {
  auto* found = reinterpret_cast<std::vector<std::wstring>*>(context);
  if (listed->lfFaceName[0] == L'@') return 1;
  LOGFONTW wanted = *listed;
  wanted.lfHeight = -16;
  wanted.lfWidth = 0;
  HDC dc = CreateCompatibleDC(nullptr);
  HFONT font = CreateFontIndirectW(&wanted);
  HGDIOBJ old = SelectObject(dc, font);
  const DWORD cmap = GetFontData(dc, 0x70616D63 /* "cmap" */, 0, nullptr, 0);
  if (cmap != GDI_ERROR && GetOutlineTextMetricsW(dc, 0, nullptr) == 0) {
    const std::wstring face = listed->lfFaceName;
    if (std::find(found->begin(), found->end(), face) == found->end()) found->push_back(face);
  }
  SelectObject(dc, old);
  DeleteObject(font);
  DeleteDC(dc);
  return 1;
}

TEST(Win32SystemFonts, EveryListedFontHasOutlineMetricsAndTheEmojiFontsAreThere) {
  std::vector<std::wstring> unreadable;
  HDC dc = CreateCompatibleDC(nullptr);
  LOGFONTW all{};
  all.lfCharSet = DEFAULT_CHARSET;
  EnumFontFamiliesExW(dc, &all, noteUnreadableFont, reinterpret_cast<LPARAM>(&unreadable), 0);
  // The emoji fonts the program names on Windows are there, as on Windows.
  for (const wchar_t* named : {L"Segoe UI Emoji", L"Segoe UI Symbol"}) {
    LOGFONTW one{};
    one.lfCharSet = DEFAULT_CHARSET;
    wcscpy(one.lfFaceName, named);
    EnumFontFamiliesExW(dc, &one, noteUnreadableFont, reinterpret_cast<LPARAM>(&unreadable), 0);
    const bool listed =
        EnumFontFamiliesExW(
            dc, &one, [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM) { return 0; }, 0, 0) == 0;
    EXPECT_TRUE(listed) << "no font named " << ToUtf8(named);
  }
  DeleteDC(dc);
  std::string names;
  for (const std::wstring& face : unreadable) names += " \"" + ToUtf8(face) + "\"";
  EXPECT_TRUE(unreadable.empty()) << "fonts with a character map and no outline metrics:" << names;
}

}  // namespace
}  // namespace halvo::host::test
