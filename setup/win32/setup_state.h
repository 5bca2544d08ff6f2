// The one state record of the setup process and the shared operations every step uses.
#pragma once

#include <windows.h>

#include <string>

namespace halvo::setup {

enum class SetupPhase : int { Form = 0, Progress = 1 };

struct SetupState {
  int dpi = 96;
  SetupPhase phase = SetupPhase::Form;
  double progress = 0.0;
  std::wstring detailText;
  std::wstring statusText;
  bool failed = false;
  bool busy = false;
  std::wstring errorText;
  std::wstring installDir;
  bool createDesktopShortcut = true;
  bool createStartMenuShortcut = true;
  bool launchAfterInstall = true;
  std::wstring formMessage;
  bool formMessageIsError = false;
};

// Lives from process start to exit; never copied.
SetupState& state();

std::wstring defaultInstallDir();
std::wstring currentInstallDir();
std::wstring mainExePath();
std::wstring ownModulePath();
std::wstring tempFolder();            // with a trailing "\", empty when unavailable
std::wstring shellFolder(int csidl);  // empty when the query fails
std::wstring systemFolder();          // System32
bool isElevated();
bool pathExists(const std::wstring& path);  // a state that cannot be read counts as missing
bool isDirectory(const std::wstring& path);
bool isReparsePoint(const std::wstring& path);
void appendSetupLog(const std::wstring& message);

// Random lower-case hex digits from the system's generator (names of private folders).
std::wstring randomHex(int bytes);

}  // namespace halvo::setup
