// Reads another process's setup window as the system sees it, for the installer's end-to-end
// run under Wine (tests/windows/setup-window-e2e.sh). Prints plain lines on standard output:
//
//   setup_window_probe window <class>
//     window <x> <y> <w> <h>            outer rectangle, screen pixels
//     client <x> <y> <w> <h>            client area, screen pixels
//     dpi <n>
//     control <id> <x> <y> <w> <h> <visible 0|1> <text>   relative to the client area
//     focus <id>                        the control with the keyboard focus (0: none of them)
//     default <id>                      the id the window reports as its default button
//   setup_window_probe glyphs <class> <face>
//     substituted <face>                when the system has no such face and drew another
//     missing <text>                    for each text of the window the face lacks a glyph of:
//                                       its title, the texts it draws itself, its controls'
//     checked <n>                       how many texts were looked at
//
// Exit 0 on success, 1 when the window is not there.
#include <windows.h>

#include <string>
#include <vector>

#include "setup/core/setup_constants.h"
#include "setup/core/setup_texts.h"

namespace {

void out(const std::wstring& line) {
  std::wstring text = line + L"\n";
  int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                              nullptr);
  std::string bytes(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), bytes.data(), n, nullptr,
                      nullptr);
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), bytes.data(), static_cast<DWORD>(bytes.size()), &written,
            nullptr);
}

std::wstring rectText(const RECT& r) {
  return std::to_wstring(r.left) + L" " + std::to_wstring(r.top) + L" " + std::to_wstring(r.right - r.left) +
         L" " + std::to_wstring(r.bottom - r.top);
}

// Texts of another process's windows go by message: GetWindowText does not reach them.
std::wstring textOf(HWND window) {
  wchar_t buffer[1024] = {};
  SendMessageTimeoutW(window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(buffer), SMTO_ABORTIFHUNG, 5000,
                      nullptr);
  return buffer;
}

int probeWindow(const wchar_t* cls) {
  HWND window = FindWindowW(cls, nullptr);
  if (!window || !IsWindowVisible(window)) return 1;
  RECT outer{};
  GetWindowRect(window, &outer);
  RECT client{};
  GetClientRect(window, &client);
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  out(L"window " + rectText(outer));
  out(L"client " + rectText(RECT{origin.x, origin.y, origin.x + client.right, origin.y + client.bottom}));
  HDC screen = GetDC(nullptr);
  out(L"dpi " + std::to_wstring(GetDeviceCaps(screen, LOGPIXELSY)));
  ReleaseDC(nullptr, screen);
  for (HWND c = GetWindow(window, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    RECT r{};
    GetWindowRect(c, &r);
    OffsetRect(&r, -origin.x, -origin.y);
    out(L"control " + std::to_wstring(GetDlgCtrlID(c)) + L" " + rectText(r) + L" " +
        (IsWindowVisible(c) ? L"1 " : L"0 ") + textOf(c));
  }
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  DWORD thread = GetWindowThreadProcessId(window, nullptr);
  int focus = 0;
  if (GetGUIThreadInfo(thread, &info) && info.hwndFocus && GetParent(info.hwndFocus) == window)
    focus = GetDlgCtrlID(info.hwndFocus);
  out(L"focus " + std::to_wstring(focus));
  DWORD_PTR def = 0;
  SendMessageTimeoutW(window, DM_GETDEFID, 0, 0, SMTO_ABORTIFHUNG, 5000, &def);
  out(L"default " + std::to_wstring(HIWORD(def) == DC_HASDEFID ? LOWORD(def) : 0));
  return 0;
}

int probeGlyphs(const wchar_t* cls, const wchar_t* face) {
  HWND window = FindWindowW(cls, nullptr);
  if (!window) return 1;
  namespace text = halvo::setup::text;
  std::vector<std::wstring> texts = {textOf(window), halvo::setup::kProductName, text::kReady,
                                     text::kLocationLabel, text::kDefaultHint};
  for (HWND c = GetWindow(window, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) texts.push_back(textOf(c));
  HDC dc = GetDC(nullptr);
  HFONT font = CreateFontW(-14, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH, face);
  HGDIOBJ old = SelectObject(dc, font);
  // A face the system lacks is quietly replaced by another: only the face asked for counts.
  wchar_t got[LF_FACESIZE] = {};
  GetTextFaceW(dc, LF_FACESIZE, got);
  if (_wcsicmp(got, face) != 0) out(L"substituted " + std::wstring(got));
  for (const std::wstring& t : texts) {
    std::vector<WORD> glyphs(t.size());
    GetGlyphIndicesW(dc, t.c_str(), static_cast<int>(t.size()), glyphs.data(), GGI_MARK_NONEXISTING_GLYPHS);
    for (size_t k = 0; k < t.size(); ++k) {
      if (t[k] != L' ' && glyphs[k] == 0xFFFF) {
        out(L"missing " + t);
        break;
      }
    }
  }
  out(L"checked " + std::to_wstring(texts.size()));
  SelectObject(dc, old);
  DeleteObject(font);
  ReleaseDC(nullptr, dc);
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc >= 3 && std::wstring(argv[1]) == L"window") return probeWindow(argv[2]);
  if (argc >= 4 && std::wstring(argv[1]) == L"glyphs") return probeGlyphs(argv[2], argv[3]);
  out(L"usage: setup_window_probe window <class> | glyphs <class> <face>");
  return 2;
}
