#include "host/win32/app_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/core/fs_path.h"
#include "host/core/sha256.h"
#include "host/win32/run_value.h"
#include "host/win32/text_conversion.h"
#include "tests/host/update/zip_builder.h"
#include "tests/host/win32/fake_win32_engine.h"
#include "tests/host/win32/message_pump.h"

namespace halvo::host::test {
namespace {

using channel::Map;
using channel::Value;

class AppWindowTest : public ::testing::Test {
protected:
  AppWindowTest() : window(engine::EngineProject{}, fakeHooks(&fake)) {
    created = window.Create(L"", {60, 60}, {1280, 840});
    if (created) {
      hwnd = window.WindowHandle();
      fake->app->setMethodCallHandler(
          [this](const channel::MethodCall& call, auto) { events.push_back(call.method); });
    }
  }
  Value call(const std::string& method, Value args = {}) {
    Value reply;
    fake->app->invokeMethod(method, std::move(args), [&](const channel::MethodReply& r) { reply = r.value; });
    return reply;
  }
  LONG_PTR style() const { return GetWindowLongPtrW(hwnd, GWL_STYLE); }
  LONG_PTR exStyle() const { return GetWindowLongPtrW(hwnd, GWL_EXSTYLE); }
  SIZE size() const {
    RECT r{};
    GetWindowRect(hwnd, &r);
    return {r.right - r.left, r.bottom - r.top};
  }

