// A method call (name plus one argument) and the three kinds of reply.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "channel/value.h"

namespace halvo::channel {

struct MethodCall {
  std::string method;
  Value arguments;

  // The argument when it is a map, else null: channel methods read keys only from a map.
  const Map* argumentsMap() const { return arguments.mapIf(); }
  bool operator==(const MethodCall&) const = default;
};

struct MethodError {
  std::string code;
  std::optional<std::string> message;
  Value details;
  bool operator==(const MethodError&) const = default;
};

enum class ReplyKind { Success, Error, NotImplemented };

struct MethodReply {
  ReplyKind kind = ReplyKind::NotImplemented;
  Value value;        // Success
  MethodError error;  // Error

  static MethodReply success(Value v) { return {ReplyKind::Success, std::move(v), {}}; }
  static MethodReply failure(std::string code, std::optional<std::string> message = std::nullopt,
                             Value details = {}) {
    return {ReplyKind::Error, {}, MethodError{std::move(code), std::move(message), std::move(details)}};
  }
  static MethodReply notImplemented() { return {}; }

  bool isSuccess() const { return kind == ReplyKind::Success; }
  bool isError() const { return kind == ReplyKind::Error; }
  bool isNotImplemented() const { return kind == ReplyKind::NotImplemented; }
  bool operator==(const MethodReply&) const = default;
};

}  // namespace halvo::channel
