// What one account chooses stays with that account on a shared computer: the home page's quick
// modules (and the module index's stars on the same list), the full window's pinned shortcuts,
// the day the sign-in reward was taken and the consent to being watched (the awareness switches,
// block-list and watch applications, with the host's watches following them), filled as one
// user, then the real sign-out and another user's sign-in.
#include "controller_fixture.h"
#include "core/storage/user_keys.h"
#include "design/quick_modules.h"
#include "features/feature/index/all_modules_state.h"
#include "features/home/home_quick_modules.h"

using namespace halvo;
using namespace halvo::test;
using design::QuickModule;
using design::QuickModules;

namespace {

const QString kQuickKey = QString::fromLatin1(QuickModules::kStoreKey);
const QString kPinnedKey = QStringLiteral("desktop_home_widgets");
const QString kRewardKey = QStringLiteral("daily_login_date");

class PerUserStoresTest : public ControllerFixture {
protected:
  void SetUp() override { boot(); }
  // The catalogue's first enabled module the defaults leave out.
  static const QuickModule& extra() {
    for (const QuickModule& m : QuickModules::enabledList())
      if (!home::HomeQuickModules::defaultIds().contains(m.id)) return *QuickModules::enabledById(m.id);
    throw std::logic_error("no module beyond the defaults");
  }
  QStringList quickIds() {
    home::HomeQuickModules quick(&storage);
    quick.loadQuick();
    QStringList ids;
    for (const QuickModule& m : quick.quick()) ids << m.id;
    return ids;
  }
  QStringList starred() {
    feature::AllModulesPageState index(&storage, &clock);
    index.loadStarred();
    return index.starred;
  }
  // The accounts the sign-in reward was asked for, in order.
  QStringList rewarded() const {
    QStringList users;
    for (const RecordedRequest& r : server.requests())
      if (r.path == "/change_points")
        users << QJsonDocument::fromJson(QByteArray::fromStdString(r.body))
                     .object()
                     .value("moru_id")
                     .toString();
    return users;
  }
  QString today() const { return clock.now().date().toString(QStringLiteral("yyyy-MM-dd")); }
  void switchTo(const char* user) {
    signOut();
    signIn(QString::fromLatin1(user));
    ASSERT_EQ(userId(), QString::fromLatin1(user));
  }

