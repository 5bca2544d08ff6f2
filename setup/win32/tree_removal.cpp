#include "setup/win32/tree_removal.h"

#include <windows.h>

#include <shlobj.h>

#include "setup/core/protected_folders.h"
#include "setup/win32/setup_state.h"

namespace halvo::setup {

namespace {

constexpr int kPasses = 5;
constexpr DWORD kPassWaitMs = 400;

bool isRealFolder(DWORD attributes) {
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

void removeLeaf(const std::wstring& path, DWORD attributes, std::vector<std::wstring>& failures) {
  // A link to a folder is itself a folder entry and goes with RemoveDirectory, which removes
  // the link and leaves its target alone.
  auto remove = [&] {
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? RemoveDirectoryW(path.c_str())
                                                   : DeleteFileW(path.c_str());
  };
  if (remove()) return;
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL | (attributes & FILE_ATTRIBUTE_DIRECTORY));
  if (!remove()) failures.push_back(path);
}

}  // namespace

bool isProtectedFolder(const std::wstring& path) {
  static const int kFolders[] = {CSIDL_WINDOWS,
                                 CSIDL_SYSTEM,
                                 CSIDL_PROGRAM_FILES,
                                 CSIDL_PROGRAM_FILESX86,
                                 CSIDL_PROGRAM_FILES_COMMON,
                                 CSIDL_LOCAL_APPDATA,
                                 CSIDL_APPDATA,
                                 CSIDL_PROFILE,
                                 CSIDL_COMMON_APPDATA,
                                 CSIDL_DESKTOPDIRECTORY,
                                 CSIDL_PERSONAL};
  std::vector<std::wstring> folders;
  for (int csidl : kFolders) folders.push_back(shellFolder(csidl));
  return halvo::setup::isProtectedFolder(path, folders);
}

void removePass(const std::wstring& path, std::vector<std::wstring>& failures) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    failures.push_back(path);
    return;
  }
  if (!isRealFolder(attributes)) {
    removeLeaf(path, attributes, failures);
    return;
  }
  std::vector<std::pair<std::wstring, DWORD>> leaves;
  std::vector<std::wstring> folders;
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW((path + L"\\*").c_str(), &data);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      std::wstring name = data.cFileName;
      if (name == L"." || name == L"..") continue;
      std::wstring child = path + L"\\" + name;
      if (isRealFolder(data.dwFileAttributes)) {
        folders.push_back(child);
      } else {
        leaves.emplace_back(child, data.dwFileAttributes);
      }
    } while (FindNextFileW(find, &data));
    FindClose(find);
  }
  for (const auto& [child, childAttributes] : leaves) removeLeaf(child, childAttributes, failures);
  for (const std::wstring& child : folders) removePass(child, failures);
  if (!RemoveDirectoryW(path.c_str())) {
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_DIRECTORY);
    if (!RemoveDirectoryW(path.c_str())) failures.push_back(path);
  }
}

bool removeTree(const std::wstring& path) {
  if (isProtectedFolder(path)) {
    appendSetupLog(L"RemoveTree: 受保护的目录，已跳过 -> " + path);
    return false;
  }
  if (!pathExists(path)) return true;
  std::vector<std::wstring> failures;
  for (int pass = 0; pass < kPasses; ++pass) {
    failures.clear();
    removePass(path, failures);
    if (failures.empty()) return true;
    Sleep(kPassWaitMs);
  }
  for (const std::wstring& failed : failures) {
    DWORD a = GetFileAttributesW(failed.c_str());
    if (a != INVALID_FILE_ATTRIBUTES && !isRealFolder(a))
      MoveFileExW(failed.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
  }
  return !pathExists(path);
}

void deleteFileRobust(const std::wstring& path) {
  if (!pathExists(path)) return;
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (DeleteFileW(path.c_str())) return;
    Sleep(120);
  }
  if (!MoveFileExW(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT)) {
    appendSetupLog(L"DeleteFileRobust: 仍无法删除 -> " + path);
  }
}

bool moveWithRetries(const std::wstring& from, const std::wstring& to) {
  for (int attempt = 0; attempt < kPasses; ++attempt) {
    if (MoveFileExW(from.c_str(), to.c_str(), 0)) return true;
    Sleep(kPassWaitMs);
  }
  return false;
}

}  // namespace halvo::setup
