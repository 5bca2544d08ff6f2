// The transport that channels run on: named channels carrying opaque bytes, each message
// optionally answered once. An empty answer means no handler took the message.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace halvo::channel {

using Bytes = std::vector<uint8_t>;
using BinaryReply = std::function<void(const Bytes& reply)>;
using BinaryMessageHandler = std::function<void(const Bytes& message, BinaryReply reply)>;

class BinaryMessenger {
public:
  virtual ~BinaryMessenger() = default;

  // Sends a message to the other side's handler for `channel`. `reply`, when given, runs once
  // with the answer (empty when the other side has no handler).
  virtual void send(const std::string& channel, Bytes message, BinaryReply reply = {}) = 0;

  // Installs or, with an empty handler, removes this side's handler for `channel`.
  virtual void setMessageHandler(const std::string& channel, BinaryMessageHandler handler) = 0;
};

}  // namespace halvo::channel
