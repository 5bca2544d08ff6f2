#include "tests/setup/wine_setup_support.h"

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <tlhelp32.h>

#include <cstdio>
#include <fstream>

#include "setup/core/package_builder.h"
#include "setup/core/setup_constants.h"
#include "setup/core/utf.h"

namespace halvo::setup::wine {

fs::path fromUnixPath(const char* unixPath) {
  std::wstring path = L"Z:" + utf8ToWide(unixPath);
  for (wchar_t& c : path) {
    if (c == L'/') c = L'\\';
  }
  return fs::path(path);
}

fs::path setupStub() { return fromUnixPath(HALVO_SETUP_EXE); }
fs::path standinHost() { return fromUnixPath(HALVO_STANDIN_EXE); }

fs::path testRoot() {
  fs::path root = L"C:\\halvo-setup-test";
  fs::create_directories(root);
  return root;
}

Started start(const fs::path& exe, const std::wstring& arguments) {
  std::wstring commandLine = L"\"" + exe.wstring() + L"\" " + arguments;
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  Started s;
  // Under a busy Wine a start has failed once for a program written just before: say why, and
  // try again a few times before giving up.
  for (int attempt = 1;; ++attempt) {
    if (CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                       &pi))
      break;
    const DWORD error = GetLastError();
    std::fprintf(stderr, "start %ls: CreateProcess failed with %lu (attempt %d)\n", exe.c_str(),
                 static_cast<unsigned long>(error), attempt);
    if (attempt == 5) return s;
    Sleep(200);
  }
  CloseHandle(pi.hThread);
  s.process = pi.hProcess;
  s.pid = pi.dwProcessId;
  return s;
}

int waitExit(Started& started, DWORD timeoutMs) {
  if (!started.process) return -2;
  int result = -1;
  if (WaitForSingleObject(started.process, timeoutMs) == WAIT_OBJECT_0) {
    DWORD code = 0;
    GetExitCodeProcess(started.process, &code);
    result = static_cast<int>(code);
  } else {
    TerminateProcess(started.process, 99);
  }
  CloseHandle(started.process);
  started.process = nullptr;
  return result;
}

int run(const fs::path& exe, const std::wstring& arguments, DWORD timeoutMs) {
  Started s = start(exe, arguments);
  return waitExit(s, timeoutMs);
}

bool processAlive(DWORD pid) {
  HANDLE p = OpenProcess(SYNCHRONIZE, FALSE, pid);
  if (!p) return false;
  bool alive = WaitForSingleObject(p, 0) == WAIT_TIMEOUT;
  CloseHandle(p);
  return alive;
}

void terminateHosts() {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return;
  PROCESSENTRY32W e{};
  e.dwSize = sizeof e;
  for (BOOL more = Process32FirstW(snapshot, &e); more; more = Process32NextW(snapshot, &e)) {
    if (_wcsicmp(e.szExeFile, kAppExeName) != 0) continue;
    if (HANDLE p = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, e.th32ProcessID)) {
      TerminateProcess(p, 0);
      WaitForSingleObject(p, 5000);
      CloseHandle(p);
    }
  }
  CloseHandle(snapshot);
}

bool waitUntil(const std::function<bool()>& done, DWORD timeoutMs, DWORD stepMs) {
  ULONGLONG end = GetTickCount64() + timeoutMs;
  while (true) {
    if (done()) return true;
    if (GetTickCount64() >= end) return false;
    Sleep(stepMs);
  }
}

std::string readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void writeTree(const fs::path& folder, const Tree& tree) {
  for (const auto& [rel, bytes] : tree) writeBytes(folder / fs::u8path(rel), bytes);
}

::testing::AssertionResult holdsTree(const fs::path& folder, const Tree& tree) {
  for (const auto& [rel, bytes] : tree) {
    fs::path p = folder / fs::u8path(rel);
    if (!fs::exists(p)) return ::testing::AssertionFailure() << rel << " is missing";
    if (readBytes(p) != bytes) return ::testing::AssertionFailure() << rel << " differs";
  }
  return ::testing::AssertionSuccess();
}

