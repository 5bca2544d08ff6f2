// A named channel of method calls over a BinaryMessenger with the standard method codec.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "channel/binary_messenger.h"
#include "channel/method_call.h"
#include "channel/method_result.h"

namespace halvo::channel {

class MethodChannel {
public:
  using ReplyCallback = std::function<void(const MethodReply& reply)>;
  using MethodCallHandler = std::function<void(const MethodCall& call, std::unique_ptr<MethodResult> result)>;

  MethodChannel(BinaryMessenger& messenger, std::string name);
  MethodChannel(const MethodChannel&) = delete;
  MethodChannel& operator=(const MethodChannel&) = delete;
  // Removes the handler this channel installed, so no call reaches a dead object.
  ~MethodChannel();

  const std::string& name() const { return name_; }

  // Invokes a method on the other side. The callback gets the decoded reply; an answer that
  // cannot be decoded arrives as the error "bad_reply".
  void invokeMethod(const std::string& method, Value arguments, ReplyCallback onReply);
  // Invokes without expecting a reply (events).
  void invokeMethod(const std::string& method, Value arguments = {});

  // Installs the handler for calls from the other side; an empty handler removes it.
  // A call that cannot be decoded is answered with the error "bad_call".
  void setMethodCallHandler(MethodCallHandler handler);

private:
  BinaryMessenger& messenger_;
  std::string name_;
  bool handlerInstalled_ = false;
};

}  // namespace halvo::channel
