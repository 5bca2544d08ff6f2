// A function looked up by name in a system library, for entry points that older Windows lacks.
#pragma once

#include <windows.h>

namespace halvo::host {

template <typename Function>
Function ProcAddress(HMODULE library, const char* name) {
  // Through void*: FARPROC's own signature never matches the real one.
  return library ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(library, name)))
                 : nullptr;
}

}  // namespace halvo::host
