#include "channel/messenger_pair.h"
#include "channel/method_channel.h"
#include "channel/standard_codec.h"

#include <gtest/gtest.h>

#include <deque>

namespace halvo::channel {
namespace {

TEST(MethodChannel, CallReachesHandlerAndReplyReturns) {
  MessengerPair pair;
  MethodChannel host(pair.first(), "halvo/desktop");
  MethodChannel app(pair.second(), "halvo/desktop");
  host.setMethodCallHandler([](const MethodCall& call, std::unique_ptr<MethodResult> result) {
    if (call.method == "nativeVersion") {
      result->success(Value("1.0.0+1"));
    } else if (call.method == "fail") {
      result->error("bad", std::string("went wrong"), Value(3));
    } else {
      result->notImplemented();
    }
  });

  std::vector<MethodReply> replies;
  auto collect = [&](const MethodReply& r) { replies.push_back(r); };
  app.invokeMethod("nativeVersion", Value(), collect);
  app.invokeMethod("fail", Value(), collect);
  app.invokeMethod("Quit", Value(), collect);
  ASSERT_EQ(replies.size(), 3u);
  EXPECT_EQ(replies[0], MethodReply::success(Value("1.0.0+1")));
  EXPECT_EQ(replies[1], MethodReply::failure("bad", std::string("went wrong"), Value(3)));
  EXPECT_TRUE(replies[2].isNotImplemented());
}

TEST(MethodChannel, NoHandlerMeansNotImplemented) {
  MessengerPair pair;
  MethodChannel app(pair.second(), "halvo/desktop");
  std::optional<MethodReply> reply;
  app.invokeMethod("init", Value(), [&](const MethodReply& r) { reply = r; });
  ASSERT_TRUE(reply);
  EXPECT_TRUE(reply->isNotImplemented());
}

TEST(MethodChannel, EventsNeedNoReplyAndChannelsStaySeparate) {
  MessengerPair pair;
  MethodChannel host(pair.first(), "halvo/desktop");
  MethodChannel app(pair.second(), "halvo/desktop");
  MethodChannel other(pair.second(), "halvo/other");
  std::vector<MethodCall> events;
  app.setMethodCallHandler([&](const MethodCall& call, std::unique_ptr<MethodResult>) { events.push_back(call); });
  host.invokeMethod("onTray", Value(Map{{"action", Value("open")}}));
  host.invokeMethod("onHotkey");
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].method, "onTray");
  EXPECT_EQ(*events[0].argumentsMap()->find("action"), Value("open"));
  EXPECT_TRUE(events[1].arguments.isNull());
}

TEST(MethodChannel, DroppedResultAnswersWithAnError) {
  MessengerPair pair;
  MethodChannel host(pair.first(), "c");
  MethodChannel app(pair.second(), "c");
  host.setMethodCallHandler([](const MethodCall&, std::unique_ptr<MethodResult>) {});
  std::optional<MethodReply> reply;
  app.invokeMethod("m", Value(), [&](const MethodReply& r) { reply = r; });
  ASSERT_TRUE(reply);
  EXPECT_TRUE(reply->isError());
  EXPECT_EQ(reply->error.code, "no_reply");
}

TEST(MethodChannel, SecondAnswerIsIgnored) {
  MessengerPair pair;
  MethodChannel host(pair.first(), "c");
  MethodChannel app(pair.second(), "c");
  host.setMethodCallHandler([](const MethodCall&, std::unique_ptr<MethodResult> r) {
    r->success(Value(1));
    r->success(Value(2));
  });
  int count = 0;
  app.invokeMethod("m", Value(), [&](const MethodReply& r) {
    ++count;
    EXPECT_EQ(r.value, Value(1));
  });
  EXPECT_EQ(count, 1);
}

TEST(MethodChannel, GarbageOnEitherSideIsAnErrorNotACrash) {
  MessengerPair pair;
  MethodChannel host(pair.first(), "c");
  bool called = false;
  host.setMethodCallHandler([&](const MethodCall&, std::unique_ptr<MethodResult>) { called = true; });
  Bytes answer;
  pair.second().send("c", Bytes{0x06, 0x09, 'x'}, [&](const Bytes& b) { answer = b; });
  EXPECT_FALSE(called);
  auto reply = StandardMethodCodec::decodeEnvelope(answer);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply.value->error.code, "bad_call");

  // A peer that answers with garbage.
  pair.first().setMessageHandler("d", [](const Bytes&, BinaryReply r) { r(Bytes{0x07}); });
  MethodChannel app(pair.second(), "d");
  std::optional<MethodReply> got;
  app.invokeMethod("m", Value(), [&](const MethodReply& r) { got = r; });
  ASSERT_TRUE(got);
  EXPECT_EQ(got->error.code, "bad_reply");
}

TEST(MethodChannel, DestroyedChannelRemovesItsHandler) {
  MessengerPair pair;
  MethodChannel app(pair.second(), "c");
  {
    MethodChannel host(pair.first(), "c");
    host.setMethodCallHandler([](const MethodCall&, std::unique_ptr<MethodResult> r) { r->success(); });
  }
  std::optional<MethodReply> reply;
  app.invokeMethod("m", Value(), [&](const MethodReply& r) { reply = r; });
  ASSERT_TRUE(reply);
  EXPECT_TRUE(reply->isNotImplemented());
}

TEST(MessengerPair, QueuedDeliveryRunsOnlyWhenTheLoopRuns) {
  std::deque<MessengerPair::Task> loop;
  auto pump = [&] {
    while (!loop.empty()) {
      auto task = std::move(loop.front());
      loop.pop_front();
      task();
    }
  };
  std::optional<MethodReply> reply;
  {
    MessengerPair pair([&](MessengerPair::Task t) { loop.push_back(std::move(t)); });
    MethodChannel host(pair.first(), "c");
    MethodChannel app(pair.second(), "c");
    host.setMethodCallHandler([](const MethodCall& call, std::unique_ptr<MethodResult> r) { r->success(call.arguments); });
    app.invokeMethod("echo", Value(42), [&](const MethodReply& r) { reply = r; });
    EXPECT_FALSE(reply) << "nothing happens before the loop runs";
    pump();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->value, Value(42));

    // A message still queued when the pair goes away is dropped, not delivered to freed memory.
    reply.reset();
    app.invokeMethod("echo", Value(1), [&](const MethodReply& r) { reply = r; });
  }
  pump();
  EXPECT_FALSE(reply);
}

}  // namespace
}  // namespace halvo::channel
