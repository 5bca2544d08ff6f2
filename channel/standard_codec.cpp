#include "channel/standard_codec.h"

#include <bit>
#include <cstring>

namespace halvo::channel {

namespace {

enum Tag : uint8_t {
  kTagNull = 0x00,
  kTagTrue = 0x01,
  kTagFalse = 0x02,
  kTagInt32 = 0x03,
  kTagInt64 = 0x04,
  kTagDouble = 0x05,
  kTagString = 0x06,
  kTagList = 0x07,
  kTagMap = 0x08,
};

enum EnvelopeTag : uint8_t { kEnvelopeSuccess = 0x00, kEnvelopeError = 0x01 };

static_assert(std::endian::native == std::endian::little, "the wire format is little-endian");

// ---- writing ---------------------------------------------------------------------------

void writeSize(Bytes& out, uint64_t n) {
  // Unsigned LEB128: seven bits a byte, low bits first.
  while (n >= 0x80) {
    out.push_back(static_cast<uint8_t>(n | 0x80));
    n >>= 7;
  }
  out.push_back(static_cast<uint8_t>(n));
}

template <typename T>
void writeRaw(Bytes& out, T v) {
  const size_t at = out.size();
  out.resize(at + sizeof v);
  std::memcpy(out.data() + at, &v, sizeof v);
}

void writeText(Bytes& out, const std::string& s) {
  writeSize(out, s.size());
  out.insert(out.end(), s.begin(), s.end());
}

void writeValue(Bytes& out, const Value& v) {
  switch (v.kind()) {
    case Kind::Null: out.push_back(kTagNull); break;
    case Kind::Bool: out.push_back(v.asBool() ? kTagTrue : kTagFalse); break;
    case Kind::Int32:
      out.push_back(kTagInt32);
      writeRaw(out, v.asInt32());
      break;
    case Kind::Int64:
      out.push_back(kTagInt64);
      writeRaw(out, v.asInt64());
      break;
    case Kind::Double:
      out.push_back(kTagDouble);
      writeRaw(out, v.asDouble());
      break;
    case Kind::String:
      out.push_back(kTagString);
      writeText(out, v.asString());
      break;
    case Kind::List: {
      const List& list = v.asList();
      out.push_back(kTagList);
      writeSize(out, list.size());
      for (const Value& item : list) writeValue(out, item);
      break;
    }
    case Kind::Map: {
      const Map& map = v.asMap();
      out.push_back(kTagMap);
      writeSize(out, map.size());
      for (const auto& [key, item] : map) {
        writeText(out, key);
        writeValue(out, item);
      }
      break;
    }
  }
}

// ---- reading ---------------------------------------------------------------------------

bool validUtf8(const uint8_t* p, size_t n) {
  size_t i = 0;
  while (i < n) {
    const uint8_t c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t len;
    uint32_t cp;
    if ((c & 0xE0) == 0xC0) {
      len = 2;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4;
      cp = c & 0x07;
    } else {
      return false;
    }
    if (n - i < len) return false;
    for (size_t k = 1; k < len; ++k) {
      const uint8_t cc = p[i + k];
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
        cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      return false;
    }
    i += len;
  }
  return true;
}

class Reader {
public:
  Reader(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}

  size_t remaining() const { return static_cast<size_t>(end_ - p_); }
  bool atEnd() const { return p_ == end_; }
  const std::string& error() const { return error_; }

  bool fail(std::string why) {
    if (error_.empty()) error_ = std::move(why);
    return false;
  }

  bool readByte(uint8_t& b) {
    if (p_ == end_) return fail("truncated: expected a byte");
    b = *p_++;
    return true;
  }

  bool readSize(size_t& n) {
    uint64_t v = 0;
    for (int shift = 0; shift < 35; shift += 7) {
      uint8_t b;
      if (!readByte(b)) return fail("truncated: size");
      v |= static_cast<uint64_t>(b & 0x7F) << shift;
      if (!(b & 0x80)) {
        if (v > kMaxMessageBytes) return fail("size too large");
        n = static_cast<size_t>(v);
        return true;
      }
    }
    return fail("size too long");
  }

  template <typename T>
  bool readRaw(T& v) {
    if (remaining() < sizeof v) return fail("truncated: number");
    std::memcpy(&v, p_, sizeof v);
    p_ += sizeof v;
    return true;
  }

  bool readText(std::string& s) {
    size_t n;
    if (!readSize(n)) return false;
    if (n > remaining()) return fail("truncated: text longer than the message");
    if (!validUtf8(p_, n)) return fail("text is not valid UTF-8");
    s.assign(reinterpret_cast<const char*>(p_), n);
    p_ += n;
    return true;
  }

