#include "host/core/utf16_text.h"

namespace halvo::host {

namespace {
// UTF-16 units of the character whose UTF-8 lead byte is `lead`.
size_t unitsOfLead(unsigned char lead) { return lead >= 0xF0 ? 2 : 1; }
bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }
}  // namespace

size_t utf16Length(const std::string& text) {
  size_t units = 0;
  for (unsigned char c : text) {
    if (!isContinuation(c)) units += unitsOfLead(c);
  }
  return units;
}

std::string cutToUtf16(const std::string& text, size_t units) {
  size_t used = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    if (isContinuation(c)) continue;
    used += unitsOfLead(c);
    if (used > units) return text.substr(0, i);
  }
  return text;
}

}  // namespace halvo::host
