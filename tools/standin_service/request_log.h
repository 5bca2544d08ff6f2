// The JSON-lines log of the stand-in: one line per request and one per event (an e-mail it
// "sends", a QR sign-in state change), appended and flushed at once so tests can read it while
// the service runs. Secrets never reach it: passwords, tokens and codes sent to the service are
// masked, and a picture is logged by its size.
#pragma once

#include <QJsonObject>
#include <QString>

#include <cstdio>
#include <map>
#include <mutex>
#include <string>

namespace halvo::standin {

struct Request;
struct Reply;

class RequestLog {
public:
  static constexpr const char* kMask = "***";

  // Appends to `path`; throws std::runtime_error when it cannot be opened.
  explicit RequestLog(const QString& path);
  ~RequestLog();
  RequestLog(const RequestLog&) = delete;
  RequestLog& operator=(const RequestLog&) = delete;

  void request(const Request& request, const Reply& reply);
  // {"time", "event": name, ...fields}
  void event(const QString& name, const QJsonObject& fields);

  // A copy of `fields` with every secret value masked, also inside nested objects and lists.
  static QJsonObject masked(const QJsonObject& fields);

private:
  void write(QJsonObject line);

  std::mutex mutex_;
  std::FILE* file_ = nullptr;
};

}  // namespace halvo::standin
