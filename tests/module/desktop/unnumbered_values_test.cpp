// Values an earlier version kept for the whole computer (under the bare key, without a user
// number) belong to the account that was signed in then: at the upgrade the program records that
// account, and only that account ever gets them, whenever it next reads them. Values with no
// such account, and anything set while nobody is signed in, go to nobody. Each row starts the
// program on a preferences file as the earlier version left it, then switches accounts through
// the real sign-out and sign-in against a loopback service.
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "controller_fixture.h"
#include "core/network/api.h"
#include "core/network/api_client.h"
#include "core/platform/clock.h"
#include "core/storage/storage_service.h"
#include "core/storage/user_keys.h"
#include "desktop/desktop_settings.h"
#include "desktop/services/context_sampling_service.h"
#include "desktop_fixture.h"
#include "features/home/home_quick_modules.h"
#include "services/auth_service.h"
#include "support/loopback_http_server.h"

#include <gtest/gtest.h>

namespace halvo::test {
namespace {

// The program's session and settings over one preferences file.
struct Program {
  explicit Program(const QJsonObject& earlierFile) {
    QFile f(dir.filePath("preferences.json"));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QJsonDocument(earlierFile).toJson());
    f.close();
    server.setHandler([](const RecordedRequest& r) {
      if (r.path == "/login") {
        const QJsonObject body = QJsonDocument::fromJson(QByteArray::fromStdString(r.body)).object();
        QJsonObject reply{{"code", 0}, {"moru_id", body.value("account")}, {"user", QJsonObject()}};
        return CannedResponse{200, QJsonDocument(reply).toJson(QJsonDocument::Compact).toStdString()};
      }
      return CannedResponse{200, R"({"code":0,"data":{}})"};
    });
    client.setBaseUrl(QUrl(QString::fromStdString(server.baseUrl())));
    // The start-up's order: the store, the settings, then the session.
    storage.initSync();
    settings.load();
    QObject::connect(&auth, &AuthService::changed, &settings, [this] { settings.loadUser(); });
    waitFor(auth.bootstrap());
    drainEvents();
  }
  ~Program() {
    waitFor(storage.flush());
    drainEvents();
  }
  void signIn(const QString& account) {
    waitFor([](AuthService& a, QString name) -> Task<> { co_await a.login(name, QStringLiteral("pw")); }(
                                                 auth, account));
    drainEvents();
  }
  void signOut() {
    waitFor(auth.clear());
    drainEvents();
  }
  // What the signed-in account (or nobody) has: context, clipboard, block-list, quick modules.
  QString values() {
    home::HomeQuickModules quick(&storage);
    quick.loadQuick();
    QStringList ids;
    for (const auto& m : quick.quick()) ids << m.id;
    return QStringList{QString::number(settings.contextWatch()), QString::number(settings.clipboardWatch()),
                       settings.contextBlocklist(), ids.join(',')}
        .join(' ');
  }

