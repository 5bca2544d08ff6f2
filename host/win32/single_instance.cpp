#include "host/win32/single_instance.h"

#include <windows.h>

#include "host/win32/win32_host_platform.h"
#include "host/win32/win32_window.h"

namespace halvo::host {

bool AnotherInstanceRunning() {
  struct Mutex {
    HANDLE handle;
    bool existed;
  };
  // Made once per process and never closed: the handle is the claim.
  static const Mutex mutex = [] {
    HANDLE handle = CreateMutexW(nullptr, TRUE, kSingleInstanceMutex);
    return Mutex{handle, handle && GetLastError() == ERROR_ALREADY_EXISTS};
  }();
  if (!mutex.handle || !mutex.existed) return false;
  if (HWND first = FindWindowW(kWindowClassName, nullptr)) PostMessageW(first, WM_HOST_SECOND_INSTANCE, 0, 0);
  return true;
}

}  // namespace halvo::host
