// Our standard codec: a compact, type-tagged binary encoding of Value, method calls and
// reply envelopes. The wire format is described in docs/wire-format.md.
//
// Decoding never trusts its input: every length is checked against the bytes that remain,
// nesting is bounded, text must be valid UTF-8 and trailing bytes are an error. A malformed
// message yields an error text, never a crash or a read past the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "channel/method_call.h"
#include "channel/value.h"

namespace halvo::channel {

using Bytes = std::vector<uint8_t>;

// Limits applied while decoding.
inline constexpr size_t kMaxNestingDepth = 64;
inline constexpr size_t kMaxMessageBytes = 64u * 1024u * 1024u;

template <typename T>
struct Decoded {
  std::optional<T> value;
  std::string error;  // empty when value is set

  explicit operator bool() const { return value.has_value(); }
  static Decoded fail(std::string why) { return Decoded{std::nullopt, std::move(why)}; }
  static Decoded ok(T v) { return Decoded{std::move(v), {}}; }
};

class StandardMessageCodec {
public:
  static Bytes encode(const Value& value);
  static void encodeTo(const Value& value, Bytes& out);
  static Decoded<Value> decode(const uint8_t* data, size_t size);
  static Decoded<Value> decode(const Bytes& bytes) { return decode(bytes.data(), bytes.size()); }
};

class StandardMethodCodec {
public:
  static Bytes encodeMethodCall(const MethodCall& call);
  static Decoded<MethodCall> decodeMethodCall(const uint8_t* data, size_t size);
  static Decoded<MethodCall> decodeMethodCall(const Bytes& b) { return decodeMethodCall(b.data(), b.size()); }

  static Bytes encodeSuccessEnvelope(const Value& result);
  static Bytes encodeErrorEnvelope(const std::string& code, const std::optional<std::string>& message,
                                   const Value& details);
  // The not-implemented answer is the empty reply.
  static Bytes encodeNotImplemented() { return {}; }
  static Decoded<MethodReply> decodeEnvelope(const uint8_t* data, size_t size);
  static Decoded<MethodReply> decodeEnvelope(const Bytes& b) { return decodeEnvelope(b.data(), b.size()); }
};

}  // namespace halvo::channel
