// The ledger pages' world for tests: a loopback server answering each ledger path with a body
// the test sets, able to hold back the replies to chosen requests (to deliver an old reply
// after a newer one), the session's user number in the store and a manual clock; the pages'
// hooks recorded.
#pragma once

#include "module/core/api_fixture.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "core/platform/clock.h"
#include "features/ledger/ledger_support.h"

namespace halvo::test {

class LedgerFixture : public ApiFixture {
protected:
  static constexpr const char* kList = "/ledger/list";
  static constexpr const char* kOverview = "/ledger/overview";
  static constexpr const char* kDetail = "/ledger/detail";
  static constexpr const char* kAdd = "/ledger/add";
  static constexpr const char* kUpdate = "/ledger/update";
  static constexpr const char* kDelete = "/ledger/delete";
  static constexpr const char* kBatchDelete = "/ledger/batch_delete";
  static constexpr const char* kExport = "/ledger/export";
  static constexpr const char* kStats = "/ledger/stats";
  static constexpr const char* kCategories = "/ledger/categories";
  static constexpr const char* kRefused = R"({"code":500,"message":"服务开小差了"})";

  LedgerFixture() {
    storage.setString(QStringLiteral("moru_id"), QStringLiteral("10001"));
    clock.setNow(QDateTime(QDate(2026, 3, 5), QTime(9, 7, 3)));
    server.setHandler([shared = shared_](const RecordedRequest& r) {
      std::function<void()> wait;
      std::string body = R"({"code":0,"data":{}})";
      {
        std::lock_guard<std::mutex> lock(shared->mutex);
        const auto it = shared->bodies.find(r.path);
        if (it != shared->bodies.end()) body = it->second;
        if (shared->holdIf && shared->holdIf(r)) {
          wait = shared->gate->waiter();
          if (shared->heldBody) body = *shared->heldBody;
        }
      }
      if (wait) wait();
      return CannedResponse{200, body};
    });
  }

  // Held requests end before the server does.
  ~LedgerFixture() override { release(); }

  void answer(const std::string& path, const std::string& body) {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->bodies[path] = body;
  }
  // Requests for which `hold` holds wait until release() and are then answered `body`.
  void holdBack(std::function<bool(const RecordedRequest&)> hold, std::string body) {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->holdIf = std::move(hold);
    shared_->heldBody = std::move(body);
  }
  void release() { shared_->gate->release(); }

  std::vector<QJsonObject> bodiesTo(const std::string& path) const {
    std::vector<QJsonObject> out;
    for (const auto& r : server.requests())
      if (r.path == path) out.push_back(jsonOf(r.body));
    return out;
  }
  size_t requestsTo(const std::string& path) const { return bodiesTo(path).size(); }

  ledger::LedgerHooks hooks() {
    ledger::LedgerHooks h;
    h.api = [this] { return &api; };
    h.moruId = [this] { return storage.getString(QStringLiteral("moru_id")); };
    h.toast = [this](const QString& t) { pageToasts << t; };
    h.success = [this](const QString& t) { successes << t; };
    h.confirm = [this](QString title, QString content, QString) -> Task<bool> {
      confirmTitles << title;
      confirmContents << content;
      co_return confirmAnswer;
    };
    h.close = [this](bool r) { closedWith = r; };
    return h;
  }
  void signOut() { signOutThroughSession(); }

  ManualClock clock;
  QStringList pageToasts;
  QStringList successes;
  QStringList confirmTitles;
  QStringList confirmContents;
  bool confirmAnswer = true;
  std::optional<bool> closedWith;

private:
  struct Shared {
    std::mutex mutex;
    std::map<std::string, std::string> bodies;
    std::function<bool(const RecordedRequest&)> holdIf;
    std::optional<std::string> heldBody;
    std::shared_ptr<ReplyGate> gate = std::make_shared<ReplyGate>();
  };
  std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};

}  // namespace halvo::test
