// The value type that crosses the desktop channel: null, bool, int32, int64, double,
// UTF-8 text, list and map with text keys. Maps keep insertion order. int32, int64 and
// double stay distinct kinds; readers that want a number convert explicitly.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace halvo::channel {

class Value;

using List = std::vector<Value>;

// A map with text keys in insertion order. Lookups are linear: channel maps hold a handful
// of keys, and keeping order matters more than lookup speed.
class Map {
public:
  using Entry = std::pair<std::string, Value>;

  Map() = default;
  Map(std::initializer_list<Entry> entries);
  Map(const Map&);
  Map(Map&&) noexcept;
  Map& operator=(const Map&);
  Map& operator=(Map&&) noexcept;
  ~Map();

  // Replaces the value of an existing key in place, else appends.
  void set(std::string key, Value value);
  // Appends without looking for the key; the decoder uses it after its own duplicate check.
  void append(std::string key, Value value);
  const Value* find(std::string_view key) const;
  Value* find(std::string_view key);
  bool contains(std::string_view key) const { return find(key) != nullptr; }
  bool erase(std::string_view key);

  size_t size() const;
  bool empty() const { return size() == 0; }
  void reserve(size_t n);
  const Entry& at(size_t index) const;

  std::vector<Entry>::const_iterator begin() const;
  std::vector<Entry>::const_iterator end() const;

  bool operator==(const Map& other) const;

private:
  std::unique_ptr<std::vector<Entry>> entries_;
};

enum class Kind : uint8_t { Null, Bool, Int32, Int64, Double, String, List, Map };

const char* kindName(Kind kind);

class Value {
public:
  Value() = default;
  Value(std::nullptr_t) {}
  Value(bool v) : data_(v) {}
  Value(int32_t v) : data_(v) {}
  Value(int64_t v) : data_(v) {}
  Value(double v) : data_(v) {}
  Value(const char* v) : data_(std::string(v)) {}
  Value(std::string v) : data_(std::move(v)) {}
  Value(std::string_view v) : data_(std::string(v)) {}
  Value(List v) : data_(std::move(v)) {}
  Value(Map v) : data_(std::move(v)) {}
  // Other integer types would pick an arbitrary overload; make the caller choose.
  template <typename T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, int32_t> &&
             !std::is_same_v<T, int64_t>)
  Value(T) = delete;

  Kind kind() const { return static_cast<Kind>(data_.index()); }
  bool isNull() const { return kind() == Kind::Null; }
  bool isBool() const { return kind() == Kind::Bool; }
  bool isInt32() const { return kind() == Kind::Int32; }
  bool isInt64() const { return kind() == Kind::Int64; }
  bool isDouble() const { return kind() == Kind::Double; }
  bool isString() const { return kind() == Kind::String; }
  bool isList() const { return kind() == Kind::List; }
  bool isMap() const { return kind() == Kind::Map; }
  // int32, int64 or double.
  bool isNumber() const { return isInt32() || isInt64() || isDouble(); }

  // Accessors for a known kind; calling the wrong one throws std::bad_variant_access.
  bool asBool() const { return std::get<bool>(data_); }
  int32_t asInt32() const { return std::get<int32_t>(data_); }
  int64_t asInt64() const { return std::get<int64_t>(data_); }
  double asDouble() const { return std::get<double>(data_); }
  const std::string& asString() const { return std::get<std::string>(data_); }
  const List& asList() const { return std::get<List>(data_); }
  List& asList() { return std::get<List>(data_); }
  const Map& asMap() const { return std::get<Map>(data_); }
  Map& asMap() { return std::get<Map>(data_); }

  // Pointers for "is it this kind? then use it" without exceptions.
  const std::string* stringIf() const { return std::get_if<std::string>(&data_); }
  const List* listIf() const { return std::get_if<List>(&data_); }
  const Map* mapIf() const { return std::get_if<Map>(&data_); }

  // Any numeric kind as a double (ints converted); nullopt-like fallback for others.
  double toDouble(double fallback) const;

  bool operator==(const Value& other) const { return data_ == other.data_; }

private:
  std::variant<std::monostate, bool, int32_t, int64_t, double, std::string, List, Map> data_;
};

// A short, readable rendering for logs and test failures (strings quoted, maps in order).
std::string debugString(const Value& value);

}  // namespace halvo::channel
