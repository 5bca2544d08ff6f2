// The platform's credential store for one secret at a time: the Windows credential store
// (generic credentials) on Windows, the Secret Service through QtKeychain elsewhere.
#pragma once

#include <QString>

#include "core/async/task.h"

namespace halvo::secrets {

enum class Status {
  Ok,
  NotFound,
  Unavailable,  // no credential service in this session: the caller may use its fallback
  Refused,      // the service answered with an error: no fallback to a weaker store
};

struct Result {
  Status status = Status::Ok;
  QString value;    // what was read
  QString message;  // why it failed, for the log
};

Task<Result> read(const QString& service, const QString& key);
Task<Result> write(const QString& service, const QString& key, const QString& value);
Task<Result> remove(const QString& service, const QString& key);  // NotFound counts as Ok

}  // namespace halvo::secrets
