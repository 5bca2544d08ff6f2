// Two connected messengers: what one end sends reaches the other end's handler, and the
// answer comes back to the sender. A poster decides where deliveries run: at once (the
// default, for tests and Qt-free code) or queued on an event loop (the engine).
#pragma once

#include <functional>
#include <memory>

#include "channel/binary_messenger.h"

namespace halvo::channel {

class MessengerPair {
public:
  using Task = std::function<void()>;
  using Poster = std::function<void(Task)>;

  explicit MessengerPair(Poster poster = {});
  ~MessengerPair();
  MessengerPair(const MessengerPair&) = delete;
  MessengerPair& operator=(const MessengerPair&) = delete;

  BinaryMessenger& first();
  BinaryMessenger& second();

  struct State;  // shared with queued deliveries, which hold it weakly

private:
  std::shared_ptr<State> state_;
};

}  // namespace halvo::channel
