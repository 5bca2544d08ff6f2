#include "host/win32/win32_app_list.h"

#include <cwchar>

#include "host/win32/text_conversion.h"

namespace halvo::host {

namespace {

constexpr wchar_t kUninstall[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
constexpr wchar_t kUninstallWow[] = L"SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// A text value of REG_SZ or REG_EXPAND_SZ (taken as stored) that fits 2048 bytes; else empty.
std::wstring TextValue(HKEY key, const wchar_t* name) {
  wchar_t buffer[1024] = {};
  DWORD type = 0, size = sizeof buffer - sizeof(wchar_t);
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS)
    return {};
  if (type != REG_SZ && type != REG_EXPAND_SZ) return {};
  buffer[size / sizeof(wchar_t)] = 0;
  return buffer;
}

bool IsSystemComponent(HKEY key) {
  if (TextValue(key, L"SystemComponent") == L"1") return true;
  DWORD value = 0, type = 0, size = sizeof value;
  return RegQueryValueExW(key, L"SystemComponent", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) ==
             ERROR_SUCCESS &&
         type == REG_DWORD && value == 1;
}

BOOL CALLBACK CollectRunningAppsProc(HWND window, LPARAM param) {
  auto& list = *reinterpret_cast<std::vector<AppCandidate>*>(param);
  if (!IsWindowVisible(window) || GetWindow(window, GW_OWNER)) return TRUE;
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  if (!pid) return TRUE;
  std::string name;
  std::wstring path;
  ProcessExeNameAndPath(pid, name, path);
  if (name.empty() || IsExcludedProcessName(name)) return TRUE;
  for (const AppCandidate& a : list) {
    if (a.exe == name) return TRUE;
  }
  std::string description = path.empty() ? std::string() : FileDescriptionOf(path);
  AddAppCandidate(list, {name, description.empty() ? name : description});
  return TRUE;
}

}  // namespace

void ProcessExeNameAndPath(DWORD pid, std::string& name, std::wstring& path) {
  name.clear();
  path.clear();
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (!process) return;
  wchar_t image[260];
  DWORD size = 260;
  if (QueryFullProcessImageNameW(process, 0, image, &size)) {
    path.assign(image, size);
    size_t cut = path.find_last_of(L"\\/");
    name = LowerAscii(ToUtf8(cut == std::wstring::npos ? path : path.substr(cut + 1)));
  }
  CloseHandle(process);
}

std::string FileDescriptionOf(const std::wstring& path) {
  DWORD handle = 0;
  DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
  if (!size) return {};
  std::vector<BYTE> data(size);
  if (!GetFileVersionInfoW(path.c_str(), 0, size, data.data())) return {};
  WORD* translation = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation),
                      &length) ||
      !translation || length < 4)
    return {};
  wchar_t query[64];
  swprintf(query, 64, L"\\StringFileInfo\\%04x%04x\\FileDescription", translation[0], translation[1]);
  wchar_t* text = nullptr;
  if (!VerQueryValueW(data.data(), query, reinterpret_cast<void**>(&text), &length) || !text || !length)
    return {};
  return ToUtf8(text);
}

void CollectInstalledApps(HKEY root, const wchar_t* keyName, REGSAM view, std::vector<AppCandidate>& list) {
  HKEY key;
  if (RegOpenKeyExW(root, keyName, 0, KEY_READ | view, &key) != ERROR_SUCCESS) return;
  for (DWORD index = 0;; ++index) {
    wchar_t name[512];
    DWORD length = 512;
    if (RegEnumKeyExW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    HKEY sub;
    if (RegOpenKeyExW(key, name, 0, KEY_READ | view, &sub) != ERROR_SUCCESS) continue;
    std::wstring display = TextValue(sub, L"DisplayName");
    std::wstring icon = TextValue(sub, L"DisplayIcon");
    bool system = IsSystemComponent(sub);
    RegCloseKey(sub);
    if (display.empty() || system) continue;
    if (std::optional<std::string> exe = ExeFromDisplayIcon(ToUtf8(icon))) {
      AddAppCandidate(list, {*exe, ToUtf8(display)});
    }
  }
  RegCloseKey(key);
}

std::vector<AppEntry> ListWin32Apps() {
  std::vector<AppCandidate> running, installed;
  EnumWindows(CollectRunningAppsProc, reinterpret_cast<LPARAM>(&running));
  CollectInstalledApps(HKEY_CURRENT_USER, kUninstall, KEY_WOW64_64KEY, installed);
  CollectInstalledApps(HKEY_LOCAL_MACHINE, kUninstall, KEY_WOW64_64KEY, installed);
  CollectInstalledApps(HKEY_LOCAL_MACHINE, kUninstallWow, KEY_WOW64_64KEY, installed);
  return MergeAppLists(std::move(running), std::move(installed));
}

}  // namespace halvo::host
