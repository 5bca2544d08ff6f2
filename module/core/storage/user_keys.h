// Values kept per user in the shared preferences file: each under its key followed by the
// signed-in user's number ("home_quick_v1@1024"), so one account's choices never show under
// another's.
//
// Values kept before they were per user lie under the bare key. They belong to the account that
// was signed in when they were written, and the program knows that account only at the upgrade:
// the first time per-user values are read, the account signed in then (the stored "moru_id") is
// recorded as their owner, with the bare keys present at that moment. From then on such a value
// moves to its owner when the owner reads it (and has none of its own), and is dropped when it
// had no owner or was written after the upgrade; another account never gets it. While nobody is
// signed in the bare key holds the values (nobody's): they are never handed to an account.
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
// The user signed in now ("" while nobody is).
QString signedInUser(const StorageService& storage);

// What a page last showed to user `user`, kept under keyOf(key, user) with the user's number
// inside ("moru_id"): read back only when that number is `user`'s too.
std::optional<QJsonObject> readShownTo(const StorageService& storage, const QString& key,
                                       const QString& user);
// Keeps `shown` for `user` (adding the number); the file is written only when it changed. Not
// awaited: the store keeps it in memory at once and writes in order.
void keepShownTo(StorageService& storage, const QString& key, const QString& user, QJsonObject shown);

// The signed-in user's value of `key`, after settling a value kept under the bare key (see
// above); while nobody is signed in, the bare key's (nobody's) value.
QString readUserString(StorageService& storage, const QString& key);
// The same for a switch: `fallback` when there is no value.
bool readUserBool(StorageService& storage, const QString& key, bool fallback);
// The value kept under the bare `key` from before values were per user, when it belongs to the
// signed-in user: handed over (removed from the bare key) to be stored as theirs. None when
// nobody is signed in, when the value is another account's (it stays for that one), or when it
// is nobody's (it is dropped).
std::optional<QString> takeFromBefore(StorageService& storage, const QString& key);

// Records, once, whose the values under the bare keys are (the account signed in now, if any).
// Runs by itself at the first read of a per-user value; start-up calls it before anything else.
void recordUpgradeOwner(StorageService& storage);

}  // namespace halvo
