#include "host/win32/crash_report.h"

#include <csignal>
#include <cstdint>

namespace halvo::host {

namespace {

// Filled by InstallCrashReport, read by the filter: nothing to allocate when it runs.
wchar_t g_logPath[MAX_PATH * 2] = L"";
LPTOP_LEVEL_EXCEPTION_FILTER g_previous = nullptr;
bool g_installed = false;
volatile LONG g_reported = 0;
// The entry is built here, not on the faulting thread's stack (a stack overflow leaves little).
char g_entry[32 * 1024];

struct Writer {
  char* out;
  size_t capacity;
  size_t length = 0;

  void text(const char* s) {
    while (*s && length < capacity) out[length++] = *s++;
  }
  void hex(uint64_t value, int minDigits) {
    char digits[17];
    int n = 0;
    do {
      digits[n++] = "0123456789abcdef"[value & 0xF];
      value >>= 4;
    } while (value && n < 16);
    while (n < minDigits && n < 16) digits[n++] = '0';
    while (n > 0 && length < capacity) out[length++] = digits[--n];
  }
  void dec(uint64_t value, int minDigits = 1) {
    char digits[21];
    int n = 0;
    do {
      digits[n++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value && n < 20);
    while (n < minDigits && n < 20) digits[n++] = '0';
    while (n > 0 && length < capacity) out[length++] = digits[--n];
  }
};

const char* exceptionName(DWORD code) {
  switch (code) {
    case EXCEPTION_ACCESS_VIOLATION: return "access violation";
    case EXCEPTION_STACK_OVERFLOW: return "stack overflow";
    case EXCEPTION_ILLEGAL_INSTRUCTION: return "illegal instruction";
    case EXCEPTION_PRIV_INSTRUCTION: return "privileged instruction";
    case EXCEPTION_INT_DIVIDE_BY_ZERO: return "integer division by zero";
    case EXCEPTION_INT_OVERFLOW: return "integer overflow";
    case EXCEPTION_IN_PAGE_ERROR: return "in-page error";
    case EXCEPTION_BREAKPOINT: return "breakpoint";
    case EXCEPTION_DATATYPE_MISALIGNMENT: return "misaligned data";
    case EXCEPTION_NONCONTINUABLE_EXCEPTION: return "non-continuable exception";
    case 0xC0000374: return "heap corruption";
    case 0xC0000409: return "stack buffer overrun or fast fail";
    case 0x20474343: return "C++ exception (GCC)";
    case 0xE06D7363: return "C++ exception (MSVC)";
    default: return "exception";
  }
}

// "app.dll+0x1a2b" for an address inside a loaded module, else the bare address.
void writeWhere(Writer& w, uint64_t address) {
  HMODULE module = nullptr;
  if (address &&
      GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCWSTR>(address), &module) &&
      module) {
    wchar_t path[MAX_PATH] = L"";
    const DWORD n = GetModuleFileNameW(module, path, MAX_PATH);
    const wchar_t* base = path;
    for (DWORD i = 0; i < n; ++i)
      if (path[i] == L'\\' || path[i] == L'/') base = path + i + 1;
    char name[MAX_PATH * 3];
    const int bytes = n ? WideCharToMultiByte(CP_UTF8, 0, base, -1, name, sizeof(name), nullptr, nullptr) : 0;
    w.text(bytes > 0 ? name : "?");
    w.text("+0x");
    w.hex(address - reinterpret_cast<uint64_t>(module), 1);
    return;
  }
  w.text("0x");
  w.hex(address, 16);
}

bool onThisStack(uint64_t address) {
  const NT_TIB* tib = reinterpret_cast<const NT_TIB*>(NtCurrentTeb());
  return address % 8 == 0 && address >= reinterpret_cast<uint64_t>(tib->StackLimit) &&
         address + 8 <= reinterpret_cast<uint64_t>(tib->StackBase);
}

// The frames from `context` on, one line each: the faulting address first, then each return
// address (which points just after its call).
void writeFrames(Writer& w, const CONTEXT& start, int maxFrames) {
#if defined(__x86_64__) || defined(_M_X64)
  CONTEXT context = start;
  for (int i = 0; i < maxFrames; ++i) {
    const uint64_t pc = context.Rip;
    if (i > 0 && !pc) break;
    w.text("  #");
    w.dec(static_cast<uint64_t>(i));
    w.text(" ");
    writeWhere(w, pc);
    w.text("\n");
    DWORD64 imageBase = 0;
    PRUNTIME_FUNCTION function = pc ? RtlLookupFunctionEntry(pc, &imageBase, nullptr) : nullptr;
    if (function) {
      PVOID handlerData = nullptr;
      DWORD64 establisher = 0;
      RtlVirtualUnwind(UNW_FLAG_NHANDLER, imageBase, pc, function, &context, &handlerData, &establisher, nullptr);
    } else {
      // A function without unwind data (a leaf, or a call into nothing): its return address is
      // on the top of the stack.
      if (!onThisStack(context.Rsp)) break;
      context.Rip = *reinterpret_cast<const DWORD64*>(context.Rsp);
      context.Rsp += 8;
    }
    if (!onThisStack(context.Rsp) && context.Rip) break;
  }
#else
  w.text("  #0 ");
  writeWhere(w, 0);
  w.text("\n");
  (void)start;
  (void)maxFrames;
#endif
}

size_t formatEntry(const char* what, const EXCEPTION_RECORD* record, const CONTEXT& context, char* out,
                   size_t capacity, int maxFrames) {
  Writer w{out, capacity};
  w.text(what);
  if (record) {
    w.text(" 0x");
    w.hex(record->ExceptionCode, 8);
    w.text(" (");
    w.text(exceptionName(record->ExceptionCode));
    if (record->ExceptionCode == EXCEPTION_ACCESS_VIOLATION && record->NumberParameters >= 2) {
      const ULONG_PTR kind = record->ExceptionInformation[0];
      w.text(kind == 0 ? ": reading 0x" : kind == 1 ? ": writing 0x" : ": executing 0x");
      w.hex(record->ExceptionInformation[1], 1);
    }
    w.text(") at ");
    writeWhere(w, reinterpret_cast<uint64_t>(record->ExceptionAddress));
  }
  w.text(", thread ");
  w.dec(GetCurrentThreadId());
  w.text("\n");
  writeFrames(w, context, maxFrames);
  return w.length;
}

// Appends "[<local time>] crash\n<entry>\n\n" to the log, in the app module's format.
void writeEntry(const char* what, const EXCEPTION_RECORD* record, const CONTEXT& context) {
  if (InterlockedExchange(&g_reported, 1) != 0 || !g_logPath[0]) return;
  SYSTEMTIME now;
  GetLocalTime(&now);
  Writer w{g_entry, sizeof(g_entry)};
  w.text("[");
  w.dec(now.wYear, 4);
  w.text("-");
  w.dec(now.wMonth, 2);
  w.text("-");
  w.dec(now.wDay, 2);
  w.text("T");
  w.dec(now.wHour, 2);
  w.text(":");
  w.dec(now.wMinute, 2);
  w.text(":");
  w.dec(now.wSecond, 2);
  w.text(".");
  w.dec(now.wMilliseconds, 3);
  w.text("] crash\n");
  const size_t room = sizeof(g_entry) - w.length - 1;
  w.length += formatEntry(what, record, context, g_entry + w.length, room, 48);
  // The frames end with their line's end; one more closes the entry.
  w.text("\n");

  // The folder is the app module's; it is there once the module started, made here otherwise.
  wchar_t folder[MAX_PATH * 2];
  size_t cut = 0;
  for (size_t i = 0; i < MAX_PATH * 2 && g_logPath[i]; ++i) {
    folder[i] = g_logPath[i];
    if (g_logPath[i] == L'\\' || g_logPath[i] == L'/') cut = i;
  }
  if (cut) {
    folder[cut] = L'\0';
    CreateDirectoryW(folder, nullptr);
  }
  HANDLE file = CreateFileW(g_logPath, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, g_entry, static_cast<DWORD>(w.length), &written, nullptr);
  FlushFileBuffers(file);
  CloseHandle(file);
}

LONG WINAPI onUnhandledException(EXCEPTION_POINTERS* pointers) {
  if (pointers && pointers->ContextRecord)
    writeEntry("unhandled exception", pointers->ExceptionRecord, *pointers->ContextRecord);
  // Then as without us: the filter that was there (the C runtime's), or the system's report.
  return g_previous ? g_previous(pointers) : EXCEPTION_CONTINUE_SEARCH;
}

// abort(): std::terminate (an exception that left a noexcept function or a thread), or the C
// runtime's own. No exception is raised for it; the process then ends with exit code 3.
void onAbort(int) {
  CONTEXT context;
  RtlCaptureContext(&context);
  writeEntry("abort()", nullptr, context);
}

std::wstring environmentValue(const wchar_t* name) {
  wchar_t value[MAX_PATH * 2];
  const DWORD n = GetEnvironmentVariableW(name, value, MAX_PATH * 2);
  return n > 0 && n < MAX_PATH * 2 ? std::wstring(value, n) : std::wstring();
}

}  // namespace

std::wstring CrashLogPath() {
  std::wstring base = environmentValue(L"LOCALAPPDATA");
  if (base.empty()) base = environmentValue(L"APPDATA");
  if (base.empty()) base = L".";
  return base + L"\\HalvoSpace\\desktop_crash.log";
}

void InstallCrashReport(const std::wstring& logPath) {
  const std::wstring path = logPath.empty() ? CrashLogPath() : logPath;
  if (path.size() >= MAX_PATH * 2) return;
  path.copy(g_logPath, path.size());
  g_logPath[path.size()] = L'\0';
  if (g_installed) return;
  g_installed = true;
  g_previous = SetUnhandledExceptionFilter(onUnhandledException);
  std::signal(SIGABRT, onAbort);
}

}  // namespace halvo::host
