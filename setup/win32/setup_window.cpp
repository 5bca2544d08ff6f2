#include "setup/win32/setup_window.h"

#include <windows.h>

#include <string>
#include <vector>

#include "setup/core/setup_constants.h"
#include "setup/core/setup_math.h"
#include "setup/core/setup_texts.h"
#include "setup/win32/install_form.h"
#include "setup/win32/setup_state.h"

namespace halvo::setup {

namespace {

constexpr COLORREF kBackground = RGB(0xF7, 0xF6, 0xF2);
constexpr COLORREF kWhite = RGB(0xFF, 0xFF, 0xFF);
constexpr COLORREF kTitleColour = RGB(0x1A, 0x1A, 0x1A);
constexpr COLORREF kStatusColour = RGB(0x64, 0x64, 0x78);
constexpr COLORREF kHintColour = RGB(0x9A, 0x9A, 0x90);
constexpr COLORREF kErrorColour = RGB(0xC0, 0x39, 0x2B);
constexpr COLORREF kTrackColour = RGB(0xE4, 0xE1, 0xD8);
constexpr COLORREF kBarLeft = RGB(0x2E, 0x7D, 0x6F);
constexpr COLORREF kBarRight = RGB(0x4F, 0xB3, 0x9B);
// The face the window asks for first, then the CJK faces that older Windows versions and other
// set-ups carry: a machine without "Microsoft YaHei UI" must not draw the window's texts as boxes.
constexpr const wchar_t* kFontFaces[] = {L"Microsoft YaHei UI", L"Microsoft YaHei",    L"DengXian", L"SimSun",
                                         L"Noto Sans CJK SC",   L"WenQuanYi Micro Hei"};
// The window is sized from its client area: its layout needs 520 x 334 (the controls' right
// and bottom margins as wide as their left one), whatever the caption and frame take, which
// differ with the system's theme, DPI and window manager.
constexpr int kClientWidth = 520;
constexpr int kClientHeight = 334;
constexpr int kMargin = 32;
constexpr int kIconSize = 40;

using GradientFillFn = BOOL(WINAPI*)(HDC, PTRIVERTEX, ULONG, PVOID, ULONG, ULONG);

struct WindowObjects {
  HWND window = nullptr;
  HWND controls[7] = {};
  HFONT uiFont = nullptr;
  std::wstring fontFace;
  HBRUSH backgroundBrush = nullptr;
  HBRUSH whiteBrush = nullptr;
  GradientFillFn gradientFill = nullptr;
  bool gradientLooked = false;
  SetupWindowMode mode = SetupWindowMode::Install;
  // The control that had the keyboard focus when the window was last deactivated; the focus goes
  // back there when the window is active again, as in a dialog.
  HWND lastFocus = nullptr;
};

WindowObjects& objects() {
  static WindowObjects o;
  return o;
}

int px(int units) { return scaleForDpi(units, state().dpi); }

HFONT makeFontOf(const wchar_t* face, int points, int weight) {
  return CreateFontW(fontHeightForPoints(points, state().dpi), 0, 0, 0, weight, FALSE, FALSE, FALSE,
                     DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                     DEFAULT_PITCH, face);
}

// Whether a face, as the system resolves it, has a glyph for every character of the texts the
// window shows most (GDI quietly substitutes a face it does not have, and the substitute's
// missing glyphs are the boxes).
bool faceDrawsChinese(HDC dc, const wchar_t* face) {
  HFONT font = makeFontOf(face, 10, FW_NORMAL);
  if (!font) return false;
  HGDIOBJ old = SelectObject(dc, font);
  std::wstring probe = std::wstring(kProductName) + text::kInstallNow + text::kLocationLabel;
  std::vector<WORD> glyphs(probe.size());
  DWORD got = GetGlyphIndicesW(dc, probe.c_str(), static_cast<int>(probe.size()), glyphs.data(),
                               GGI_MARK_NONEXISTING_GLYPHS);
  bool all = got == probe.size();
  for (WORD g : glyphs) all = all && g != 0xFFFF;
  SelectObject(dc, old);
  DeleteObject(font);
  return all;
}

int CALLBACK firstChineseFace(const LOGFONTW* font, const TEXTMETRICW*, DWORD type, LPARAM param) {
  auto* found = reinterpret_cast<std::wstring*>(param);
  // Vertical-writing faces start with "@"; bitmap faces do not scale.
  if (font->lfFaceName[0] == L'@' || !(type & TRUETYPE_FONTTYPE)) return 1;
  *found = font->lfFaceName;
  return 0;
}

std::wstring chooseFontFace() {
  HDC dc = GetDC(nullptr);
  std::wstring chosen;
  for (const wchar_t* face : kFontFaces) {
    if (faceDrawsChinese(dc, face)) {
      chosen = face;
      break;
    }
  }
  if (chosen.empty()) {
    LOGFONTW wanted{};
    wanted.lfCharSet = GB2312_CHARSET;
    std::wstring listed;
    EnumFontFamiliesExW(dc, &wanted, firstChineseFace, reinterpret_cast<LPARAM>(&listed), 0);
    if (!listed.empty() && faceDrawsChinese(dc, listed.c_str())) chosen = listed;
  }
  ReleaseDC(nullptr, dc);
  if (chosen.empty()) chosen = kFontFaces[0];
  appendSetupLog(L"SetupWindow: font " + chosen);
  return chosen;
}

HFONT makeFont(int points, int weight) {
  WindowObjects& o = objects();
  if (o.fontFace.empty()) o.fontFace = chooseFontFace();
  return makeFontOf(o.fontFace.c_str(), points, weight);
}

void drawLine(HDC dc, HFONT font, COLORREF colour, const std::wstring& text, RECT rect, UINT extra = 0) {
  HGDIOBJ old = SelectObject(dc, font);
  SetTextColor(dc, colour);
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rect,
            DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | extra);
  SelectObject(dc, old);
}

void fillRect(HDC dc, RECT rect, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &rect, brush);
  DeleteObject(brush);
}

