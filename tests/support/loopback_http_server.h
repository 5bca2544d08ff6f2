// A real HTTP server on 127.0.0.1 (an ephemeral port) for service tests. Every request is
// recorded; one replaceable handler answers them, so a test states the reply it wants and
// then checks what the client actually sent.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace halvo::test {

struct RecordedRequest {
  std::string method;
  std::string path;   // without the query
  std::string query;  // raw query text, without '?'
  std::multimap<std::string, std::string> params;
  std::multimap<std::string, std::string> headers;  // names as sent
  std::string body;

  std::string header(const std::string& name) const;  // case-insensitive, "" when absent
};

struct CannedResponse {
  int status = 200;
  std::string body = "{}";
  std::string contentType = "application/json";
  std::chrono::milliseconds delay{0};  // wait before answering (time-out tests)
  // Announce the whole body, send only this many bytes of it, then drop the connection.
  std::optional<size_t> cutBodyAfter;
  std::vector<std::pair<std::string, std::string>> headers;  // extra reply headers (Location, ...)
  // Send `body` again and again, chunked and without a length, until the client goes away.
  bool endless = false;
  // An endless reply ends (as a whole, well-formed body) once this many bytes are out; 0 = never.
  // Tests of a cap set twice the cap: a client that lost its cap then takes the body, and the
  // test fails on its refusal at once instead of timing out or filling memory.
  size_t endlessUpTo = 0;
};

class LoopbackHttpServer {
public:
  using Handler = std::function<CannedResponse(const RecordedRequest&)>;

  LoopbackHttpServer();  // listening when the constructor returns
  ~LoopbackHttpServer();
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  int port() const { return port_; }
  std::string baseUrl() const;  // "http://127.0.0.1:<port>"

  void setHandler(Handler handler);
  void setResponse(CannedResponse response);  // the same answer to every request

  std::vector<RecordedRequest> requests() const;
  size_t requestCount() const;
  void clearRequests();
  // Waits until at least n requests arrived; false on time-out.
  bool waitForRequests(size_t n, std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

  // Endless replies: bytes written so far, and how many are still being sent (one ends when
  // the client stops taking it).
  size_t streamedBytes() const { return streamed_; }
  int openStreams() const { return openStreams_; }
  // Waits until no endless reply is being sent; false on time-out.
  bool waitForStreamsToEnd(std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

private:
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex mutex_;
  Handler handler_;
  std::vector<RecordedRequest> requests_;
  std::atomic<size_t> streamed_{0};
  std::atomic<int> openStreams_{0};
  std::atomic<bool> stopping_{false};
};

}  // namespace halvo::test
