// Small zip packages made in memory for the tests: stored entries with any name bytes and
// general-purpose flags, as another zip writer might produce them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace halvo::host::test {

struct ZipInput {
  std::string name;  // raw bytes, as stored
  std::string data;
  uint16_t flags = 0;  // 0x0800: the name is UTF-8
};

inline uint32_t TestCrc32(const std::string& data) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char b : data) {
    crc ^= b;
    for (int k = 0; k < 8; ++k) crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
  }
  return crc ^ 0xFFFFFFFFu;
}

inline std::vector<uint8_t> StoredZip(const std::vector<ZipInput>& entries) {
  std::vector<uint8_t> out, directory;
  auto put = [](std::vector<uint8_t>& v, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) v.push_back(static_cast<uint8_t>(value >> (8 * i)));
  };
  auto text = [](std::vector<uint8_t>& v, const std::string& s) { v.insert(v.end(), s.begin(), s.end()); };
  for (const ZipInput& e : entries) {
    const auto offset = static_cast<uint32_t>(out.size());
    const uint32_t crc = TestCrc32(e.data), size = static_cast<uint32_t>(e.data.size());
    const auto nameLength = static_cast<uint16_t>(e.name.size());
    put(out, 0x04034b50u, 4);
    put(out, 20, 2);
    put(out, e.flags, 2);
    put(out, 0, 2);  // stored
    put(out, 0, 4);  // time and date
    put(out, crc, 4);
    put(out, size, 4);
    put(out, size, 4);
    put(out, nameLength, 2);
    put(out, 0, 2);
    text(out, e.name);
    text(out, e.data);

    put(directory, 0x02014b50u, 4);
    put(directory, 20, 2);  // made by: MS-DOS
    put(directory, 20, 2);
    put(directory, e.flags, 2);
    put(directory, 0, 2);
    put(directory, 0, 4);
    put(directory, crc, 4);
    put(directory, size, 4);
    put(directory, size, 4);
    put(directory, nameLength, 2);
    put(directory, 0, 2);  // extra
    put(directory, 0, 2);  // comment
    put(directory, 0, 2);  // disk
    put(directory, 0, 2);  // internal attributes
    put(directory, 0, 4);  // external attributes
    put(directory, offset, 4);
    text(directory, e.name);
  }
  const auto directoryOffset = static_cast<uint32_t>(out.size());
  out.insert(out.end(), directory.begin(), directory.end());
  put(out, 0x06054b50u, 4);
  put(out, 0, 4);
  put(out, static_cast<uint32_t>(entries.size()), 2);
  put(out, static_cast<uint32_t>(entries.size()), 2);
  put(out, static_cast<uint32_t>(directory.size()), 4);
  put(out, directoryOffset, 4);
  put(out, 0, 2);
  return out;
}

}  // namespace halvo::host::test
