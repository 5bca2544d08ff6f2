// The update reader's earlier decoders (our own raw inflate, SHA-256 and CRC-32, before the
// reader moved to zlib and the platform's SHA-256), kept only as this benchmark's baseline.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace halvo::bench::previous {

std::optional<std::vector<uint8_t>> Inflate(const uint8_t* data, size_t size, size_t maxOutput);
std::string Sha256Hex(const uint8_t* data, size_t size);
uint32_t Crc32(const uint8_t* data, size_t size);

}  // namespace halvo::bench::previous
