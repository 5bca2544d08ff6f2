#include "setup/win32/installer.h"

#include <windows.h>

#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <vector>

#include "setup/core/install_texts.h"
#include "setup/core/path_rules.h"
#include "setup/core/setup_constants.h"
#include "setup/core/setup_math.h"
#include "setup/core/setup_texts.h"
#include "setup/win32/app_closer.h"
#include "setup/win32/package_extractor.h"
#include "setup/win32/setup_state.h"
#include "setup/win32/setup_version.h"
#include "setup/win32/setup_window.h"
#include "setup/win32/tree_removal.h"

namespace halvo::setup {

namespace {

bool holdsEntries(const std::wstring& dir) {
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW((dir + L"\\*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return false;
  bool any = false;
  do {
    std::wstring name = data.cFileName;
    if (name != L"." && name != L"..") any = true;
  } while (!any && FindNextFileW(find, &data));
  FindClose(find);
  return any;
}

void setDetail(bool withWindow, const std::wstring& text) {
  if (!withWindow) return;
  state().detailText = text;
  refreshWindow();
}

int failInstall(bool withWindow, const std::wstring& error, DWORD waitMs) {
  SetupState& s = state();
  s.errorText = error;
  s.failed = true;
  appendSetupLog(L"RunInstaller: 失败 -> " + error);
  if (withWindow) {
    s.detailText = text::kInstallFailed;
    refreshWindow();
    Sleep(waitMs);
    drainMessageQueue();
  }
  return 1;
}

void setString(HKEY key, const wchar_t* name, const std::wstring& value) {
  RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

void setDword(HKEY key, const wchar_t* name, DWORD value) {
  RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

void createShortcutFile(const wchar_t* link, const std::wstring& folder) {
  if (folder.empty()) return;
  std::wstring path = joinPath(folder, link);
  const std::wstring target = mainExePath();
  const std::wstring workDir = currentInstallDir();
  for (int attempt = 0; attempt < 3; ++attempt) {
    IShellLinkW* shellLink = nullptr;
    IPersistFile* file = nullptr;
    bool saved = SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                            IID_PPV_ARGS(&shellLink))) &&
                 SUCCEEDED(shellLink->SetPath(target.c_str())) &&
                 SUCCEEDED(shellLink->SetWorkingDirectory(workDir.c_str())) &&
                 SUCCEEDED(shellLink->SetDescription(kProductName)) &&
                 SUCCEEDED(shellLink->SetIconLocation(target.c_str(), 0)) &&
                 SUCCEEDED(shellLink->QueryInterface(IID_PPV_ARGS(&file))) &&
                 SUCCEEDED(file->Save(path.c_str(), TRUE));
    if (file) file->Release();
    if (shellLink) shellLink->Release();
    if (saved) return;
    Sleep(150);
  }
  appendSetupLog(L"MakeShortcuts: 创建失败 -> " + path);
}

// The attributes of a folder entry as listed, without following it when it is a link.
DWORD entryAttributes(const std::wstring& path) {
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(path.c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return GetFileAttributesW(path.c_str());
  FindClose(find);
  return data.dwFileAttributes;
}

// Moves the staged files into a folder that exists but holds no install (an empty folder,
// or one named after the product): what the folder already holds stays beside them.
bool mergeInto(const std::wstring& from, const std::wstring& to) {
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW((from + L"\\*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return false;
  bool ok = true;
  do {
    std::wstring name = data.cFileName;
    if (name == L"." || name == L"..") continue;
    std::wstring source = from + L"\\" + name;
    std::wstring target = to + L"\\" + name;
    DWORD existing = entryAttributes(target);
    bool sourceIsFolder = data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
    bool targetIsRealFolder = existing != INVALID_FILE_ATTRIBUTES && (existing & FILE_ATTRIBUTE_DIRECTORY) &&
                              !(existing & FILE_ATTRIBUTE_REPARSE_POINT);
    if (existing == INVALID_FILE_ATTRIBUTES) {
      ok = moveWithRetries(source, target) && ok;
    } else if (sourceIsFolder && targetIsRealFolder) {
      ok = mergeInto(source, target) && ok;
    } else if (!sourceIsFolder && !(existing & FILE_ATTRIBUTE_DIRECTORY)) {
      // Replaces the entry itself; a link there is replaced, never written through.
      ok = MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING) && ok;
    } else {
      appendSetupLog(L"RunInstaller: 无法合并 -> " + target);
      ok = false;
    }
  } while (FindNextFileW(find, &data));
  FindClose(find);
  return ok;
}

void launchInstalledApp() {
  std::wstring exe = mainExePath();
  std::wstring dir = currentInstallDir();
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
  info.lpFile = exe.c_str();
  info.lpDirectory = dir.c_str();
  info.nShow = SW_SHOWNORMAL;
  ShellExecuteExW(&info);
}

std::wstring siblingName(const std::wstring& stagingParent, const std::wstring& target, const wchar_t* word) {
  return joinPath(stagingParent, L"." + fileNameOf(target) + word + randomHex(4));
}

}  // namespace

bool isUsableInstallDir(const std::wstring& dir) { return isFullInstallPath(normalizePath(dir)); }

bool holdsProductExe(const std::wstring& dir) {
  if (dir.empty()) return false;
  if (pathExists(joinPath(dir, kAppExeName))) return true;
  for (const wchar_t* name : kLegacyExeNames) {
    if (pathExists(joinPath(dir, name))) return true;
  }
  return false;
}

bool looksLikeInstall(const std::wstring& dir) {
  return !dir.empty() && (holdsProductExe(dir) || pathExists(joinPath(dir, kUninstallerExeName)));
}

std::wstring readInstallLocation() {
  std::vector<wchar_t> buffer(32768);
  DWORD size = static_cast<DWORD>((buffer.size() - 1) * sizeof(wchar_t));
  DWORD type = 0;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kUninstallKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
    return std::wstring();
  LONG rc = RegQueryValueExW(key, L"InstallLocation", nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()),
                             &size);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS || type != REG_SZ) return std::wstring();
  std::wstring value(buffer.data(), size / sizeof(wchar_t));
  while (!value.empty() && value.back() == L'\0') value.pop_back();
  return value;
}

void makeShortcuts() {
  const SetupState& s = state();
  if (s.createDesktopShortcut) createShortcutFile(kShortcutFileName, shellFolder(CSIDL_DESKTOPDIRECTORY));
  if (s.createStartMenuShortcut) createShortcutFile(kShortcutFileName, shellFolder(CSIDL_PROGRAMS));
}

uint32_t estimateInstallSize(const std::wstring& dir) {
  uint64_t total = 0;
  std::vector<std::wstring> pending{dir};
  while (!pending.empty() && total < kEstimatedSizeCap) {
    std::wstring folder = pending.back();
    pending.pop_back();
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) continue;
    do {
      std::wstring name = data.cFileName;
      if (name == L"." || name == L"..") continue;
      std::wstring path = folder + L"\\" + name;
      bool link = data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT;
      if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        if (!link) pending.push_back(path);
      } else if (!link) {
        total += (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
      } else {
        HANDLE file = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
        LARGE_INTEGER size;
        if (file != INVALID_HANDLE_VALUE) {
          if (GetFileSizeEx(file, &size)) total += static_cast<uint64_t>(size.QuadPart);
          CloseHandle(file);
        }
      }
    } while (FindNextFileW(find, &data) && total < kEstimatedSizeCap);
    FindClose(find);
  }
  return estimatedSizeKiB(total);
}

void writeUninstallEntry(HKEY root) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(root, kUninstallKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return;
  const std::wstring dir = currentInstallDir();
  SYSTEMTIME now;
  GetLocalTime(&now);
  setString(key, L"DisplayName", kProductName);
  setString(key, L"DisplayVersion", kSetupVersion);
  setString(key, L"Publisher", kPublisher);
  setString(key, L"DisplayIcon", mainExePath());
  setString(key, L"InstallLocation", dir);
  setString(key, L"UninstallString", uninstallString(dir));
  setString(key, L"QuietUninstallString", quietUninstallString(dir));
  setString(key, L"InstallDate", installDateText(now.wYear, now.wMonth, now.wDay));
  if (uint32_t size = estimateInstallSize(dir); size != 0) setDword(key, L"EstimatedSize", size);
  setString(key, L"URLInfoAbout", kProductUrl);
  setString(key, L"URLUpdateInfo", kProductUrl);
  setString(key, L"HelpLink", kProductUrl);
  setDword(key, L"NoModify", 1);
  setDword(key, L"NoRepair", 1);
  RegCloseKey(key);
}

void writeAppPathsEntry() {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kAppPathsKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    return;
  }
  setString(key, nullptr, mainExePath());
  setString(key, L"Path", currentInstallDir() + L"\\");
  RegCloseKey(key);
}

int runInstaller(bool silent) {
  SetupState& s = state();
  const bool withWindow = !silent;
  appendSetupLog(L"RunInstaller: silent=" + std::to_wstring(silent) + L" hwnd=" +
                 std::to_wstring(reinterpret_cast<uintptr_t>(mainWindow())) + L" installDir=[" +
                 s.installDir + L"]");
  if (silent) {
    s.dpi = 96;
    s.statusText = text::kInstalling;
    if (s.installDir.empty()) s.installDir = defaultInstallDir();
  } else {
    if (!mainWindow()) {
      if (!createMainWindow(SetupWindowMode::Install)) return 1;
      s.phase = SetupPhase::Progress;
      showFormControls(false);
    }
    s.statusText = text::kInstallingHere;
    s.detailText = text::kPreparing;
    refreshWindow();
  }
  if (!isUsableInstallDir(currentInstallDir())) return failInstall(withWindow, text::kBadInstallDir, 2500);

  // A cut-off or damaged download must fail before the running program is closed or an old
  // install touched.
  if (PackageError e = checkOwnPackage(); e != PackageError::None) {
    return failInstall(withWindow, packageErrorText(e), 2500);
  }

  std::wstring target = normalizePath(currentInstallDir());
  if (isDirectory(target) && holdsEntries(target) && !looksLikeInstall(target)) {
    target = joinPath(target, kProductName);
    s.installDir = target;
  }

  // The new files are written next to the target first; the old install is replaced only
  // once they are complete, so a failed update leaves the old program working.
  const std::wstring stagingParent = isDriveRoot(target) ? target : parentOf(target);
  SHCreateDirectoryExW(nullptr, stagingParent.c_str(), nullptr);
  std::wstring staging = siblingName(stagingParent, target, L".new-");
  if (!CreateDirectoryW(staging.c_str(), nullptr)) return failInstall(withWindow, text::kWriteFailed, 2500);
  if (!extractPackage(staging)) {
    removeTree(staging);
    return failInstall(withWindow, s.errorText, 2500);
  }
  if (!pathExists(joinPath(staging, kAppExeName))) {
    removeTree(staging);
    return failInstall(withWindow, text::kMainExeMissing, 3000);
  }

  if (isAppRunning()) {
    setDetail(withWindow, std::wstring(text::kClosingPrefix) + kProductName + L"…");
    closeRunningApp();
  }

  bool placed = false;
  if (pathExists(target) && looksLikeInstall(target)) {
    setDetail(withWindow, text::kCleaningOld);
    std::wstring backup = siblingName(stagingParent, target, L".old-");
    if (moveWithRetries(target, backup)) {
      placed = moveWithRetries(staging, target);
      if (placed) {
        removeTree(backup);
      } else {
        MoveFileExW(backup.c_str(), target.c_str(), 0);
      }
    }
  } else if (!pathExists(target)) {
    placed = moveWithRetries(staging, target);
  } else {
    placed = mergeInto(staging, target);
  }
  if (!placed) {
    removeTree(staging);
    return failInstall(withWindow, text::kSwapFailed, 3000);
  }
  if (pathExists(staging)) removeTree(staging);

  std::wstring registered = readInstallLocation();
  if (!registered.empty() && !equalsNoCase(registered, target) && !isPathInside(target, registered) &&
      !isPathInside(registered, target) && looksLikeInstall(registered)) {
    setDetail(withWindow, text::kRemovingOld);
    removeTree(registered);
  }

  if (withWindow) {
    s.detailText = text::kMakingShortcuts;
    s.progress = 1.0;
    refreshWindow();
  }
  if (!pathExists(mainExePath())) return failInstall(withWindow, text::kMainExeMissing, 3000);
  makeShortcuts();
  writeUninstallEntry(HKEY_CURRENT_USER);
  if (isElevated()) writeUninstallEntry(HKEY_LOCAL_MACHINE);
  writeAppPathsEntry();

  if (withWindow) {
    s.detailText = finishText(s.createDesktopShortcut, s.createStartMenuShortcut, s.launchAfterInstall,
                              currentInstallDir());
    s.statusText = text::kInstallDone;
    refreshWindow();
  }
  appendSetupLog(L"RunInstaller: 完成 -> " + currentInstallDir());
  if (s.launchAfterInstall) launchInstalledApp();
  if (withWindow) {
    Sleep(1200);
    destroyMainWindow();
  }
  return 0;
}

}  // namespace halvo::setup
