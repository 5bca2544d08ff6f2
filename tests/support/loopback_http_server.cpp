#include "support/loopback_http_server.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace halvo::test {

std::string RecordedRequest::header(const std::string& name) const {
  auto lower = [](std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
  };
  const std::string wanted = lower(name);
  for (const auto& [key, value] : headers) {
    if (lower(key) == wanted) return value;
  }
  return {};
}

LoopbackHttpServer::LoopbackHttpServer() : server_(std::make_unique<httplib::Server>()) {
  auto serve = [this](const httplib::Request& req, httplib::Response& res) {
    RecordedRequest rec;
    rec.method = req.method;
    rec.path = req.path;
    const auto q = req.target.find('?');
    if (q != std::string::npos) rec.query = req.target.substr(q + 1);
    for (const auto& [k, v] : req.params) rec.params.emplace(k, v);
    for (const auto& [k, v] : req.headers) rec.headers.emplace(k, v);
    rec.body = req.body;
    // Replies go out uncompressed: this server's brotli takes tens of seconds over a 5 MB
    // reply, which is no behaviour of the client's. The recorded request keeps the header.
    const_cast<httplib::Request&>(req).headers.erase("Accept-Encoding");
    Handler handler;
    {
      std::lock_guard lock(mutex_);
      requests_.push_back(rec);
      handler = handler_;
    }
    CannedResponse canned = handler ? handler(rec) : CannedResponse{};
    if (canned.delay.count() > 0) std::this_thread::sleep_for(canned.delay);
    res.status = canned.status;
    for (const auto& [name, value] : canned.headers) res.set_header(name, value);
    if (canned.endless) {
      ++openStreams_;
      auto ended = std::make_shared<bool>(false);
      std::string piece = canned.body.empty() ? std::string(1, 'x') : canned.body;
      while (piece.size() < 64 * 1024) piece += piece;
      res.set_chunked_content_provider(
          canned.contentType,
          [this, piece, ended, upTo = canned.endlessUpTo](size_t offset, httplib::DataSink& sink) {
            if (upTo > 0 && offset >= upTo) {
              sink.done();
              return true;
            }
            if (stopping_ || !sink.write(piece.data(), piece.size())) return false;
            streamed_ += piece.size();
            return true;
          },
          [this, ended](bool) {
            if (!*ended) --openStreams_;
            *ended = true;
          });
      return;
    }
    if (canned.cutBodyAfter) {
      const std::string sent = canned.body.substr(0, std::min(*canned.cutBodyAfter, canned.body.size()));
      res.set_content_provider(canned.body.size(), canned.contentType,
                               [sent](size_t offset, size_t, httplib::DataSink& sink) {
                                 if (offset < sent.size())
                                   sink.write(sent.data() + offset, sent.size() - offset);
                                 return false;  // the connection goes down mid-body
                               });
      return;
    }
    res.set_content(canned.body, canned.contentType.c_str());
  };
  server_->Get(".*", serve);
  server_->Post(".*", serve);
  server_->Put(".*", serve);
  server_->Delete(".*", serve);
  server_->Patch(".*", serve);

  // One request per connection, each reply saying "Connection: close": with connections kept
  // alive, stopping the server waited out the library's 5 s keep-alive for each one the client
  // still held (every test whose client outlives its server paid 5 s at its end).
  server_->set_keep_alive_max_count(1);
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("loopback server: cannot bind 127.0.0.1");
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LoopbackHttpServer::~LoopbackHttpServer() {
  stopping_ = true;
  server_->stop();
  if (thread_.joinable()) thread_.join();
}

std::string LoopbackHttpServer::baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

void LoopbackHttpServer::setHandler(Handler handler) {
  std::lock_guard lock(mutex_);
  handler_ = std::move(handler);
}

void LoopbackHttpServer::setResponse(CannedResponse response) {
  setHandler([response](const RecordedRequest&) { return response; });
}

std::vector<RecordedRequest> LoopbackHttpServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

size_t LoopbackHttpServer::requestCount() const {
  std::lock_guard lock(mutex_);
  return requests_.size();
}

void LoopbackHttpServer::clearRequests() {
  std::lock_guard lock(mutex_);
  requests_.clear();
}

bool LoopbackHttpServer::waitForRequests(size_t n, std::chrono::milliseconds timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    if (requestCount() >= n) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return requestCount() >= n;
}

bool LoopbackHttpServer::waitForStreamsToEnd(std::chrono::milliseconds timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (openStreams_ > 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  return openStreams_ == 0;
}

}  // namespace halvo::test
