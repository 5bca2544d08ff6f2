// UTF-8 (the channel) to UTF-16 (Windows) and back, and the program's arguments as UTF-8.
#pragma once

#include <string>
#include <vector>

namespace halvo::host {

// Lenient: the system substitutes invalid sequences.
std::string ToUtf8(const std::wstring& text);
std::wstring ToUtf16(const std::string& text);
// Strict: an argument that is not valid UTF-16 gives empty text; at most 32767 characters.
std::string WideArgToUtf8(const wchar_t* argument);
// The command line without the program itself.
std::vector<std::string> CommandLineArgumentsUtf8();

}  // namespace halvo::host
