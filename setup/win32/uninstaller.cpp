#include "setup/win32/uninstaller.h"

#include <windows.h>

#include <shellapi.h>
#include <shlobj.h>

#include <cstdio>
#include <string>

#include "setup/core/install_texts.h"
#include "setup/core/path_rules.h"
#include "setup/core/setup_constants.h"
#include "setup/core/setup_texts.h"
#include "setup/win32/app_closer.h"
#include "setup/win32/installer.h"
#include "setup/win32/setup_state.h"
#include "setup/win32/setup_window.h"
#include "setup/win32/tree_removal.h"

namespace halvo::setup {

namespace {

constexpr int kRemainsExitCode = 2;

void show(bool withWindow, const wchar_t* detail, double progress) {
  if (!withWindow) return;
  state().detailText = detail;
  state().progress = progress;
  refreshWindow();
}

// The private folder of a temporary copy: directly under the temporary folder, named by us.
std::wstring ownPrivateTempFolder() {
  std::wstring temp = tempFolder();
  if (temp.empty()) return std::wstring();
  std::wstring folder = parentOf(ownModulePath());
  if (!equalsNoCase(parentOf(folder), normalizePath(temp)) ||
      !startsWithNoCase(fileNameOf(folder), kTempCopyFolderPrefix)) {
    return std::wstring();
  }
  return folder;
}

void deleteOwnCopyLater() {
  std::wstring folder = ownPrivateTempFolder();
  if (folder.empty()) return;
  std::wstring system = systemFolder();
  if (auto parameters = selfDeleteParameters(system, folder)) {
    std::wstring cmd = joinPath(system, L"cmd.exe");
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    info.lpFile = cmd.c_str();
    info.lpParameters = parameters->c_str();
    info.lpDirectory = system.c_str();
    info.nShow = SW_HIDE;
    ShellExecuteExW(&info);
  }
  std::wstring self = ownModulePath();
  MoveFileExW(self.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
  MoveFileExW(folder.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
}

}  // namespace

void removeShortcuts() {
  for (int csidl : {CSIDL_DESKTOPDIRECTORY, CSIDL_PROGRAMS}) {
    std::wstring folder = shellFolder(csidl);
    if (folder.empty()) continue;
    for (const wchar_t* name : kShortcutNames) deleteFileRobust(joinPath(folder, name));
  }
}

bool handOffToTempCopy(bool silent) {
  std::wstring temp = tempFolder();
  if (temp.empty()) return false;
  // A new folder with a random name: nothing planted beforehand can sit beside the copy,
  // and the copy's name cannot be taken over by another program of the user.
  std::wstring folder = temp + kTempCopyFolderPrefix + randomHex(8);
  if (!CreateDirectoryW(folder.c_str(), nullptr)) return false;
  wchar_t name[64];
  std::swprintf(name, 64, kTempCopyNameFormat, static_cast<unsigned long>(GetCurrentProcessId()));
  std::wstring copy = joinPath(folder, name);
  if (!CopyFileW(ownModulePath().c_str(), copy.c_str(), FALSE)) {
    RemoveDirectoryW(folder.c_str());
    return false;
  }
  const wchar_t* parameters = silent ? L"--resumed /S" : L"--resumed";
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
  info.lpFile = copy.c_str();
  info.lpParameters = parameters;
  // Its current folder must not be the install folder, which it is about to remove.
  info.lpDirectory = folder.c_str();
  info.nShow = SW_SHOWNORMAL;
  if (!ShellExecuteExW(&info)) {
    DeleteFileW(copy.c_str());
    RemoveDirectoryW(folder.c_str());
    return false;
  }
  appendSetupLog(L"HandOff: 已启动临时副本 -> " + copy);
  return true;
}

int runUninstaller(bool silent) {
  SetupState& s = state();
  const bool withWindow = !silent;
  s.phase = SetupPhase::Progress;
  if (silent) {
    s.dpi = 96;
    s.statusText = text::kUninstalling;
  } else {
    if (!createMainWindow(SetupWindowMode::Uninstall)) return 1;
    s.statusText = text::kUninstallingHere;
    s.detailText = text::kClosingRunning;
    refreshWindow();
  }
  closeRunningApp();

  std::wstring folder = readInstallLocation();
  if (folder.empty()) folder = currentInstallDir();
  s.installDir = folder;
  show(withWindow, text::kDeletingFiles, 0.4);

  std::wstring remains;
  if (!pathExists(folder)) {
    // Nothing left to remove: an earlier uninstall or the user already took the folder away.
  } else if (isProtectedFolder(folder)) {
    remains = std::wstring(text::kUninstallProtected) + folder;
  } else if (!isUsableInstallDir(folder) || !holdsProductExe(folder)) {
    // Only a folder that holds the product's own executable is ever emptied: a wrong or
    // tampered InstallLocation must not turn the uninstall into a deletion of user files.
    remains = std::wstring(text::kUninstallRefused) + folder;
  } else if (!removeTree(folder)) {
    remains = std::wstring(text::kUninstallIncomplete) + folder;
  }

  show(withWindow, text::kCleaningShortcuts, 0.75);
  removeShortcuts();
  RegDeleteKeyW(HKEY_CURRENT_USER, kUninstallKey);
  RegDeleteKeyW(HKEY_LOCAL_MACHINE, kUninstallKey);
  RegDeleteKeyW(HKEY_CURRENT_USER, kAppPathsKey);
  RegDeleteKeyW(HKEY_CURRENT_USER, kLegacyAppPathsKey);
  RegDeleteKeyW(HKEY_LOCAL_MACHINE, kAppPathsKey);
  RegDeleteKeyW(HKEY_LOCAL_MACHINE, kLegacyAppPathsKey);

  int result = 0;
  if (!remains.empty()) {
    appendSetupLog(L"RunUninstaller: " + remains);
    s.errorText = remains;
    s.failed = true;
    result = kRemainsExitCode;
  } else {
    appendSetupLog(L"RunUninstaller: 完成");
  }
  if (withWindow) {
    s.progress = 1.0;
    s.detailText = text::kUninstalled;
    s.statusText = text::kUninstallDone;
    refreshWindow();
    // Long enough to read which folder remains when something did.
    Sleep(result == 0 ? 1600 : 4000);
    drainMessageQueue();
    destroyMainWindow();
  }
  deleteOwnCopyLater();
  return result;
}

}  // namespace halvo::setup
