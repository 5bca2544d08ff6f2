// Text limits of the host are counted in UTF-16 code units, as the Windows buffers they come
// from count them; the channel carries UTF-8. These measure and cut UTF-8 text by that count.
#pragma once

#include <cstddef>
#include <string>

namespace halvo::host {

// Length of UTF-8 text in UTF-16 code units (a four-byte sequence is a surrogate pair).
size_t utf16Length(const std::string& text);

// The first `units` UTF-16 code units of the text. A character that would be split (the second
// half of a surrogate pair) is left out whole, so the cut never yields broken text.
std::string cutToUtf16(const std::string& text, size_t units);

}  // namespace halvo::host
