#include <wincodec.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <thread>

#include "host/core/fs_path.h"
#include "host/core/screen_capture.h"
#include "host/core/sha256.h"
#include "host/core/update_apply.h"
#include "host/win32/gdi_capture_source.h"
#include "host/win32/text_conversion.h"
#include "host/win32/win32_app_list.h"
#include "host/win32/win32_update_apply.h"
#include "tests/host/update/update_test_support.h"
#include "tests/host/win32/message_pump.h"

namespace halvo::host::test {
namespace {

bool waitFor(const std::function<bool()>& done, DWORD ms) {
  DWORD end = GetTickCount() + ms;
  while (!done() && static_cast<LONG>(end - GetTickCount()) > 0) pump(20);
  return done();
}

constexpr COLORREF kColours[4] = {RGB(220, 40, 30), RGB(30, 180, 60), RGB(40, 70, 220), RGB(240, 220, 40)};

LRESULT CALLBACK PatternProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT c;
    GetClientRect(hwnd, &c);
    int w = c.right / 2, h = c.bottom / 2;
    RECT parts[4] = {{0, 0, w, h}, {w, 0, c.right, h}, {0, h, w, c.bottom}, {w, h, c.right, c.bottom}};
    for (int i = 0; i < 4; ++i) {
      HBRUSH brush = CreateSolidBrush(kColours[i]);
      FillRect(dc, &parts[i], brush);
      DeleteObject(brush);
    }
    EndPaint(hwnd, &ps);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

// A frameless window of four solid quadrants: what a capture of it must show.
HWND MakePattern() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = PatternProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"HalvoCapturePattern";
  RegisterClassW(&wc);
  HWND w = CreateWindowExW(0, L"HalvoCapturePattern", L"图案 pattern", WS_POPUP | WS_VISIBLE, 200, 150, 400,
                           300, nullptr, nullptr, wc.hInstance, nullptr);
  SetForegroundWindow(w);
  UpdateWindow(w);
  pump(300);
  return w;
}

// The pixels of an image file, decoded by WIC as 32-bit BGR.
struct Picture {
  UINT width = 0, height = 0;
  std::vector<uint32_t> pixels;
  COLORREF at(UINT x, UINT y) const {
    uint32_t p = pixels[y * width + x];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
  }
};
Picture Decode(const std::string& path) {
  Picture out;
  IWICImagingFactory* factory = nullptr;
  IWICBitmapDecoder* decoder = nullptr;
  IWICBitmapFrameDecode* frame = nullptr;
  IWICFormatConverter* converter = nullptr;
  if (SUCCEEDED(
          CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory))) &&
      SUCCEEDED(factory->CreateDecoderFromFilename(ToUtf16(path).c_str(), nullptr, GENERIC_READ,
                                                   WICDecodeMetadataCacheOnDemand, &decoder)) &&
      SUCCEEDED(decoder->GetFrame(0, &frame)) && SUCCEEDED(factory->CreateFormatConverter(&converter)) &&
      SUCCEEDED(converter->Initialize(frame, GUID_WICPixelFormat32bppBGR, WICBitmapDitherTypeNone, nullptr, 0,
                                      WICBitmapPaletteTypeCustom)) &&
      SUCCEEDED(converter->GetSize(&out.width, &out.height))) {
    out.pixels.resize(size_t{out.width} * out.height);
    converter->CopyPixels(nullptr, out.width * 4, static_cast<UINT>(out.pixels.size() * 4),
                          reinterpret_cast<BYTE*>(out.pixels.data()));
  }
  for (IUnknown* u : {static_cast<IUnknown*>(converter), static_cast<IUnknown*>(frame),
                      static_cast<IUnknown*>(decoder), static_cast<IUnknown*>(factory)})
    if (u) u->Release();
  return out;
}

bool Near(COLORREF a, COLORREF b) {
  return std::abs(GetRValue(a) - GetRValue(b)) < 12 && std::abs(GetGValue(a) - GetGValue(b)) < 12 &&
         std::abs(GetBValue(a) - GetBValue(b)) < 12;
}

void Key(WORD vk) {
  INPUT in[2] = {};
  in[0].type = in[1].type = INPUT_KEYBOARD;
  in[0].ki.wVk = in[1].ki.wVk = vk;
  in[1].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(2, in, sizeof(INPUT));
}
void Mouse(int x, int y, DWORD flags) {
  INPUT in{};
  in.type = INPUT_MOUSE;
  in.mi.dx = x * 65535 / (GetSystemMetrics(SM_CXSCREEN) - 1);
  in.mi.dy = y * 65535 / (GetSystemMetrics(SM_CYSCREEN) - 1);
  in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | flags;
  SendInput(1, &in, sizeof(INPUT));
}

