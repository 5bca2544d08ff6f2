#include "channel/messenger_pair.h"

#include <map>
#include <string>

namespace halvo::channel {

namespace {
class End;
}

struct MessengerPair::State : std::enable_shared_from_this<MessengerPair::State> {
  Poster poster;
  std::map<std::string, BinaryMessageHandler> handlers[2];
  std::unique_ptr<BinaryMessenger> ends[2];

  void post(Task task) {
    if (poster) {
      poster(std::move(task));
    } else {
      task();
    }
  }

  void send(int from, const std::string& channel, Bytes message, BinaryReply reply) {
    std::weak_ptr<State> weak = shared_from_this();
    post([weak, from, channel, message = std::move(message), reply = std::move(reply)]() mutable {
      auto self = weak.lock();
      if (!self) return;  // the pair is gone: nothing to deliver to
      BinaryReply answer;
      if (reply) {
        answer = [weak, reply = std::move(reply)](const Bytes& bytes) {
          auto state = weak.lock();
          if (!state) return;
          state->post([reply, bytes] { reply(bytes); });
        };
      }
      auto it = self->handlers[1 - from].find(channel);
      if (it == self->handlers[1 - from].end() || !it->second) {
        if (answer) answer(Bytes{});
        return;
      }
      // A copy: the handler may replace itself while it runs.
      BinaryMessageHandler handler = it->second;
      handler(message, std::move(answer));
    });
  }
};

namespace {
class End : public BinaryMessenger {
public:
  End(MessengerPair::State* state, int side) : state_(state), side_(side) {}
  void send(const std::string& channel, Bytes message, BinaryReply reply) override {
    state_->send(side_, channel, std::move(message), std::move(reply));
  }
  void setMessageHandler(const std::string& channel, BinaryMessageHandler handler) override {
    if (handler) {
      state_->handlers[side_][channel] = std::move(handler);
    } else {
      state_->handlers[side_].erase(channel);
    }
  }

private:
  MessengerPair::State* state_;
  int side_;
};
}  // namespace

MessengerPair::MessengerPair(Poster poster) : state_(std::make_shared<State>()) {
  state_->poster = std::move(poster);
  state_->ends[0] = std::make_unique<End>(state_.get(), 0);
  state_->ends[1] = std::make_unique<End>(state_.get(), 1);
}

MessengerPair::~MessengerPair() = default;

BinaryMessenger& MessengerPair::first() { return *state_->ends[0]; }
BinaryMessenger& MessengerPair::second() { return *state_->ends[1]; }

}  // namespace halvo::channel
