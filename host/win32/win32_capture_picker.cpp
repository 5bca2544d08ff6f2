#include "host/win32/win32_capture_picker.h"

#include <windowsx.h>

#include "host/win32/pending_messages.h"
#include "host/win32/text_conversion.h"

namespace halvo::host {

namespace {

constexpr wchar_t kClassName[] = L"HalvoSpaceCapturePicker";

struct PickerRun {
  CapturePicker* state = nullptr;
  HBITMAP frozen = nullptr;
  HWND window = nullptr;
};

COLORREF Colour(uint32_t rgb) { return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

bool Offered(HWND w, HWND skip, RECT* rect) {
  if (!w || w == skip || !IsWindowVisible(w) || IsIconic(w)) return false;
  if (GetWindowLongPtrW(w, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) return false;
  return GetWindowRect(w, rect) && rect->right - rect->left > 15 && rect->bottom - rect->top > 15;
}

PickerWindow ToPicker(HWND w, const RECT& r) {
  return {static_cast<uint64_t>(reinterpret_cast<uintptr_t>(w)), {r.left, r.top, r.right, r.bottom}};
}

void Paint(PickerRun& run) {
  CapturePicker& p = *run.state;
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(run.window, &ps);
  HDC back = CreateCompatibleDC(dc);
  HBITMAP backBitmap = CreateCompatibleBitmap(dc, p.width, p.height);
  HGDIOBJ oldBack = SelectObject(back, backBitmap);
  HDC picture = CreateCompatibleDC(dc);
  HGDIOBJ oldPicture = SelectObject(picture, run.frozen);
  BitBlt(back, 0, 0, p.width, p.height, picture, 0, 0, SRCCOPY);
  SelectObject(picture, oldPicture);
  DeleteDC(picture);

  PickerLayout layout = LayoutPickerFrame(p);
  // Darkening: black blended at a constant alpha over each band.
  HDC dim = CreateCompatibleDC(dc);
  BITMAPINFO bi{};
  bi.bmiHeader = {sizeof(BITMAPINFOHEADER), 1, -1, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP black = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bits) *static_cast<uint32_t*>(bits) = 0xFF000000u;
  HGDIOBJ oldDim = SelectObject(dim, black);
  BLENDFUNCTION blend{AC_SRC_OVER, 0, static_cast<BYTE>(kPickerDimAlpha), 0};
  for (const Rect& b : layout.dimBands) {
    AlphaBlend(back, b.left, b.top, b.width(), b.height(), dim, 0, 0, 1, 1, blend);
  }
  SelectObject(dim, oldDim);
  DeleteObject(black);
  DeleteDC(dim);

  SetBkMode(back, TRANSPARENT);
  if (layout.outline) {
    HPEN pen = CreatePen(PS_SOLID, kPickerOutlineWidth, Colour(kPickerAccentRgb));
    HGDIOBJ oldPen = SelectObject(back, pen);
    HGDIOBJ oldBrush = SelectObject(back, GetStockObject(NULL_BRUSH));
    Rectangle(back, layout.outline->left, layout.outline->top, layout.outline->right, layout.outline->bottom);
    SelectObject(back, oldBrush);
    SelectObject(back, oldPen);
    DeleteObject(pen);
  }
  auto box = [&](const Rect& r, uint32_t fill, COLORREF text, const std::string& label) {
    RECT rc{r.left, r.top, r.right, r.bottom};
    HBRUSH brush = CreateSolidBrush(Colour(fill));
    FillRect(back, &rc, brush);
    DeleteObject(brush);
    SetTextColor(back, text);
    std::wstring wide = ToUtf16(label);
    DrawTextW(back, wide.c_str(), static_cast<int>(wide.size()), &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  };
  if (layout.labelBox) box(*layout.labelBox, kPickerAccentRgb, RGB(255, 255, 255), layout.labelText);
  box(layout.hintBar, kPickerHintBarRgb, Colour(kPickerHintTextRgb), layout.hintText);

  BitBlt(dc, 0, 0, p.width, p.height, back, 0, 0, SRCCOPY);
  SelectObject(back, oldBack);
  DeleteObject(backBitmap);
  DeleteDC(back);
  EndPaint(run.window, &ps);
}

void SetPickerCursor(const CapturePicker& p) {
  SetCursor(LoadCursorW(nullptr, p.windowMode ? IDC_HAND : IDC_CROSS));
}

LRESULT CALLBACK PickerProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    return DefWindowProcW(hwnd, message, wparam, lparam);
  }
  auto* run = reinterpret_cast<PickerRun*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!run) return DefWindowProcW(hwnd, message, wparam, lparam);
  CapturePicker& p = *run->state;
  WindowAtPoint windowAt = [hwnd](Point pt) { return TopLevelWindowAt(pt, hwnd); };
  Point pt{GET_X_LPARAM(lparam) + p.originX, GET_Y_LPARAM(lparam) + p.originY};
  bool redraw = false;
  switch (message) {
    case WM_PAINT:
      Paint(*run);
      return 0;
    case WM_SETCURSOR:
      if (LOWORD(lparam) == HTCLIENT) {
        SetPickerCursor(p);
        return TRUE;
      }
      return DefWindowProcW(hwnd, message, wparam, lparam);
    case WM_KEYDOWN: {
      PickerKey key = wparam == VK_ESCAPE ? PickerKey::Escape
                      : wparam == 'F'     ? PickerKey::F
                      : wparam == 'R'     ? PickerKey::R
                      : wparam == 'W'     ? PickerKey::W
                                          : PickerKey::Other;
      redraw = p.OnKey(key);
      if (redraw) SetPickerCursor(p);
      break;
    }
    case WM_MOUSEMOVE:
      redraw = p.OnMouseMove(pt, windowAt);
      break;
    case WM_LBUTTONDOWN:
      redraw = p.OnLeftDown(pt, windowAt);
      break;
    case WM_LBUTTONUP:
      redraw = p.OnLeftUp();
      break;
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      p.OnOtherButton();
      break;
    case WM_DESTROY:
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wparam, lparam);
  }
  if (p.wantsMouseCapture()) {
    if (GetCapture() != hwnd) SetCapture(hwnd);
  } else if (GetCapture() == hwnd) {
    ReleaseCapture();
  }
  if (p.finished()) {
    DestroyWindow(hwnd);
  } else if (redraw) {
    InvalidateRect(hwnd, nullptr, FALSE);
  }
  return 0;
}

}  // namespace

