// Method calls and reply envelopes on any bytes: each decodes cleanly or is refused with a
// reason, and whatever decodes survives an encode/decode round trip unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "channel/standard_codec.h"

using halvo::channel::StandardMethodCodec;

namespace {

halvo::channel::Bytes encodeReply(const halvo::channel::MethodReply& reply) {
  switch (reply.kind) {
    case halvo::channel::ReplyKind::Success:
      return StandardMethodCodec::encodeSuccessEnvelope(reply.value);
    case halvo::channel::ReplyKind::Error:
      return StandardMethodCodec::encodeErrorEnvelope(reply.error.code, reply.error.message,
                                                      reply.error.details);
    case halvo::channel::ReplyKind::NotImplemented:
      break;
  }
  return StandardMethodCodec::encodeNotImplemented();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (const auto call = StandardMethodCodec::decodeMethodCall(data, size)) {
    const auto bytes = StandardMethodCodec::encodeMethodCall(*call.value);
    const auto again = StandardMethodCodec::decodeMethodCall(bytes);
    if (!again || again.value->method != call.value->method) std::abort();
    if (StandardMethodCodec::encodeMethodCall(*again.value) != bytes) std::abort();
  } else if (call.error.empty()) {
    std::abort();
  }

  if (const auto reply = StandardMethodCodec::decodeEnvelope(data, size)) {
    const auto bytes = encodeReply(*reply.value);
    const auto again = StandardMethodCodec::decodeEnvelope(bytes);
    if (!again || again.value->kind != reply.value->kind) std::abort();
    if (encodeReply(*again.value) != bytes) std::abort();
  } else if (reply.error.empty()) {
    std::abort();
  }
  return 0;
}
