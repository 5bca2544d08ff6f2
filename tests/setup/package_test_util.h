// Builds payloads in memory, good and damaged, for the package reader's tests.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "setup/core/package_format.h"

namespace halvo::setup::testing {

inline void putLe(std::string& out, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) {
    out.push_back(static_cast<char>(v & 0xFF));
    v >>= 8;
  }
}

inline std::string payloadHeader(uint32_t count, uint32_t version = kPackageVersion) {
  std::string out;
  putLe(out, version, 4);
  putLe(out, count, 4);
  return out;
}

inline std::string entryBytes(const std::string& path, const std::string& data) {
  std::string out;
  putLe(out, path.size(), 4);
  out += path;
  putLe(out, data.size(), 8);
  out += data;
  return out;
}

inline std::string payload(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::string out = payloadHeader(static_cast<uint32_t>(entries.size()));
  for (const auto& [path, data] : entries) out += entryBytes(path, data);
  return out;
}

inline std::string trailer(uint64_t offset, uint64_t size, const char* magic = kTrailerMagic) {
  std::string out(magic, 8);
  putLe(out, offset, 8);
  putLe(out, size, 8);
  return out;
}

// The program image, the payload and the trailer: a whole setup file.
inline std::string setupFile(const std::string& image, const std::string& payloadBytes) {
  return image + payloadBytes + trailer(image.size(), payloadBytes.size());
}

class StringSource : public ByteSource {
public:
  explicit StringSource(std::string bytes) : bytes_(std::move(bytes)) {}
  size_t read(void* buffer, size_t n) override {
    size_t got = std::min(n, bytes_.size() - pos_);
    std::copy_n(bytes_.data() + pos_, got, static_cast<char*>(buffer));
    pos_ += got;
    return got;
  }
  bool skip(uint64_t n) override {
    pos_ = static_cast<size_t>(std::min<uint64_t>(bytes_.size(), pos_ + n));
    return true;
  }

private:
  std::string bytes_;
  size_t pos_ = 0;
};

}  // namespace halvo::setup::testing
