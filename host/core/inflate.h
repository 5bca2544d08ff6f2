// Raw DEFLATE decoding (RFC 1951) for update packages, so unpacking needs no archiver program
// and no compression library in the Windows build.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace halvo::host {

// Decodes a raw deflate stream. nullopt when the stream is damaged, ends early or would give
// more than maxOutput bytes (a bound against packages that expand without end).
std::optional<std::vector<uint8_t>> Inflate(const uint8_t* data, size_t size, size_t maxOutput);

}  // namespace halvo::host
