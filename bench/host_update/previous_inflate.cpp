#include "bench/host_update/previous_decoder.h"

#include <array>

namespace halvo::bench::previous {

namespace {

struct Huffman {
  std::array<uint16_t, 16> count{};
  std::array<uint16_t, 320> symbol{};
};

class Inflater {
public:
  Inflater(const uint8_t* data, size_t size, size_t maxOutput) : in_(data), size_(size), max_(maxOutput) {}

  bool Run() {
    bool last = false;
    while (!last) {
      int b = Bits(1);
      int type = Bits(2);
      if (b < 0 || type < 0) return false;
      last = b == 1;
      bool ok = type == 0 ? Stored() : type == 1 ? Fixed() : type == 2 ? Dynamic() : false;
      if (!ok) return false;
    }
    return true;
  }
  std::vector<uint8_t>& output() { return out_; }

private:
  int Bits(int need) {
    uint32_t val = bitBuf_;
    while (bitCount_ < need) {
      if (pos_ >= size_) return -1;
      val |= static_cast<uint32_t>(in_[pos_++]) << bitCount_;
      bitCount_ += 8;
    }
    bitBuf_ = val >> need;
    bitCount_ -= need;
    return static_cast<int>(val & ((1u << need) - 1));
  }

  bool Stored() {
    bitBuf_ = 0;
    bitCount_ = 0;
    if (pos_ + 4 > size_) return false;
    unsigned len = in_[pos_] | (in_[pos_ + 1] << 8);
    unsigned nlen = in_[pos_ + 2] | (in_[pos_ + 3] << 8);
    pos_ += 4;
    if (len != (~nlen & 0xFFFF) || pos_ + len > size_ || out_.size() + len > max_) return false;
    out_.insert(out_.end(), in_ + pos_, in_ + pos_ + len);
    pos_ += len;
    return true;
  }

  static bool Build(Huffman& h, const uint16_t* lengths, int n) {
    h.count.fill(0);
    for (int s = 0; s < n; ++s) h.count[lengths[s]]++;
    if (h.count[0] == n) return true;  // no codes: only valid when never used
    int left = 1;
    for (int len = 1; len < 16; ++len) {
      left <<= 1;
      left -= h.count[len];
      if (left < 0) return false;  // over-subscribed
    }
    std::array<uint16_t, 16> offs{};
    for (int len = 1; len < 15; ++len) offs[len + 1] = offs[len] + h.count[len];
    for (int s = 0; s < n; ++s) {
      if (lengths[s] != 0) h.symbol[offs[lengths[s]]++] = static_cast<uint16_t>(s);
    }
    return true;
  }

  int Decode(const Huffman& h) {
    int code = 0, first = 0, index = 0;
    for (int len = 1; len < 16; ++len) {
      int b = Bits(1);
      if (b < 0) return -1;
      code |= b;
      int count = h.count[len];
      if (code - count < first) return h.symbol[index + (code - first)];
      index += count;
      first += count;
      first <<= 1;
      code <<= 1;
    }
    return -1;
  }

  bool Codes(const Huffman& lencode, const Huffman& distcode) {
    static constexpr uint16_t kLenBase[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                            31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    static constexpr uint8_t kLenExtra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                            2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    static constexpr uint16_t kDistBase[] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                             33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                             1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
    static constexpr uint8_t kDistExtra[] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                             6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
    for (;;) {
      int sym = Decode(lencode);
      if (sym < 0) return false;
      if (sym < 256) {
        if (out_.size() >= max_) return false;
        out_.push_back(static_cast<uint8_t>(sym));
      } else if (sym == 256) {
        return true;
      } else {
        sym -= 257;
        if (sym >= 29) return false;
        int extra = Bits(kLenExtra[sym]);
        if (extra < 0) return false;
        size_t len = kLenBase[sym] + extra;
        int dsym = Decode(distcode);
        if (dsym < 0 || dsym >= 30) return false;
        int dextra = Bits(kDistExtra[dsym]);
        if (dextra < 0) return false;
        size_t dist = kDistBase[dsym] + dextra;
        if (dist > out_.size() || out_.size() + len > max_) return false;
        size_t from = out_.size() - dist;
        for (size_t i = 0; i < len; ++i) out_.push_back(out_[from + i]);
      }
    }
  }

  bool Fixed() {
    uint16_t lengths[288 + 30];
    int s = 0;
    for (; s < 144; ++s) lengths[s] = 8;
    for (; s < 256; ++s) lengths[s] = 9;
    for (; s < 280; ++s) lengths[s] = 7;
    for (; s < 288; ++s) lengths[s] = 8;
    for (int d = 0; d < 30; ++d) lengths[288 + d] = 5;
    Huffman lencode, distcode;
    Build(lencode, lengths, 288);
    Build(distcode, lengths + 288, 30);
    return Codes(lencode, distcode);
  }

  bool Dynamic() {
    static constexpr uint8_t kOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    int nlen = Bits(5), ndist = Bits(5), ncode = Bits(4);
    if (nlen < 0 || ndist < 0 || ncode < 0) return false;
    nlen += 257;
    ndist += 1;
    ncode += 4;
    if (nlen > 286 || ndist > 30) return false;
    uint16_t lengths[320] = {};
    for (int i = 0; i < ncode; ++i) {
      int v = Bits(3);
      if (v < 0) return false;
      lengths[kOrder[i]] = static_cast<uint16_t>(v);
    }
    Huffman lencode, distcode;
    if (!Build(lencode, lengths, 19)) return false;
    int index = 0;
    while (index < nlen + ndist) {
      int sym = Decode(lencode);
      if (sym < 0) return false;
      if (sym < 16) {
        lengths[index++] = static_cast<uint16_t>(sym);
        continue;
      }
      uint16_t len = 0;
      int repeat;
      if (sym == 16) {
        if (index == 0) return false;
        len = lengths[index - 1];
        repeat = Bits(2);
        if (repeat < 0) return false;
        repeat += 3;
      } else if (sym == 17) {
        repeat = Bits(3);
        if (repeat < 0) return false;
        repeat += 3;
      } else {
        repeat = Bits(7);
        if (repeat < 0) return false;
        repeat += 11;
      }
      if (index + repeat > nlen + ndist) return false;
      while (repeat--) lengths[index++] = len;
    }
    if (lengths[256] == 0) return false;
    if (!Build(lencode, lengths, nlen) || !Build(distcode, lengths + nlen, ndist)) return false;
    return Codes(lencode, distcode);
  }

  const uint8_t* in_;
  size_t size_;
  size_t max_;
  size_t pos_ = 0;
  uint32_t bitBuf_ = 0;
  int bitCount_ = 0;
  std::vector<uint8_t> out_;
};

}  // namespace

std::optional<std::vector<uint8_t>> Inflate(const uint8_t* data, size_t size, size_t maxOutput) {
  Inflater inflater(data, size, maxOutput);
  if (!inflater.Run()) return std::nullopt;
  return std::move(inflater.output());
}

}  // namespace halvo::bench::previous
