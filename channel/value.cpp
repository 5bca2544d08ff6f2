#include "channel/value.h"

#include <cmath>
#include <cstdio>

namespace halvo::channel {

namespace {
std::vector<Map::Entry>& emptyEntries() {
  static std::vector<Map::Entry> none;
  return none;
}
}  // namespace

Map::Map(std::initializer_list<Entry> entries) {
  for (const auto& e : entries) set(e.first, e.second);
}
Map::Map(const Map& other)
    : entries_(other.entries_ ? std::make_unique<std::vector<Entry>>(*other.entries_) : nullptr) {}
Map::Map(Map&&) noexcept = default;
Map& Map::operator=(const Map& other) {
  if (this != &other) {
    entries_ = other.entries_ ? std::make_unique<std::vector<Entry>>(*other.entries_) : nullptr;
  }
  return *this;
}
Map& Map::operator=(Map&&) noexcept = default;
Map::~Map() = default;

void Map::set(std::string key, Value value) {
  if (Value* existing = find(key)) {
    *existing = std::move(value);
    return;
  }
  append(std::move(key), std::move(value));
}

void Map::append(std::string key, Value value) {
  if (!entries_) entries_ = std::make_unique<std::vector<Entry>>();
  entries_->emplace_back(std::move(key), std::move(value));
}

const Value* Map::find(std::string_view key) const {
  if (!entries_) return nullptr;
  for (const auto& e : *entries_) {
    if (e.first == key) return &e.second;
  }
  return nullptr;
}

Value* Map::find(std::string_view key) {
  return const_cast<Value*>(static_cast<const Map*>(this)->find(key));
}

bool Map::erase(std::string_view key) {
  if (!entries_) return false;
  for (auto it = entries_->begin(); it != entries_->end(); ++it) {
    if (it->first == key) {
      entries_->erase(it);
      return true;
    }
  }
  return false;
}

size_t Map::size() const { return entries_ ? entries_->size() : 0; }

void Map::reserve(size_t n) {
  if (!entries_) entries_ = std::make_unique<std::vector<Entry>>();
  entries_->reserve(n);
}

const Map::Entry& Map::at(size_t index) const { return entries_->at(index); }

std::vector<Map::Entry>::const_iterator Map::begin() const {
  return entries_ ? entries_->cbegin() : emptyEntries().cbegin();
}
std::vector<Map::Entry>::const_iterator Map::end() const {
  return entries_ ? entries_->cend() : emptyEntries().cend();
}

bool Map::operator==(const Map& other) const {
  if (size() != other.size()) return false;
  if (size() == 0) return true;
  return *entries_ == *other.entries_;
}

const char* kindName(Kind kind) {
  switch (kind) {
    case Kind::Null: return "null";
    case Kind::Bool: return "bool";
    case Kind::Int32: return "int32";
    case Kind::Int64: return "int64";
    case Kind::Double: return "double";
    case Kind::String: return "string";
    case Kind::List: return "list";
    case Kind::Map: return "map";
  }
  return "?";
}

double Value::toDouble(double fallback) const {
  switch (kind()) {
    case Kind::Int32: return asInt32();
    case Kind::Int64: return static_cast<double>(asInt64());
    case Kind::Double: return asDouble();
    default: return fallback;
  }
}

namespace {
void appendQuoted(std::string& out, const std::string& s) {
  out += '"';
  for (char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", static_cast<unsigned char>(c));
      out += buf;
    } else {
      out += c;
    }
  }
  out += '"';
}

void render(std::string& out, const Value& v) {
  switch (v.kind()) {
    case Kind::Null: out += "null"; break;
    case Kind::Bool: out += v.asBool() ? "true" : "false"; break;
    case Kind::Int32: out += std::to_string(v.asInt32()); break;
    case Kind::Int64: out += std::to_string(v.asInt64()) + "L"; break;
    case Kind::Double: {
      char buf[32];
      std::snprintf(buf, sizeof buf, "%.17g", v.asDouble());
      std::string text(buf);
      // Keep doubles recognisable next to integers.
      if (std::isfinite(v.asDouble()) && text.find_first_of(".eE") == std::string::npos) text += ".0";
      out += text;
      break;
    }
    case Kind::String: appendQuoted(out, v.asString()); break;
    case Kind::List: {
      out += '[';
      bool first = true;
      for (const auto& item : v.asList()) {
        if (!first) out += ", ";
        first = false;
        render(out, item);
      }
      out += ']';
      break;
    }
    case Kind::Map: {
      out += '{';
      bool first = true;
      for (const auto& [key, item] : v.asMap()) {
        if (!first) out += ", ";
        first = false;
        appendQuoted(out, key);
        out += ": ";
        render(out, item);
      }
      out += '}';
      break;
    }
  }
}
}  // namespace

std::string debugString(const Value& value) {
  std::string out;
  render(out, value);
  return out;
}

}  // namespace halvo::channel
