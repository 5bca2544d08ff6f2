#include "host/core/inflate.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

namespace halvo::host {

namespace {

class RawInflater {
public:
  RawInflater() { ok_ = inflateInit2(&stream_, -MAX_WBITS) == Z_OK; }
  ~RawInflater() {
    if (ok_) inflateEnd(&stream_);
  }
  RawInflater(const RawInflater&) = delete;
  RawInflater& operator=(const RawInflater&) = delete;
  bool ok() const { return ok_; }
  z_stream& stream() { return stream_; }

private:
  z_stream stream_{};
  bool ok_ = false;
};

}  // namespace

std::optional<std::vector<uint8_t>> Inflate(const uint8_t* data, size_t size, size_t maxOutput) {
  RawInflater inflater;
  if (!inflater.ok()) return std::nullopt;
  z_stream& s = inflater.stream();
  // One byte beyond the bound shows a stream that would go on.
  const size_t limit = maxOutput + 1;
  std::vector<uint8_t> out(std::min(limit, std::max<size_t>(size_t{64} << 10, size * 4)));
  size_t consumed = 0, produced = 0;
  for (;;) {
    if (s.avail_in == 0 && consumed < size) {
      const auto take = static_cast<uInt>(std::min<size_t>(size - consumed, UINT_MAX));
      s.next_in = const_cast<Bytef*>(data + consumed);
      s.avail_in = take;
      consumed += take;
    }
    if (produced == out.size()) {
      if (out.size() == limit) return std::nullopt;
      out.resize(std::min(limit, out.size() * 2));
    }
    const auto room = static_cast<uInt>(std::min<size_t>(out.size() - produced, UINT_MAX));
    s.next_out = out.data() + produced;
    s.avail_out = room;
    const int rc = inflate(&s, Z_NO_FLUSH);
    produced += room - s.avail_out;
    if (rc == Z_STREAM_END) break;
    // Z_BUF_ERROR with the output full only asks for more room; anything else is damage, or
    // input that ended before the stream did.
    if (rc != Z_OK && !(rc == Z_BUF_ERROR && s.avail_out == 0)) return std::nullopt;
  }
  if (produced > maxOutput) return std::nullopt;
  out.resize(produced);
  return out;
}

uint32_t Crc32(const uint8_t* data, size_t size) { return static_cast<uint32_t>(crc32_z(0, data, size)); }

}  // namespace halvo::host
