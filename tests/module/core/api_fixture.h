// A service client wired to a loopback server, with its hooks recorded.
#pragma once

#include "core/network/api.h"
#include "core/network/api_client.h"
#include "core/storage/credential_store.h"
#include "core/storage/storage_service.h"
#include "services/auth_service.h"
#include "support/loopback_http_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include "core/async/task.h"

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <optional>

namespace halvo::test {

struct Outcome {
  std::optional<QJsonObject> reply;
  std::optional<ApiException> error;
  QString message() const { return error ? error->message() : QString(); }
};

inline Outcome outcomeOf(halvo::Task<QJsonObject> task) {
  auto wrapped = [](halvo::Task<QJsonObject> t) -> halvo::Task<Outcome> {
    Outcome out;
    try {
      out.reply = co_await t;
    } catch (const ApiException& e) {
      out.error = e;
    }
    co_return out;
  };
  return halvo::waitFor(wrapped(std::move(task)));
}

// Runs the event loop until `done` holds or the time is up; true when it holds.
inline bool spinUntil(const std::function<bool()>& done, int timeoutMs = 3000) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > timeoutMs) return false;
    QEventLoop loop;
    QTimer::singleShot(5, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return true;
}

// Lets work that was started without waiting settle.
inline void spinFor(int ms) {
  spinUntil([] { return false; }, ms);
}

// Lets the pages' requests be answered and what they started settle: first until no request is
// on its way (a loaded machine may take long to answer one), then a few passes more.
inline void settleRequests(const ApiClient& client) {
  spinUntil([&] { return client.requestsInFlight() == 0; }, 20000);
  for (int round = 0; round < 3; ++round) {
    spinFor(8);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// Holds server handlers until released; released at the latest when it goes, so the server's
// workers always end. Declare it after the server it holds.
class ReplyGate {
public:
  ReplyGate() : opened_(promise_.get_future().share()) {}
  ~ReplyGate() { release(); }
  ReplyGate(const ReplyGate&) = delete;
  ReplyGate& operator=(const ReplyGate&) = delete;
  void release() {
    if (!open_) promise_.set_value();
    open_ = true;
  }
  // For a server handler: blocks until released.
  std::function<void()> waiter() const {
    return [opened = opened_] { opened.wait(); };
  }

private:
  std::promise<void> promise_;
  std::shared_future<void> opened_;
  bool open_ = false;
};

inline QJsonObject jsonOf(const std::string& body) {
  return QJsonDocument::fromJson(QByteArray::fromStdString(body)).object();
}

class ApiFixture : public ::testing::Test {
protected:
  ApiFixture()
      : storage(dir.filePath(QStringLiteral("prefs.json"))),
        credentials(dir.path(), CredentialStore::Backend::File),
        client(&storage, &credentials),
        api(&client) {
    storage.initSync();
    client.setBaseUrl(QUrl(QString::fromStdString(server.baseUrl())));
    client.onToast = [this](const QString& t) { toasts << t; };
    client.onShowLoading = [this](const QString& t) { shown << t; };
    client.onHideLoading = [this] { ++hidden; };
    client.onUnauthorized = [this] { ++unauthorized; };
    QObject::connect(&client, &ApiClient::requestStarted,
                     [this](const QString&, const QString&, int ms) { timeouts << ms; });
  }

  void reply(int status, const std::string& body, std::chrono::milliseconds delay = {}) {
    server.setResponse({status, body, "application/json", delay});
  }
  // Signs out the way the program does: the session ends (user number, profile, token) and the
  // store is flushed, not just the number blanked.
  void signOutThroughSession() { halvo::waitFor(session.clear()); }
  void resetRecords() {
    toasts.clear();
    shown.clear();
    hidden = 0;
    unauthorized = 0;
    timeouts.clear();
    server.clearRequests();
  }

  QTemporaryDir dir;
  LoopbackHttpServer server;
  StorageService storage;
  CredentialStore credentials;
  ApiClient client;
  Api api;
  AuthService session{&storage, &api, &credentials};
  QStringList toasts;
  QStringList shown;
  int hidden = 0;
  int unauthorized = 0;
  QList<int> timeouts;
};

}  // namespace halvo::test