void drawBar(HDC dc, int left, int top, int width, int height) {
  WindowObjects& o = objects();
  if (!o.gradientLooked) {
    o.gradientLooked = true;
    if (HMODULE msimg = LoadLibraryExW(L"msimg32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) {
      o.gradientFill =
          reinterpret_cast<GradientFillFn>(reinterpret_cast<void*>(GetProcAddress(msimg, "GradientFill")));
    }
  }
  if (!o.gradientFill) {
    fillRect(dc, RECT{left, top, left + width, top + height}, kBarLeft);
    return;
  }
  TRIVERTEX v[2] = {};
  v[0].x = left;
  v[0].y = top;
  v[0].Red = static_cast<COLOR16>(GetRValue(kBarLeft) << 8);
  v[0].Green = static_cast<COLOR16>(GetGValue(kBarLeft) << 8);
  v[0].Blue = static_cast<COLOR16>(GetBValue(kBarLeft) << 8);
  v[1].x = left + width;
  v[1].y = top + height;
  v[1].Red = static_cast<COLOR16>(GetRValue(kBarRight) << 8);
  v[1].Green = static_cast<COLOR16>(GetGValue(kBarRight) << 8);
  v[1].Blue = static_cast<COLOR16>(GetBValue(kBarRight) << 8);
  GRADIENT_RECT r{0, 1};
  o.gradientFill(dc, v, 2, &r, 1, GRADIENT_FILL_RECT_H);
}

void paintMainWindow(HWND window) {
  PAINTSTRUCT ps;
  HDC screen = BeginPaint(window, &ps);
  RECT client;
  GetClientRect(window, &client);
  const int w = client.right;
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
  HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
  SetBkMode(dc, TRANSPARENT);
  FillRect(dc, &client, objects().backgroundBrush);

  const SetupState& s = state();
  HICON icon = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1), IMAGE_ICON,
                                             px(kIconSize), px(kIconSize), 0));
  if (icon) {
    DrawIconEx(dc, px(kMargin), px(28), icon, px(kIconSize), px(kIconSize), 0, nullptr, DI_NORMAL);
    DestroyIcon(icon);
  }
  HFONT titleFont = makeFont(17, 600);
  HFONT textFont = makeFont(10, FW_NORMAL);
  HFONT smallFont = makeFont(9, FW_NORMAL);
  const int textLeft = px(kMargin + kIconSize + 14);
  drawLine(dc, titleFont, kTitleColour, kProductName, RECT{textLeft, px(30), w - px(kMargin), px(58)});
  drawLine(dc, textFont, kStatusColour, s.statusText, RECT{textLeft, px(56), w - px(kMargin), px(78)});

  if (s.phase == SetupPhase::Progress) {
    const int track = w - px(2 * kMargin);
    fillRect(dc, RECT{px(kMargin), px(200), px(kMargin) + track, px(208)}, kTrackColour);
    int bar = progressBarWidth(s.progress, track);
    if (bar > 0) drawBar(dc, px(kMargin), px(200), bar, px(8));
    RECT detail{px(kMargin), px(222), w - px(kMargin) - px(60), px(244)};
    if (s.failed) {
      drawLine(dc, smallFont, kErrorColour, s.errorText, detail, DT_END_ELLIPSIS);
    } else {
      drawLine(dc, smallFont, kHintColour, s.detailText, detail, DT_END_ELLIPSIS);
      std::wstring percent = std::to_wstring(progressPercent(s.progress)) + L"%";
      drawLine(dc, smallFont, kHintColour, percent, RECT{px(kMargin), px(222), w - px(kMargin), px(244)},
               DT_RIGHT);
    }
  } else {
    drawLine(dc, textFont, kStatusColour, text::kLocationLabel,
             RECT{px(kMargin), px(100), w - px(kMargin), px(122)});
    bool error = s.formMessageIsError && !s.formMessage.empty();
    const std::wstring& message = s.formMessage.empty() ? std::wstring(text::kDefaultHint) : s.formMessage;
    drawLine(dc, smallFont, error ? kErrorColour : kHintColour, message,
             RECT{px(kMargin), px(158), w - px(kMargin), px(180)}, DT_END_ELLIPSIS);
  }
  DeleteObject(titleFont);
  DeleteObject(textFont);
  DeleteObject(smallFont);

  BitBlt(screen, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
  SelectObject(dc, oldBitmap);
  DeleteObject(bitmap);
  DeleteDC(dc);
  EndPaint(window, &ps);
}

