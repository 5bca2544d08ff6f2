#include "host/win32/win32_host_platform.h"

#include "host/win32/dwm_attributes.h"
#include "host/win32/pending_messages.h"
#include "host/win32/proc_address.h"
#include "host/win32/run_value.h"
#include "host/win32/text_conversion.h"
#include "host/win32/win32_window.h"

namespace halvo::host {

namespace {

bool isHostTimer(WPARAM id) {
  switch (static_cast<TimerId>(id)) {
    case TimerId::IdleReport:
    case TimerId::OpaqueFinish:
    case TimerId::AutoCloseArm:
    case TimerId::CloseDebounce:
    case TimerId::SessionEndLimit:
      return true;
  }
  return false;
}

void restoreIfMaximised(HWND window) {
  if (IsZoomed(window)) ShowWindow(window, SW_RESTORE);
}

}  // namespace

UINT TaskbarCreatedMessage() {
  // Registered once per process; the shell broadcasts it to every top-level window.
  static const UINT message = RegisterWindowMessageW(L"TaskbarCreated");
  return message;
}

double WindowScale(HWND window) {
  if (!window) return 1.0;
  using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
  // Looked up once per process; a static's initialisation runs once even with threads.
  static const GetDpiForWindowFn getDpiForWindow = [] {
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    return ProcAddress<GetDpiForWindowFn>(user32, "GetDpiForWindow");
  }();
  if (getDpiForWindow) {
    if (UINT dpi = getDpiForWindow(window)) return dpi / 96.0;
  }
  if (HDC dc = GetDC(window)) {
    int dpi = GetDeviceCaps(dc, LOGPIXELSX);
    ReleaseDC(window, dc);
    if (dpi > 0) return dpi / 96.0;
  }
  return 1.0;
}

bool Win32HostPlatform::HandleWindowMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) {
  *result = 0;
  switch (message) {
    case WM_ACTIVATE:
      // Always consumed: neither the engine nor the window class sees activation. An activated
      // window that is not minimised takes the focus, which the window passes on to the view
      // (what the default handling would have done).
      if (LOWORD(wparam) == WA_INACTIVE) {
        host_.OnDeactivated();
      } else if (HIWORD(wparam) == 0) {
        SetFocus(hwnd_);
      }
      return true;
    case WM_TIMER:
      if (!isHostTimer(wparam)) return false;
      host_.OnTimer(static_cast<TimerId>(wparam));
      return true;
    case WM_EXITSIZEMOVE:
      host_.OnMoveSizeEnded();
      return true;
    case WM_HOTKEY:
      host_.OnHotkey(static_cast<int>(wparam));
      return true;
    case WM_CLIPBOARDUPDATE:
      host_.OnClipboardUpdate();
      return true;
    case WM_HOST_TRAY:
      switch (LOWORD(lparam)) {
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
          host_.OnTrayOpen();
          break;
        case WM_RBUTTONUP:
        case WM_CONTEXTMENU:
          host_.OnTrayMenu();
          break;
        default:
          break;
      }
      return true;
    case WM_HOST_SECOND_INSTANCE:
      host_.OnSecondInstance();
      return true;
    case WM_HOST_FOREGROUND:
      host_.OnForegroundChanged();
      return true;
    case WM_HOST_CLIPBOARD_IMAGE:
      TakeSavedPictures();
      return true;
    case WM_QUERYENDSESSION:
      // Nothing the program holds keeps the session from ending; what is waiting is saved when
      // it does end.
      *result = TRUE;
      return true;
    case WM_ENDSESSION:
      if (wparam) RunSessionEnd();
      return true;
    default:
      if (message != 0 && message == TaskbarCreatedMessage()) {
        host_.OnNotificationAreaCreated();
        return true;
      }
      return false;
  }
}

void Win32HostPlatform::RunSessionEnd() {
  HWND window = hwnd_;
  if (!window) return;
  // The same bounded flush as the program's own quit: the app saves and asks for the window to
  // go, or the host's limit takes it away. The messages that work needs (the network's, the
  // engine's, the limit's timer) are pumped here; this loop's own bound is for a limit that
  // could not run.
  host_.OnSessionEnding();
  const ULONGLONG end = GetTickCount64() + timing::kSessionEndLimit + 1000;
  while (IsWindow(window)) {
    const ULONGLONG now = GetTickCount64();
    if (now >= end) break;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(end - now), QS_ALLINPUT);
    if (!DispatchPendingMessages()) break;  // the program's loop ends next
  }
  if (IsWindow(window)) DestroyWindow(window);
}

std::optional<Rect> Win32HostPlatform::workArea() const {
  HMONITOR monitor = MonitorFromWindow(hwnd_, MONITOR_DEFAULTTONEAREST);
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  if (!monitor || !GetMonitorInfoW(monitor, &info)) return std::nullopt;
  return Rect{info.rcWork.left, info.rcWork.top, info.rcWork.right, info.rcWork.bottom};
}

std::optional<Rect> Win32HostPlatform::windowRect() const {
  if (!hwnd_) return std::nullopt;
  RECT rect{};
  if (!GetWindowRect(hwnd_, &rect)) return std::nullopt;
  if (IsZoomed(hwnd_)) {
    WINDOWPLACEMENT placement{};
    placement.length = sizeof(placement);
    if (GetWindowPlacement(hwnd_, &placement)) rect = placement.rcNormalPosition;
  }
  return Rect{rect.left, rect.top, rect.right, rect.bottom};
}

bool Win32HostPlatform::isLayered() const {
  return hwnd_ && (GetWindowLongPtrW(hwnd_, GWL_EXSTYLE) & WS_EX_LAYERED) != 0;
}

