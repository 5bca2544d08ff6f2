// What one account chooses stays with that account on a shared computer: the home page's quick
// modules (and the module index's stars on the same list), the full window's pinned shortcuts
// and the day the sign-in reward was taken, filled as one user, then the real sign-out and
// another user's sign-in.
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
};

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

TEST_F(PerUserStoresTest, ChoicesFromBeforeGoToTheFirstUserOnly) {
  // Kept under the shared keys by an earlier version.
  signOut();
  waitFor(storage.setString(kQuickKey, home::HomeQuickModules::encode({extra().id})));
  waitFor(storage.setString(kPinnedKey, QStringLiteral("todo,drift")));
  signIn(QStringLiteral("u1"));
  EXPECT_EQ(quickIds(), QStringList{extra().id});
  EXPECT_EQ(settings.homeWidgets(), (QStringList{QStringLiteral("todo"), QStringLiteral("drift")}));
  EXPECT_FALSE(storage.containsKey(kQuickKey));
  EXPECT_EQ(storage.getString(userKey(storage, kPinnedKey)), QStringLiteral("todo,drift"));

  switchTo("u2");
  EXPECT_EQ(quickIds(), home::HomeQuickModules::defaultIds());
  EXPECT_TRUE(settings.homeWidgets().isEmpty());
  switchTo("u1");
  EXPECT_EQ(quickIds(), QStringList{extra().id});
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

  // A day kept for everyone by an earlier version is the first account's; the next asks for its own.
  signOut();
  waitFor(storage.setString(kRewardKey, today()));
  server.clearRequests();
  signIn(QStringLiteral("u5"));
  EXPECT_EQ(storage.getString(userKey(storage, kRewardKey)), today());
  EXPECT_FALSE(storage.containsKey(kRewardKey));
  switchTo("u6");
  ASSERT_TRUE(spinUntil([&] { return !rewarded().isEmpty(); }));
  drainEvents();
  EXPECT_EQ(rewarded(), QStringList{QStringLiteral("u6")});
  ASSERT_TRUE(spinUntil([&] { return storage.getString(userKey(storage, kRewardKey)) == today(); }));
}

}  // namespace