// The update tests' scratch folder, with COM for the WIC decoder.
class ScratchTest : public ScratchFolder {
protected:
  void SetUp() override {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    ScratchFolder::SetUp();
  }
  void TearDown() override {
    ScratchFolder::TearDown();
    CoUninitialize();
  }
};

class CaptureWin32Test : public ScratchTest {
protected:
  void SetUp() override {
    ScratchTest::SetUp();
    pattern = MakePattern();
  }
  void TearDown() override {
    DestroyWindow(pattern);
    ScratchTest::TearDown();
  }
  // A capture with input played from another thread once the picker is up.
  CaptureOutcome capture(const std::string& mode, std::function<void()> input = {}) {
    GdiCaptureSource source(nullptr, 2);
    ScreenCapture screen(source, EnsureCapturesFolder(FsUtf8(root_)));
    std::thread player;
    if (input) {
      player = std::thread([input] {
        Sleep(600);
        input();
      });
    }
    CaptureOutcome out = screen.Capture(mode);
    if (player.joinable()) player.join();
    return out;
  }
  HWND pattern = nullptr;
};

TEST_F(CaptureWin32Test, ActiveWindowCaptureMatchesThePattern) {
  ASSERT_EQ(GetForegroundWindow(), pattern);
  CaptureOutcome out = capture("active");
  ASSERT_EQ(out.reason, "ok");
  EXPECT_EQ(out.windowTitle, "图案 pattern");
  EXPECT_EQ(out.appName, "host_capture_win32_test.exe");
  Picture image = Decode(out.path);
  ASSERT_EQ(image.width, 400u);
  ASSERT_EQ(image.height, 300u);
  UINT xs[4] = {100, 300, 100, 300}, ys[4] = {75, 75, 225, 225};
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(Near(image.at(xs[i], ys[i]), kColours[i])) << i;
  EXPECT_NE(read("HalvoSpace/captures/capture.log").find("mode=active route=1 size=400x300 origin=200,150"),
            std::string::npos);
}

TEST_F(CaptureWin32Test, PickerAnswersKeysAndADraggedRegion) {
  EXPECT_EQ(capture("region", [] { Key(VK_ESCAPE); }).reason, "cancelled");
  CaptureOutcome full = capture("window", [] { Key('F'); });
  ASSERT_EQ(full.reason, "ok");
  EXPECT_EQ(Decode(full.path).width, static_cast<UINT>(GetSystemMetrics(SM_CXVIRTUALSCREEN)));

  CaptureOutcome region = capture("region", [] {
    Mouse(250, 200, 0);
    Sleep(50);
    Mouse(250, 200, MOUSEEVENTF_LEFTDOWN);
    Sleep(50);
    Mouse(350, 300, 0);
    Sleep(50);
    Mouse(450, 350, 0);
    Sleep(50);
    Mouse(450, 350, MOUSEEVENTF_LEFTUP);
  });
  ASSERT_EQ(region.reason, "ok");
  Picture part = Decode(region.path);
  ASSERT_EQ(part.width, 200u);
  ASSERT_EQ(part.height, 150u);
  EXPECT_TRUE(Near(part.at(5, 5), kColours[0]));
  EXPECT_TRUE(Near(part.at(195, 145), kColours[3]));

  CaptureOutcome picked = capture("region", [] {
    Key('W');
    Sleep(50);
    Mouse(300, 250, 0);
    Sleep(50);
    Mouse(300, 250, MOUSEEVENTF_LEFTDOWN);
    Mouse(300, 250, MOUSEEVENTF_LEFTUP);
  });
  ASSERT_EQ(picked.reason, "ok");
  EXPECT_EQ(picked.windowTitle, "图案 pattern");
  EXPECT_EQ(Decode(picked.path).width, 400u);
}

