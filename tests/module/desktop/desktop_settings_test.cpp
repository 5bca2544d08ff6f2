#include "desktop/desktop_settings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "core/platform/clock.h"
#include "core/storage/storage_service.h"
#include "desktop_fixture.h"

using namespace halvo;
using namespace std::chrono_literals;

namespace {

class DesktopSettingsTest : public ::testing::Test {
protected:
  // A signed-in user: the awareness switches, the block-list, the watched applications and the
  // pinned shortcuts are kept for that user ("key@u1"); nobody signed in sets none of them.
  DesktopSettingsTest() {
    storage.initSync();
    storage.setString("moru_id", "u1");
  }
  QString stored(const char* key) const { return storage.getString(QString::fromLatin1(key)); }
  void put(const char* key, const QString& value) { storage.setString(QString::fromLatin1(key), value); }
  DesktopSettings& loaded() {
    settings.load();
    return settings;
  }

  QTemporaryDir dir;
  StorageService storage{dir.filePath("preferences.json")};
  ManualClock clock;
  DesktopSettings settings{&storage, &clock};
};

TEST_F(DesktopSettingsTest, AFreshStoreGivesTheDefaults) {
  const DesktopSettings& s = loaded();
  EXPECT_EQ(s.lastMode(), ShellMode::Full);
  EXPECT_EQ(s.defaultKind(), CaptureKind::Diary);
  EXPECT_EQ(s.captureScope(), CaptureScope::Full);
  EXPECT_FALSE(s.autoStart());
  EXPECT_FALSE(s.clipboardWatch());  // off until the user turns it on
  EXPECT_FALSE(s.contextWatch());
  EXPECT_FALSE(s.contextPace());
  EXPECT_FALSE(s.contextTitle());
  EXPECT_TRUE(s.alwaysOnTop());
  EXPECT_TRUE(s.screenAutoParse());
  EXPECT_TRUE(s.silentSettle());
  EXPECT_TRUE(s.autoCheckUpdate());
  EXPECT_TRUE(s.compactContent());
  EXPECT_TRUE(s.showBall());
  EXPECT_EQ(s.fontScale(), 1.0);
  EXPECT_EQ(s.fontFamily(), "yahei");
  EXPECT_EQ(s.ballStyle(), 0);
  EXPECT_EQ(s.ballBounds(), std::nullopt);
  EXPECT_TRUE(s.watchApps().isEmpty());
  EXPECT_TRUE(s.homeWidgets().isEmpty());
  EXPECT_EQ(s.effectiveBlocklist().size(), 15);
  EXPECT_TRUE(s.updateCheckDue());
}

TEST_F(DesktopSettingsTest, StoredValuesLoadWithTheirClampsAndFallbacks) {
  struct Case {
    const char* scale;
    double loaded;
  } scales[] = {{"3", 2.0}, {"0.1", 0.7}, {"1.25", 1.25}, {"abc", 1.0},
                {"", 1.0},  {"nan", 1.0}, {"inf", 2.0},   {"-inf", 0.7}};
  for (const Case& c : scales) {
    put("desktop_font_scale", c.scale);
    EXPECT_EQ(loaded().fontScale(), c.loaded) << c.scale;
  }

  struct RectCase {
    const char* text;
    std::optional<QRectF> rect;
  } rects[] = {
      {"10,20", QRectF(10, 20, 0, 0)},
      {"10", std::nullopt},
      {"10,x", std::nullopt},
      {"", std::nullopt},
      {"1,2,3,4,junk", std::nullopt},
      {"1,2,3,4,5", QRectF(1, 2, 3, 4)},
      {" 1.5, 2 ,30", QRectF(1.5, 2, 30, 0)},
      // No window stands at "nan", "inf" or beyond the pixel range, nor would it round back.
      {"nan,1", std::nullopt},
      {"0,inf,72,72", std::nullopt},
      {"1e300,0,72,72", std::nullopt},
      {"2147483648,0", std::nullopt},
      {"-2147483647,0,72,72", QRectF(-2147483647.0, 0, 72, 72)},
  };
  for (const RectCase& c : rects) {
    put("desktop_ball_pos", c.text);
    EXPECT_EQ(loaded().ballBounds(), c.rect) << c.text;
  }

  put("desktop_last_mode", "Ball");
  put("desktop_default_capture_kind", "ledger");
  put("desktop_capture_scope", "screen");
  put("desktop_font_family", "");
  put("desktop_home_widgets@u1", " diary, ,todo,diary");
  storage.setBool("desktop_clipboard_watch@u1", true);
  storage.setInt("desktop_ball_style", 7);
  const DesktopSettings& s = loaded();
  EXPECT_EQ(s.lastMode(), ShellMode::Full);  // names are exact
  EXPECT_EQ(s.defaultKind(), CaptureKind::Ledger);
  EXPECT_EQ(s.captureScope(), CaptureScope::Full);
  EXPECT_EQ(s.fontFamily(), "yahei");
  EXPECT_EQ(s.homeWidgets(), (QStringList{"diary", "todo", "diary"}));
  EXPECT_TRUE(s.clipboardWatch());
  EXPECT_EQ(s.ballStyle(), 7);
}

TEST_F(DesktopSettingsTest, WatchAppsDecodeAndTheLegacyListMigrates) {
  put("desktop_context_title_allow", " Code.EXE ,notepad_plus.exe,,code.exe");
  const DesktopWatchApps& apps = loaded().watchApps();
  ASSERT_EQ(apps.size(), 2);
  EXPECT_EQ(*apps.find("code.exe"), (DesktopWatchApp{"code.exe", "code", true, false, 10}));
  EXPECT_EQ(*apps.find("notepad_plus.exe"),
            (DesktopWatchApp{"notepad_plus.exe", "notepad plus", true, false, 10}));
  EXPECT_EQ(DesktopWatchApps::decode(stored("desktop_watch_apps@u1")), apps);
  // Taken once: a later account with an empty list must not be given it again.
  EXPECT_FALSE(storage.containsKey("desktop_context_title_allow"));
  EXPECT_EQ(settings.contextTitleAllow(), (QStringList{"code.exe", "notepad_plus.exe"}));

  struct Case {
    const char* json;
    std::optional<DesktopWatchApp> app;
  } cases[] = {
      {R"({"p":"A.exe","n":"A","t":true,"s":true,"i":7})", DesktopWatchApp{"a.exe", "A", true, true, 10}},
      {R"({"p":"a.exe","i":"15"})", DesktopWatchApp{"a.exe", "", true, false, 15}},
      {R"({"p":"a.exe","i":3.5,"t":false,"s":"true"})", DesktopWatchApp{"a.exe", "", false, false, 10}},
      {R"({"p":"a.exe","i":30})", DesktopWatchApp{"a.exe", "", true, false, 30}},
      {R"({"p":"a.exe","i":1e300})", DesktopWatchApp{"a.exe", "", true, false, 10}},
      {R"({"p":"a.exe","i":-1e300})", DesktopWatchApp{"a.exe", "", true, false, 10}},
      {R"({"p":"  "})", std::nullopt},
      {R"(["a.exe"])", std::nullopt},
  };
  for (const Case& c : cases) {
    const QJsonValue value = QJsonDocument::fromJson(QByteArray("[") + c.json + "]").array().at(0);
    EXPECT_EQ(DesktopWatchApp::fromJson(value), c.app) << c.json;
  }
  EXPECT_TRUE(DesktopWatchApps::decode("{\"p\":1}").isEmpty());
  EXPECT_TRUE(DesktopWatchApps::decode("not json").isEmpty());
  EXPECT_EQ(DesktopWatchApps::decode(R"([{"p":"a","n":"1"},{"p":"b"},{"p":"A","n":"2"}])").begin()->app.name,
            "2");
}

TEST_F(DesktopSettingsTest, SettersWriteThroughAndNotifyByTheirRule) {
  loaded();
  QSignalSpy spy(&settings, &DesktopSettings::changed);

  waitFor(settings.setShowBall(true));  // unchanged: nothing
  EXPECT_EQ(spy.count(), 0);
  waitFor(settings.setClipboardWatch(false));  // always: written and told even when unchanged
  waitFor(settings.setClipboardWatch(false));
  EXPECT_EQ(spy.count(), 2);
  EXPECT_TRUE(storage.containsKey("desktop_clipboard_watch@u1"));

  spy.clear();
  waitFor(settings.setFontScale(0.5));
  EXPECT_EQ(stored("desktop_font_scale"), "0.7");
  waitFor(settings.setFontScale(0.6));  // clamps to the same value: nothing
  EXPECT_EQ(spy.count(), 1);

  spy.clear();
  waitFor(settings.setGuideDone());
  waitFor(settings.setGuideDone());
  EXPECT_EQ(spy.count(), 1);
  EXPECT_TRUE(storage.getBool("desktop_guide_done"));

  spy.clear();
  waitFor(settings.setCaptureScope(CaptureScope::Region));
  waitFor(settings.setCaptureScope(CaptureScope::Region));
  waitFor(settings.setLastMode(ShellMode::Note));
  EXPECT_EQ(spy.count(), 2);
  EXPECT_EQ(stored("desktop_capture_scope"), "region");
  EXPECT_EQ(stored("desktop_last_mode"), "note");

  spy.clear();
  waitFor(settings.setHomeWidgets({"todo"}));
  waitFor(settings.toggleHomeWidget("diary"));
  EXPECT_EQ(stored("desktop_home_widgets@u1"), "todo,diary");
  waitFor(settings.toggleHomeWidget("diary"));
  EXPECT_EQ(stored("desktop_home_widgets@u1"), "todo");
  EXPECT_EQ(spy.count(), 3);
  EXPECT_TRUE(settings.homeHas("todo"));
  EXPECT_FALSE(settings.homeHas("diary"));

  spy.clear();
  waitFor(settings.saveBallBounds(QRectF(QPointF(10.6, 20.4), QPointF(82.6, 92.4))));
  waitFor(settings.saveFullBounds(QRectF(0, 0, 1280, 840)));
  EXPECT_EQ(stored("desktop_ball_pos"), "11,20,72,72");
  EXPECT_EQ(stored("desktop_full_bounds"), "0,0,1280,840");
  EXPECT_EQ(settings.ballBounds(), QRectF(QPointF(10.6, 20.4), QPointF(82.6, 92.4)));
  waitFor(settings.markUpdateChecked());
  EXPECT_EQ(spy.count(), 0);
  EXPECT_FALSE(settings.updateCheckDue());
  clock.advance(20h);
  EXPECT_FALSE(settings.updateCheckDue());  // strictly more than 20 hours
  clock.advance(1ms);
  EXPECT_TRUE(settings.updateCheckDue());
}

TEST_F(DesktopSettingsTest, WatchAppsWriteOnlyWhenTheyDiffer) {
  DesktopWatchApps first;
  first.insert("code.exe", {"code.exe", "Code", true, true, 5});
  waitFor(settings.setWatchApps(first));
  QSignalSpy spy(&settings, &DesktopSettings::changed);
  const QString written = stored("desktop_watch_apps@u1");

  DesktopWatchApps sameUnderOtherKeys;
  sameUnderOtherKeys.insert(" Code.EXE ", {"Code.EXE", "Code", true, true, 5});
  sameUnderOtherKeys.insert("  ", {"x", "X", true, true, 5});
  waitFor(settings.setWatchApps(sameUnderOtherKeys));
  EXPECT_EQ(spy.count(), 0);
  EXPECT_EQ(stored("desktop_watch_apps@u1"), written);

  DesktopWatchApps changed;
  changed.insert(" Code.EXE ", {"Code.EXE", "Code", true, true, 15});
  waitFor(settings.setWatchApps(changed));
  EXPECT_EQ(spy.count(), 1);
  EXPECT_EQ(settings.watchApps().find("code.exe")->process, "code.exe");
  EXPECT_EQ(settings.watchShotApps().size(), 1);
}

TEST_F(DesktopSettingsTest, BlockListFollowsTheUsersTextElseTheBuiltInOne) {
  struct Case {
    const char* text;
    QStringList list;
  } cases[] = {
      {",", {}},
      {" A.exe , ,b.EXE", {"a.exe", "b.exe"}},
  };
  for (const Case& c : cases) {
    waitFor(settings.setContextBlocklist(c.text));
    EXPECT_EQ(settings.effectiveBlocklist(), c.list) << c.text;
  }
  waitFor(settings.setContextBlocklist(""));
  EXPECT_EQ(settings.effectiveBlocklist(), DesktopSettings::builtInBlocklist());
  EXPECT_TRUE(settings.isBlocked(" WeChat.exe"));
  EXPECT_FALSE(settings.isBlocked("code.exe"));
  EXPECT_FALSE(settings.isBlocked(""));
}

}  // namespace

// The settings may go before the storage finishes their last write (the storage flushes while it
// is torn down); that write must still land and must not reach back into the settings.
TEST(DesktopSettingsLifetimeTest, AWriteOutlivingTheSettingsStillLands) {
  QTemporaryDir dir;
  StorageService storage{dir.filePath("preferences.json")};
  storage.initSync();
  storage.setString("moru_id", "u1");
  ManualClock clock;
  auto settings = std::make_unique<DesktopSettings>(&storage, &clock);
  settings->load();
  { auto write = settings->setClipboardWatch(false); }  // left running, its write pending
  { auto write = settings->setCaptureScope(CaptureScope::Region); }
  settings.reset();
  EXPECT_TRUE(waitFor(storage.flush()));
  EXPECT_TRUE(storage.containsKey("desktop_clipboard_watch@u1"));
  EXPECT_FALSE(storage.getString("desktop_capture_scope").isEmpty());
}
