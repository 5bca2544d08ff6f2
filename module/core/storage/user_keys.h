// Values kept per user in the shared preferences file: each under its key followed by the
// signed-in user's number ("home_quick_v1@1024"), so one account's choices never show under
// another's. Values kept before they were per user stay under the bare key until the first user
// who reads them takes them over.
#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace halvo {

class StorageService;

// `key` for the user numbered `user`: "key@user"; `key` itself for no user.
QString keyOf(const QString& key, const QString& user);
// `key` for the user signed in now (the stored "moru_id"); `key` itself while nobody is.
QString userKey(const StorageService& storage, const QString& key);

// What a page last showed to user `user`, kept under keyOf(key, user) with the user's number
// inside ("moru_id"): read back only when that number is `user`'s too.
std::optional<QJsonObject> readShownTo(const StorageService& storage, const QString& key, const QString& user);
// Keeps `shown` for `user` (adding the number); the file is written only when it changed. Not
// awaited: the store keeps it in memory at once and writes in order.
void keepShownTo(StorageService& storage, const QString& key, const QString& user, QJsonObject shown);

// The signed-in user's value of `key`. When the user has none yet and a value from before
// values were per user is kept under the bare key, the user takes it over: it is moved to the
// user's key, so no later user finds it.
QString readUserString(StorageService& storage, const QString& key);
// The same for a switch: `fallback` when neither the user nor the time before has a value.
bool readUserBool(StorageService& storage, const QString& key, bool fallback);

}  // namespace halvo