LRESULT CALLBACK mainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DESTROY:
      if (window == objects().window) {
        objects().window = nullptr;
        objects().lastFocus = nullptr;
        for (HWND& c : objects().controls) c = nullptr;
      }
      PostQuitMessage(0);
      return 0;
    case WM_PAINT:
      paintMainWindow(window);
      return 0;
    case WM_CLOSE:
      if (!state().busy) DestroyWindow(window);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus && GetParent(focus) == window) objects().lastFocus = focus;
      }
      break;
    case WM_SETFOCUS: {
      // The window itself takes no keys: the focus goes on to the form's control that had it, at
      // first the default button, so Enter and the space bar act on what the window shows.
      HWND target = objects().lastFocus;
      if (!target || !IsWindowVisible(target)) target = GetDlgItem(window, IDC_INSTALL);
      if (target && IsWindowVisible(target) && IsWindowEnabled(target)) SetFocus(target);
      return 0;
    }
    case DM_GETDEFID:
      // Enter in the edit box presses "立即安装", as in a dialog.
      return MAKELRESULT(IDC_INSTALL, DC_HASDEFID);
    case WM_COMMAND: {
      int id = LOWORD(wParam);
      int code = HIWORD(wParam);
      appendSetupLog(L"WM_COMMAND: id=" + std::to_wstring(id) + L" code=" + std::to_wstring(code));
      if (code == 0) {
        if (id == IDC_BROWSE) {
          browseForFolder();
          return 0;
        }
        if (id == IDC_INSTALL) {
          startInstall();
          return 0;
        }
        if (id == IDC_CANCEL) {
          DestroyWindow(window);
          return 0;
        }
        // Esc, which the dialog keys turn into IDCANCEL, is the form's "取消"; while the install
        // runs or after it, the window has no Cancel to press.
        if (id == IDCANCEL) {
          HWND cancel = GetDlgItem(window, IDC_CANCEL);
          if (!state().busy && cancel && IsWindowVisible(cancel)) DestroyWindow(window);
          return 0;
        }
      }
      break;
    }
    case WM_CTLCOLOREDIT:
      SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
      return reinterpret_cast<LRESULT>(objects().whiteBrush);
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC:
      SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
      return reinterpret_cast<LRESULT>(objects().backgroundBrush);
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

HWND createChildControl(const wchar_t* cls, const std::wstring& text, DWORD style, int x, int y, int w, int h,
                        int id) {
  HWND c = CreateWindowExW(0, cls, text.c_str(), WS_CHILD | WS_VISIBLE | style, px(x), px(y), px(w), px(h),
                           objects().window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           GetModuleHandleW(nullptr), nullptr);
  if (c) SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(objects().uiFont), TRUE);
  return c;
}

int systemDpi() {
  using GetDpiForSystemFn = UINT(WINAPI*)();
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  auto fn = user32 ? reinterpret_cast<GetDpiForSystemFn>(
                         reinterpret_cast<void*>(GetProcAddress(user32, "GetDpiForSystem")))
                   : nullptr;
  return usableDpi(fn ? fn() : 0);
}

}  // namespace