  // Every awareness choice, as one line to compare: context, titles, pace, clipboard, screenshot
  // recognition, silent settle, block-list, watched applications.
  QString consent() const {
    QStringList apps;
    for (const auto& e : settings.watchApps()) apps << e.key + (e.app.shots ? "+shots" : "");
    return QStringList{QString::number(settings.contextWatch()),
                       QString::number(settings.contextTitle()),
                       QString::number(settings.contextPace()),
                       QString::number(settings.clipboardWatch()),
                       QString::number(settings.screenAutoParse()),
                       QString::number(settings.silentSettle()),
                       settings.contextBlocklist(),
                       apps.join('|')}
        .join(' ');
  }
  // The switch the host was last told for `method` ("setClipboardWatch", "setContextWatch").
  bool hostWatching(const std::string& method) {
    drainEvents();
    const channel::MethodCall* call = rig.host.last(method);
    return call && call->argumentsMap()->find("value")->asBool();
  }
  bool trayChecked(const QString& id) const {
    for (const TrayItem& item : controller.trayItems())
      if (item.id == id) return item.checked;
    return false;
  }
  bool watching() {
    return hostWatching("setClipboardWatch") && hostWatching("setContextWatch") && trayChecked("context") &&
           trayChecked("clipboard");
  }
  bool watchingNothing() {
    return !hostWatching("setClipboardWatch") && !hostWatching("setContextWatch") &&
           !trayChecked("context") && !trayChecked("clipboard");
  }
};

const QString kNobodysChoice = QStringLiteral("0 0 0 0 1 1  ");

TEST_F(PerUserStoresTest, QuickModulesAndPinnedShortcutsBelongToTheirUser) {
  const QStringList defaults = home::HomeQuickModules::defaultIds();
  // u1 adds a quick module on the home page, stars nothing more, pins a shortcut.
  {
    home::HomeQuickModules quick(&storage);
    quick.loadQuick();
    quick.addQuick(extra());
  }
  waitFor(settings.toggleHomeWidget(QStringLiteral("ledger")));
  const QStringList mine = defaults + QStringList{extra().id};
  EXPECT_EQ(quickIds(), mine);
  EXPECT_EQ(starred(), mine);
  EXPECT_EQ(settings.homeWidgets(), QStringList{QStringLiteral("ledger")});

  switchTo("u2");
  EXPECT_EQ(quickIds(), defaults);
  EXPECT_EQ(starred(), defaults);
  EXPECT_TRUE(settings.homeWidgets().isEmpty());
  EXPECT_FALSE(settings.homeHas(QStringLiteral("ledger")));
  // u2's own changes stay u2's.
  {
    feature::AllModulesPageState index(&storage, &clock);
    index.loadStarred();
    index.toggleStar(*QuickModules::enabledById(defaults.first()));
  }
  waitFor(settings.toggleHomeWidget(QStringLiteral("drift")));

  switchTo("u1");
  EXPECT_EQ(quickIds(), mine);
  EXPECT_EQ(settings.homeWidgets(), QStringList{QStringLiteral("ledger")});
  switchTo("u2");
  EXPECT_EQ(quickIds(), defaults.mid(1));
  EXPECT_EQ(settings.homeWidgets(), QStringList{QStringLiteral("drift")});
  // Nothing is left under the shared keys for a third account to find.
  EXPECT_FALSE(storage.containsKey(kQuickKey));
  EXPECT_FALSE(storage.containsKey(kPinnedKey));
}

// Values under the shared keys that appear after the upgrade (the program records whose the
// earlier version's were once, unnumbered_values_test.cpp) belong to nobody: the next account
// starts from its own.
TEST_F(PerUserStoresTest, ChoicesUnderTheSharedKeysAfterTheUpgradeGoToNobody) {
  signOut();
  waitFor(storage.setString(kQuickKey, home::HomeQuickModules::encode({extra().id})));
  waitFor(storage.setString(kPinnedKey, QStringLiteral("todo,drift")));
  signIn(QStringLiteral("u1"));
  EXPECT_EQ(quickIds(), home::HomeQuickModules::defaultIds());
  EXPECT_TRUE(settings.homeWidgets().isEmpty());
  EXPECT_FALSE(storage.containsKey(kQuickKey));
  EXPECT_FALSE(storage.containsKey(kPinnedKey));
  switchTo("u2");
  EXPECT_EQ(quickIds(), home::HomeQuickModules::defaultIds());
  EXPECT_TRUE(settings.homeWidgets().isEmpty());
}

TEST_F(PerUserStoresTest, DailyRewardIsAskedForEachAccount) {
  // u1 has taken today's reward; u3 and u4 sign in on the same computer the same day.
  server.clearRequests();
  switchTo("u3");
  ASSERT_TRUE(spinUntil([&] { return storage.getString(userKey(storage, kRewardKey)) == today(); }));
  EXPECT_EQ(rewarded(), QStringList{QStringLiteral("u3")});
  switchTo("u1");
  switchTo("u3");
  switchTo("u4");
  ASSERT_TRUE(spinUntil([&] { return rewarded().size() >= 2; }));
  drainEvents();
  EXPECT_EQ(rewarded(), (QStringList{QStringLiteral("u3"), QStringLiteral("u4")}))
      << "once per account and day";
  EXPECT_FALSE(storage.containsKey(kRewardKey));

  // A day under the shared key that is nobody's (it appeared after the upgrade) counts for no
  // account: each asks for its own.
  signOut();
  waitFor(storage.setString(kRewardKey, today()));
  server.clearRequests();
  signIn(QStringLiteral("u5"));
  ASSERT_TRUE(spinUntil([&] { return storage.getString(userKey(storage, kRewardKey)) == today(); }));
  EXPECT_FALSE(storage.containsKey(kRewardKey));
  switchTo("u6");
  ASSERT_TRUE(spinUntil([&] { return rewarded().size() >= 2; }));
  drainEvents();
  EXPECT_EQ(rewarded(), (QStringList{QStringLiteral("u5"), QStringLiteral("u6")}));
  ASSERT_TRUE(spinUntil([&] { return storage.getString(userKey(storage, kRewardKey)) == today(); }));
}

TEST_F(PerUserStoresTest, ConsentToBeingWatchedIsTheAccountsOwn) {
  // u1 lets the program watch everything, shortens the block-list and has one application shot.
  DesktopWatchApps apps;
  apps.insert("code.exe", DesktopWatchApp{"code.exe", "Code", true, true, 5});
  run(controller.setContextWatch(true));
  run(controller.setContextTitle(true));
  run(controller.setContextPace(true));
  run(controller.setClipboardWatch(true));
  run(controller.setWatchApps(apps));
  run(controller.setSilentSettle(false));
  run(settings.setScreenAutoParse(false));
  run(settings.setContextBlocklist("keepass.exe"));
  const QString mine = QStringLiteral("1 1 1 1 0 0 keepass.exe code.exe+shots");
  ASSERT_EQ(consent(), mine);
  ASSERT_TRUE(watching());
  foreground("code.exe", "main.cpp");
  ASSERT_EQ(context.currentApp(), "code.exe");

  // Signed out: nobody has agreed to anything, the host's watches stop.
  signOut();
  EXPECT_EQ(consent(), kNobodysChoice);
  EXPECT_TRUE(watchingNothing());
  EXPECT_TRUE(context.currentApp().isEmpty());

  // A new account starts from nothing turned on, and nothing of its day is watched.
  const int syncs = watch.syncs;
  signIn("u2");
  EXPECT_EQ(consent(), kNobodysChoice);
  EXPECT_TRUE(watchingNothing());
  EXPECT_TRUE(settings.watchShotApps().isEmpty());
  foreground("chrome.exe", "u2 的网页");
  EXPECT_TRUE(context.currentApp().isEmpty());
  EXPECT_TRUE(context.samples().isEmpty());
  // u2 agrees to the clipboard only.
  run(controller.setClipboardWatch(true));
  EXPECT_TRUE(hostWatching("setClipboardWatch"));

  // u1 finds their own choices again and the host watches for them; u2 likewise.
  switchTo("u1");
  EXPECT_EQ(consent(), mine);
  EXPECT_TRUE(watching());
  EXPECT_GT(watch.syncs, syncs) << "the watch screenshots follow the user's applications";
  foreground("code.exe", "main.cpp");
  EXPECT_EQ(context.currentApp(), "code.exe");
  switchTo("u2");
  EXPECT_EQ(consent(), QStringLiteral("0 0 0 1 1 1  "));
  EXPECT_TRUE(hostWatching("setClipboardWatch"));
  EXPECT_FALSE(trayChecked("context"));

  // Nothing is kept under the shared keys for a third account to find.
  signOut();
  EXPECT_TRUE(watchingNothing());
  for (const char* key : {"desktop_context_watch", "desktop_context_title", "desktop_context_pace",
                          "desktop_clipboard_watch", "desktop_screen_auto_parse", "desktop_silent_settle",
                          "desktop_context_blocklist", "desktop_watch_apps"})
    EXPECT_FALSE(storage.containsKey(QString::fromLatin1(key))) << key;
}

TEST_F(PerUserStoresTest, ConsentUnderTheSharedKeysAfterTheUpgradeIsNobodys) {
  // Switches under the shared keys that were not there at the upgrade (as a signed-out toggle of
  // an earlier build left them) are nobody's consent.
  signOut();
  waitFor(storage.setBool("desktop_context_watch", true));
  waitFor(storage.setBool("desktop_clipboard_watch", true));
  waitFor(storage.setString("desktop_context_title_allow", "code.exe"));
  signIn("u1");
  EXPECT_EQ(consent(), kNobodysChoice);
  EXPECT_TRUE(watchingNothing());
  switchTo("u2");
  EXPECT_EQ(consent(), kNobodysChoice);
  EXPECT_TRUE(watchingNothing());
  for (const char* key : {"desktop_context_watch", "desktop_clipboard_watch", "desktop_context_title_allow"})
    EXPECT_FALSE(storage.containsKey(QString::fromLatin1(key))) << key;
}

}  // namespace
