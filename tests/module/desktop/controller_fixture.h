// A DesktopController over a scripted host, real settings on a temporary store, a hand-moved
// clock, and stand-ins for the awareness services (which a later part of the program provides)
// that record what the controller asks of them.
#pragma once

#include <QPointer>
#include <QTemporaryDir>

#include "core/async/signal.h"
#include "core/network/api_exception.h"
#include "core/platform/clock.h"
#include "core/storage/storage_service.h"
#include "desktop/desktop_controller.h"
#include "desktop/desktop_settings.h"
#include "desktop/services/desktop_bus.h"
#include "desktop/services/desktop_context_service.h"
#include "desktop/services/desktop_screen_service.h"
#include "desktop/services/desktop_settle_service.h"
#include "desktop/services/desktop_topic_service.h"
#include "desktop/services/desktop_watch_service.h"
#include "desktop_fixture.h"

namespace halvo::test {

// Something a stand-in can wait on until the test opens it.
class Gate : public QObject {
  Q_OBJECT
public:
  void open() { emit opened(); }
signals:
  void opened();
};

class FakeContext : public DesktopContextService {
public:
  QString app, title;
  int syncs = 0, paceClears = 0, todayClears = 0;
  QString currentApp() const override { return app; }
  QString currentTitle() const override { return title; }
  int switchCount() const override { return 0; }
  Task<> attach() override { co_return; }
  Task<> syncSwitch() override {
    ++syncs;
    co_return;
  }
  void clearPace() override { ++paceClears; }
  void clearToday() override { ++todayClears; }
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

  Task<std::optional<ScreenDraft>> createDraft(QString, QString, QString) override {
    ++creates;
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
    submits.push_back({content, {}, imageUrl, mood, tags, title});
    co_return submitAnswer;
  }
};

class FakeSettle : public DesktopSettleService {
public:
  bool takes = true;
  QStringList offered;
  int flushes = 0;
  Gate* holdFlush = nullptr;
  void start() override {}
  bool offer(QString text, QString) override {
    if (takes) offered << text;
    return takes;
  }
  Task<> flush() override {
    ++flushes;
    if (holdFlush) co_await awaitSignal(holdFlush, &Gate::opened);
  }
  int queueCount() const override { return static_cast<int>(offered.size()); }
};

class FakeTopic : public DesktopTopicService {
public:
  QStringList ingested;
  void load() override {}
  Task<> save() override { co_return; }
  void ingest(QString, QString text) override { ingested << text; }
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
    controller.setContext(&context);
    controller.setScreen(&screen);
    controller.setTopic(&topic);
    controller.setWatch(&watch);
    controller.setBus(&bus);
    controller.currentUser = [this] { return userId; };
  }
  ~ControllerFixture() override { resetDesktopRequests(); }

  static channel::Value workArea(const QRectF& r) {
    return channel::Map{{"x", r.x()}, {"y", r.y()}, {"width", r.width()}, {"height", r.height()}};
  }
  void boot() {
    waitFor(controller.bootstrap());
    rig.host.calls.clear();
  }
  // Runs an operation to its end, then lets queued host traffic settle.
  void run(Task<> task) {
    waitFor(task);
    drainEvents();
  }
  // Puts the controller into a mode the way the host reports one.
  void adopt(const char* mode) {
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
  DesktopController controller{&rig.bridge, &settings, &clock};
  FakeContext context;
  FakeScreen screen;
  FakeTopic topic;
  FakeWatch watch;
  FakeSettle settle;
  DesktopBus bus;
  QString userId = QStringLiteral("u1");
};

}  // namespace halvo::test
