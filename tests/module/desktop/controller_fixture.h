// A DesktopController over a scripted host, real settings on a temporary store, a hand-moved
// clock and the real neighbours it has in the program: the session (signed in and out through
// AuthService against a loopback server), the context sampler fed by the host's reports, the
// silent settle service (saving through the program's own submit step) and the topics
// (materials in the temporary folder). Only the screen service is a stand-in, to script drafts
// and failures; it keeps the real one's contract (no draft while uploads are off or nobody is
// signed in, nothing saved while nobody is or for a text under ten characters), checked against
// it in a shared test.
#pragma once

#include <QPointer>
#include <QTemporaryDir>

#include <QJsonDocument>
#include <QJsonObject>

#include "core/async/signal.h"
#include "core/network/api.h"
#include "core/network/api_client.h"
#include "core/network/api_exception.h"
#include "core/platform/clock.h"
#include "core/storage/storage_service.h"
#include "desktop/desktop_controller.h"
#include "desktop/desktop_settings.h"
#include "desktop/services/awareness_services.h"
#include "desktop/services/context_sampling_service.h"
#include "desktop/services/desktop_bus.h"
#include "desktop/services/desktop_context_service.h"
#include "desktop/services/desktop_settle_service.h"
#include "desktop/services/desktop_topic_service.h"
#include "desktop/services/desktop_watch_service.h"
#include "desktop/services/screen_recognition_service.h"
#include "desktop/services/silent_settle_service.h"
#include "desktop/services/topic_service.h"
#include "desktop_fixture.h"
#include "services/auth_service.h"
#include "services/desktop_screen_service.h"
#include "support/loopback_http_server.h"

namespace halvo::test {

// Something a stand-in can wait on until the test opens it.
class Gate : public QObject {
  Q_OBJECT
public:
  void open() { emit opened(); }
signals:
  void opened();
};

class FakeScreen : public DesktopScreenService {
public:
  struct Confirm {
    QString content, draftId, imageUrl, mood, tags, title;
  };
  // The draft each created image gets; `hold` keeps createDraft waiting until opened.
  std::optional<ScreenDraft> draft;
  Gate* hold = nullptr;
  bool createThrows = false;
  QString confirmAnswer = QStringLiteral("d1");
  bool confirmThrows = false;   // fails without an answer (a time-out, a lost connection)
  bool confirmRefused = false;  // the service answered with a failing envelope
  QString submitAnswer = QStringLiteral("d2");
  Gate* holdConfirm = nullptr;
  std::vector<Confirm> confirms;
  std::vector<Confirm> submits;
  std::vector<std::pair<QString, QString>> feedbacks;  // action, draft id
  QString lastEdited;
  int creates = 0;
  std::vector<QString> uploaded;  // the picture of each draft asked for
  // Keeps `submitDirect` waiting until opened (a slow save).
  Gate* holdSubmit = nullptr;
  // What the real service reads: the signed-in user and the "recognise captures" switch.
  std::function<QString()> user;
  std::function<bool()> uploadAllowed;

