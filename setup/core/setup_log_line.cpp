#include "setup/core/setup_log_line.h"

#include <cstdio>

namespace halvo::setup {

std::wstring formatLogLine(int hour, int minute, int second, int millisecond, const std::wstring& message) {
  wchar_t stamp[32];
  std::swprintf(stamp, 32, L"[%02d:%02d:%02d.%03d] ", hour, minute, second, millisecond);
  std::wstring line = stamp;
  const size_t room = kMaxLogLineChars - 2 - line.size();
  line += message.size() > room ? message.substr(0, room) : message;
  // Line breaks inside a message would forge extra log lines.
  for (wchar_t& c : line) {
    if (c == L'\r' || c == L'\n') c = L' ';
  }
  line += L"\r\n";
  return line;
}

}  // namespace halvo::setup
