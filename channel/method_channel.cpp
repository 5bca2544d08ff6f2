#include "channel/method_channel.h"

#include "channel/standard_codec.h"

namespace halvo::channel {

MethodResult::MethodResult(BinaryReply reply) : reply_(std::move(reply)) {}

MethodResult::~MethodResult() {
  if (reply_) error("no_reply", std::string("the handler did not answer"));
}

void MethodResult::send(const Bytes& bytes) {
  if (!reply_) return;  // answered already: later answers are ignored
  BinaryReply reply = std::move(reply_);
  reply_ = nullptr;
  reply(bytes);
}

void MethodResult::success(const Value& value) { send(StandardMethodCodec::encodeSuccessEnvelope(value)); }

void MethodResult::error(const std::string& code, const std::optional<std::string>& message,
                         const Value& details) {
  send(StandardMethodCodec::encodeErrorEnvelope(code, message, details));
}

void MethodResult::notImplemented() { send(StandardMethodCodec::encodeNotImplemented()); }

MethodChannel::MethodChannel(BinaryMessenger& messenger, std::string name)
    : messenger_(messenger), name_(std::move(name)) {}

MethodChannel::~MethodChannel() {
  if (handlerInstalled_) messenger_.setMessageHandler(name_, nullptr);
}

void MethodChannel::invokeMethod(const std::string& method, Value arguments, ReplyCallback onReply) {
  Bytes message = StandardMethodCodec::encodeMethodCall(MethodCall{method, std::move(arguments)});
  if (!onReply) {
    messenger_.send(name_, std::move(message));
    return;
  }
  messenger_.send(name_, std::move(message), [onReply = std::move(onReply)](const Bytes& bytes) {
    auto decoded = StandardMethodCodec::decodeEnvelope(bytes);
    if (decoded) {
      onReply(*decoded.value);
    } else {
      onReply(MethodReply::failure("bad_reply", decoded.error));
    }
  });
}

void MethodChannel::invokeMethod(const std::string& method, Value arguments) {
  invokeMethod(method, std::move(arguments), nullptr);
}

void MethodChannel::setMethodCallHandler(MethodCallHandler handler) {
  if (!handler) {
    messenger_.setMessageHandler(name_, nullptr);
    handlerInstalled_ = false;
    return;
  }
  messenger_.setMessageHandler(name_, [handler = std::move(handler)](const Bytes& message, BinaryReply reply) {
    auto result = std::make_unique<MethodResult>(std::move(reply));
    auto decoded = StandardMethodCodec::decodeMethodCall(message);
    if (!decoded) {
      result->error("bad_call", decoded.error);
      return;
    }
    handler(*decoded.value, std::move(result));
  });
  handlerInstalled_ = true;
}

}  // namespace halvo::channel
