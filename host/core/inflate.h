// Raw DEFLATE decoding (RFC 1951) of update package entries, by zlib.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace halvo::host {

// Decodes a raw deflate stream. nullopt when the stream is damaged, ends early or would give
// more than maxOutput bytes (a bound against packages that expand without end). The output
// grows as it is written, so a size announced by a damaged header costs no memory up front.
std::optional<std::vector<uint8_t>> Inflate(const uint8_t* data, size_t size, size_t maxOutput);

// CRC-32 as zip stores it.
uint32_t Crc32(const uint8_t* data, size_t size);

}  // namespace halvo::host
