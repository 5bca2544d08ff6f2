// A desktop host attached to a fake platform, with the app's end of the channel in the test:
// calls go through the real codec and channel, events are collected in order.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "channel/messenger_pair.h"
#include "channel/method_channel.h"
#include "tests/host/core/fake_platform.h"

namespace halvo::host::test {

struct Event {
  std::string name;
  channel::Value args;
};

class HostFixture : public ::testing::Test {
protected:
  HostFixture() {
    platform.host = &host;
    app.setMethodCallHandler([this](const channel::MethodCall& call, std::unique_ptr<channel::MethodResult>) {
      events.push_back({call.method, call.arguments});
    });
    host.Attach(platform, pair.first());
  }

  channel::MethodReply call(const std::string& method, channel::Value args = {}) {
    channel::MethodReply reply = channel::MethodReply::failure("no_reply");
    app.invokeMethod(method, std::move(args), [&](const channel::MethodReply& r) { reply = r; });
    return reply;
  }
  channel::Value value(const std::string& method, channel::Value args = {}) {
    channel::MethodReply reply = call(method, std::move(args));
    EXPECT_TRUE(reply.isSuccess()) << method;
    return reply.value;
  }
  std::vector<std::string> eventNames() const {
    std::vector<std::string> names;
    for (const Event& e : events) names.push_back(e.name);
    return names;
  }
  std::string lastMode() const {
    for (auto it = events.rbegin(); it != events.rend(); ++it) {
      if (it->name == "onModeChanged") return it->args.asMap().find("mode")->asString();
    }
    return {};
  }

  channel::MessengerPair pair;
  channel::MethodChannel app{pair.second(), "halvo/desktop"};
  FakePlatform platform;
  DesktopHost host;
  std::vector<Event> events;
};

}  // namespace halvo::host::test
