// Another program for the Wine tests: a titled window that takes the foreground, then waits to
// be closed (or ends on its own after a while, so a failed test never leaves it behind).
#include <windows.h>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR title, int) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = [](HWND window, UINT message, WPARAM wparam, LPARAM lparam) -> LRESULT {
    if (message == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcW(window, message, wparam, lparam);
  };
  wc.hInstance = instance;
  wc.lpszClassName = L"HalvoFakeFront";
  RegisterClassW(&wc);
  HWND window = CreateWindowExW(0, L"HalvoFakeFront", title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 300, 300, 300,
                                200, nullptr, nullptr, instance, nullptr);
  SetForegroundWindow(window);
  SetTimer(window, 1, 20000, [](HWND w, UINT, UINT_PTR, DWORD) { DestroyWindow(w); });
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}
