// Entry of HalvoSetup: one program that installs (with its appended package) or, started as
// Uninstall.exe or as the temporary copy, uninstalls.
#include <windows.h>

#include <objbase.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "setup/core/command_line.h"
#include "setup/core/path_rules.h"
#include "setup/win32/installer.h"
#include "setup/win32/setup_state.h"
#include "setup/win32/setup_window.h"
#include "setup/win32/uninstaller.h"

using namespace halvo::setup;

namespace {

std::vector<std::wstring> commandLineArguments() {
  std::vector<std::wstring> args;
  int count = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!argv) return args;
  for (int i = 1; i < count; ++i) args.emplace_back(argv[i]);
  LocalFree(argv);
  return args;
}

int runInstallForm() {
  if (!createMainWindow(SetupWindowMode::Install)) return 1;
  runMessageLoop();
  // The window is gone: installed (0), a failed install closed by the user (1), or the form
  // left without installing (Cancel, close box, handed to an elevated instance).
  if (state().phase == SetupPhase::Form) return 0;
  return state().failed ? 1 : 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  // The program often runs from Downloads or the temporary folder, where a planted DLL
  // could sit beside it: system DLLs come from System32 only.
  SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
  SetProcessDPIAware();
  HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  appendSetupLog(L"---- wWinMain 启动 ----");

  SetupSwitches switches = parseSwitches(commandLineArguments());
  if (switches.dirGiven) state().installDir = normalizePath(switches.dirAsTyped);
  appendSetupLog(L"argv: silent=" + std::to_wstring(switches.silent) + L" resumed=" +
                 std::to_wstring(switches.resumed) + L" dir=[" + switches.dirAsTyped + L"]");

  int result = 0;
  if (chooseMode(switches.resumed, fileNameOf(ownModulePath())) == SetupMode::Uninstall) {
    if (!switches.resumed && handOffToTempCopy(switches.silent)) {
      result = 0;
    } else {
      result = runUninstaller(switches.silent);
    }
  } else if (switches.silent) {
    result = runInstaller(true);
  } else {
    result = runInstallForm();
  }
  appendSetupLog(L"exit: " + std::to_wstring(result));
  if (SUCCEEDED(com)) CoUninitialize();
  return result;
}
