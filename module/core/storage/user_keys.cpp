#include "core/storage/user_keys.h"

#include "core/storage/storage_service.h"

namespace halvo {

namespace {
QString signedInUser(const StorageService& storage) {
  return storage.getString(QStringLiteral("moru_id")).trimmed();
}
}  // namespace

QString keyOf(const QString& key, const QString& user) {
  return user.isEmpty() ? key : key + QLatin1Char('@') + user;
}

QString userKey(const StorageService& storage, const QString& key) { return keyOf(key, signedInUser(storage)); }

std::optional<QJsonObject> readShownTo(const StorageService& storage, const QString& key, const QString& user) {
  if (user.isEmpty()) return std::nullopt;
  std::optional<QJsonObject> kept = storage.getJson(keyOf(key, user));
  if (!kept || kept->value(QStringLiteral("moru_id")).toString() != user) return std::nullopt;
  return kept;
}

void keepShownTo(StorageService& storage, const QString& key, const QString& user, QJsonObject shown) {
  if (user.isEmpty()) return;
  shown.insert(QStringLiteral("moru_id"), user);
  const QString own = keyOf(key, user);
  if (storage.getJson(own) == shown) return;
  (void)storage.setJson(own, shown);
}

QString readUserString(StorageService& storage, const QString& key) {
  const QString own = userKey(storage, key);
  if (own == key || storage.containsKey(own) || !storage.containsKey(key)) return storage.getString(own);
  const QString earlier = storage.getString(key);
  (void)storage.setString(own, earlier);  // kept in memory at once; written in the background
  (void)storage.remove(key);
  return earlier;
}

bool readUserBool(StorageService& storage, const QString& key, bool fallback) {
  const QString own = userKey(storage, key);
  if (own == key || storage.containsKey(own) || !storage.containsKey(key)) return storage.getBool(own, fallback);
  const bool earlier = storage.getBool(key, fallback);
  (void)storage.setBool(own, earlier);
  (void)storage.remove(key);
  return earlier;
}

}  // namespace halvo
