// A small JSON reader and writer that keeps the order of object members and the text of
// numbers as written. The to-do extension records are stored in this form: their member
// order is visible in the stored text and must survive a read and a write, which QJsonObject
// (sorted keys, numbers as doubles) cannot promise.
#pragma once

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace halvo::todo {

struct OrderedJson {
  enum class Kind { Null, Bool, Number, String, Array, Object };
  Kind kind = Kind::Null;
  bool boolean = false;
  double number = 0;
  QString raw;  // a number's text as written
  QString string;
  QList<OrderedJson> items;
  QList<std::pair<QString, OrderedJson>> members;

  bool isNull() const { return kind == Kind::Null; }
  bool isNumber() const { return kind == Kind::Number; }
  bool isArray() const { return kind == Kind::Array; }
  bool isObject() const { return kind == Kind::Object; }
  // The member's value; none when absent.
  const OrderedJson* member(const QString& name) const;
  // The value in its text form: a text unchanged; a number written without a fraction or
  // exponent as its digits, any other number in the shortest form that reads back the same with
  // at least one decimal digit ("12.5", "12.0"); booleans as "true"/"false"; arrays and objects
  // as compact JSON; "" for null.
  QString text() const;
  // Compact JSON.
  QString dump() const;

  static OrderedJson ofString(const QString& s);
  static OrderedJson ofInt(qint64 n);
  static OrderedJson ofBool(bool b);
};

// The value of a whole JSON text; none when it is not exactly one JSON value (bad syntax,
// trailing text, nesting deeper than 64).
std::optional<OrderedJson> parseOrderedJson(const QString& text);

// A JSON string literal, quotes included.
QString jsonQuoted(const QString& s);

}  // namespace halvo::todo