void Win32HostPlatform::setWindowStyle(const WindowStyle& style) {
  if (!hwnd_) return;
  LONG_PTR frame = GetWindowLongPtrW(hwnd_, GWL_STYLE);
  frame &= ~static_cast<LONG_PTR>(WS_POPUP | WS_OVERLAPPEDWINDOW);
  frame |= style.frame == WindowFrame::Overlapped ? WS_OVERLAPPEDWINDOW : WS_POPUP;
  SetWindowLongPtrW(hwnd_, GWL_STYLE, frame);

  LONG_PTR extended = GetWindowLongPtrW(hwnd_, GWL_EXSTYLE);
  extended &= ~static_cast<LONG_PTR>(WS_EX_LAYERED | WS_EX_APPWINDOW | WS_EX_TOOLWINDOW);
  if (style.layered) extended |= WS_EX_LAYERED;
  extended |= style.toolWindow ? WS_EX_TOOLWINDOW : WS_EX_APPWINDOW;
  SetWindowLongPtrW(hwnd_, GWL_EXSTYLE, extended);
  if (style.layered && style.colourKey) {
    SetLayeredWindowAttributes(hwnd_, ColorRefFromRgb(kColourKey), 0, LWA_COLORKEY);
  } else if (style.layered) {
    SetLayeredWindowAttributes(hwnd_, 0, 255, LWA_ALPHA);
  }
}

void Win32HostPlatform::placeWindow(const WindowPlacement& p) {
  if (!hwnd_) return;
  restoreIfMaximised(hwnd_);
  // A minimised window placed for a mode shows that mode, whether or not the mode changed.
  if (p.show && IsIconic(hwnd_)) ShowWindow(hwnd_, p.activate ? SW_RESTORE : SW_SHOWNOACTIVATE);
  UINT flags = SWP_FRAMECHANGED | SWP_NOOWNERZORDER;
  if (p.show) flags |= SWP_SHOWWINDOW;
  if (!p.activate) flags |= SWP_NOACTIVATE;
  SetWindowPos(hwnd_, p.topmost ? HWND_TOPMOST : HWND_NOTOPMOST, p.position.x, p.position.y, p.size.width,
               p.size.height, flags);
}

void Win32HostPlatform::moveResize(const Rect& r) {
  if (!hwnd_) return;
  restoreIfMaximised(hwnd_);
  SetWindowPos(hwnd_, nullptr, r.left, r.top, r.width(), r.height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32HostPlatform::setTopmost(bool topmost) {
  if (!hwnd_) return;
  SetWindowPos(hwnd_, topmost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void Win32HostPlatform::applyTitlebar(const TitlebarLook& look) {
  if (!hwnd_) return;
  SetDwmDarkMode(hwnd_, look.dark);
  SetDwmAttribute(hwnd_, kDwmWindowCornerPreference,
                  look.roundCorners ? kDwmCornerRound : kDwmCornerDoNotRound);
  if (look.clearBorderColour) SetDwmAttribute(hwnd_, kDwmBorderColor, kDwmColorNone);
  COLORREF caption = ColorRefFromRgb(look.captionRgb);
  SetDwmAttribute(hwnd_, kDwmCaptionColor, caption);
  SetDwmAttribute(hwnd_, kDwmTextColor, ColorRefFromRgb(look.captionTextRgb));
  Win32Window::SetClassBackground(hwnd_, caption);
}

void Win32HostPlatform::startDrag() {
  if (!hwnd_) return;
  ReleaseCapture();
  // Runs the system's move loop until the button is released; WM_EXITSIZEMOVE reports the end.
  SendMessageW(hwnd_, WM_NCLBUTTONDOWN, HTCAPTION, 0);
}

void Win32HostPlatform::focusWindow() {
  if (!hwnd_) return;
  // A minimised window is brought back: focusing it alone leaves it an icon.
  if (IsIconic(hwnd_)) ShowWindow(hwnd_, SW_RESTORE);
  SetForegroundWindow(hwnd_);
  SetFocus(hwnd_);
}

void Win32HostPlatform::minimize() {
  if (hwnd_) ShowWindow(hwnd_, SW_MINIMIZE);
}

void Win32HostPlatform::hideWindow() {
  if (hwnd_) ShowWindow(hwnd_, SW_HIDE);
}

void Win32HostPlatform::showWithoutActivation() {
  if (hwnd_) ShowWindow(hwnd_, SW_SHOWNOACTIVATE);
}

void Win32HostPlatform::restoreToFront() {
  if (!hwnd_) return;
  if (IsIconic(hwnd_) || IsZoomed(hwnd_)) ShowWindow(hwnd_, SW_RESTORE);
  SetForegroundWindow(hwnd_);
}

void Win32HostPlatform::destroyWindow() {
  if (hwnd_) DestroyWindow(hwnd_);
}

void Win32HostPlatform::startHostTimer(TimerId id, int milliseconds) {
  if (hwnd_) SetTimer(hwnd_, static_cast<UINT_PTR>(id), static_cast<UINT>(milliseconds), nullptr);
}

void Win32HostPlatform::stopHostTimer(TimerId id) {
  if (hwnd_) KillTimer(hwnd_, static_cast<UINT_PTR>(id));
}

std::string Win32HostPlatform::programPath() const { return ToUtf8(OwnProgramPath()); }

std::optional<std::string> Win32HostPlatform::readAutoStartCommand() const {
  std::optional<std::wstring> value = ReadRunValue();
  if (!value) return std::nullopt;
  return ToUtf8(*value);
}

bool Win32HostPlatform::writeAutoStartCommand(const std::string& programPath) {
  return WriteRunValue(L"\"" + ToUtf16(programPath) + L"\"");
}

bool Win32HostPlatform::removeAutoStartCommand() { return DeleteRunValue(); }

}  // namespace halvo::host