  bool readValue(Value& out, size_t depth) {
    uint8_t tag;
    if (!readByte(tag)) return false;
    switch (tag) {
      case kTagNull: out = Value(); return true;
      case kTagTrue: out = Value(true); return true;
      case kTagFalse: out = Value(false); return true;
      case kTagInt32: {
        int32_t v;
        if (!readRaw(v)) return false;
        out = Value(v);
        return true;
      }
      case kTagInt64: {
        int64_t v;
        if (!readRaw(v)) return false;
        out = Value(v);
        return true;
      }
      case kTagDouble: {
        double v;
        if (!readRaw(v)) return false;
        out = Value(v);
        return true;
      }
      case kTagString: {
        std::string s;
        if (!readText(s)) return false;
        out = Value(std::move(s));
        return true;
      }
      case kTagList: {
        if (depth >= kMaxNestingDepth) return fail("nesting too deep");
        size_t n;
        if (!readSize(n)) return false;
        // Every element takes at least one byte: a count beyond that is a lie.
        if (n > remaining()) return fail("list count exceeds the message");
        List list;
        list.reserve(n);
        for (size_t i = 0; i < n; ++i) {
          list.emplace_back();
          if (!readValue(list.back(), depth + 1)) return false;
        }
        out = Value(std::move(list));
        return true;
      }
      case kTagMap: {
        if (depth >= kMaxNestingDepth) return fail("nesting too deep");
        size_t n;
        if (!readSize(n)) return false;
        // A key size byte and a value tag at least.
        if (n > remaining() / 2) return fail("map count exceeds the message");
        Map map;
        map.reserve(n);
        for (size_t i = 0; i < n; ++i) {
          std::string key;
          if (!readText(key)) return false;
          if (map.contains(key)) return fail("duplicate map key");
          Value item;
          if (!readValue(item, depth + 1)) return false;
          map.append(std::move(key), std::move(item));
        }
        out = Value(std::move(map));
        return true;
      }
      default: return fail("unknown type tag " + std::to_string(tag));
    }
  }

private:
  const uint8_t* p_;
  const uint8_t* end_;
  std::string error_;
};

bool sizeOk(size_t size, std::string& why) {
  if (size > kMaxMessageBytes) {
    why = "message too large";
    return false;
  }
  return true;
}

}  // namespace

// ---- message codec ---------------------------------------------------------------------

void StandardMessageCodec::encodeTo(const Value& value, Bytes& out) { writeValue(out, value); }

Bytes StandardMessageCodec::encode(const Value& value) {
  Bytes out;
  writeValue(out, value);
  return out;
}

Decoded<Value> StandardMessageCodec::decode(const uint8_t* data, size_t size) {
  std::string why;
  if (!sizeOk(size, why)) return Decoded<Value>::fail(why);
  Reader r(data, size);
  Value v;
  if (!r.readValue(v, 0)) return Decoded<Value>::fail(r.error());
  if (!r.atEnd()) return Decoded<Value>::fail("trailing bytes after the value");
  return Decoded<Value>::ok(std::move(v));
}

// ---- method codec ----------------------------------------------------------------------

Bytes StandardMethodCodec::encodeMethodCall(const MethodCall& call) {
  Bytes out;
  out.push_back(kTagString);
  writeText(out, call.method);
  writeValue(out, call.arguments);
  return out;
}

Decoded<MethodCall> StandardMethodCodec::decodeMethodCall(const uint8_t* data, size_t size) {
  std::string why;
  if (!sizeOk(size, why)) return Decoded<MethodCall>::fail(why);
  Reader r(data, size);
  uint8_t tag;
  if (!r.readByte(tag)) return Decoded<MethodCall>::fail("empty method call");
  if (tag != kTagString) return Decoded<MethodCall>::fail("method name is not text");
  MethodCall call;
  if (!r.readText(call.method)) return Decoded<MethodCall>::fail(r.error());
  if (!r.readValue(call.arguments, 0)) return Decoded<MethodCall>::fail(r.error());
  if (!r.atEnd()) return Decoded<MethodCall>::fail("trailing bytes after the arguments");
  return Decoded<MethodCall>::ok(std::move(call));
}

Bytes StandardMethodCodec::encodeSuccessEnvelope(const Value& result) {
  Bytes out;
  out.push_back(kEnvelopeSuccess);
  writeValue(out, result);
  return out;
}

Bytes StandardMethodCodec::encodeErrorEnvelope(const std::string& code,
                                               const std::optional<std::string>& message,
                                               const Value& details) {
  Bytes out;
  out.push_back(kEnvelopeError);
  writeValue(out, Value(code));
  writeValue(out, message ? Value(*message) : Value());
  writeValue(out, details);
  return out;
}

Decoded<MethodReply> StandardMethodCodec::decodeEnvelope(const uint8_t* data, size_t size) {
  if (size == 0) return Decoded<MethodReply>::ok(MethodReply::notImplemented());
  std::string why;
  if (!sizeOk(size, why)) return Decoded<MethodReply>::fail(why);
  Reader r(data, size);
  uint8_t tag = 0;
  r.readByte(tag);
  MethodReply reply;
  if (tag == kEnvelopeSuccess) {
    reply.kind = ReplyKind::Success;
    if (!r.readValue(reply.value, 0)) return Decoded<MethodReply>::fail(r.error());
  } else if (tag == kEnvelopeError) {
    reply.kind = ReplyKind::Error;
    Value code, message;
    if (!r.readValue(code, 0) || !r.readValue(message, 0) || !r.readValue(reply.error.details, 0)) {
      return Decoded<MethodReply>::fail(r.error());
    }
    if (!code.isString()) return Decoded<MethodReply>::fail("error code is not text");
    if (!message.isString() && !message.isNull()) {
      return Decoded<MethodReply>::fail("error message is neither text nor null");
    }
    reply.error.code = code.asString();
    if (message.isString()) reply.error.message = message.asString();
  } else {
    return Decoded<MethodReply>::fail("unknown envelope tag " + std::to_string(tag));
  }
  if (!r.atEnd()) return Decoded<MethodReply>::fail("trailing bytes after the reply");
  return Decoded<MethodReply>::ok(std::move(reply));
}

}  // namespace halvo::channel
