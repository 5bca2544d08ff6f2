// The channel codec on any bytes: decoding fails cleanly or yields a value whose encoding
// decodes again to the same encoding (numbers, NaN included, are compared as bytes).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "channel/standard_codec.h"

using halvo::channel::StandardMessageCodec;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto decoded = StandardMessageCodec::decode(data, size);
  if (!decoded) {
    if (decoded.error.empty()) std::abort();  // a refusal always says why
    return 0;
  }
  const auto bytes = StandardMessageCodec::encode(*decoded.value);
  const auto again = StandardMessageCodec::decode(bytes);
  if (!again) std::abort();
  if (StandardMessageCodec::encode(*again.value) != bytes) std::abort();
  return 0;
}
