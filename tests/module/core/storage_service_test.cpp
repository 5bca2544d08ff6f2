#include "core/storage/storage_service.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdlib>

#include "core/async/task.h"

#include <gtest/gtest.h>

using halvo::StorageService;

namespace {

class StorageServiceTest : public ::testing::Test {
protected:
  QString path() const { return dir.filePath(QStringLiteral("HalvoSpace/halvo_desk/preferences.json")); }
  static QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  static void writeAll(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  QTemporaryDir dir;
};

TEST_F(StorageServiceTest, FreshStoreGivesTheReadersFallbacks) {
  StorageService store(path());
  store.initSync();
  EXPECT_EQ(store.getString(QStringLiteral("moru_id")), QString());
  EXPECT_EQ(store.getString(QStringLiteral("screen_diary_mode"), QStringLiteral("each")),
            QStringLiteral("each"));
  EXPECT_TRUE(store.getBool(QStringLiteral("screen_diary_ball_enabled"), true));
  EXPECT_FALSE(store.getBool(QStringLiteral("privacy_policy_agreed")));
  EXPECT_EQ(store.getInt(QStringLiteral("desktop_last_update_check")), 0);
  EXPECT_FALSE(store.getJson(QStringLiteral("userInfo")).has_value());
  EXPECT_FALSE(QFile::exists(path())) << "reading alone must not create the file";
}

TEST_F(StorageServiceTest, JsonEntriesAreTextAndDecodeOnlyToObjects) {
  StorageService store(path());
  store.initSync();
  const QJsonObject user{{QStringLiteral("nickname"), QStringLiteral("小禾")}, {QStringLiteral("level"), 3}};
  store.setJson(QStringLiteral("userInfo"), user);
  EXPECT_EQ(QJsonDocument::fromJson(store.getString(QStringLiteral("userInfo")).toUtf8()).object(), user);
  EXPECT_EQ(store.getJson(QStringLiteral("userInfo")), user);

  struct Case {
    const char* text;
  } cases[] = {{"[1,2,3]"}, {"not json"}, {""}, {"\"a string\""}, {"{\"cut\":"}};
  for (const auto& c : cases) {
    store.setString(QStringLiteral("k"), QString::fromUtf8(c.text));
    EXPECT_FALSE(store.getJson(QStringLiteral("k")).has_value()) << c.text;
  }
}

TEST_F(StorageServiceTest, WritesAndRemovalsAreVisibleAtOnceWithoutAwaiting) {
  StorageService store(path());
  store.initSync();
  store.setString(QStringLiteral("moru_id"), QStringLiteral("1001"));
  EXPECT_EQ(store.getString(QStringLiteral("moru_id")), QStringLiteral("1001"));
  store.remove(QStringLiteral("moru_id"));
  EXPECT_EQ(store.getString(QStringLiteral("moru_id")), QString());
  // A key read as another kind than it holds gives the reader's fallback.
  store.setString(QStringLiteral("flag"), QStringLiteral("true"));
  EXPECT_TRUE(store.getBool(QStringLiteral("flag"), true));
  EXPECT_EQ(store.getInt(QStringLiteral("flag")), 0);
}

TEST_F(StorageServiceTest, ValuesSurviveARestartWithExactInt64) {
  const qint64 stamp = 1765720000123;  // milliseconds since the epoch: past 2^32, exact
  {
    StorageService store(path());
    store.initSync();
    store.setInt(QStringLiteral("desktop_last_update_check"), stamp);
    store.setBool(QStringLiteral("desktop_show_ball"), false);
    store.setString(QStringLiteral("todo_ext_1001"), QStringLiteral("{\"a\":1}"));
    store.setString(QStringLiteral("todo_ext_1002"), QStringLiteral("{\"b\":2}"));
    EXPECT_TRUE(
        halvo::waitFor(store.setString(QStringLiteral("login_last_account"), QStringLiteral("禾沃@例子"))));
  }
  StorageService again(path());
  again.initSync();
  EXPECT_EQ(again.getInt(QStringLiteral("desktop_last_update_check")), stamp);
  EXPECT_FALSE(again.getBool(QStringLiteral("desktop_show_ball"), true));
  EXPECT_EQ(again.getString(QStringLiteral("login_last_account")), QStringLiteral("禾沃@例子"));
  EXPECT_EQ(again.getString(QStringLiteral("todo_ext_1001")), QStringLiteral("{\"a\":1}"));
  EXPECT_EQ(again.getString(QStringLiteral("todo_ext_1002")), QStringLiteral("{\"b\":2}"));
}

TEST_F(StorageServiceTest, ExitFlushesWritesNobodyAwaited) {
  {
    StorageService store(path());
    store.initSync();
    for (int i = 0; i < 50; ++i) store.setInt(QStringLiteral("n"), i);
  }  // no event loop ran: the destructor must write
  StorageService again(path());
  again.initSync();
  EXPECT_EQ(again.getInt(QStringLiteral("n")), 49);
}

TEST_F(StorageServiceTest, EveryWriteAcceptedUpToTheEndOfTheProcessReachesTheDisk) {
  // The entry never destroys the store, so only the exit flush can save what is pending: the
  // removals of a sign-out that resume one after the other, and writes made after the event
  // loop ended, must all be on disk without the destructor's help.
  StorageService store(path());
  store.initSync();
  store.setString(QStringLiteral("moru_id"), QStringLiteral("1001"));
  store.setString(QStringLiteral("userInfo"), QStringLiteral("{}"));
  ASSERT_TRUE(halvo::waitFor(store.flush()));
  auto signOut = [](StorageService& s) -> halvo::Task<> {
    co_await s.remove(QStringLiteral("moru_token"));
    co_await s.remove(QStringLiteral("moru_id"));
    co_await s.remove(QStringLiteral("userInfo"));
  };
  QTimer::singleShot(0, qApp, [&] {
    signOut(store);
    QCoreApplication::quit();
  });
  QCoreApplication::exec();
  store.setBool(QStringLiteral("late"), true);

  const QJsonObject onDisk = QJsonDocument::fromJson(readAll(path())).object();
  EXPECT_FALSE(onDisk.contains(QStringLiteral("moru_id")));
  EXPECT_FALSE(onDisk.contains(QStringLiteral("userInfo")));
  EXPECT_TRUE(onDisk.value(QStringLiteral("late")).toBool());
}

TEST_F(StorageServiceTest, AWritePendingWhenTheProcessEndsIsOnDisk) {
  // The process may end without its event loop announcing it (a quit before the loop ever
  // ran), and the entry never destroys its store. The child process below is this test run
  // again; it finds the parent's file through the environment.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const char* variable = "HALVO_TEST_PREFERENCES_AT_EXIT";
  if (qEnvironmentVariableIsEmpty(variable)) qputenv(variable, path().toUtf8());
  const QString file = qEnvironmentVariable(variable);
  EXPECT_EXIT(
      {
        auto* store = new StorageService(file);
        store->initSync();
        store->setString(QStringLiteral("moru_id"), QStringLiteral("1001"));
        std::exit(0);
      },
      testing::ExitedWithCode(0), "");
  qunsetenv(variable);
  const QJsonObject onDisk = QJsonDocument::fromJson(readAll(file)).object();
  EXPECT_EQ(onDisk.value(QStringLiteral("moru_id")).toString(), QStringLiteral("1001"));
}

TEST_F(StorageServiceTest, AnUndecodableFileIsKeptAsideNotOverwritten) {
  const QByteArray broken = "{\"moru_id\": \"1001\", \"userInfo\": ";  // cut short by a crash
  writeAll(path(), broken);
  StorageService store(path());
  store.initSync();
  EXPECT_EQ(store.getString(QStringLiteral("moru_id")), QString());
  ASSERT_FALSE(store.setAsidePath().isEmpty());
  EXPECT_EQ(readAll(store.setAsidePath()), broken);

  EXPECT_TRUE(halvo::waitFor(store.setString(QStringLiteral("moru_id"), QStringLiteral("2002"))));
  EXPECT_EQ(readAll(store.setAsidePath()), broken);
  EXPECT_EQ(QJsonDocument::fromJson(readAll(path())).object().value(QStringLiteral("moru_id")).toString(),
            QStringLiteral("2002"));
}

TEST_F(StorageServiceTest, AFailedWriteIsReportedToThoseWhoAwaitIt) {
  // A folder where the file should be: the save cannot succeed.
  QDir().mkpath(path());
  StorageService store(path());
  store.initSync();
  int failed = 0;
  QObject::connect(&store, &StorageService::writeFailed, [&failed] { ++failed; });
  EXPECT_FALSE(halvo::waitFor(store.setBool(QStringLiteral("x"), true)));
  EXPECT_TRUE(store.getBool(QStringLiteral("x")));  // the value itself is still served
  EXPECT_GE(failed, 1);
}

TEST_F(StorageServiceTest, DefaultFileLiesUnderCompanyAndProduct) {
  const QString p = StorageService::defaultFilePath();
  EXPECT_TRUE(p.endsWith(QStringLiteral("HalvoSpace/halvo_desk/preferences.json"))) << p.toStdString();
}

}  // namespace
