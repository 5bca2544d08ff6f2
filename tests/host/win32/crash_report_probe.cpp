// A program that meets an exception nobody handles, or calls abort(), with the crash report
// installed: crash_report_probe.exe <log> fault|abort <facts file>. Before it breaks it writes
// to the facts file where its two functions on the way lie (offsets from its load address), so
// the test can check the frames the report names. A filter installed before the report stands
// for the C runtime's: the report must hand the exception on to it (it ends the process with
// exit code 77, without Wine's debugger).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/win32/crash_report.h"

namespace {

volatile int* volatile g_nowhere = reinterpret_cast<int*>(0x10);

LONG WINAPI standInForTheRuntime(EXCEPTION_POINTERS*) {
  ExitProcess(77);
}

__attribute__((noinline)) void writeNowhere() {
  *g_nowhere = 1;
}

__attribute__((noinline)) void breakHere(bool abortInstead) {
  if (abortInstead) {
    std::abort();
  }
  writeNowhere();
  // Not a tail call: breakHere stays on the stack under writeNowhere.
  *g_nowhere = 2;
}

unsigned long long offsetOf(void (*function)(bool)) {
  return reinterpret_cast<unsigned long long>(function) - reinterpret_cast<unsigned long long>(GetModuleHandleW(nullptr));
}
unsigned long long offsetOf(void (*function)()) {
  return reinterpret_cast<unsigned long long>(function) - reinterpret_cast<unsigned long long>(GetModuleHandleW(nullptr));
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 4) return 2;
  const bool abortInstead = std::wstring(argv[2]) == L"abort";
  if (FILE* facts = _wfopen(argv[3], L"w")) {
    std::fprintf(facts, "writeNowhere %llx\nbreakHere %llx\n", offsetOf(writeNowhere), offsetOf(breakHere));
    std::fclose(facts);
  }
  SetUnhandledExceptionFilter(standInForTheRuntime);
  halvo::host::InstallCrashReport(argv[1]);
  breakHere(abortInstead);
  return 0;
}
