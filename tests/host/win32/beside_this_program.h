// Paths of the files a Wine test finds beside its own executable (its probes, its fixtures).
#pragma once

#include <windows.h>

#include <string>

inline std::wstring besideThisProgram(const wchar_t* name) {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring dir(path);
  return dir.substr(0, dir.find_last_of(L"\\/") + 1) + name;
}
