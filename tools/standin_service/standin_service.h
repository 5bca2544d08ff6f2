// The local stand-in of the service: an HTTP JSON server on 127.0.0.1 that answers the app's
// requests from an SQLite file and logs each one as a JSON line. A test and development tool,
// never shipped or installed.
#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <map>
#include <mutex>
#include <optional>

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace halvo::standin {

class Database;
class RequestLog;
class Router;
struct ServiceContext;

struct StandinOptions {
  int port = 8787;  // 0 picks a free port
  QString dataFile = QStringLiteral("standin.sqlite");
  QString logFile = QStringLiteral("standin-requests.jsonl");
  // The account seeded into every data file; its password is set to this one at each start, so
  // what the console prints always signs in.
  QString demoEmail = QStringLiteral("demo@halvo.local");
  QString demoPassword = QStringLiteral("halvo123");
  QString demoNickname = QStringLiteral("小禾");
  // One request per connection ("Connection: close" on every reply). Stopping the service
  // waits up to 5 s for each connection a client keeps open between requests: tests that run it
  // in-process and outlive it with their client turn this on.
  bool oneRequestPerConnection = false;
};

class StandinService {
public:
  // Opens the data file and the log and seeds the demo account; throws std::runtime_error.
  StandinService(StandinOptions options, std::function<void(const QString&)> say);
  ~StandinService();
  StandinService(const StandinService&) = delete;
  StandinService& operator=(const StandinService&) = delete;

  // Binds 127.0.0.1 and returns the port; throws std::runtime_error when it cannot.
  int bind();
  // Answers requests until stop().
  void run();
  void stop();

  QString baseUrl() const;
  qint64 demoMoruId() const { return demoMoruId_; }
  const StandinOptions& options() const { return options_; }

  // A fault of the next `times` requests to `path` (0: every one until changed): held `holdMs`
  // before they are handled (a slow service), then, with a `status`, answered with that status
  // and nothing done (a failing one). Also set by POST /_standin/faults.
  struct Fault {
    int status = 0;
    int times = 1;
    int holdMs = 0;
  };
  void setFault(const std::string& path, Fault fault);
  // Whether a fault is still set for `path` (its requests not all taken yet).
  bool hasFault(const std::string& path);

private:
  void handle(const httplib::Request& in, httplib::Response& out);
  void seedDemoAccount();

  StandinOptions options_;
  std::unique_ptr<Database> db_;
  std::unique_ptr<RequestLog> log_;
  std::unique_ptr<ServiceContext> ctx_;
  std::unique_ptr<Router> router_;
  std::unique_ptr<httplib::Server> server_;
  // The data file is used by one request at a time.
  std::mutex mutex_;
  // The faults by path, each with the requests it still takes; under its own lock, since a held
  // request waits outside the data lock.
  std::mutex faultsMutex_;
  std::map<std::string, Fault> faults_;
  // The fault the next request to `path` takes, if any.
  std::optional<Fault> takeFault(const std::string& path);
  qint64 demoMoruId_ = 0;
  int port_ = 0;
};

}  // namespace halvo::standin
