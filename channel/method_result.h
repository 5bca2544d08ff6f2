// The handler side of one method call: answer exactly once with success, error or
// not-implemented. A result dropped without an answer replies with the error "no_reply",
// so the caller's reply callback always runs.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "channel/binary_messenger.h"
#include "channel/value.h"

namespace halvo::channel {

class MethodResult {
public:
  explicit MethodResult(BinaryReply reply);
  MethodResult(const MethodResult&) = delete;
  MethodResult& operator=(const MethodResult&) = delete;
  ~MethodResult();

  void success(const Value& value = {});
  void error(const std::string& code, const std::optional<std::string>& message = std::nullopt,
             const Value& details = {});
  void notImplemented();
  bool answered() const { return !reply_; }

private:
  void send(const Bytes& bytes);
  BinaryReply reply_;
};

}  // namespace halvo::channel