bool createMainWindow(SetupWindowMode mode) {
  WindowObjects& o = objects();
  SetupState& s = state();
  s.dpi = systemDpi();
  if (!o.uiFont) o.uiFont = makeFont(10, FW_NORMAL);
  if (!o.backgroundBrush) o.backgroundBrush = CreateSolidBrush(kBackground);
  if (!o.whiteBrush) o.whiteBrush = CreateSolidBrush(kWhite);
  if (s.installDir.empty()) s.installDir = defaultInstallDir();
  o.mode = mode;

  HINSTANCE instance = GetModuleHandleW(nullptr);
  const wchar_t* cls = mode == SetupWindowMode::Install ? kInstallerWindowClass : kUninstallerWindowClass;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = mainWindowProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
  wc.hIcon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON, px(32), px(32), 0));
  wc.hIconSm = wc.hIcon;
  wc.lpszClassName = cls;
  RegisterClassExW(&wc);

  std::wstring title =
      std::wstring(kProductName) +
      (mode == SetupWindowMode::Install ? text::kInstallerTitleSuffix : text::kUninstallerTitleSuffix);
  const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN | WS_VISIBLE;
  RECT outer{0, 0, px(kClientWidth), px(kClientHeight)};
  AdjustWindowRectEx(&outer, style, FALSE, WS_EX_APPWINDOW);
  int width = outer.right - outer.left;
  int height = outer.bottom - outer.top;
  int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
  int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  o.window = CreateWindowExW(WS_EX_APPWINDOW, cls, title.c_str(), style, x, y, width, height, nullptr,
                             nullptr, instance, nullptr);
  if (!o.window) return false;
  // A frame the system draws thicker than it announced (a window manager's decorations under
  // Wine) would still eat the bottom row: grow the window by what the client area lacks.
  RECT client{};
  GetClientRect(o.window, &client);
  const int missingW = px(kClientWidth) - client.right;
  const int missingH = px(kClientHeight) - client.bottom;
  if (missingW > 0 || missingH > 0) {
    width += missingW > 0 ? missingW : 0;
    height += missingH > 0 ? missingH : 0;
    SetWindowPos(o.window, nullptr, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                 (GetSystemMetrics(SM_CYSCREEN) - height) / 2, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (HMENU menu = GetSystemMenu(o.window, FALSE))
    EnableMenuItem(menu, SC_MAXIMIZE, MF_BYCOMMAND | MF_GRAYED);

  if (mode == SetupWindowMode::Install) {
    if (s.statusText.empty()) s.statusText = text::kReady;
    const DWORD check = BS_AUTOCHECKBOX | WS_TABSTOP;
    o.controls[0] = createChildControl(L"EDIT", s.installDir, ES_AUTOHSCROLL | WS_TABSTOP, 32, 124, 356, 30,
                                       IDC_DIR_EDIT);
    o.controls[1] = createChildControl(L"BUTTON", text::kBrowse, BS_PUSHBUTTON | WS_TABSTOP, 396, 124, 92, 30,
                                       IDC_BROWSE);
    o.controls[2] =
        createChildControl(L"BUTTON", text::kDesktopShortcut, check, 32, 188, 456, 22, IDC_DESKTOP_SHORTCUT);
    o.controls[3] = createChildControl(L"BUTTON", text::kStartMenuShortcut, check, 32, 214, 456, 22,
                                       IDC_STARTMENU_SHORTCUT);
    o.controls[4] = createChildControl(L"BUTTON", text::kRunAfter, check, 32, 240, 456, 22, IDC_RUN_AFTER);
    o.controls[5] = createChildControl(L"BUTTON", text::kCancel, BS_PUSHBUTTON | WS_TABSTOP, 296, 272, 88, 30,
                                       IDC_CANCEL);
    o.controls[6] = createChildControl(L"BUTTON", text::kInstallNow, BS_DEFPUSHBUTTON | WS_TABSTOP, 392, 272,
                                       96, 30, IDC_INSTALL);
    // The edit box has no border of its own: a little room keeps the text off the white edge.
    if (o.controls[0]) {
      SendMessageW(o.controls[0], EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(px(8), px(8)));
    }
    for (int i = 2; i <= 4; ++i) {
      if (o.controls[i]) SendMessageW(o.controls[i], BM_SETCHECK, BST_CHECKED, 0);
    }
    o.lastFocus = o.controls[6];
  }
  ShowWindow(o.window, SW_SHOW);
  UpdateWindow(o.window);
  SetForegroundWindow(o.window);
  // The window took the focus when it was shown, before its controls were there.
  if (o.lastFocus) SetFocus(o.lastFocus);
  drainMessageQueue();
  return true;
}

HWND mainWindow() { return objects().window; }

HWND control(int id) {
  HWND w = objects().window;
  return w ? GetDlgItem(w, id) : nullptr;
}

void showFormControls(bool show) {
  for (HWND c : objects().controls) {
    if (c) ShowWindow(c, show ? SW_SHOW : SW_HIDE);
  }
}

void destroyMainWindow() {
  if (objects().window) DestroyWindow(objects().window);
}

void drainMessageQueue() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    // The flows decide when the process ends; a quit posted by a destroyed window is
    // not theirs to act on here.
    if (msg.message == WM_QUIT) continue;
    if (objects().window && IsDialogMessageW(objects().window, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

void refreshWindow() {
  HWND w = objects().window;
  if (!w) return;
  RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_NOERASE);
  drainMessageQueue();
}

void runMessageLoop() {
  MSG msg;
  while (objects().window && GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (IsDialogMessageW(objects().window, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

}  // namespace halvo::setup
