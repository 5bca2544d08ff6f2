// The setup program's package reader on any bytes: the input is a whole setup file (its
// trailer in the last 24 bytes) or, without a valid trailer, a bare payload. Reading never
// goes past the payload and ends with a verdict.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "setup/core/package_format.h"

namespace {

class MemorySource : public halvo::setup::ByteSource {
public:
  MemorySource(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  size_t read(void* buffer, size_t n) override {
    const size_t take = std::min(n, size_ - pos_);
    if (take) std::memcpy(buffer, data_ + pos_, take);
    pos_ += take;
    return take;
  }
  bool skip(uint64_t n) override {
    if (n > size_ - pos_) return false;
    pos_ += static_cast<size_t>(n);
    return true;
  }

private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace halvo::setup;
  const uint8_t* payload = data;
  uint64_t payloadSize = size;
  if (size >= kTrailerSize) {
    if (const auto trailer = parseTrailer(data + size - kTrailerSize, size)) {
      if (trailer->payloadOffset > size || trailer->payloadSize > size - trailer->payloadOffset) std::abort();
      payload = data + trailer->payloadOffset;
      payloadSize = trailer->payloadSize;
    }
  }
  MemorySource source(payload, static_cast<size_t>(payloadSize));
  const PackageError verdict = validatePackage(source, payloadSize);
  if (packageErrorText(verdict) == nullptr) std::abort();
  return 0;
}
