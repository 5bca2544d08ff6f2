#include "host/win32/win32_tray.h"

#include <shellapi.h>

#include <cwchar>

#include "host/win32/text_conversion.h"
#include "host/win32/win32_host_platform.h"
#include "host/win32/win32_window.h"

namespace halvo::host {

namespace {

constexpr UINT kTrayIconId = 1;
constexpr UINT kBalloonTimeoutMs = 4000;

NOTIFYICONDATAW iconData(HWND window) {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof(data);
  data.hWnd = window;
  data.uID = kTrayIconId;
  return data;
}

// Copies at most the field's size less one character; the core has already cut the text.
template <size_t N>
void copyField(wchar_t (&field)[N], const std::wstring& text) {
  wcsncpy(field, text.c_str(), N - 1);
  field[N - 1] = L'\0';
}

HICON trayPicture() {
  auto icon = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kAppIconId),
                                            IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                            GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR | LR_SHARED));
  // A program built without its resources (the tests) still shows an icon.
  return icon ? icon : LoadIconW(nullptr, MAKEINTRESOURCEW(32512) /* IDI_APPLICATION */);
}

// A menu label shows '&' itself rather than underlining the next letter.
std::wstring plainLabel(const std::string& label) {
  std::wstring wide = ToUtf16(label);
  std::wstring escaped;
  for (wchar_t c : wide) {
    if (c == L'&') escaped.push_back(L'&');
    escaped.push_back(c);
  }
  return escaped;
}

}  // namespace

bool AddTrayIcon(HWND window, const std::wstring& tip) {
  NOTIFYICONDATAW data = iconData(window);
  data.uFlags = NIF_MESSAGE | NIF_ICON;
  data.uCallbackMessage = WM_HOST_TRAY;
  data.hIcon = trayPicture();
  if (!tip.empty()) {
    // Version 4 hides the standard tip unless it is asked for.
    data.uFlags |= NIF_TIP | NIF_SHOWTIP;
    copyField(data.szTip, tip);
  }
  if (!Shell_NotifyIconW(NIM_ADD, &data)) return false;
  data.uVersion = NOTIFYICON_VERSION_4;
  Shell_NotifyIconW(NIM_SETVERSION, &data);
  return true;
}

void RemoveTrayIcon(HWND window) {
  NOTIFYICONDATAW data = iconData(window);
  Shell_NotifyIconW(NIM_DELETE, &data);
}

void SetTrayIconTip(HWND window, const std::wstring& tip) {
  NOTIFYICONDATAW data = iconData(window);
  data.uFlags = NIF_TIP | NIF_SHOWTIP;
  copyField(data.szTip, tip);
  Shell_NotifyIconW(NIM_MODIFY, &data);
}

void ShowTrayBalloon(HWND window, const std::wstring& title, const std::wstring& body) {
  NOTIFYICONDATAW data = iconData(window);
  data.uFlags = NIF_INFO;
  data.dwInfoFlags = NIIF_INFO;
  data.uTimeout = kBalloonTimeoutMs;
  copyField(data.szInfoTitle, title);
  copyField(data.szInfo, body);
  Shell_NotifyIconW(NIM_MODIFY, &data);  // returns at once; the shell shows the balloon
}

std::optional<uint32_t> RunTrayMenu(HWND window, const std::vector<TrayMenuEntry>& entries) {
  HMENU menu = CreatePopupMenu();
  if (!menu) return std::nullopt;
  for (const TrayMenuEntry& entry : entries) {
    if (entry.separator) {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    } else {
      AppendMenuW(menu, MF_STRING | (entry.checked ? MF_CHECKED : MF_UNCHECKED), entry.command,
                  plainLabel(entry.label).c_str());
    }
  }
  POINT cursor{};
  GetCursorPos(&cursor);
  // The menu closes on a click elsewhere only when its owner is the foreground window; the
  // message posted after it makes the switch complete, so the next opening works too.
  SetForegroundWindow(window);
  UINT chosen = static_cast<UINT>(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON,
                                                 cursor.x, cursor.y, 0, window, nullptr));
  PostMessageW(window, WM_NULL, 0, 0);
  DestroyMenu(menu);
  if (chosen == 0) return std::nullopt;
  return chosen;
}

}  // namespace halvo::host
