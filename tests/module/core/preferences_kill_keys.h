// The keys the preferences kill test writes, and how a generation number shows in each: one
// key of every kind the store keeps, and one long text so a write takes a while.
#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <optional>

#include "core/storage/storage_service.h"

namespace halvo::test {

inline QString longTextOf(qint64 n) {
  return QString::number(n) + QStringLiteral("|") + QString(64 * 1024, QChar(u'禾'));
}

inline void writeGeneration(StorageService& store, qint64 n) {
  store.setString(QStringLiteral("text"), QStringLiteral("第%1版").arg(n));
  store.setInt(QStringLiteral("count"), n);
  store.setBool(QStringLiteral("odd"), n % 2 != 0);
  store.setJson(QStringLiteral("json"), QJsonObject{{QStringLiteral("n"), n}});
  store.setString(QStringLiteral("long"), longTextOf(n));
}

// The generation every key of a stored file holds; none when the keys disagree or a value is
// not what any generation writes.
inline std::optional<qint64> generationOf(const QJsonObject& file) {
  const qint64 n = file.value(QStringLiteral("count")).toInteger(-1);
  if (n < 0) return std::nullopt;
  const QJsonObject json =
      QJsonDocument::fromJson(file.value(QStringLiteral("json")).toString().toUtf8()).object();
  const bool same = file.value(QStringLiteral("text")).toString() == QStringLiteral("第%1版").arg(n) &&
                    file.value(QStringLiteral("odd")) == QJsonValue(n % 2 != 0) &&
                    json.value(QStringLiteral("n")).toInteger(-1) == n &&
                    file.value(QStringLiteral("long")).toString() == longTextOf(n) && file.size() == 5;
  if (!same) return std::nullopt;
  return n;
}

}  // namespace halvo::test
