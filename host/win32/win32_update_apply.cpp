#include "host/win32/win32_update_apply.h"

#include <algorithm>
#include <fstream>
#include <vector>

#include "host/core/fs_path.h"
#include "host/core/update_apply.h"
#include "host/win32/pending_messages.h"
#include "host/win32/text_conversion.h"

namespace halvo::host {

namespace {

constexpr std::chrono::seconds kUnpackTimeLimit{120};

std::string EnvText(const wchar_t* name) {
  wchar_t buffer[32768];
  DWORD n = GetEnvironmentVariableW(name, buffer, 32768);
  return n > 0 && n < 32768 ? ToUtf8(std::wstring(buffer, n)) : std::string();
}

std::wstring SystemFile(const wchar_t* name) {
  wchar_t folder[MAX_PATH];
  UINT n = GetSystemDirectoryW(folder, MAX_PATH);
  return n ? std::wstring(folder, n) + L"\\" + name : std::wstring();
}

bool SameFolder(const std::string& a, const std::string& b) {
  std::error_code ec;
  auto ca = std::filesystem::weakly_canonical(FsPath(a), ec);
  auto cb = std::filesystem::weakly_canonical(FsPath(b), ec);
  if (ec) return false;
  std::wstring wa = ca.wstring(), wb = cb.wstring();
  // File names on Windows compare without regard to case.
  return CompareStringOrdinal(wa.c_str(), -1, wb.c_str(), -1, TRUE) == CSTR_EQUAL;
}

bool StartHidden(std::wstring commandLine, const std::wstring& folder, std::wstring* environment,
                 DWORD flags) {
  STARTUPINFOW si{sizeof si};
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE,
                      flags | (environment ? CREATE_UNICODE_ENVIRONMENT : 0),
                      environment ? environment->data() : nullptr, folder.empty() ? nullptr : folder.c_str(),
                      &si, &pi))
    return false;
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return true;
}

}  // namespace

Win32UpdatePaths DefaultWin32UpdatePaths() {
  wchar_t temp[MAX_PATH + 1];
  DWORD n = GetTempPathW(MAX_PATH + 1, temp);
  wchar_t program[MAX_PATH];
  DWORD len = GetModuleFileNameW(nullptr, program, MAX_PATH);
  return {UpdatesRoot(EnvText(L"LOCALAPPDATA"), n ? ToUtf8(std::wstring(temp, n)) : std::string()),
          ToUtf8(std::wstring(program, len))};
}

std::wstring EnvironmentWith(const std::vector<std::pair<std::wstring, std::wstring>>& variables) {
  std::vector<std::wstring> entries;
  if (wchar_t* block = GetEnvironmentStringsW()) {
    for (const wchar_t* p = block; *p; p += wcslen(p) + 1) {
      std::wstring entry = p;
      bool replaced = std::any_of(variables.begin(), variables.end(), [&](const auto& v) {
        return entry.size() > v.first.size() && entry[v.first.size()] == L'=' &&
               CompareStringOrdinal(entry.c_str(), static_cast<int>(v.first.size()), v.first.c_str(), -1,
                                    TRUE) == CSTR_EQUAL;
      });
      if (!replaced) entries.push_back(entry);
    }
    FreeEnvironmentStringsW(block);
  }
  for (const auto& [name, value] : variables) entries.push_back(name + L"=" + value);
  std::sort(entries.begin(), entries.end(), [](const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_LESS_THAN;
  });
  std::wstring block;
  for (const std::wstring& e : entries) {
    block += e;
    block.push_back(L'\0');
  }
  block.push_back(L'\0');
  return block;
}

bool Win32ApplyUpdate(const Win32UpdatePaths& paths, const std::string& zip, const std::string& dir,
                      const std::string& exe, const std::string& sha256) {
  if (zip.empty() || dir.empty() || paths.updatesRoot.empty() || !IsPlainFileName(exe)) return false;
  std::string programFolder = paths.programPath.substr(0, paths.programPath.find_last_of("\\/"));
  // Only our own program folder is ever written, whatever the caller names.
  if (!SameFolder(dir, programFolder)) return false;
  // A quote can end a batch's quoted expansion; Windows paths never hold one anyway.
  if (dir.find('"') != std::string::npos || paths.updatesRoot.find('"') != std::string::npos) return false;

  UpdatePrepared prepared;
  bool pumping = true;
  bool ok = RunBounded(
      [&](const std::atomic<bool>& cancel) {
        prepared = PrepareUpdate(zip, exe, sha256, paths.updatesRoot, &cancel);
        return prepared.ok;
      },
      kUnpackTimeLimit,
      [&pumping] {
        if (pumping) pumping = DispatchPendingMessages();
      });
  if (!ok || prepared.source.find('"') != std::string::npos) return false;

  std::error_code ec;
  std::filesystem::path root = FsPath(paths.updatesRoot);
  std::filesystem::path backup = root / "backup";
  std::filesystem::create_directories(backup, ec);
  DeleteDirectoryTree(FsUtf8(backup));
  std::filesystem::path batch = root / kUpdateBatchName;
  std::filesystem::remove(batch, ec);
  {
    std::ofstream out(batch, std::ios::binary | std::ios::trunc);
    out << UpdateBatchText();
    if (!out) return false;
  }
  std::wstring environment = EnvironmentWith({{L"HALVO_UPDATE_SRC", ToUtf16(prepared.source)},
                                              {L"HALVO_UPDATE_DST", ToUtf16(dir)},
                                              {L"HALVO_UPDATE_BACKUP", backup.wstring()},
                                              {L"HALVO_UPDATE_EXE", ToUtf16(exe)}});
  // No path on the command line: the batch is named relative to its own folder, which is the
  // working folder of the interpreter.
  std::wstring cmd = L"\"" + SystemFile(L"cmd.exe") + L"\" /d /c " + ToUtf16(kUpdateBatchName);
  return StartHidden(cmd, root.wstring(), &environment, CREATE_NO_WINDOW);
}

bool Win32LaunchSilentInstaller(const Win32UpdatePaths& paths, const std::string& exe,
                                const std::string& sha256) {
  std::error_code ec;
  if (exe.empty() || paths.updatesRoot.empty() || !std::filesystem::is_regular_file(FsPath(exe), ec))
    return false;
  std::filesystem::path folder = FsPath(paths.updatesRoot) / "installer";
  std::filesystem::create_directories(folder, ec);
  std::string name = FsUtf8(FsPath(exe).filename());
  if (!IsPlainFileName(name) || name.find_first_of("&^%!'") != std::string::npos) name = "HalvoSetup.exe";
  std::filesystem::path copy = folder / FsPath(name);
  std::filesystem::remove(copy, ec);
  // The file that runs is the copy in our folder, checked after copying.
  if (!std::filesystem::copy_file(FsPath(exe), copy, ec) || !DigestMatches(FsUtf8(copy), sha256)) {
    std::filesystem::remove(copy, ec);
    return false;
  }
  // Silent setup installs into its default folder unless told otherwise: name ours, so the new
  // version lands over the installed program wherever the user put it.
  std::wstring program = ToUtf16(paths.programPath.substr(0, paths.programPath.find_last_of("\\/")));
  std::wstring command = L"\"" + copy.wstring() + L"\" /S";
  if (!program.empty() && program.find(L'"') == std::wstring::npos && program.back() != L'\\')
    command += L" --dir=\"" + program + L"\"";
  return StartHidden(command, folder.wstring(), nullptr, CREATE_NEW_PROCESS_GROUP);
}

}  // namespace halvo::host