  QTemporaryDir dir;
  LoopbackHttpServer server;
  ManualClock clock;
  StorageService storage{dir.filePath("preferences.json")};
  ApiClient client{&storage};
  Api api{&client};
  AuthService auth{&storage, &api, nullptr, &clock};
  DesktopSettings settings{&storage, &clock};
};

const QString kQuickKey = QStringLiteral("home_quick_v1");

TEST(UnnumberedValues, GoOnlyToTheAccountSignedInWhenTheyWereWritten) {
  const QString defaults = home::HomeQuickModules::defaultIds().join(',');
  const QString nobody = QStringLiteral("0 0  ") + defaults;
  const QString old = QStringLiteral("1 1 keepass.exe ledger");
  // The earlier version's switches, block-list and quick modules, all under the bare keys.
  QJsonObject earlier{{"desktop_context_watch", true},
                      {"desktop_clipboard_watch", true},
                      {"desktop_context_blocklist", "keepass.exe"},
                      {kQuickKey, home::HomeQuickModules::encode({QStringLiteral("ledger")})},
                      {"privacy_policy_agreed", true}};
  QJsonObject earlierOfA = earlier;
  earlierOfA.insert("moru_id", "uA");

  struct Step {
    const char* account;   // who signs in next ("" = the state the program started in)
    bool toggleSignedOut;  // before signing in: the awareness switches turned on while signed out
    const char* expected;  // "old", "nobody"
  };
  struct Row {
    const char* name;
    QJsonObject file;
    std::vector<Step> steps;
  };
  const Row rows[] = {
      {"A's old values go to A, not to B after A",
       earlierOfA,
       {{"", false, "old"}, {"uB", false, "nobody"}, {"uA", false, "old"}}},
      {"B signing in first finds none of A's, A still gets them",
       earlierOfA,
       {{"uB", false, "nobody"}, {"uC", false, "nobody"}, {"uA", false, "old"}}},
      {"values nobody was signed in for go to nobody",
       earlier,
       {{"uB", false, "nobody"}, {"uA", false, "nobody"}}},
      {"a switch turned on while signed out is nobody's",
       QJsonObject{{"privacy_policy_agreed", true}},
       {{"", true, "nobody"}, {"uB", false, "nobody"}}},
      {"a signed-out switch between two accounts reaches neither",
       earlierOfA,
       {{"", false, "old"}, {"uB", true, "nobody"}, {"uA", true, "old"}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Program program(row.file);
    for (const Step& step : row.steps) {
      SCOPED_TRACE(step.account);
      if (*step.account) {
        if (program.auth.loggedIn()) program.signOut();
        if (step.toggleSignedOut) {
          waitFor(program.settings.setClipboardWatch(true));
          waitFor(program.settings.setContextWatch(true));
        }
        program.signIn(QString::fromLatin1(step.account));
      }
      EXPECT_EQ(program.values(), QString::fromLatin1(step.expected) == QLatin1String("old") ? old : nobody);
    }
    // Nothing of the shared keys is left for an account to find that was not signed in for them,
    // unless it still waits for its owner.
    const bool waitsForA = row.file.contains("moru_id") && program.auth.moruId() != QLatin1String("uA");
    if (!waitsForA) {
      for (const char* key :
           {"desktop_context_watch", "desktop_clipboard_watch", "desktop_context_blocklist"})
        EXPECT_FALSE(program.storage.containsKey(QString::fromLatin1(key))) << key;
    }
  }
}

// The first start of this version with an earlier version's watches on and nobody signed in:
// those values are nobody's consent, so no watch reaches the host, not at the start, not when
// the session is followed, not when a settings switch changes while signed out.
TEST(UnnumberedValues, NoWatchReachesTheHostWhileNobodyIsSignedIn) {
  Program program(QJsonObject{{"desktop_clipboard_watch", true},
                              {"desktop_context_watch", true},
                              {"desktop_context_pace", true},
                              {"privacy_policy_agreed", true}});
  ASSERT_FALSE(program.auth.loggedIn());
  BridgeRig rig;
  const auto area = [](double x, double y, double w, double h) {
    return channel::Map{{"x", x}, {"y", y}, {"width", w}, {"height", h}};
  };
  rig.host.reply("screenWorkArea", area(0, 0, 1920, 1040));
  rig.host.reply("getBounds", area(320, 100, 1280, 840));
  rig.host.reply("getAutoStart", false);
  rig.host.reply("captureHotkey", channel::Map{{"id", 1}, {"key", "S"}});
  DesktopController controller(&rig.bridge, &program.settings, &program.clock);
  ContextSamplingService context(&rig.bridge, &program.settings, &program.clock);
  controller.setContext(&context);
  controller.currentUser = [&] { return program.auth.loggedIn() ? program.auth.moruId() : QString(); };
  const auto watchesAsked = [&] {
    QStringList asked;
    for (const channel::MethodCall& c : rig.host.calls)
      if ((c.method == "setClipboardWatch" || c.method == "setContextWatch") &&
          c.argumentsMap()->find("value")->asBool())
        asked << QString::fromStdString(c.method);
    return asked.join(' ').toStdString();
  };
  waitFor(controller.bootstrap());
  waitFor(context.attach());
  drainEvents();
  EXPECT_EQ(watchesAsked(), "") << "at the start";
  controller.userChanged();
  drainEvents();
  EXPECT_EQ(watchesAsked(), "") << "following the session";
  waitFor(controller.setContextPace(true));
  waitFor(controller.setContextTitle(true));
  drainEvents();
  EXPECT_EQ(watchesAsked(), "") << "a settings switch";
  EXPECT_FALSE(program.settings.contextPace());
}

// The tray's awareness switches while nobody is signed in: the click changes nothing, the tick
// goes back, the window comes up full (the sign-in gate), and the host is never told to watch;
// the next account starts from its own switches.
class SignedOutTrayTest : public ControllerFixture {
protected:
  void SetUp() override { boot(); }
  bool trayChecked(const QString& id) const {
    for (const TrayItem& item : controller.trayItems())
      if (item.id == id) return item.checked;
    return false;
  }
};

TEST_F(SignedOutTrayTest, AwarenessSwitchesAskForASignInInstead) {
  struct Row {
    const char* action;
    std::function<bool()> value;
  };
  const Row rows[] = {
      {"clipboard", [this] { return settings.clipboardWatch(); }},
      {"context", [this] { return settings.contextWatch(); }},
      {"screenAuto", [this] { return settings.screenAutoParse(); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.action);
    signIn("u1");
    signOut();
    drainEvents();
    run(controller.toBall());
    const bool before = row.value();
    rig.host.calls.clear();
    rig.host.event("onTray", channel::Map{{"action", row.action}});
    ASSERT_TRUE(spinUntil([&] { return controller.mode() == ShellMode::Full; }))
        << "the sign-in gate is shown";
    drainEvents();
    EXPECT_EQ(row.value(), before);
    EXPECT_EQ(trayChecked(QString::fromLatin1(row.action)), before);
    const channel::MethodCall* clip = rig.host.last("setClipboardWatch");
    EXPECT_TRUE(!clip || !clip->argumentsMap()->find("value")->asBool()) << "the host never watches";
    const channel::MethodCall* menu = rig.host.last("updateTrayMenu");
    EXPECT_TRUE(menu) << "the tick goes back";

    signIn("u2");
    drainEvents();
    EXPECT_EQ(row.value(), before) << "u2 starts from its own switch";
    signOut();
  }
}

}  // namespace
}  // namespace halvo::test
