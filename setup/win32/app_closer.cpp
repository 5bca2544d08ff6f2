#include "setup/win32/app_closer.h"

#include <windows.h>

#include <tlhelp32.h>

#include <algorithm>
#include <string>

#include "setup/core/path_rules.h"
#include "setup/core/setup_constants.h"

namespace halvo::setup {

namespace {

DWORD ownSession() {
  DWORD session = 0;
  ProcessIdToSessionId(GetCurrentProcessId(), &session);
  return session;
}

bool mutexExists() {
  HANDLE m = OpenMutexW(SYNCHRONIZE, FALSE, kMutexName);
  if (!m) return false;
  CloseHandle(m);
  return true;
}

BOOL CALLBACK closeAppWindowProc(HWND window, LPARAM param) {
  const auto& pids = *reinterpret_cast<const std::vector<DWORD>*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  if (std::find(pids.begin(), pids.end(), pid) != pids.end()) PostMessageW(window, WM_CLOSE, 0, 0);
  return TRUE;
}

}  // namespace

void listAppPids(std::vector<DWORD>& pids) {
  pids.clear();
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return;
  const DWORD self = GetCurrentProcessId();
  const DWORD session = ownSession();
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
    if (entry.th32ProcessID == self || !equalsNoCase(fileNameOf(entry.szExeFile), kAppExeName)) continue;
    DWORD theirs = 0;
    if (ProcessIdToSessionId(entry.th32ProcessID, &theirs) && theirs != session) continue;
    pids.push_back(entry.th32ProcessID);
  }
  CloseHandle(snapshot);
}

bool isAppRunning() {
  std::vector<DWORD> pids;
  listAppPids(pids);
  return !pids.empty() || mutexExists();
}

bool waitAppGone(int limitMs) {
  std::vector<DWORD> pids;
  for (int poll = 0; poll < limitMs / 100; ++poll) {
    listAppPids(pids);
    if (pids.empty() && !mutexExists()) {
      // The last handles and file locks go a moment after the process is listed as gone.
      Sleep(200);
      return true;
    }
    Sleep(100);
  }
  listAppPids(pids);
  return pids.empty();
}

void closeRunningApp() {
  std::vector<DWORD> pids;
  listAppPids(pids);
  if (pids.empty()) return;
  EnumWindows(closeAppWindowProc, reinterpret_cast<LPARAM>(&pids));
  if (waitAppGone(3500)) return;
  listAppPids(pids);
  for (DWORD pid : pids) {
    HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, pid);
    if (!process) continue;
    TerminateProcess(process, 0);
    CloseHandle(process);
  }
  waitAppGone(5000);
}

}  // namespace halvo::setup
