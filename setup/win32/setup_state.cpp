#include "setup/win32/setup_state.h"

#include <windows.h>

#include <ntsecapi.h>
#include <shlobj.h>

#include <vector>

#include "setup/core/path_rules.h"
#include "setup/core/setup_constants.h"
#include "setup/core/setup_log_line.h"

namespace halvo::setup {

SetupState& state() {
  static SetupState s;
  return s;
}

std::wstring shellFolder(int csidl) {
  wchar_t buffer[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, buffer))) return std::wstring();
  return buffer;
}

std::wstring defaultInstallDir() { return shellFolder(CSIDL_LOCAL_APPDATA) + L"\\" + kFolderWord + L"\\app"; }

std::wstring currentInstallDir() {
  return state().installDir.empty() ? defaultInstallDir() : state().installDir;
}

std::wstring mainExePath() { return joinPath(currentInstallDir(), kAppExeName); }

std::wstring ownModulePath() {
  std::vector<wchar_t> buffer(32768);
  DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
  return std::wstring(buffer.data(), n);
}

std::wstring tempFolder() {
  wchar_t buffer[MAX_PATH + 1] = {};
  DWORD n = GetTempPathW(MAX_PATH + 1, buffer);
  if (n == 0 || n > MAX_PATH) return std::wstring();
  return buffer;
}

std::wstring systemFolder() {
  wchar_t buffer[MAX_PATH] = {};
  UINT n = GetSystemDirectoryW(buffer, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return std::wstring();
  return buffer;
}

bool isElevated() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  TOKEN_ELEVATION elevation{};
  DWORD size = 0;
  bool ok = GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size);
  CloseHandle(token);
  return ok && elevation.TokenIsElevated != 0;
}

bool pathExists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool isDirectory(const std::wstring& path) {
  DWORD a = GetFileAttributesW(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool isReparsePoint(const std::wstring& path) {
  DWORD a = GetFileAttributesW(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT);
}

void appendSetupLog(const std::wstring& message) {
  std::wstring folder = tempFolder();
  if (folder.empty()) return;
  std::wstring path = folder + kSetupLogName;
  // The temporary folder is writable by other programs of the user; a planted link there
  // must not make an elevated setup write into a file of someone else's choosing.
  HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ||
      info.nNumberOfLinks > 1) {
    CloseHandle(file);
    return;
  }
  SYSTEMTIME t;
  GetLocalTime(&t);
  std::wstring line = formatLogLine(t.wHour, t.wMinute, t.wSecond, t.wMilliseconds, message);
  DWORD written = 0;
  WriteFile(file, line.data(), static_cast<DWORD>(line.size() * sizeof(wchar_t)), &written, nullptr);
  CloseHandle(file);
}

std::wstring randomHex(int bytes) {
  std::vector<unsigned char> raw(static_cast<size_t>(bytes));
  // RtlGenRandom lives in advapi32, one of the DLLs Windows loads only from System32; a
  // bcrypt.dll import would be looked up beside the program first.
  if (!RtlGenRandom(raw.data(), static_cast<ULONG>(raw.size()))) {
    // Without the system generator the name still has to differ between runs.
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    uint64_t mix =
        static_cast<uint64_t>(counter.QuadPart) ^ (static_cast<uint64_t>(GetCurrentProcessId()) << 32);
    for (auto& b : raw) {
      mix = mix * 6364136223846793005ull + 1442695040888963407ull;
      b = static_cast<unsigned char>(mix >> 56);
    }
  }
  static const wchar_t* kDigits = L"0123456789abcdef";
  std::wstring out;
  for (unsigned char b : raw) {
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 15]);
  }
  return out;
}

}  // namespace halvo::setup
