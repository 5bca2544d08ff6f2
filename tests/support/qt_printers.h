// How GoogleTest prints Qt's strings, byte arrays and JSON values in a failed check: as their
// text ("\"待办没加载出来\"", a JSON value as compact JSON), not as the bytes of the object
// ("24-byte object <...>"). Every test program of a tree that has Qt sees these: through the
// tests' precompiled headers where a program uses one, otherwise given to the compiler ahead
// of each source (cmake/HalvoTesting.cmake). GoogleTest finds PrintTo by the argument's
// namespace, so the functions are in Qt's (the global one).
#pragma once

#if __has_include(<QString>)

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <ostream>

namespace halvo::test::printers {

// The bytes between double quotes: UTF-8 as it is, control bytes and quotes escaped.
inline void quoted(const QByteArray& bytes, std::ostream* os) {
  *os << '"';
  static const char hex[] = "0123456789abcdef";
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      *os << '\\' << c;
    } else if (c == '\n') {
      *os << "\\n";
    } else if (b < 0x20 || b == 0x7f) {
      *os << "\\x" << hex[b >> 4] << hex[b & 0xf];
    } else {
      *os << c;
    }
  }
  *os << '"';
}

inline QByteArray jsonText(const QJsonValue& value) {
  if (value.isUndefined()) return QByteArrayLiteral("undefined");
  const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
  return wrapped.mid(1, wrapped.size() - 2);
}

}  // namespace halvo::test::printers

inline void PrintTo(const QString& text, std::ostream* os) {
  halvo::test::printers::quoted(text.toUtf8(), os);
}

inline void PrintTo(const QByteArray& bytes, std::ostream* os) { halvo::test::printers::quoted(bytes, os); }

inline void PrintTo(const QJsonValue& value, std::ostream* os) { *os << halvo::test::printers::jsonText(value).constData(); }

inline void PrintTo(const QJsonObject& object, std::ostream* os) {
  *os << QJsonDocument(object).toJson(QJsonDocument::Compact).constData();
}

inline void PrintTo(const QJsonArray& array, std::ostream* os) {
  *os << QJsonDocument(array).toJson(QJsonDocument::Compact).constData();
}

#endif
