#include "features/feature/feature_lists.h"

#include <QJsonArray>
#include <QJsonValue>

namespace halvo::feature {

namespace {
bool present(const QJsonValue& v) { return !v.isUndefined() && !v.isNull(); }
}  // namespace

QList<QJsonObject> listFrom(const QJsonObject& reply, const QString& key, const QStringList& dataFallbacks) {
  QJsonValue list = reply.value(key);
  if (!present(list)) {
    const QJsonValue data = reply.value(QStringLiteral("data"));
    if (data.isObject()) {
      const QJsonObject d = data.toObject();
      for (const QString& k : QStringList{key} + dataFallbacks) {
        if (present(d.value(k))) {
          list = d.value(k);
          break;
        }
      }
    } else {
      list = data;
    }
  }
  QList<QJsonObject> out;
  if (!list.isArray()) return out;
  for (const QJsonValue& v : list.toArray())
    if (v.isObject()) out << v.toObject();
  return out;
}

bool flagOf(const QJsonValue& value) {
  return (value.isBool() && value.toBool()) || (value.isDouble() && value.toDouble() == 1);
}

QString leftOf(const QString& text, int n) { return text.size() <= n ? text : text.left(n); }

}  // namespace halvo::feature
