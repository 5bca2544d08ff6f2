// The letters home's world for tests: a loopback server answering each path with a reply the
// test sets (and may change between steps), able to hold the next request of a path until the
// test lets it go; the session's user number in the store; a manual clock; the hooks' messages
// and opened letters recorded.
#pragma once

#include "module/core/api_fixture.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "core/platform/clock.h"
#include "desktop/widgets/letters_home/jianxia_home_state.h"

namespace halvo::test {

class LettersHomeFixture : public ApiFixture {
protected:
  static constexpr const char* kList = "/life_system/tipcase/list";
  static constexpr const char* kCheck = "/life_system/tipcase/check";
  static constexpr const char* kAsk = "/life_system/tipcase/ask";
  static constexpr const char* kStatus = "/life_system/tipcase/ask_status";
  static constexpr const char* kTrigger = "/life_system/tipcase/trigger";
  static constexpr const char* kProgress = "/life_system/dimensions_progress";

  LettersHomeFixture() {
    storage.setString(QStringLiteral("moru_id"), QStringLiteral("10001"));
    // The server's threads outlive this fixture's members, so what they read is shared with them.
    server.setHandler([shared = shared_](const RecordedRequest& r) {
      CannedResponse reply{200, R"({"code":0,"data":{}})"};
      std::shared_future<void> hold;
      {
        std::lock_guard<std::mutex> lock(shared->mutex);
        const auto it = shared->replies.find(r.path);
        if (it != shared->replies.end()) reply = it->second;
        if (int& n = shared->holds[r.path]; n > 0) {
          --n;
          hold = shared->released;
        }
      }
      if (hold.valid()) hold.wait();
      return reply;
    });
  }
  ~LettersHomeFixture() override { release(); }

  void answer(const std::string& path, const std::string& body, int status = 200) {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->replies[path] = CannedResponse{status, body};
  }
  // The next request to `path` waits (with the reply set now) until release().
  void holdNext(const std::string& path) {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    ++shared_->holds[path];
  }
  void release() {
    if (!released_) shared_->gate.set_value();
    released_ = true;
  }
  int requestsTo(const std::string& path) const {
    int n = 0;
    for (const auto& r : server.requests()) n += r.path == path ? 1 : 0;
    return n;
  }
  std::vector<QJsonObject> bodiesTo(const std::string& path) const {
    std::vector<QJsonObject> out;
    for (const auto& r : server.requests())
      if (r.path == path) out.push_back(jsonOf(r.body));
    return out;
  }
  bool waitForRequests(const std::string& path, int n) {
    return spinUntil([&] { return requestsTo(path) >= n; });
  }

  desktop::JianxiaHomeState::Hooks hooks() {
    desktop::JianxiaHomeState::Hooks h;
    h.api = [this] { return &api; };
    h.moruId = [this] { return storage.getString(QStringLiteral("moru_id")); };
    h.toast = [this](const QString& t) { messages << t; };
    h.success = [this](const QString& t) { successes << t; };
    h.openLetter = [this](QString id) -> Task<> {
      opened << id;
      co_return;
    };
    return h;
  }

  ManualClock clock;
  QStringList messages;
  QStringList successes;
  QStringList opened;

private:
  struct Shared {
    std::mutex mutex;
    std::map<std::string, CannedResponse> replies;
    std::map<std::string, int> holds;
    std::promise<void> gate;
    std::shared_future<void> released = gate.get_future().share();
  };
  std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
  bool released_ = false;
};

}  // namespace halvo::test
