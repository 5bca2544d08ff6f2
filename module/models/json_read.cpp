#include "models/json_read.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>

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

}  // namespace halvo::json
