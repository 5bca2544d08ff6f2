// UTF-8 <-> wide text. On Windows wide text is UTF-16; natively it holds code points, which
// is all the tests need.
#pragma once

#include <string>
#include <string_view>

namespace halvo::setup {

// Invalid byte sequences become U+FFFD, as the Windows converter does.
std::wstring utf8ToWide(std::string_view utf8);
std::string wideToUtf8(std::wstring_view wide);

}  // namespace halvo::setup
