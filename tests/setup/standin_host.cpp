// Stand-in for the Windows host program while it is not built: it holds the host's
// single-instance mutex, owns a top-level window that closes on WM_CLOSE (or ignores it with
// --ignore-close, to be terminated), and writes its process id into the file named by
// HALVO_STANDIN_MARKER so a test can tell it was started. It ends by itself after a minute so
// a failed test never leaves it running.
#include <windows.h>

#include <cwchar>
#include <string>

namespace {

bool ignoreClose = false;

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CLOSE:
      if (!ignoreClose) DestroyWindow(window);
      return 0;
    case WM_TIMER:
      DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

void writeMarker() {
  wchar_t path[MAX_PATH];
  DWORD n = GetEnvironmentVariableW(L"HALVO_STANDIN_MARKER", path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return;
  HANDLE file = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  std::string line = std::to_string(GetCurrentProcessId()) + "\n";
  DWORD written = 0;
  WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  CloseHandle(file);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int) {
  ignoreClose = commandLine && std::wcsstr(commandLine, L"--ignore-close") != nullptr;
  HANDLE mutex = CreateMutexW(nullptr, FALSE, L"Global\\HalvoSpaceDesktop.Mutex.v1");
  WNDCLASSW wc{};
  wc.lpfnWndProc = windowProc;
  wc.hInstance = instance;
  wc.lpszClassName = L"DESK_RUNNER_WIN32_WINDOW";
  RegisterClassW(&wc);
  HWND window = CreateWindowExW(0, wc.lpszClassName, L"禾沃笺匣", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100,
                                nullptr, nullptr, instance, nullptr);
  if (!window) return 3;
  SetTimer(window, 1, 60000, nullptr);
  writeMarker();
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  if (mutex) CloseHandle(mutex);
  return 0;
}
