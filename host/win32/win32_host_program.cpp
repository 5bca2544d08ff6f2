#include "host/win32/win32_host_program.h"

#include <windows.h>
// objbase.h after windows.h, as the SDK expects.
#include <objbase.h>

#include <io.h>
#include <cstdio>
#include <iostream>

#include "host/core/engine_options.h"
#include "host/win32/app_window.h"
#include "host/win32/crash_report.h"
#include "host/win32/single_instance.h"
#include "host/win32/text_conversion.h"

namespace halvo::host {

void OpenDebugConsole() {
  if (!AllocConsole()) return;
  FILE* reopened = nullptr;
  if (freopen_s(&reopened, "CONOUT$", "w", stdout) != 0) return;
  if (freopen_s(&reopened, "CONOUT$", "w", stderr) != 0) _dup2(_fileno(stdout), _fileno(stderr));
  // The C++ streams follow the reopened C streams.
  std::ios::sync_with_stdio();
}

int RunHostProgram(const EngineHooks& hooks) {
  // An exception nobody handles leaves its frames in the crash log, wherever it happens.
  InstallCrashReport();
  if (AnotherInstanceRunning()) return 0;

  if (!AttachConsole(ATTACH_PARENT_PROCESS) && IsDebuggerPresent()) OpenDebugConsole();
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

  engine::EngineProject project = hooks.projectFor ? hooks.projectFor("data") : engine::EngineProject{};
  // Read into an 8-byte buffer: a longer value does not fit and counts as unset.
  char renderer[8] = {};
  DWORD length = GetEnvironmentVariableA(kAltRendererVariable, renderer, sizeof(renderer));
  project.options[3] = (length > 0 && length < sizeof(renderer)) ? altRendererOption(renderer) : 0;
  project.entryArguments = CommandLineArgumentsUtf8();

  int code = 0;
  {
    AppWindow window(project, hooks);
    if (window.Create(L"", {kMainWindowX, kMainWindowY}, {kMainWindowWidth, kMainWindowHeight})) {
      SendMessageW(window.WindowHandle(), WM_SETICON, ICON_SMALL, 0);
      window.SetQuitOnDestroy(true);
      MSG message;
      while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
      }
    } else {
      code = 1;
    }
  }
  CoUninitialize();
  return code;
}

}  // namespace halvo::host
