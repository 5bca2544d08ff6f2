#include "core/storage/user_keys.h"

#include <QJsonArray>

#include "core/storage/storage_service.h"

namespace halvo {

namespace {
// {"owner": user number or "", "keys": [bare keys present at the upgrade, not yet settled]}
const QString kUpgradeKey = QStringLiteral("unnumbered_values_owner");
const QString kOwner = QStringLiteral("owner");
const QString kKeys = QStringLiteral("keys");

QJsonObject upgradeRecord(StorageService& storage) {
  recordUpgradeOwner(storage);
  return storage.getJson(kUpgradeKey).value_or(QJsonObject());
}

enum class Bare { None, Theirs, Others };

// Settles the bare `key` for `user` (signed in): Theirs when it is theirs to take now (the caller
// moves it and removes the bare key), Others when it stays for its owner, None when there is
// nothing (a value that was nobody's is dropped here).
Bare settle(StorageService& storage, const QString& key, const QString& user) {
  if (user.isEmpty() || key == kUpgradeKey || !storage.containsKey(key)) return Bare::None;
  QJsonObject record = upgradeRecord(storage);
  QJsonArray pending = record.value(kKeys).toArray();
  const bool fromBefore = pending.contains(QJsonValue(key));
  const QString owner = record.value(kOwner).toString();
  if (fromBefore && !owner.isEmpty() && owner != user) return Bare::Others;
  // From here on the bare key is settled: its owner takes it or nobody does.
  for (qsizetype i = pending.size() - 1; i >= 0; --i)
    if (pending.at(i).toString() == key) pending.removeAt(i);
  record.insert(kKeys, pending);
  (void)storage.setJson(kUpgradeKey, record);
  if (fromBefore && owner == user && !storage.containsKey(keyOf(key, user))) return Bare::Theirs;
  (void)storage.remove(key);
  return Bare::None;
}
}  // namespace

QString signedInUser(const StorageService& storage) {
  return storage.getString(QStringLiteral("moru_id")).trimmed();
}

QString keyOf(const QString& key, const QString& user) {
  return user.isEmpty() ? key : key + QLatin1Char('@') + user;
}

QString userKey(const StorageService& storage, const QString& key) {
  return keyOf(key, signedInUser(storage));
}

void recordUpgradeOwner(StorageService& storage) {
  if (storage.containsKey(kUpgradeKey)) return;
  QJsonArray bare;
  for (const QString& k : storage.keys())
    if (!k.contains(QLatin1Char('@'))) bare.append(k);
  // Kept in memory at once; written in the background.
  (void)storage.setJson(kUpgradeKey, QJsonObject{{kOwner, signedInUser(storage)}, {kKeys, bare}});
}

std::optional<QJsonObject> readShownTo(const StorageService& storage, const QString& key,
                                       const QString& user) {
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

std::optional<QString> takeFromBefore(StorageService& storage, const QString& key) {
  recordUpgradeOwner(storage);
  const QString user = signedInUser(storage);
  if (settle(storage, key, user) != Bare::Theirs) return std::nullopt;
  const QString earlier = storage.getString(key);
  (void)storage.remove(key);
  return earlier;
}

QString readUserString(StorageService& storage, const QString& key) {
  recordUpgradeOwner(storage);
  const QString user = signedInUser(storage);
  if (user.isEmpty()) return storage.getString(key);
  const QString own = keyOf(key, user);
  if (settle(storage, key, user) == Bare::Theirs) {
    const QString earlier = storage.getString(key);
    (void)storage.setString(own, earlier);  // kept in memory at once; written in the background
    (void)storage.remove(key);
  }
  return storage.getString(own);
}

bool readUserBool(StorageService& storage, const QString& key, bool fallback) {
  recordUpgradeOwner(storage);
  const QString user = signedInUser(storage);
  if (user.isEmpty()) return storage.getBool(key, fallback);
  const QString own = keyOf(key, user);
  if (settle(storage, key, user) == Bare::Theirs) {
    const bool earlier = storage.getBool(key, fallback);
    (void)storage.setBool(own, earlier);
    (void)storage.remove(key);
  }
  return storage.getBool(own, fallback);
}

}  // namespace halvo
