// The feature pages' world for tests: a loopback server answering each path with the status and
// body the test sets (changeable between steps, and held back on request for late replies), the
// session's user number in the store and a manual clock.
#pragma once

#include "module/core/api_fixture.h"

#include <QJsonArray>

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "core/platform/clock.h"

namespace halvo::test {

class FeatureFixture : public ApiFixture {
protected:
  FeatureFixture() {
    storage.setString(QStringLiteral("moru_id"), QStringLiteral("10001"));
    // The server's threads outlive this fixture's own members, so what they read is shared.
    server.setHandler([canned = canned_](const RecordedRequest& r) {
      std::function<void()> wait;
      CannedResponse out{200, R"({"code":0,"data":{}})"};
      {
        std::lock_guard<std::mutex> lock(canned->mutex);
        const auto it = canned->replies.find(r.path);
        if (it != canned->replies.end()) out = it->second;
        const auto held = canned->held.find(r.path);
        if (held != canned->held.end()) wait = held->second;
      }
      if (wait) wait();
      return out;
    });
  }

  void answer(const std::string& path, const std::string& body, int status = 200) {
    std::lock_guard<std::mutex> lock(canned_->mutex);
    canned_->replies[path] = CannedResponse{status, body};
  }
  // Replies to `path` wait until the gate is released.
  void hold(const std::string& path, const ReplyGate& gate) {
    std::lock_guard<std::mutex> lock(canned_->mutex);
    canned_->held[path] = gate.waiter();
  }
  std::vector<QJsonObject> bodiesTo(const std::string& path) const {
    std::vector<QJsonObject> out;
    for (const auto& r : server.requests())
      if (r.path == path) out.push_back(jsonOf(r.body));
    return out;
  }
  void signOut() { signOutThroughSession(); }
  QString moruId() { return storage.getString(QStringLiteral("moru_id")); }

  ManualClock clock;

private:
  struct Canned {
    std::mutex mutex;
    std::map<std::string, CannedResponse> replies;
    std::map<std::string, std::function<void()>> held;
  };
  std::shared_ptr<Canned> canned_ = std::make_shared<Canned>();
};

}  // namespace halvo::test
