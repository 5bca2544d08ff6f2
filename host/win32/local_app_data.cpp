#include "host/win32/local_app_data.h"

#include <windows.h>
// After windows.h, which these need.
#include <knownfolders.h>
#include <objbase.h>
#include <shlobj.h>

namespace halvo::host {

std::wstring LocalAppDataFolder() {
  PWSTR known = nullptr;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &known)) && known) {
    std::wstring folder = known;
    CoTaskMemFree(known);
    if (!folder.empty()) return folder;
  } else if (known) {
    CoTaskMemFree(known);
  }
  wchar_t temp[MAX_PATH + 1] = L"";
  DWORD length = GetTempPathW(MAX_PATH + 1, temp);
  if (length > 0 && length <= MAX_PATH) {
    std::wstring folder(temp, length);
    while (folder.size() > 3 && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
    return folder;
  }
  return L".";
}

}  // namespace halvo::host