// The host's window is out of the picture for the length of a capture, and the activation is
// where it was before: the panel that follows a capture from the ball needs the keyboard the
// ball's click gave it, and a window the user was not in must not take it.
TEST_F(CaptureWin32Test, TheHostWindowStaysOutOfThePictureAndAsActiveAsItWas) {
  constexpr COLORREF kHostColour = RGB(250, 0, 250);
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hbrBackground = CreateSolidBrush(kHostColour);
  wc.lpszClassName = L"HalvoCaptureHost";
  RegisterClassW(&wc);
  HWND host = CreateWindowExW(WS_EX_TOOLWINDOW, L"HalvoCaptureHost", L"host", WS_POPUP | WS_VISIBLE, 700, 150,
                              120, 120, nullptr, nullptr, wc.hInstance, nullptr);
  ASSERT_NE(host, nullptr);
  UpdateWindow(host);
  pump(200);
  // Seen by a capture that leaves it alone.
  CaptureOutcome seen = capture("full");
  ASSERT_EQ(seen.reason, "ok");
  ASSERT_TRUE(Near(Decode(seen.path).at(760, 210), kHostColour));
  struct Case {
    const char* name;
    HWND activeBefore;
  } cases[] = {{"the host was active", host}, {"another window was active", pattern}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetForegroundWindow(c.activeBefore);
    ASSERT_TRUE(waitFor([&] { return GetForegroundWindow() == c.activeBefore; }, 5000));
    UpdateWindow(host);
    pump(100);
    GdiCaptureSource source(host, 2);
    ScreenCapture screen(source, EnsureCapturesFolder(FsUtf8(root_)));
    CaptureOutcome out = screen.Capture("full");
    ASSERT_EQ(out.reason, "ok");
    Picture image = Decode(out.path);
    ASSERT_GT(image.width, 760u);
    EXPECT_FALSE(Near(image.at(760, 210), kHostColour)) << "the host window is in the picture";
    pump(100);
    EXPECT_TRUE(IsWindowVisible(host));
    EXPECT_TRUE(waitFor([&] { return GetForegroundWindow() == c.activeBefore; }, 2000))
        << "the active window is " << GetForegroundWindow();
  }
  DestroyWindow(host);
  DeleteObject(wc.hbrBackground);
}

TEST_F(ScratchTest, ApplicationListFromWindowsAndUninstallKeys) {
  HWND shown = MakePattern();
  const wchar_t* base = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
  struct Entry {
    const wchar_t* key;
    const wchar_t* name;
    const wchar_t* icon;
    DWORD system;
  } entries[] = {
      {L"HalvoTestEditor", L"Editor Deluxe", L"C:\\Apps\\EDITOR.EXE,0", 0},
      {L"HalvoTestQuoted", L"Quoted App", L"\"C:\\Program Files\\Q\\Quoted.exe\",2", 2},
      {L"HalvoTestHidden", L"Hidden Part", L"C:\\Apps\\hidden.exe", 1},
      {L"HalvoTestIcon", L"Icon Only", L"C:\\Apps\\app.ico", 0},
      {L"HalvoTestSvc", L"Service Host", L"C:\\Windows\\svchost.exe", 0},
  };
  for (const Entry& e : entries) {
    HKEY key;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (std::wstring(base) + e.key).c_str(), 0, nullptr, 0,
                              KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, L"DisplayName", 0, REG_SZ, reinterpret_cast<const BYTE*>(e.name),
                   static_cast<DWORD>((wcslen(e.name) + 1) * 2));
    RegSetValueExW(key, L"DisplayIcon", 0, REG_SZ, reinterpret_cast<const BYTE*>(e.icon),
                   static_cast<DWORD>((wcslen(e.icon) + 1) * 2));
    if (e.system != 2)
      RegSetValueExW(key, L"SystemComponent", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&e.system), 4);
    RegCloseKey(key);
  }
  std::vector<AppEntry> apps = ListWin32Apps();
  for (const Entry& e : entries) RegDeleteKeyW(HKEY_CURRENT_USER, (std::wstring(base) + e.key).c_str());
  DestroyWindow(shown);

  auto find = [&](const std::string& exe) -> const AppEntry* {
    for (const AppEntry& a : apps)
      if (a.path == exe) return &a;
    return nullptr;
  };
  const AppEntry* self = find("host_capture_win32_test.exe");
  ASSERT_TRUE(self);
  EXPECT_EQ(self->kind, "run");
  EXPECT_EQ(self->name, "host_capture_win32_test.exe");  // no version information
  ASSERT_TRUE(find("editor.exe"));
  EXPECT_EQ(find("editor.exe")->name, "Editor Deluxe");
  EXPECT_EQ(find("editor.exe")->kind, "inst");
  ASSERT_TRUE(find("quoted.exe"));
  EXPECT_FALSE(find("hidden.exe"));
  EXPECT_FALSE(find("app.ico"));
  EXPECT_FALSE(find("svchost.exe"));
  // Running first.
  EXPECT_EQ(apps.front().kind, "run");
}