std::optional<std::wstring> regString(HKEY root, const std::wstring& key, const wchar_t* value) {
  wchar_t buffer[4096];
  DWORD size = sizeof buffer;
  if (RegGetValueW(root, key.c_str(), value, RRF_RT_REG_SZ, nullptr, buffer, &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  return std::wstring(buffer);
}

std::optional<DWORD> regDword(HKEY root, const std::wstring& key, const wchar_t* value) {
  DWORD data = 0;
  DWORD size = sizeof data;
  if (RegGetValueW(root, key.c_str(), value, RRF_RT_REG_DWORD, nullptr, &data, &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  return data;
}

bool regKeyExists(HKEY root, const std::wstring& key) {
  HKEY h = nullptr;
  if (RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return false;
  RegCloseKey(h);
  return true;
}

int regQuery(const std::wstring& key) {
  wchar_t system[MAX_PATH];
  GetSystemDirectoryW(system, MAX_PATH);
  // reg.exe prints the key; the tests want only its verdict.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE null = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                            OPEN_EXISTING, 0, nullptr);
  std::wstring commandLine = L"reg.exe query \"" + key + L"\"";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = null;
  si.hStdError = null;
  PROCESS_INFORMATION pi{};
  int result = -2;
  if (CreateProcessW((fs::path(system) / L"reg.exe").c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                     CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi)) {
    CloseHandle(pi.hThread);
    Started s{pi.hProcess, pi.dwProcessId};
    result = waitExit(s, 30000);
  }
  if (null != INVALID_HANDLE_VALUE) CloseHandle(null);
  return result;
}

fs::path shellFolder(int csidl) {
  wchar_t buffer[MAX_PATH] = {};
  SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, buffer);
  return fs::path(buffer);
}

fs::path tempFolder() {
  wchar_t buffer[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH + 1, buffer);
  return fs::path(buffer);
}

std::wstring shortcutTarget(const fs::path& link) {
  std::wstring target;
  IShellLinkW* shellLink = nullptr;
  IPersistFile* file = nullptr;
  if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&shellLink))) &&
      SUCCEEDED(shellLink->QueryInterface(IID_PPV_ARGS(&file))) &&
      SUCCEEDED(file->Load(link.c_str(), STGM_READ))) {
    // Through the item id list: Wine keeps the ANSI form of the path in the link's path
    // field, which loses Chinese names.
    PIDLIST_ABSOLUTE ids = nullptr;
    wchar_t buffer[MAX_PATH] = {};
    if (SUCCEEDED(shellLink->GetIDList(&ids)) && ids) {
      if (SHGetPathFromIDListW(ids, buffer)) target = buffer;
      CoTaskMemFree(ids);
    }
  }
  if (file) file->Release();
  if (shellLink) shellLink->Release();
  return target;
}

void SetupLog::mark() {
  std::error_code ec;
  offset_ = fs::file_size(tempFolder() / kSetupLogName, ec);
  if (ec) offset_ = 0;
}

std::wstring SetupLog::sinceMark() const {
  std::string bytes = readBytes(tempFolder() / kSetupLogName);
  if (bytes.size() <= offset_) return std::wstring();
  bytes = bytes.substr(static_cast<size_t>(offset_));
  std::wstring text(bytes.size() / 2, L'\0');
  for (size_t i = 0; i < text.size(); ++i) {
    text[i] = static_cast<wchar_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                   (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
  }
  return text;
}

fs::path buildSetup(const fs::path& output, const Tree& tree, bool withHost) {
  fs::path folder = output;
  folder += L".content";
  fs::remove_all(folder);
  writeTree(folder, tree);
  if (withHost) fs::copy_file(standinHost(), folder / kAppExeName, fs::copy_options::overwrite_existing);
  SetupProgramOptions options;
  options.requireMainExe = withHost;
  std::string error;
  if (!buildSetupProgram(setupStub(), folder, output, options, error)) {
    ADD_FAILURE() << "cannot build " << output << ": " << error;
  }
  return output;
}

fs::path buildRawSetup(const fs::path& output, const std::string& payload) {
  std::string image = readBytes(setupStub());
  std::string file = image + payload;
  std::string trailer("HVPKEND1", 8);
  for (uint64_t v : {static_cast<uint64_t>(image.size()), static_cast<uint64_t>(payload.size())}) {
    for (int i = 0; i < 8; ++i) trailer.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  }
  writeBytes(output, file + trailer);
  return output;
}

void resetProductState() {
  terminateHosts();
  for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    RegDeleteKeyW(root, kUninstallKey);
    RegDeleteKeyW(root, kAppPathsKey);
  }
  for (int csidl : {CSIDL_DESKTOPDIRECTORY, CSIDL_PROGRAMS}) {
    std::error_code ec;
    for (const wchar_t* name : kShortcutNames) fs::remove(shellFolder(csidl) / name, ec);
  }
}

}  // namespace halvo::setup::wine
