#include "channel/standard_codec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace halvo::channel {
namespace {

Value roundTrip(const Value& v) {
  auto decoded = StandardMessageCodec::decode(StandardMessageCodec::encode(v));
  EXPECT_TRUE(decoded) << decoded.error;
  return decoded ? *decoded.value : Value();
}

TEST(StandardCodec, EveryKindRoundTrips) {
  const std::vector<Value> cases = {
      Value(),
      Value(true),
      Value(false),
      Value(int32_t{0}),
      Value(std::numeric_limits<int32_t>::min()),
      Value(std::numeric_limits<int32_t>::max()),
      Value(int64_t{0}),
      Value(std::numeric_limits<int64_t>::min()),
      Value(int64_t{1} << 40),
      Value(0.0),
      Value(-0.5),
      Value(1e300),
      Value(std::numeric_limits<double>::infinity()),
      Value(""),
      Value("ascii"),
      Value("禾沃笺匣 🎉 ünïcødé"),
      Value(std::string("nul\0inside", 10)),
      Value(List{}),
      Value(List{Value(1), Value("two"), Value(3.0), Value(List{Value()})}),
      Value(Map{}),
      Value(Map{{"mode", Value("ball")}, {"x", Value(10.5)}, {"nested", Value(Map{{"k", Value(true)}})}}),
  };
  for (const Value& v : cases) {
    EXPECT_EQ(roundTrip(v), v) << debugString(v);
  }
}

TEST(StandardCodec, NanRoundTripsAsNan) {
  Value back = roundTrip(Value(std::numeric_limits<double>::quiet_NaN()));
  ASSERT_TRUE(back.isDouble());
  EXPECT_TRUE(std::isnan(back.asDouble()));
}

TEST(StandardCodec, NumericKindsStayApart) {
  // The same number in three kinds: each comes back as the kind it was sent as.
  Value list(List{Value(int32_t{7}), Value(int64_t{7}), Value(7.0)});
  Value back = roundTrip(list);
  ASSERT_TRUE(back.isList());
  EXPECT_TRUE(back.asList()[0].isInt32());
  EXPECT_TRUE(back.asList()[1].isInt64());
  EXPECT_TRUE(back.asList()[2].isDouble());
  EXPECT_NE(Value(int32_t{7}), Value(int64_t{7}));
  EXPECT_NE(Value(int64_t{7}), Value(7.0));
}

TEST(StandardCodec, MapsKeepInsertionOrderAtEveryLevel) {
  Map inner{{"z", Value(1)}, {"a", Value(2)}, {"m", Value(3)}};
  Map outer{{"second", Value(inner)}, {"first", Value(List{Value(inner)})}, {"0", Value()}};
  Value back = roundTrip(Value(outer));
  ASSERT_TRUE(back.isMap());
  std::vector<std::string> keys;
  for (const auto& [k, v] : back.asMap()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"second", "first", "0"}));
  std::vector<std::string> innerKeys;
  for (const auto& [k, v] : back.asMap().find("first")->asList()[0].asMap()) innerKeys.push_back(k);
  EXPECT_EQ(innerKeys, (std::vector<std::string>{"z", "a", "m"}));
}

TEST(StandardCodec, MapSetReplacesInPlace) {
  Map m{{"a", Value(1)}, {"b", Value(2)}};
  m.set("a", Value("again"));
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m.at(0).first, "a");
  EXPECT_EQ(m.at(0).second, Value("again"));
}

TEST(StandardCodec, LongTextUsesMultiByteSizes) {
  for (size_t n : {127u, 128u, 16383u, 16384u, 70000u}) {
    Value v(std::string(n, 'x'));
    EXPECT_EQ(roundTrip(v), v) << n;
  }
}

TEST(StandardCodec, WireBytesOfASmallMap) {
  // Pinned so that both ends of the channel stay in step: see docs/wire-format.md.
  Bytes bytes = StandardMessageCodec::encode(Value(Map{{"x", Value(int32_t{1})}, {"ok", Value(true)}}));
  Bytes expected = {0x08, 0x02, 0x01, 'x', 0x03, 0x01, 0x00, 0x00, 0x00, 0x02, 'o', 'k', 0x01};
  EXPECT_EQ(bytes, expected);
}

struct MalformedCase {
  const char* name;
  Bytes bytes;
};

Bytes nested(size_t depth) {
  Bytes b;
  for (size_t i = 0; i < depth; ++i) {
    b.push_back(0x07);  // list
    b.push_back(0x01);  // of one
  }
  b.push_back(0x00);
  return b;
}

