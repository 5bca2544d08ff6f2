// One line of the setup log: "[hh:mm:ss.mmm] message" and a CRLF.
#pragma once

#include <string>

namespace halvo::setup {

inline constexpr size_t kMaxLogLineChars = 1023;

// A message too long for one line is cut so the line end always stays: a line that lost its
// CRLF would run into the next one and make both unreadable.
std::wstring formatLogLine(int hour, int minute, int second, int millisecond, const std::wstring& message);

}  // namespace halvo::setup