  FakeViewController* fake = nullptr;
  AppWindow window;
  bool created = false;
  HWND hwnd = nullptr;
  std::vector<std::string> events;
};

TEST_F(AppWindowTest, CreatedHiddenAndShownByTheFirstFrame) {
  ASSERT_TRUE(created);
  wchar_t className[64] = {};
  GetClassNameW(hwnd, className, 64);
  EXPECT_STREQ(className, L"DESK_RUNNER_WIN32_WINDOW");
  EXPECT_EQ(FindWindowW(L"DESK_RUNNER_WIN32_WINDOW", nullptr), hwnd);
  RECT r{};
  GetWindowRect(hwnd, &r);
  double scale = WindowScale(hwnd);
  EXPECT_EQ(r.left, static_cast<LONG>(60 * scale));
  EXPECT_EQ(r.right - r.left, static_cast<LONG>(1280 * scale));
  EXPECT_EQ(style() & WS_OVERLAPPEDWINDOW, WS_OVERLAPPEDWINDOW);
  EXPECT_FALSE(IsWindowVisible(hwnd));
  // Where the view has not painted yet the window shows the page colour, not the system's.
  LOGBRUSH brush{};
  ASSERT_EQ(GetObjectW(reinterpret_cast<HGDIOBJ>(GetClassLongPtrW(hwnd, GCLP_HBRBACKGROUND)), sizeof brush, &brush),
            static_cast<int>(sizeof brush));
  EXPECT_EQ(brush.lbColor, Win32Window::SystemPrefersDark() ? RGB(0x17, 0x15, 0x13) : RGB(0xFA, 0xF9, 0xF4));
  // The view is embedded as a child filling the client area.
  HWND view = reinterpret_cast<HWND>(fake->fakeView.nativeWindow());
  EXPECT_EQ(GetParent(view), hwnd);
  RECT client{}, child{};
  GetClientRect(hwnd, &client);
  GetClientRect(view, &child);
  EXPECT_EQ(child.right, client.right);
  EXPECT_EQ(fake->fakeEngine.redraws, 1) << "the window did not ask the view for its first frame";
  fake->fakeEngine.frame();
  EXPECT_TRUE(IsWindowVisible(hwnd));
}

TEST_F(AppWindowTest, ModesSetStylesLayersSizesAndZOrder) {
  ASSERT_TRUE(created);
  struct Case {
    const char* mode;
    bool popup;
    bool layered;
    bool tool;
    bool topmost;
    SIZE size;
  } cases[] = {
      {"ball", true, true, true, true, {72, 72}},    {"note", true, true, true, true, {400, 560}},
      {"quick", true, true, true, true, {320, 430}}, {"capture", true, true, false, true, {520, 680}},
      {"Ball", true, true, true, true, {1280, 840}}, {"note", true, true, true, true, {400, 560}},
  };
  for (const Case& c : cases) {
    call("setMode", Map{{"mode", c.mode}, {"x", 10}, {"y", 20}});
    EXPECT_EQ((style() & WS_POPUP) != 0, c.popup) << c.mode;
    EXPECT_EQ((style() & WS_CAPTION) == WS_CAPTION, !c.popup) << c.mode;
    EXPECT_EQ((exStyle() & WS_EX_LAYERED) != 0, c.layered) << c.mode;
    EXPECT_EQ((exStyle() & WS_EX_TOOLWINDOW) != 0, c.tool) << c.mode;
    EXPECT_EQ((exStyle() & WS_EX_APPWINDOW) != 0, !c.tool) << c.mode;
    EXPECT_EQ((exStyle() & WS_EX_TOPMOST) != 0, c.topmost) << c.mode;
    EXPECT_EQ(size().cx, c.size.cx) << c.mode;
    EXPECT_EQ(size().cy, c.size.cy) << c.mode;
    EXPECT_TRUE(IsWindowVisible(hwnd)) << c.mode;
    COLORREF key = 0;
    BYTE alpha = 0;
    DWORD flags = 0;
    if (c.tool && GetLayeredWindowAttributes(hwnd, &key, &alpha, &flags)) {
      EXPECT_EQ(flags & LWA_COLORKEY, static_cast<DWORD>(LWA_COLORKEY)) << c.mode;
      EXPECT_EQ(key, RGB(1, 2, 3)) << c.mode;
    }
  }
  // From a layered window Full stays layered (fully opaque) until the app has drawn.
  call("setMode", Map{{"mode", "full"}});
  EXPECT_EQ(style() & WS_OVERLAPPEDWINDOW, WS_OVERLAPPEDWINDOW);
  EXPECT_NE(exStyle() & WS_EX_LAYERED, 0);
  EXPECT_EQ(exStyle() & WS_EX_TOPMOST, 0);
  SIZE full = size();
  EXPECT_GE(full.cx, 960);
  EXPECT_LE(full.cx, 1280);
  call("opaqueReady");
  EXPECT_NE(exStyle() & WS_EX_LAYERED, 0);  // never before 400 ms
  pump(550);
  EXPECT_EQ(exStyle() & WS_EX_LAYERED, 0);
  EXPECT_EQ(events.back(), "onModeChanged");
}

TEST_F(AppWindowTest, MinimumTrackSizeOnlyInFull) {
  ASSERT_TRUE(created);
  double scale = WindowScale(hwnd);
  MINMAXINFO info{};
  call("setMode", Map{{"mode", "full"}});
  SendMessageW(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(info.ptMinTrackSize.x, std::lround(960 * scale));
  EXPECT_EQ(info.ptMinTrackSize.y, std::lround(640 * scale));
  call("setMode", Map{{"mode", "ball"}});
  SendMessageW(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(info.ptMinTrackSize.x, 1);
  EXPECT_EQ(info.ptMinTrackSize.y, 1);
}

TEST_F(AppWindowTest, HiddenWindowStaysHiddenThroughModes) {
  ASSERT_TRUE(created);
  fake->fakeEngine.frame();
  EXPECT_EQ(call("setVisible", Map{{"visible", false}}), Value(true));
  call("setMode", Map{{"mode", "note"}});
  EXPECT_FALSE(IsWindowVisible(hwnd));
  EXPECT_EQ(size().cx, 400);
  EXPECT_EQ(call("setVisible", Map{{"visible", true}}), Value(false));
  EXPECT_TRUE(IsWindowVisible(hwnd));
  call("setAlwaysOnTop", Map{{"value", false}});
  EXPECT_EQ(exStyle() & WS_EX_TOPMOST, 0);
}

// Whoever gives the window the keyboard (the app's focusWindow after a tray choice or a wake,
// an activation), the keys go to the view: the window itself takes none.
TEST_F(AppWindowTest, TheKeyboardFocusGoesOnToTheView) {
  ASSERT_TRUE(created);
  HWND view = reinterpret_cast<HWND>(fake->fakeView.nativeWindow());
  fake->fakeEngine.frame();
  for (const char* mode : {"full", "ball", "full"}) {
    call("setMode", Map{{"mode", mode}});
    pump(50);
    SetFocus(nullptr);
    call("focusWindow");
    EXPECT_EQ(GetFocus(), view) << "after focusWindow in " << mode;
  }
  SetFocus(nullptr);
  SendMessageW(hwnd, WM_ACTIVATE, WA_ACTIVE, 0);
  EXPECT_EQ(GetFocus(), view) << "after an activation";
}

// The session ends: the app hears of it and saves and quits while WM_ENDSESSION runs, since the
// system may end the process as soon as that message returns.
class SessionEndTest : public AppWindowTest {
protected:
  // The app quits a while after it heard of the end, from the message loop, as a save that
  // waits on the network does.
  void quitLater() {
    static SessionEndTest* self = nullptr;
    self = this;
    fake->app->setMethodCallHandler([this](const channel::MethodCall& call, auto) {
      events.push_back(call.method);
      if (call.method != "onSessionEnding") return;
      SetTimer(nullptr, 0, 300, [](HWND, UINT, UINT_PTR id, DWORD) {
        KillTimer(nullptr, id);
        self->call("quit");
      });
    });
  }
  int endings() const { return static_cast<int>(std::count(events.begin(), events.end(), "onSessionEnding")); }
};

TEST_F(SessionEndTest, TheEndWaitsForTheAppToSaveAndQuit) {
  ASSERT_TRUE(created);
  quitLater();
  EXPECT_EQ(SendMessageW(hwnd, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), TRUE);
  EXPECT_TRUE(IsWindow(hwnd));
  EXPECT_EQ(endings(), 0);
  // An end that was called off changes nothing.
  SendMessageW(hwnd, WM_ENDSESSION, FALSE, ENDSESSION_LOGOFF);
  EXPECT_TRUE(IsWindow(hwnd));
  EXPECT_EQ(endings(), 0);
  SendMessageW(hwnd, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
  EXPECT_EQ(endings(), 1);
  EXPECT_FALSE(IsWindow(hwnd)) << "the message returned before the app quit";
}

TEST_F(SessionEndTest, AnAppThatDoesNotQuitLosesItsWindowAtTheLimit) {
  ASSERT_TRUE(created);
  SendMessageW(hwnd, WM_ENDSESSION, TRUE, 0);
  EXPECT_EQ(endings(), 1);
  EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(AppWindowTest, CloseRequestsGoToTheAppFirst) {
  ASSERT_TRUE(created);
  SendMessageW(hwnd, WM_CLOSE, 0, 0);
  EXPECT_TRUE(IsWindow(hwnd));
  pump(700);  // the debounce runs out
  SendMessageW(hwnd, WM_CLOSE, 0, 0);
  EXPECT_TRUE(IsWindow(hwnd));
  EXPECT_EQ(events, (std::vector<std::string>{"onCloseRequested", "onCloseRequested"}));
  SendMessageW(hwnd, WM_CLOSE, 0, 0);  // within 600 ms: closes
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(events.size(), 2u);
  EXPECT_EQ(window.WindowHandle(), nullptr);
}

TEST_F(AppWindowTest, QuitDestroysButCapitalQuitDoesNot) {
  ASSERT_TRUE(created);
  channel::MethodReply reply;
  fake->app->invokeMethod("Quit", {}, [&](const channel::MethodReply& r) { reply = r; });
  EXPECT_TRUE(reply.isNotImplemented());
  EXPECT_TRUE(IsWindow(hwnd));
  fake->app->invokeMethod("quit", {}, [&](const channel::MethodReply& r) { reply = r; });
  EXPECT_TRUE(reply.isSuccess());  // answered although the window went during the call
  EXPECT_FALSE(IsWindow(hwnd));
  // Events after the host let go are dropped.
  window.host()->SendEvent("onHotkey");
  EXPECT_TRUE(events.empty());
}

// The window closed twice (the second close destroys it and posts the quit) while the host
// waits inside a channel call: the program's loop must still end afterwards, or a process with
// no window keeps the single-instance mutex and every later start exits silently.
class QuitDuringWaitTest : public AppWindowTest {
protected:
  // Posts two closes, makes the call, then runs the program's loop for up to 5 s: true when
  // that loop ended by WM_QUIT.
  bool closedDuring(const std::string& method, Value args) {
    window.SetQuitOnDestroy(true);
    PostMessageW(hwnd, WM_CLOSE, 0, 0);
    PostMessageW(hwnd, WM_CLOSE, 0, 0);
    call(method, std::move(args));
    EXPECT_FALSE(IsWindow(hwnd)) << method << ": the closes were not handled during the call";
    DWORD end = GetTickCount() + 5000;
    MSG message;
    while (static_cast<LONG>(end - GetTickCount()) > 0) {
      while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) return true;
        DispatchMessageW(&message);
      }
      Sleep(10);
    }
    return false;
  }
};

TEST_F(QuitDuringWaitTest, WhileACaptureSettles) {
  ASSERT_TRUE(created);
  EXPECT_TRUE(closedDuring("captureScreen", Map{{"mode", "full"}}));
}

TEST_F(QuitDuringWaitTest, WhileAnUpdateUnpacks) {
  ASSERT_TRUE(created);
  // A package large enough that unpacking it takes a while; it lacks the program, so the
  // answer is false and nothing is started.
  std::filesystem::path zip = std::filesystem::temp_directory_path() / "halvo_quit_during_update.zip";
  std::vector<uint8_t> bytes = StoredZip({{"payload.bin", std::string(24u << 20, 'x')}});
  std::ofstream(zip, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  const std::string digest = Sha256Hex(std::string(bytes.begin(), bytes.end()));
  Value dir = *call("getAppDir").asMap().find("dir");
  EXPECT_TRUE(closedDuring(
      "applyUpdate",
      Map{{"zip", FsUtf8(zip)}, {"dir", dir}, {"exe", "halvo_quit_test_absent.exe"}, {"sha256", digest}}));
  std::filesystem::remove(zip);
  // The unpacked payload is not left in the prefix's updates folder.
  if (const wchar_t* local = _wgetenv(L"LOCALAPPDATA")) {
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::path(local) / L"HalvoSpace" / L"updates" / L"staging", ec);
  }
}

TEST_F(AppWindowTest, RunValueInTheRegistry) {
  ASSERT_TRUE(created);
  DeleteRunValue();
  EXPECT_EQ(call("getAutoStart"), Value(false));
  EXPECT_EQ(call("setAutoStart", Map{{"value", true}}), Value(true));
  wchar_t data[600] = {};
  DWORD bytes = sizeof(data);
  ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run",
                         L"HalvoSpaceDesktop", RRF_RT_REG_SZ, nullptr, data, &bytes),
            ERROR_SUCCESS);
  EXPECT_EQ(std::wstring(data), L"\"" + OwnProgramPath() + L"\"");
  EXPECT_EQ(call("getAutoStart"), Value(true));
  EXPECT_EQ(call("setAutoStart", Map{{"value", false}}), Value(true));
  EXPECT_EQ(call("setAutoStart", Map{{"value", false}}), Value(true));
  EXPECT_EQ(call("getAutoStart"), Value(false));
  EXPECT_NE(RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run",
                         L"HalvoSpaceDesktop", RRF_RT_ANY, nullptr, nullptr, nullptr),
            ERROR_SUCCESS);
}

TEST(TextConversion, StrictArgumentsLenientChannelText) {
  EXPECT_EQ(WideArgToUtf8(nullptr), "");
  EXPECT_EQ(WideArgToUtf8(L"--flag"), "--flag");
  EXPECT_EQ(WideArgToUtf8(L"\u7985\u6c83"), "\xe7\xa6\x85\xe6\xb2\x83");
  const wchar_t lone[] = {L'a', 0xD800, L'b', 0};
  EXPECT_EQ(WideArgToUtf8(lone), "");  // invalid UTF-16: an empty entry
  EXPECT_EQ(ToUtf8(lone),
            "a\xef\xbf\xbd"
            "b");  // substituted on the channel
  EXPECT_EQ(ToUtf16("\xe7\xac\xba\xe5\x8c\xa3"), L"\u7b3a\u5323");
  EXPECT_EQ(ToUtf16(""), L"");
  EXPECT_EQ(ToUtf8(L""), "");
}

}  // namespace
}  // namespace halvo::host::test