TEST(StandardCodec, MalformedInputIsRejectedCleanly) {
  const std::vector<MalformedCase> cases = {
      {"empty", {}},
      {"unknown tag", {0x09}},
      {"high tag", {0xFF}},
      {"truncated int32", {0x03, 0x01, 0x02}},
      {"truncated int64", {0x04, 1, 2, 3, 4, 5, 6, 7}},
      {"truncated double", {0x05, 0, 0, 0}},
      {"text longer than message", {0x06, 0x05, 'a', 'b'}},
      {"oversized text length", {0x06, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F}},
      {"size with too many bytes", {0x06, 0x80, 0x80, 0x80, 0x80, 0x80, 0x01}},
      {"truncated size", {0x06, 0x80}},
      {"list count beyond message", {0x07, 0xFF, 0xFF, 0xFF, 0x1F, 0x00}},
      {"list missing element", {0x07, 0x02, 0x00}},
      {"map count beyond message", {0x08, 0xFF, 0xFF, 0x03, 0x00, 0x00}},
      {"map value missing", {0x08, 0x01, 0x01, 'k'}},
      {"duplicate map key", {0x08, 0x02, 0x01, 'k', 0x00, 0x01, 'k', 0x01}},
      {"invalid utf-8", {0x06, 0x02, 0xC3, 0x28}},
      {"overlong utf-8", {0x06, 0x02, 0xC0, 0xAF}},
      {"utf-8 surrogate", {0x06, 0x03, 0xED, 0xA0, 0x80}},
      {"invalid utf-8 key", {0x08, 0x01, 0x01, 0xFF, 0x00}},
      {"trailing bytes", {0x00, 0x00}},
      {"nesting too deep", nested(kMaxNestingDepth + 1)},
  };
  for (const auto& c : cases) {
    auto decoded = StandardMessageCodec::decode(c.bytes);
    EXPECT_FALSE(decoded) << c.name;
    EXPECT_FALSE(decoded.error.empty()) << c.name;
  }
  EXPECT_TRUE(StandardMessageCodec::decode(nested(kMaxNestingDepth))) << "the limit itself is allowed";
}

TEST(StandardCodec, EveryTruncationOfAValidMessageFails) {
  Bytes full = StandardMessageCodec::encode(Value(Map{
      {"title", Value("截图已收好")}, {"list", Value(List{Value(int64_t{5}), Value(2.5), Value()})}}));
  for (size_t n = 0; n < full.size(); ++n) {
    EXPECT_FALSE(StandardMessageCodec::decode(full.data(), n)) << "prefix of " << n << " bytes";
  }
}

TEST(StandardMethodCodec, MethodCallsRoundTrip) {
  MethodCall call{"setMode", Value(Map{{"mode", Value("note")}, {"x", Value(10)}})};
  auto back = StandardMethodCodec::decodeMethodCall(StandardMethodCodec::encodeMethodCall(call));
  ASSERT_TRUE(back) << back.error;
  EXPECT_EQ(*back.value, call);
  ASSERT_NE(back.value->argumentsMap(), nullptr);

  MethodCall noArgs{"quit", Value()};
  auto back2 = StandardMethodCodec::decodeMethodCall(StandardMethodCodec::encodeMethodCall(noArgs));
  ASSERT_TRUE(back2);
  EXPECT_EQ(back2.value->argumentsMap(), nullptr);
}

TEST(StandardMethodCodec, MalformedCallsAreRejected) {
  const std::vector<MalformedCase> cases = {
      {"empty", {}},
      {"name not text", {0x03, 1, 0, 0, 0, 0x00}},
      {"missing argument", {0x06, 0x01, 'q'}},
      {"trailing", {0x06, 0x01, 'q', 0x00, 0x00}},
  };
  for (const auto& c : cases) EXPECT_FALSE(StandardMethodCodec::decodeMethodCall(c.bytes)) << c.name;
}

TEST(StandardMethodCodec, EnvelopesRoundTrip) {
  auto success = StandardMethodCodec::decodeEnvelope(StandardMethodCodec::encodeSuccessEnvelope(Value("1.0.0+1")));
  ASSERT_TRUE(success);
  EXPECT_EQ(*success.value, MethodReply::success(Value("1.0.0+1")));

  auto nullSuccess = StandardMethodCodec::decodeEnvelope(StandardMethodCodec::encodeSuccessEnvelope(Value()));
  ASSERT_TRUE(nullSuccess);
  EXPECT_TRUE(nullSuccess.value->isSuccess());
  EXPECT_TRUE(nullSuccess.value->value.isNull());

  auto error = StandardMethodCodec::decodeEnvelope(
      StandardMethodCodec::encodeErrorEnvelope("busy", std::string("later"), Value(Map{{"n", Value(2)}})));
  ASSERT_TRUE(error);
  EXPECT_EQ(*error.value, MethodReply::failure("busy", std::string("later"), Value(Map{{"n", Value(2)}})));

  auto noMessage = StandardMethodCodec::decodeEnvelope(StandardMethodCodec::encodeErrorEnvelope("x", std::nullopt, {}));
  ASSERT_TRUE(noMessage);
  EXPECT_FALSE(noMessage.value->error.message.has_value());

  auto notImplemented = StandardMethodCodec::decodeEnvelope(StandardMethodCodec::encodeNotImplemented());
  ASSERT_TRUE(notImplemented);
  EXPECT_TRUE(notImplemented.value->isNotImplemented());
}

TEST(StandardMethodCodec, MalformedEnvelopesAreRejected) {
  const std::vector<MalformedCase> cases = {
      {"unknown envelope", {0x02, 0x00}},
      {"success without value", {0x00}},
      {"error code not text", {0x01, 0x00, 0x00, 0x00}},
      {"error message wrong kind", {0x01, 0x06, 0x01, 'c', 0x01, 0x00}},
      {"error truncated", {0x01, 0x06, 0x01, 'c'}},
      {"trailing", {0x00, 0x00, 0x00}},
  };
  for (const auto& c : cases) EXPECT_FALSE(StandardMethodCodec::decodeEnvelope(c.bytes)) << c.name;
}

}  // namespace
}  // namespace halvo::channel
