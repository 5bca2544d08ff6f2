// The on-disk store of what waits to be sent, alone and under the settle service: files written
// whole, read back only for their own user, a damaged file kept aside; and the settle service's
// texts taken up again after the program ended at each point of a save (copied, on the way,
// answered), for their user only.
#include "desktop/services/waiting_store.h"

#include "core/platform/clock.h"
#include "core/storage/storage_service.h"
#include "desktop/desktop_settings.h"
#include "desktop/services/silent_settle_service.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace halvo;

namespace {

QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// Every file under `folder`, relative, sorted.
QStringList filesUnder(const QString& folder) {
  QStringList files;
  QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) files << QDir(folder).relativeFilePath(it.next());
  files.sort();
  return files;
}

void copyTree(const QString& from, const QString& to) {
  for (const QString& file : filesUnder(from))
    writeAll(QDir(to).filePath(file), readAll(QDir(from).filePath(file)));
}

const QJsonObject kSome{{QStringLiteral("items"), QJsonArray{QStringLiteral("a")}}};

TEST(WaitingStoreTest, FilesAreWrittenWholeAndReadOnlyForTheirOwnUser) {
  QTemporaryDir dir;
  const QString folder = dir.filePath(QStringLiteral("waiting"));
  WaitingStore store(folder);
  const QString part = QStringLiteral("settle");
  const QString mine = store.pathFor(QStringLiteral("10001"), part);
  const QString theirs = store.pathFor(QStringLiteral("10002"), part);

  struct Case {
    const char* what;
    std::function<void()> before;  // what is on disk
    QJsonObject expected;          // what 10001 gets back
    QStringList leftBesides;       // files besides the user's own afterwards (".bad-" prefixes)
  } cases[] = {
      {"written and read back", [&] { ASSERT_TRUE(store.save("10001", part, kSome)); }, kSome, {}},
      {"nothing kept: the file goes",
       [&] {
         ASSERT_TRUE(store.save("10001", part, kSome));
         ASSERT_TRUE(store.save("10001", part, {}));
         store.flush();
         EXPECT_FALSE(QFile::exists(mine));
       },
       {},
       {}},
      {"a write cut short before it took the file's place leaves the last whole one",
       [&] {
         ASSERT_TRUE(store.save("10001", part, kSome));
         store.flush();
         // What an ended QSaveFile leaves: its half-written temporary beside the file.
         writeAll(mine + QStringLiteral(".Xa1b2c"), QByteArray("{\"items\":[\"b"));
       },
       kSome,
       {"10001/settle.json.Xa1b2c"}},
      {"a damaged file is kept aside",
       [&] { writeAll(mine, QByteArray("{\"items\":[\"a\"")); },
       {},
       {"10001/settle.json.bad-"}},
      {"a file that is no object is kept aside",
       [&] { writeAll(mine, QByteArray("[1,2]")); },
       {},
       {"10001/settle.json.bad-"}},
      {"another user's file copied over is not taken",
       [&] {
         ASSERT_TRUE(store.save("10002", part, kSome));
         store.flush();
         writeAll(mine, readAll(theirs));
       },
       {},
       {"10002/settle.json"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QDir(folder).removeRecursively();
    c.before();
    EXPECT_EQ(store.load("10001", part), c.expected);
    QStringList besides = filesUnder(folder);
    besides.removeAll(QStringLiteral("10001/settle.json"));
    ASSERT_EQ(besides.size(), c.leftBesides.size()) << besides.join(' ').toStdString();
    for (int i = 0; i < besides.size(); ++i) EXPECT_TRUE(besides[i].startsWith(c.leftBesides[i]));
    // The next write never lands on what was kept aside.
    const QMap<QString, QByteArray> asideBefore = [&] {
      QMap<QString, QByteArray> m;
      for (const QString& f : besides) m[f] = readAll(QDir(folder).filePath(f));
      return m;
    }();
    ASSERT_TRUE(store.save("10001", part, kSome));
    EXPECT_EQ(store.load("10001", part), kSome);
    store.flush();
    EXPECT_EQ(WaitingStore(folder).load("10001", part), kSome) << "not on disk";
    for (auto it = asideBefore.begin(); it != asideBefore.end(); ++it)
      EXPECT_EQ(readAll(QDir(folder).filePath(it.key())), it.value()) << it.key().toStdString();
  }
}

// The files are written by the store's own thread: a burst of changes in one pass of the event
// loop costs one write per file, changes spread over passes at most one per pass, none on the
// thread that makes them; what is read back meanwhile is the newest change, and once flushed it
// is what the disk holds.
TEST(WaitingStoreTest, ABurstOfChangesCostsOneWritePerFileAndNoneOnTheOwnersThread) {
  QTemporaryDir dir;
  const QString folder = dir.filePath(QStringLiteral("waiting"));
  WaitingStore store(folder);
  const auto content = [](int n) { return QJsonObject{{QStringLiteral("items"), QJsonArray{n}}}; };
  struct Case {
    const char* what;
    int changes;
    bool passBetween;  // a pass of the event loop after each change
    int maxWrites;
  } cases[] = {
      {"a burst in one pass", 200, false, 2},  // two files
      {"a larger burst", 400, false, 2},
      {"one change a pass", 20, true, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int before = store.writes();
    for (int i = 1; i <= c.changes; ++i) {
      ASSERT_TRUE(store.save(QStringLiteral("10001"), QStringLiteral("settle"), content(i)));
      ASSERT_TRUE(store.save(QStringLiteral("10001"), QStringLiteral("pending"), content(-i)));
      EXPECT_EQ(store.load(QStringLiteral("10001"), QStringLiteral("settle")), content(i));
      if (c.passBetween) QCoreApplication::processEvents();
    }
    store.flush();
    EXPECT_GE(store.writes() - before, 2);
    EXPECT_LE(store.writes() - before, c.maxWrites);
    EXPECT_EQ(store.writesOnOwnerThread(), 0);
    WaitingStore fresh(folder);
    EXPECT_EQ(fresh.load(QStringLiteral("10001"), QStringLiteral("settle")), content(c.changes));
    EXPECT_EQ(fresh.load(QStringLiteral("10001"), QStringLiteral("pending")), content(-c.changes));
  }
  // Changes the store still holds at its end are written then.
  {
    WaitingStore ending(folder);
    ASSERT_TRUE(ending.save(QStringLiteral("10001"), QStringLiteral("settle"), content(7)));
  }
  EXPECT_EQ(WaitingStore(folder).load(QStringLiteral("10001"), QStringLiteral("settle")), content(7));
}

TEST(WaitingStoreTest, AUserNumberThatCannotNameAFolderKeepsNothing) {
  QTemporaryDir dir;
  WaitingStore store(dir.filePath(QStringLiteral("waiting")));
  for (const QString& user : {QString(), QStringLiteral(".."), QStringLiteral("../10001"),
                              QStringLiteral("a/b"), QStringLiteral("10001\n"), QString(65, QChar(u'1'))}) {
    EXPECT_TRUE(store.pathFor(user, QStringLiteral("settle")).isEmpty()) << user.toStdString();
    EXPECT_FALSE(store.save(user, QStringLiteral("settle"), kSome)) << user.toStdString();
  }
  EXPECT_TRUE(filesUnder(dir.path()).isEmpty()) << filesUnder(dir.path()).join(' ').toStdString();
}

QDateTime at(int h, int m) { return QDateTime(QDate(2026, 3, 5), QTime(h, m)); }

// One run of the program's settle service over a store folder, for the signed-in `user`.
struct ProgramRun {
  ProgramRun(const QString& folder, const QString& prefs, QString user)
      : store(folder),
        storage(prefs),
        settings(&storage, &clock),
        service(&settings, &clock),
        user(std::move(user)) {
    storage.initSync();
    settings.load();
    service.setStore(&store);
    service.currentUser = [this] { return this->user; };
    service.submit = [this](SettleDraft draft) -> Task<QString> {
      if (duringSubmit) duringSubmit();
      sent << draft;
      co_return QStringLiteral("d1");
    };
    service.onUnanswered = [this](SettleDraft draft) { handed << draft; };
  }

  ManualClock clock{at(9, 5)};
  WaitingStore store;
  StorageService storage;
  DesktopSettings settings;
  SilentSettleService service;
  QString user;
  std::function<void()> duringSubmit;
  QList<SettleDraft> sent;
  QList<SettleDraft> handed;
};

// The program ends at a point of a save (the store's folder as it was then is taken up by the
// next run); the next run takes up what was waiting for its user: the texts not sent yet go out
// once, a batch that was on its way is handed on (it may be in the diary), nothing is sent for
// another user and nothing twice.
TEST(WaitingStoreTest, TheSettleQueueIsTakenUpAfterTheProgramEndedAtAnyPoint) {
  QTemporaryDir dir;
  const QString live = dir.filePath(QStringLiteral("live"));
  const QString prefs = dir.filePath(QStringLiteral("prefs.json"));
  const QStringList texts{QStringLiteral("清晨的地铁上读完了一篇关于耐心的长文"),
                          QStringLiteral("下午和设计组讨论了新版首页的配色方案"),
                          QStringLiteral("晚饭后沿着河边散步四十分钟很舒服")};
  QMap<QString, QString> snapshots;  // point → folder
  WaitingStore* liveStore = nullptr;
  // The program ends once the change made last is on disk.
  auto snapshot = [&](const QString& point) {
    if (liveStore) liveStore->flush();
    const QString to = dir.filePath(QStringLiteral("at-") + point);
    copyTree(live, to);
    snapshots[point] = to;
  };
  {
    ProgramRun first(live, prefs, QStringLiteral("10001"));
    liveStore = &first.store;
    first.service.userChanged();
    for (const QString& t : texts) {
      ASSERT_TRUE(first.service.offer(t, QStringLiteral("Code.exe")));
      first.clock.advance(std::chrono::minutes(1));
    }
    snapshot(QStringLiteral("copied"));
    first.duringSubmit = [&] { snapshot(QStringLiteral("sending")); };
    waitFor(first.service.flush());
    ASSERT_EQ(first.sent.size(), 1);
    snapshot(QStringLiteral("answered"));
    liveStore = nullptr;
  }

  struct Case {
    const char* point;
    const char* user;
    int sent;    // batches sent at the next start
    int handed;  // batches handed to the user to decide
  } cases[] = {
      {"copied", "10001", 1, 0}, {"sending", "10001", 0, 1}, {"answered", "10001", 0, 0},
      {"copied", "10002", 0, 0}, {"sending", "10002", 0, 0}, {"answered", "10002", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.point) + " for " + c.user);
    const QString folder =
        dir.filePath(QStringLiteral("run-") + QLatin1String(c.point) + QLatin1String(c.user));
    copyTree(snapshots.value(QString::fromLatin1(c.point)), folder);
    const QByteArray othersFile = readAll(QDir(folder).filePath(QStringLiteral("10001/settle.json")));
    ProgramRun next(folder, prefs, QString::fromLatin1(c.user));
    next.service.userChanged();
    ASSERT_EQ(next.sent.size(), c.sent);
    ASSERT_EQ(next.handed.size(), c.handed);
    for (const SettleDraft& d : next.sent + next.handed) {
      EXPECT_EQ(d.user, QStringLiteral("10001"));
      EXPECT_EQ(d.count, 3);
      for (const QString& t : texts) EXPECT_TRUE(d.content.contains(t)) << t.toStdString();
    }
    EXPECT_EQ(next.service.queueCount(), 0);
    next.store.flush();  // that run ends: what it changed is on disk
    if (QLatin1String(c.user) != QLatin1String("10001")) {
      EXPECT_EQ(readAll(QDir(folder).filePath(QStringLiteral("10001/settle.json"))), othersFile)
          << "another user's file was changed";
      continue;
    }
    // Taken up once: a third start finds nothing more to send or hand on.
    ProgramRun third(folder, prefs, QString::fromLatin1(c.user));
    third.service.userChanged();
    EXPECT_TRUE(third.sent.isEmpty());
    EXPECT_TRUE(third.handed.isEmpty());
  }
}

// A sign-out puts the user's waiting texts away rather than dropping them: they come back, and
// go out, when that user signs in again; the account signed in meanwhile never sees them.
TEST(WaitingStoreTest, WaitingTextsWaitForTheirUsersNextSignIn) {
  QTemporaryDir dir;
  ProgramRun run(dir.filePath(QStringLiteral("waiting")), dir.filePath(QStringLiteral("prefs.json")),
                 QStringLiteral("10001"));
  run.service.userChanged();
  ASSERT_TRUE(run.service.offer(QStringLiteral("给妈妈打电话聊到老家院子里的柿子树"), QString()));
  ASSERT_TRUE(run.service.offer(QStringLiteral("整理书架时翻出大学时写的诗很真诚"), QString()));
  run.user = QStringLiteral("10002");
  run.service.userChanged();
  EXPECT_EQ(run.service.queueCount(), 0);
  waitFor(run.service.flush());
  EXPECT_TRUE(run.sent.isEmpty());
  run.user.clear();
  run.service.userChanged();
  run.user = QStringLiteral("10001");
  run.service.userChanged();
  ASSERT_EQ(run.sent.size(), 1);
  EXPECT_EQ(run.sent[0].user, QStringLiteral("10001"));
  EXPECT_EQ(run.sent[0].count, 2);
  EXPECT_TRUE(run.store.load(QStringLiteral("10001"), QStringLiteral("settle")).isEmpty());
}

}  // namespace
