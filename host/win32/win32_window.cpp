#include "host/win32/win32_window.h"

#include "host/core/desktop_host.h"
#include "host/win32/dwm_attributes.h"
#include "host/win32/proc_address.h"

namespace halvo::host {

namespace {

int liveWindows = 0;
bool classRegistered = false;
// The class's background brush (one per process, like the class): what the window shows where
// the view has not painted yet.
HBRUSH classBrush = nullptr;
COLORREF classBrushColour = CLR_INVALID;

void unregisterClassWhenUnused() {
  if (liveWindows == 0 && classRegistered) {
    UnregisterClassW(kWindowClassName, GetModuleHandleW(nullptr));
    classRegistered = false;
    // The system deletes a class's background brush with the class.
    classBrush = nullptr;
    classBrushColour = CLR_INVALID;
  }
}

void enableNonClientDpiScaling(HWND window) {
  HMODULE user32 = LoadLibraryW(L"User32.dll");
  if (!user32) return;
  using EnableFn = BOOL(WINAPI*)(HWND);
  if (auto enable = ProcAddress<EnableFn>(user32, "EnableNonClientDpiScaling")) {
    enable(window);
  }
  FreeLibrary(user32);
}

}  // namespace

Win32Window::Win32Window() { ++liveWindows; }

Win32Window::~Win32Window() {
  --liveWindows;
  Destroy();
}

bool Win32Window::Create(const std::wstring& title, Point origin, Size size) {
  Destroy();
  HINSTANCE instance = GetModuleHandleW(nullptr);
  if (!classRegistered) {
    WNDCLASSW windowClass{};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = WindowProcedure;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(kAppIconId));
    windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    windowClass.lpszClassName = kWindowClassName;
    // The first frame, before the view and the app's caption colour, is the page's colour
    // rather than the system's white or black.
    classBrushColour = ColorRefFromRgb(SystemPrefersDark() ? kDefaultPageRgbDark : kDefaultPageRgb);
    classBrush = CreateSolidBrush(classBrushColour);
    windowClass.hbrBackground = classBrush;
    RegisterClassW(&windowClass);
    classRegistered = true;
  }
  double scale = DpiAtPoint(origin.x, origin.y) / 96.0;
  // Truncated toward zero, as the window is made before any rounding rule applies.
  HWND window = CreateWindowExW(0, kWindowClassName, title.c_str(), WS_OVERLAPPEDWINDOW,
                                static_cast<int>(origin.x * scale), static_cast<int>(origin.y * scale),
                                static_cast<int>(size.width * scale), static_cast<int>(size.height * scale),
                                nullptr, nullptr, instance, this);
  if (!window) return false;
  ApplySystemTheme(window);
  return AfterCreate();
}

int Win32Window::DpiAtPoint(int x, int y) const {
  HMONITOR monitor = MonitorFromPoint(POINT{x, y}, MONITOR_DEFAULTTONEAREST);
  HMODULE shcore = LoadLibraryW(L"Shcore.dll");
  int dpi = 0;
  if (shcore) {
    using GetDpiFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
    if (auto get = ProcAddress<GetDpiFn>(shcore, "GetDpiForMonitor")) {
      UINT dpiX = 0, dpiY = 0;
      if (SUCCEEDED(get(monitor, 0 /* MDT_EFFECTIVE_DPI */, &dpiX, &dpiY))) dpi = static_cast<int>(dpiX);
    }
    FreeLibrary(shcore);
  }
  return dpi > 0 ? dpi : 96;
}

void Win32Window::Destroy() {
  BeforeDestroy();
  if (windowHandle_) {
    HWND window = windowHandle_;
    windowHandle_ = nullptr;
    DestroyWindow(window);
  }
  unregisterClassWhenUnused();
}

void Win32Window::Show() {
  if (windowHandle_) ShowWindow(windowHandle_, SW_SHOWNORMAL);
}

RECT Win32Window::ClientArea() const {
  RECT rect{};
  if (windowHandle_) GetClientRect(windowHandle_, &rect);
  return rect;
}

void Win32Window::EmbedChild(HWND content) {
  childContent_ = content;
  if (!content || !windowHandle_) return;
  if (GetParent(content) != windowHandle_) {
    SetWindowLongPtrW(content, GWL_STYLE, (GetWindowLongPtrW(content, GWL_STYLE) & ~WS_POPUP) | WS_CHILD);
    SetParent(content, windowHandle_);
  }
  RECT client = ClientArea();
  MoveWindow(content, client.left, client.top, client.right - client.left, client.bottom - client.top, TRUE);
  SetFocus(content);
}

bool Win32Window::SystemPrefersDark() {
  DWORD light = 1;
  DWORD size = sizeof(light);
  return RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                      L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &light, &size) == ERROR_SUCCESS &&
         light == 0;
}

void Win32Window::ApplySystemTheme(HWND window) { SetDwmDarkMode(window, SystemPrefersDark()); }

void Win32Window::SetClassBackground(HWND window, COLORREF colour) {
  if (!window || colour == classBrushColour) return;
  HBRUSH brush = CreateSolidBrush(colour);
  if (!brush) return;
  SetClassLongPtrW(window, GCLP_HBRBACKGROUND, reinterpret_cast<LONG_PTR>(brush));
  if (classBrush) DeleteObject(classBrush);
  classBrush = brush;
  classBrushColour = colour;
}

LRESULT CALLBACK Win32Window::WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    auto* self = static_cast<Win32Window*>(create->lpCreateParams);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    enableNonClientDpiScaling(window);
    self->windowHandle_ = window;
    return DefWindowProcW(window, message, wparam, lparam);
  }
  if (auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA))) {
    return self->HandleMessage(window, message, wparam, lparam);
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT Win32Window::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_DESTROY:
      windowHandle_ = nullptr;
      // The window is going: no later message may reach this object through it.
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      BeforeDestroy();
      if (quitOnDestroy_) PostQuitMessage(0);
      return 0;
    case WM_DPICHANGED: {
      auto* suggested = reinterpret_cast<RECT*>(lparam);
      SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                   suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_SIZE:
      if (childContent_) {
        RECT client = ClientArea();
        MoveWindow(childContent_, client.left, client.top, client.right - client.left,
                   client.bottom - client.top, TRUE);
      }
      return 0;
    case WM_ACTIVATE:
      if (childContent_) SetFocus(childContent_);
      return 0;
    case WM_SETFOCUS:
      // The window holds nothing that takes keys itself: the focus goes on to the view, so the
      // keyboard reaches the pages whoever gave the window the focus (a tray choice, a wake).
      if (childContent_ && IsWindow(childContent_)) {
        SetFocus(childContent_);
        return 0;
      }
      return DefWindowProcW(window, message, wparam, lparam);
    case WM_DWMCOLORIZATIONCOLORCHANGED:
      ApplySystemTheme(window);
      return 0;
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

}  // namespace halvo::host
