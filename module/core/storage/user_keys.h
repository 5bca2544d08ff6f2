// Values kept per user in the shared preferences file: each under its key followed by the
// signed-in user's number ("home_quick_v1@1024"), so one account's choices never show under
// another's. Values kept before they were per user stay under the bare key until the first user
// who reads them takes them over.
#pragma once

#include <QString>

namespace halvo {

class StorageService;

// `key` for the user signed in now (the stored "moru_id"); `key` itself while nobody is.
QString userKey(const StorageService& storage, const QString& key);

// The signed-in user's value of `key`. When the user has none yet and a value from before
// values were per user is kept under the bare key, the user takes it over: it is moved to the
// user's key, so no later user finds it.
QString readUserString(StorageService& storage, const QString& key);
// The same for a switch: `fallback` when neither the user nor the time before has a value.
bool readUserBool(StorageService& storage, const QString& key, bool fallback);

}  // namespace halvo
