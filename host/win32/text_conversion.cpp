#include "host/win32/text_conversion.h"

#include <windows.h>
// shellapi.h needs windows.h first.
#include <shellapi.h>

#include <cwchar>

namespace halvo::host {

namespace {
constexpr size_t kMaxArgumentLength = 32767;

std::string wideToUtf8(const wchar_t* text, int length, DWORD flags) {
  if (length <= 0) return {};
  int size = WideCharToMultiByte(CP_UTF8, flags, text, length, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return {};
  std::string out(static_cast<size_t>(size), '\0');
  if (WideCharToMultiByte(CP_UTF8, flags, text, length, out.data(), size, nullptr, nullptr) != size)
    return {};
  return out;
}
}  // namespace

std::string ToUtf8(const std::wstring& text) {
  return wideToUtf8(text.data(), static_cast<int>(text.size()), 0);
}

std::wstring ToUtf16(const std::string& text) {
  if (text.empty()) return {};
  int length = static_cast<int>(text.size());
  int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
  if (size <= 0) return {};
  std::wstring out(static_cast<size_t>(size), L'\0');
  if (MultiByteToWideChar(CP_UTF8, 0, text.data(), length, out.data(), size) != size) return {};
  return out;
}

std::string WideArgToUtf8(const wchar_t* argument) {
  if (!argument) return {};
  size_t length = wcsnlen(argument, kMaxArgumentLength);
  return wideToUtf8(argument, static_cast<int>(length), WC_ERR_INVALID_CHARS);
}

std::vector<std::string> CommandLineArgumentsUtf8() {
  std::vector<std::string> arguments;
  int count = 0;
  wchar_t** list = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!list) return arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(WideArgToUtf8(list[i]));
  LocalFree(list);
  return arguments;
}

}  // namespace halvo::host
