// What the program leaves behind when it meets an exception nobody handles: one entry in the
// desktop crash log (the app module's file, "%LOCALAPPDATA%\HalvoSpace\desktop_crash.log", in
// its format: "[<local time>] crash\n<what>\n<frames>\n\n") naming the exception, the faulting
// address and the faulting thread's frames as module+offset ("app.dll+0x1a2b3c"), which
// x86_64-w64-mingw32-addr2line maps to functions and lines on the unstripped binaries
// (tests/windows/map-backtrace.py does it for a test's log).
//
// The filter writes the entry and then lets the exception go on its way (the system's report,
// or Wine's debugger), so the process still ends as it would have. It allocates nothing and
// builds the entry in a buffer of its own: the heap or the stack may be what broke. Only the first exception
// of the process writes (two threads that fault at once give one entry). abort() (std::terminate
// among its callers) leaves an entry of its own, with the frames of the thread that called it.
#pragma once

#include <windows.h>

#include <string>

namespace halvo::host {

// The crash log's path as the app module computes it: LOCALAPPDATA, else APPDATA (unset or
// empty counts as missing), else the current folder, then "\HalvoSpace\desktop_crash.log".
std::wstring CrashLogPath();

// Installs the process's unhandled-exception filter, writing to `logPath` (CrashLogPath() when
// empty). Later calls change only the path.
void InstallCrashReport(const std::wstring& logPath = {});

}  // namespace halvo::host