  Task<std::optional<ScreenDraft>> createDraft(QString, QString imagePath, QString, bool asked) override {
    ++creates;
    uploaded.push_back(imagePath);
    if ((user && user().isEmpty()) || (!asked && uploadAllowed && !uploadAllowed())) co_return std::nullopt;
    if (hold) co_await awaitSignal(hold, &Gate::opened);
    if (createThrows) throw std::runtime_error("service down");
    co_return draft;
  }
  Task<std::optional<ScreenDraft>> pollDraft(QString) override { co_return std::nullopt; }
  Task<QString> confirm(QString content, QString draftId, QString imageUrl, QString mood, QString tags,
                        QString title) override {
    confirms.push_back({content, draftId, imageUrl, mood, tags, title});
    if (holdConfirm) co_await awaitSignal(holdConfirm, &Gate::opened);
    if (confirmThrows) throw ApiException(QString::fromUtf8("请求超时，服务器响应较慢"));
    if (confirmRefused) throw ApiException(QString::fromUtf8("草稿已失效"), 200);
    co_return confirmAnswer;
  }
  Task<> feedback(QString action, QString draftId, QString edited, QString) override {
    feedbacks.emplace_back(action, draftId);
    lastEdited = edited;
    co_return;
  }
  Task<QString> submitDirect(QString content, QString tags, QString title, QString imageUrl,
                             QString mood) override {
    if (!wouldSend(content)) co_return QString();
    submits.push_back({content, {}, imageUrl, mood, tags, title});
    if (holdSubmit) co_await awaitSignal(holdSubmit, &Gate::opened);
    co_return submitAnswer;
  }
  Task<QString> submitInBackground(QString content, QString tags, QString title) override {
    if (!wouldSend(content)) co_return QString();
    submits.push_back({content, {}, {}, {}, tags, title});
    if (holdSubmit) co_await awaitSignal(holdSubmit, &Gate::opened);
    co_return submitAnswer;
  }

private:
  // As the real service: nothing is saved while nobody is signed in, nor a text shorter than
  // its minimum.
  bool wouldSend(const QString& content) const {
    return !(user && user().isEmpty()) && content.trimmed().size() >= ScreenRecognitionService::kMinContentLength;
  }
};

class FakeWatch : public DesktopWatchService {
public:
  int syncs = 0;
  void start() override {}
  void syncNow() override { ++syncs; }
};

class ControllerFixture : public ::testing::Test {
protected:
  ControllerFixture() {
    resetDesktopRequests();
    storage.initSync();
    rig.host.reply("screenWorkArea", workArea(QRectF(0, 0, 1920, 1040)));
    rig.host.reply("getBounds", workArea(QRectF(320, 100, 1280, 840)));
    rig.host.reply("getAutoStart", false);
    rig.host.reply("captureHotkey", channel::Map{{"id", 1}, {"key", "S"}});
    rig.host.hideAndShowAWindow();
    client.setBaseUrl(QUrl(QString::fromStdString(server.baseUrl())));
    // Every account name signs in as the user of that number.
    server.setHandler([](const RecordedRequest& r) {
      if (r.path == "/login") {
        const QJsonObject body = QJsonDocument::fromJson(QByteArray::fromStdString(r.body)).object();
        QJsonObject reply{{"code", 0}, {"moru_id", body.value("account")}, {"user", QJsonObject()}};
        return CannedResponse{200, QJsonDocument(reply).toJson(QJsonDocument::Compact).toStdString()};
      }
      return CannedResponse{200, R"({"code":0,"data":{}})"};
    });
    // Today's sign-in reward counts as taken for the accounts the tests use: no request of it
    // outlives a test.
    for (const char* user : {"u1", "u2"})
      storage.setString(QStringLiteral("daily_login_date@") + QLatin1String(user),
                        clock.now().date().toString("yyyy-MM-dd"));
    signIn("u1");
    controller.setContext(&context);
    controller.setScreen(&screen);
    controller.setTopic(&topic);
    controller.setWatch(&watch);
    controller.setBus(&bus);
    controller.currentUser = [this] { return userId(); };
    QObject::connect(&auth, &AuthService::changed, &controller, &DesktopController::userChanged);
    screen.user = [this] { return userId(); };
    screen.uploadAllowed = [this] { return settings.screenAutoParse(); };
    settle.currentUser = [this] { return userId(); };
    settle.submit = settleSubmitter(&screen, &auth);
    topic.currentUser = [this] { return userId(); };
  }
  ~ControllerFixture() override { resetDesktopRequests(); }

  static channel::Value workArea(const QRectF& r) {
    return channel::Map{{"x", r.x()}, {"y", r.y()}, {"width", r.width()}, {"height", r.height()}};
  }
  void boot() {
    waitFor(controller.bootstrap());
    waitFor(context.attach());
    rig.host.calls.clear();
  }
  // The signed-in user as the program reads it: "" while nobody is.
  QString userId() const { return auth.loggedIn() ? auth.moruId() : QString(); }
  void signIn(const QString& account) {
    waitFor([](AuthService& a, QString name) -> Task<> { co_await a.login(name, QStringLiteral("pw")); }(
                                                 auth, account));
  }
  void signOut() { waitFor(auth.clear()); }
  // The host reports the application in front (and its window title).
  void foreground(const std::string& app, const std::string& title = {}) {
    rig.host.event("onForeground",
                   channel::Map{{"app", channel::Value(app)}, {"title", channel::Value(title)}});
    drainEvents();
  }
  // Runs an operation to its end, then lets queued host traffic settle.
  void run(Task<> task) {
    waitFor(task);
    drainEvents();
  }
  // Puts the controller into a mode the way the host reports one (once the switch under way,
  // if any, has ended: a report during a switch is the echo of an earlier one).
  void adopt(const char* mode) {
    ASSERT_TRUE(spinUntil([&] { return !controller.switchingMode(); }));
    rig.host.event("onModeChanged", channel::Map{{"mode", mode}});
    ASSERT_TRUE(spinUntil([&] { return shellModeName(controller.mode()) == QLatin1String(mode); }));
  }
  std::vector<std::string> balloons() const {
    std::vector<std::string> titles;
    for (const auto& c : rig.host.calls) {
      if (c.method == "notify") titles.push_back(c.argumentsMap()->find("title")->asString());
    }
    return titles;
  }

  BridgeRig rig;
  QTemporaryDir dir;
  StorageService storage{dir.filePath("preferences.json")};
  ManualClock clock;
  DesktopSettings settings{&storage, &clock};
  LoopbackHttpServer server;
  ApiClient client{&storage};
  Api api{&client};
  AuthService auth{&storage, &api, nullptr, &clock};
  DesktopController controller{&rig.bridge, &settings, &clock};
  ContextSamplingService context{&rig.bridge, &settings, &clock};
  FakeScreen screen;
  TopicService topic{&storage, dir.filePath("local/topic_materials.json"), &clock};
  FakeWatch watch;
  SilentSettleService settle{&settings, &clock};
  DesktopBus bus;
};

}  // namespace halvo::test