std::optional<PickerWindow> TopLevelWindowAt(Point point, HWND skip) {
  POINT pt{point.x, point.y};
  RECT r;
  for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT)) {
    if (Offered(w, skip, &r) && PtInRect(&r, pt)) return ToPicker(w, r);
  }
  HWND at = WindowFromPoint(pt);
  while (at && GetParent(at)) at = GetParent(at);
  if (!at || at == skip || !IsWindowVisible(at) || IsIconic(at) || !GetWindowRect(at, &r))
    return std::nullopt;
  if (r.right - r.left > 15 && r.bottom - r.top > 15) return ToPicker(at, r);
  return std::nullopt;
}

bool RunCapturePicker(CapturePicker& picker, HBITMAP frozen) {
  HINSTANCE module = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{sizeof wc};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = PickerProc;
  wc.hInstance = module;
  wc.hCursor = LoadCursorW(nullptr, picker.windowMode ? IDC_HAND : IDC_CROSS);
  wc.lpszClassName = kClassName;
  RegisterClassExW(&wc);  // already registered by an earlier capture: fine

  PickerRun run{&picker, frozen, nullptr};
  run.window = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kClassName, L"", WS_POPUP, picker.originX,
                               picker.originY, picker.width, picker.height, nullptr, nullptr, module, &run);
  if (!run.window) return false;
  ShowWindow(run.window, SW_SHOW);
  HWND front = GetForegroundWindow();
  DWORD frontThread = front ? GetWindowThreadProcessId(front, nullptr) : 0;
  DWORD self = GetCurrentThreadId();
  bool attached = frontThread && frontThread != self && AttachThreadInput(self, frontThread, TRUE);
  SetForegroundWindow(run.window);
  BringWindowToTop(run.window);
  SetActiveWindow(run.window);
  SetFocus(run.window);
  if (attached) AttachThreadInput(self, frontThread, FALSE);
  InvalidateRect(run.window, nullptr, FALSE);

  MSG msg;
  while (!picker.finished() && IsWindow(run.window)) {
    BOOL got = GetMessageW(&msg, run.window, 0, 0);
    if (got == 0) RepostQuit(msg);  // the program is ending: its own loop must see the quit
    if (got <= 0) break;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  if (IsWindow(run.window)) DestroyWindow(run.window);
  return true;
}

}  // namespace halvo::host