// Whether robocopy copies a folder here (Windows does; Wine 8 has a stub).
bool RobocopyWorks() {
  std::filesystem::path probe = std::filesystem::temp_directory_path() / "halvo_robocopy_probe";
  std::error_code ec;
  std::filesystem::remove_all(probe, ec);
  std::filesystem::create_directories(probe / "from");
  std::ofstream(probe / "from" / "f.txt") << "x";
  std::wstring cmd = L"cmd.exe /d /c robocopy from to /E >nul";
  STARTUPINFOW si{sizeof si};
  PROCESS_INFORMATION pi{};
  std::wstring folder = probe.wstring();
  if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, folder.c_str(),
                      &si, &pi))
    return false;
  WaitForSingleObject(pi.hProcess, 30000);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  bool works = std::filesystem::exists(probe / "to" / "f.txt");
  std::filesystem::remove_all(probe, ec);
  return works;
}

class UpdateWin32Test : public ScratchTest {
protected:
  void SetUp() override {
    ScratchTest::SetUp();
    // A program folder whose name would change what a batch does if pasted into it.
    program = "prog 100% & co!";
    write(program + "/halvo_desk.exe", "old program");
    write(program + "/Uninstall.exe", "uninstaller");
    paths.updatesRoot = path("updates") + "\\";
    paths.programPath = path(program + "/halvo_desk.exe");
  }
  std::string program;
  Win32UpdatePaths paths;
};

TEST_F(UpdateWin32Test, TheBatchCopiesOverTheProgramAndKeepsTheUninstaller) {
  std::string zip = Fixture("app_nested.zip");
  std::string digest = Sha256OfFile(zip).value();
  EXPECT_FALSE(Win32ApplyUpdate(paths, zip, path(program), "halvo_desk.exe", std::string(64, '1')));
  EXPECT_FALSE(Win32ApplyUpdate(paths, zip, path("elsewhere"), "halvo_desk.exe", digest));
  EXPECT_FALSE(std::filesystem::exists(root_ / "updates" / "apply_update.bat"));

  ASSERT_TRUE(Win32ApplyUpdate(paths, zip, path(program), "halvo_desk.exe", digest));
  // The batch deletes itself at its end.
  ASSERT_TRUE(
      waitFor([&] { return !std::filesystem::exists(root_ / "updates" / "apply_update.bat"); }, 60000));
  EXPECT_EQ(read(program + "/Uninstall.exe"), "uninstaller");
  if (!RobocopyWorks()) {
    // Wine 8's robocopy copies nothing and ends with code 16: the batch then takes its failure
    // path, which must leave the old program whole.
    EXPECT_EQ(read(program + "/halvo_desk.exe"), "old program");
    GTEST_SKIP() << "this system's robocopy does not copy (Wine): only the failure path ran";
  }
  EXPECT_EQ(read(program + "/halvo_desk.exe").substr(0, 14), "MZ new program");
  EXPECT_EQ(read(program + "/data/readme.txt"), "hello");
  EXPECT_EQ(read(program + "/Uninstall.exe"), "uninstaller");
  EXPECT_EQ(read("updates/backup/halvo_desk.exe"), "old program");
}

TEST_F(UpdateWin32Test, TheInstallerRunsFromOurFolderOnlyWithItsDigest) {
  std::string installer = FAKE_INSTALLER_PATH;
  std::string digest = Sha256OfFile(installer).value();
  EXPECT_FALSE(Win32LaunchSilentInstaller(paths, installer, std::string(64, '0')));
  EXPECT_FALSE(Win32LaunchSilentInstaller(paths, path("missing.exe"), digest));
  ASSERT_TRUE(Win32LaunchSilentInstaller(paths, installer, digest));
  std::string marker = "updates/installer/fake_installer.exe.ran";
  ASSERT_TRUE(waitFor([&] { return !read(marker).empty(); }, 20000));
  std::string text = read(marker);
  std::wstring line(reinterpret_cast<const wchar_t*>(text.data()), text.size() / 2);
  EXPECT_EQ(line, L"\"" + ToUtf16(path("updates\\installer\\fake_installer.exe")) + L"\" /S --dir=\"" +
                      ToUtf16(path(program)) + L"\"");
}

}  // namespace
}  // namespace halvo::host::test
