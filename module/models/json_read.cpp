#include "models/json_read.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QSet>

#include <cmath>

namespace halvo::json {

QString text(const QJsonValue& value) {
  switch (value.type()) {
    case QJsonValue::String:
      return value.toString();
    case QJsonValue::Double:
      return numberText(value.toDouble());
    case QJsonValue::Bool:
      return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Array:
      return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
      return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    default:
      return QString();
  }
}

QString numberText(double value) {
  if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 9.0e15)
    return QString::number(static_cast<qint64>(value));
  return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

std::optional<QJsonValue> first(const QJsonObject& map, const QStringList& keys) {
  for (const QString& key : keys) {
    const QJsonValue v = map.value(key);
    if (!v.isUndefined() && !v.isNull()) return v;
  }
  return std::nullopt;
}

QString firstText(const QJsonObject& map, const QStringList& keys) {
  const auto v = first(map, keys);
  return v ? text(*v) : QString();
}

std::optional<qint64> integer(const QJsonValue& value) {
  if (value.isDouble()) {
    const double d = value.toDouble();
    // A number beyond qint64 is no integer we can hold (and converting it is undefined).
    constexpr double kBound = 9223372036854775808.0;  // 2^63
    if (!std::isfinite(d) || d < -kBound || d >= kBound) return std::nullopt;
    return static_cast<qint64>(d);
  }
  if (value.isString()) {
    bool ok = false;
    const qint64 n = value.toString().trimmed().toLongLong(&ok);
    if (ok) return n;
  }
  return std::nullopt;
}

namespace {

// Walks a document that the JSON parser has already accepted: only as much checking as keeps it
// inside the bytes.
class KeyScan {
public:
  explicit KeyScan(const QByteArray& doc) : p_(doc.constData()), end_(p_ + doc.size()) {}

  QStringList keysAt(const QStringList& path) {
    for (const QString& step : path) {
      if (!enterMap()) return {};
      bool found = false;
      while (!found) {
        QString key;
        if (!nextKey(&key)) return {};
        if (key == step) {
          found = true;
        } else if (!skipValue(0)) {
          return {};
        }
      }
    }
    QStringList keys;
    if (!enterMap()) return keys;
    QString key;
    while (nextKey(&key)) {
      keys << key;
      if (!skipValue(0)) break;
    }
    return keys;
  }

private:
  void blanks() {
    while (p_ < end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r')) ++p_;
  }
  bool enterMap() {
    blanks();
    if (p_ >= end_ || *p_ != '{') return false;
    ++p_;
    first_ = true;
    return true;
  }
  // The next key of the map just entered (and its ':'); false at the map's end.
  bool nextKey(QString* key) {
    blanks();
    if (p_ >= end_) return false;
    if (*p_ == '}') return false;
    if (!first_) {
      if (*p_ != ',') return false;
      ++p_;
      blanks();
    }
    first_ = false;
    const char* start = p_;
    if (!skipString()) return false;
    // The key's own escapes are decoded by the parser itself.
    const QByteArray token = "[" + QByteArray(start, p_ - start) + "]";
    *key = QJsonDocument::fromJson(token).array().at(0).toString();
    blanks();
    if (p_ >= end_ || *p_ != ':') return false;
    ++p_;
    return true;
  }
  bool skipString() {
    if (p_ >= end_ || *p_ != '"') return false;
    for (++p_; p_ < end_; ++p_) {
      if (*p_ == '\\') {
        ++p_;
      } else if (*p_ == '"') {
        ++p_;
        return true;
      }
    }
    return false;
  }
  bool skipValue(int depth) {
    blanks();
    if (p_ >= end_ || depth > 1024) return false;
    if (*p_ == '"') return skipString();
    if (*p_ == '{' || *p_ == '[') {
      const char close = *p_ == '{' ? '}' : ']';
      ++p_;
      for (bool firstItem = true;; firstItem = false) {
        blanks();
        if (p_ >= end_) return false;
        if (*p_ == close) {
          ++p_;
          return true;
        }
        if (!firstItem) {
          if (*p_ != ',') return false;
          ++p_;
          blanks();
        }
        if (close == '}') {
          if (!skipString()) return false;
          blanks();
          if (p_ >= end_ || *p_ != ':') return false;
          ++p_;
        }
        if (!skipValue(depth + 1)) return false;
      }
    }
    const char* start = p_;
    while (p_ < end_ && *p_ != ',' && *p_ != '}' && *p_ != ']' && *p_ != ' ' && *p_ != '\t' &&
           *p_ != '\n' && *p_ != '\r')
      ++p_;
    return p_ > start;
  }

  const char* p_;
  const char* end_;
  bool first_ = true;
};

}  // namespace

QStringList keysInDocumentOrder(const QByteArray& document, const QStringList& path) {
  return KeyScan(document).keysAt(path);
}

QStringList keysInOrder(const QJsonObject& parent, const QString& orderKey, const QJsonObject& map) {
  QStringList keys;
  QSet<QString> seen;
  for (const QJsonValue& v : parent.value(orderKey).toArray()) {
    const QString key = v.toString();
    if (!map.contains(key)) continue;
    keys << key;
    seen.insert(key);
  }
  for (auto it = map.begin(); it != map.end(); ++it) {
    if (!seen.contains(it.key())) keys << it.key();
  }
  return keys;
}

}  // namespace halvo::json
