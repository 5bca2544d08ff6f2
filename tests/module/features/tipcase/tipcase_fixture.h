// The letter pages' world for tests: a loopback server answering each letter path with a body
// the test sets (and may change between steps), the session's user number in the store, a
// manual clock, and the client's requests counted as they leave.
#pragma once

#include <QNetworkAccessManager>
#include <QNetworkReply>

#include "module/core/api_fixture.h"

#include <QJsonArray>

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "core/platform/clock.h"

namespace halvo::test {

class TipcaseFixture : public ApiFixture {
protected:
  TipcaseFixture() {
    storage.setString(QStringLiteral("moru_id"), QStringLiteral("10001"));
    // The server's threads outlive this fixture's own members (the server is the base's), so
    // what they read is shared with them rather than owned here.
    server.setHandler([canned = canned_](const RecordedRequest& r) {
      std::lock_guard<std::mutex> lock(canned->mutex);
      const auto it = canned->bodies.find(r.path);
      return CannedResponse{200, it == canned->bodies.end() ? std::string(R"({"code":0,"data":{}})") : it->second};
    });
    QObject::connect(&client, &ApiClient::requestStarted,
                     [this](const QString&, const QString& path, int) { ++started_[path.toStdString()]; });
    QObject::connect(client.transport(), &QNetworkAccessManager::finished, [this] { ++finished_; });
  }
  // Requests whose reply (or failure) has come back to the client, over all paths.
  int finished() const { return finished_; }
  int startedAll() const {
    int total = 0;
    for (const auto& [path, n] : started_) total += n;
    return total;
  }

  void answer(const std::string& path, const std::string& body) {
    std::lock_guard<std::mutex> lock(canned_->mutex);
    canned_->bodies[path] = body;
  }
  // Requests started for a path (counted as they leave the client, before any reply).
  int started(const std::string& path) const {
    const auto it = started_.find(path);
    return it == started_.end() ? 0 : it->second;
  }
  std::vector<QJsonObject> bodiesTo(const std::string& path) const {
    std::vector<QJsonObject> out;
    for (const auto& r : server.requests())
      if (r.path == path) out.push_back(jsonOf(r.body));
    return out;
  }
  // Waits until every request started has been answered and the event loop is idle again.
  void settle() {
    spinUntil([this] {
      size_t total = 0;
      for (const auto& [path, n] : started_) total += size_t(n);
      return server.requestCount() >= total;
    });
    spinFor(20);
  }

  static constexpr const char* kAsk = "/life_system/tipcase/ask";
  static constexpr const char* kAnswer = "/life_system/tipcase/answer";
  static constexpr const char* kCheck = "/life_system/tipcase/check";
  static constexpr const char* kStatus = "/life_system/tipcase/ask_status";
  static constexpr const char* kDetail = "/life_system/tipcase/detail";
  static constexpr const char* kList = "/life_system/tipcase/list";
  static constexpr const char* kLike = "/life_system/tipcase/toggle_like";
  static constexpr const char* kFollowup = "/life_system/tipcase/followup/respond";
  static constexpr const char* kTodoAdd = "/user/todo/add";
  static constexpr const char* kFeedback = "/submit_diary_feedback";

  ManualClock clock;

private:
  struct Canned {
    std::mutex mutex;
    std::map<std::string, std::string> bodies;
  };
  std::shared_ptr<Canned> canned_ = std::make_shared<Canned>();
  std::map<std::string, int> started_;
  int finished_ = 0;
};

}  // namespace halvo::test
