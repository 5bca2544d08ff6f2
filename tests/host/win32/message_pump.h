// Runs the thread's message loop for a while, as the program's own loop would, for the Win32
// tests that wait on messages.
#pragma once

#include <windows.h>

namespace halvo::host::test {

inline void pump(DWORD ms) {
  DWORD end = GetTickCount() + ms;
  do {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    Sleep(5);
  } while (static_cast<LONG>(end - GetTickCount()) > 0);
}

// Pumps until `done` holds; false when `ms` passed first.
template <typename Done>
bool pumpUntil(Done done, DWORD ms) {
  const DWORD end = GetTickCount() + ms;
  while (!done()) {
    if (static_cast<LONG>(end - GetTickCount()) <= 0) return false;
    pump(10);
  }
  return true;
}

}  // namespace halvo::host::test
