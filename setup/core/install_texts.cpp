#include "setup/core/install_texts.h"

#include <cstdio>

#include "setup/core/path_rules.h"
#include "setup/core/setup_constants.h"
#include "setup/core/setup_texts.h"

namespace halvo::setup {

std::wstring uninstallString(const std::wstring& installDir) {
  return L"\"" + joinPath(installDir, kUninstallerExeName) + L"\"";
}

std::wstring quietUninstallString(const std::wstring& installDir) {
  return uninstallString(installDir) + L" /S";
}

std::wstring installDateText(int year, int month, int day) {
  wchar_t buffer[16];
  std::swprintf(buffer, 16, L"%04u%02u%02u", static_cast<unsigned>(year), static_cast<unsigned>(month),
                static_cast<unsigned>(day));
  return buffer;
}

std::wstring finishText(bool desktopShortcut, bool startMenuShortcut, bool launchAfterInstall,
                        const std::wstring& installDir) {
  // Without shortcuts the folder is the only way back to the program, so it is named.
  if (!desktopShortcut && !startMenuShortcut)
    return std::wstring(text::kInstallDone) + L"\u3000已装到 " + installDir;
  std::wstring text = text::kInstallDone;
  if (launchAfterInstall) text += std::wstring(L"，正在启动 ") + kProductName + L"…";
  return text;
}

std::optional<std::wstring> selfDeleteParameters(const std::wstring& systemFolder,
                                                 const std::wstring& privateFolder) {
  static const std::wstring kUnsafe = L"%\"&^|<>()!\r\n";
  for (const std::wstring* p : {&systemFolder, &privateFolder}) {
    if (p->empty() || p->find_first_of(kUnsafe) != std::wstring::npos) return std::nullopt;
  }
  std::wstring ping = joinPath(normalizePath(systemFolder), L"PING.EXE");
  // /s: cmd strips exactly the outer pair of quotes and keeps the inner ones as written.
  return L"/d /s /c \"\"" + ping + L"\" 127.0.0.1 -n 3 >nul & rd /s /q \"" + normalizePath(privateFolder) +
         L"\"\"";
}

}  // namespace halvo::setup
