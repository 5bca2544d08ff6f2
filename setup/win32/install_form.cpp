#include "setup/win32/install_form.h"

#include <windows.h>

#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <vector>

#include "setup/core/command_line.h"
#include "setup/core/path_rules.h"
#include "setup/core/setup_constants.h"
#include "setup/core/setup_texts.h"
#include "setup/win32/installer.h"
#include "setup/win32/setup_state.h"
#include "setup/win32/setup_window.h"

namespace halvo::setup {

namespace {

bool isChecked(int id) {
  HWND c = control(id);
  return c && SendMessageW(c, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

std::wstring editText() {
  HWND edit = control(IDC_DIR_EDIT);
  std::vector<wchar_t> buffer(32768);
  int n = GetWindowTextW(edit, buffer.data(), static_cast<int>(buffer.size()));
  return std::wstring(buffer.data(), static_cast<size_t>(n > 0 ? n : 0));
}

int ask(const std::wstring& text, const wchar_t* title) {
  return MessageBoxW(mainWindow(), text.c_str(), title, MB_YESNO | MB_ICONQUESTION);
}

}  // namespace

void setFormMessage(const std::wstring& text, bool isError) {
  SetupState& s = state();
  s.formMessage = text;
  s.formMessageIsError = isError;
  // The form's messages are drawn, not held by a control; the log keeps them for support.
  if (!text.empty()) appendSetupLog(std::wstring(L"FormMessage: ") + (isError ? L"[error] " : L"") + text);
  refreshWindow();
}

bool writeProbe(const std::wstring& dir) {
  int made = SHCreateDirectoryExW(nullptr, dir.c_str(), nullptr);
  if (made != ERROR_SUCCESS && made != ERROR_ALREADY_EXISTS && made != ERROR_FILE_EXISTS) return false;
  if (!isDirectory(dir)) return false;
  std::wstring probe = joinPath(dir, L".halvo_write_probe");
  HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  WriteFile(file, "1", 1, &written, nullptr);
  CloseHandle(file);
  DeleteFileW(probe.c_str());
  return true;
}

bool relaunchElevated(const std::wstring& dir) {
  std::wstring self = ownModulePath();
  std::wstring parameters = elevatedRestartParameters(dir);
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC;
  info.hwnd = mainWindow();
  info.lpVerb = L"runas";
  info.lpFile = self.c_str();
  info.lpParameters = parameters.c_str();
  info.nShow = SW_SHOWNORMAL;
  if (!ShellExecuteExW(&info)) return false;
  if (info.hProcess) CloseHandle(info.hProcess);
  return true;
}

void startInstall() {
  SetupState& s = state();
  if (s.busy || !control(IDC_DIR_EDIT)) {
    appendSetupLog(L"StartInstall: 忽略（busy 或无输入框）");
    return;
  }
  std::wstring text = trimFormText(editText());
  appendSetupLog(L"StartInstall: edit=[" + text + L"] hwnd=" +
                 std::to_wstring(reinterpret_cast<uintptr_t>(mainWindow())) + L" chk=" +
                 std::to_wstring(isChecked(IDC_DESKTOP_SHORTCUT)) + L"," +
                 std::to_wstring(isChecked(IDC_STARTMENU_SHORTCUT)) + L"," +
                 std::to_wstring(isChecked(IDC_RUN_AFTER)));
  if (text.empty()) {
    setFormMessage(text::kNeedLocation, true);
    return;
  }
  if (!isFullInstallPath(text)) {
    setFormMessage(text::kNeedFullPath, true);
    appendSetupLog(L"StartInstall: 非法路径，已中止");
    return;
  }
  if (!writeProbe(normalizePath(text))) {
    bool elevated = isElevated();
    appendSetupLog(L"StartInstall: 目录不可写，elevated=" + std::to_wstring(elevated));
    if (elevated) {
      setFormMessage(text::kNotWritableElevated, true);
      return;
    }
    std::wstring question =
        std::wstring(text::kNoRightPrefix) + L"\n" + text + L"\n\n" + text::kContinueAsAdmin;
    if (ask(question, text::kNeedAdminTitle) == IDYES) {
      if (relaunchElevated(text)) {
        appendSetupLog(L"StartInstall: 已提权重启，本进程退出");
        destroyMainWindow();
        return;
      }
      MessageBoxW(mainWindow(), text::kElevationCancelled, kProductName, MB_OK | MB_ICONWARNING);
    }
    setFormMessage(text::kNoWriteRight, true);
    return;
  }
  s.installDir = withProductFolderIfDriveRoot(text);
  s.createDesktopShortcut = isChecked(IDC_DESKTOP_SHORTCUT);
  s.createStartMenuShortcut = isChecked(IDC_STARTMENU_SHORTCUT);
  s.launchAfterInstall = isChecked(IDC_RUN_AFTER);
  if (!s.createDesktopShortcut && !s.createStartMenuShortcut) {
    std::wstring question =
        std::wstring(
            L"两个快捷方式都没有勾选。\n\n这样桌面、开始菜单、以及 uTools 这类启动器里都不会出现「") +
        kProductName + L"」的入口，\n只能从安装目录里手动运行。\n\n仍要继续吗？";
    if (ask(question, kProductName) != IDYES) {
      appendSetupLog(L"StartInstall: 用户放弃「不建快捷方式」的安装");
      setFormMessage(text::kCancelledNoShortcut, false);
      return;
    }
  }
  appendSetupLog(L"StartInstall: 已确认目录 -> " + s.installDir);
  s.phase = SetupPhase::Progress;
  s.busy = true;
  s.progress = 0.0;
  s.statusText = text::kInstallingHere;
  s.detailText = text::kPreparing;
  s.formMessage.clear();
  showFormControls(false);
  refreshWindow();
  runInstaller(false);
  s.busy = false;
}

void browseForFolder() {
  if (!control(IDC_DIR_EDIT)) return;
  IFileOpenDialog* dialog = nullptr;
  if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&dialog))))
    return;
  DWORD options = 0;
  dialog->GetOptions(&options);
  dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM);
  dialog->SetTitle(text::kPickFolderTitle);
  dialog->SetOkButtonLabel(text::kPickFolderOk);
  if (SUCCEEDED(dialog->Show(mainWindow()))) {
    IShellItem* item = nullptr;
    if (SUCCEEDED(dialog->GetResult(&item))) {
      PWSTR path = nullptr;
      if (SUCCEEDED(item->GetDisplayName(SIGDN_FILESYSPATH, &path))) {
        std::wstring picked = path;
        CoTaskMemFree(path);
        if (isDriveRoot(picked)) picked = withProductFolderIfDriveRoot(picked);
        SetWindowTextW(control(IDC_DIR_EDIT), picked.c_str());
        state().formMessage.clear();
        state().formMessageIsError = false;
        refreshWindow();
      }
      item->Release();
    }
  }
  dialog->Release();
}

}  // namespace halvo::setup
