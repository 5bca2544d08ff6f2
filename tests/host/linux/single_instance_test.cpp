#include "host/linux/single_instance.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Both copies share one private runtime folder, as two starts by one user do.
QProcessEnvironment environmentWith(const QTemporaryDir& runtime, const QString& altRenderer = {}) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("XDG_RUNTIME_DIR", runtime.path());
  if (altRenderer.isNull()) {
    env.remove("HALVO_ALT_RENDERER");
  } else {
    env.insert("HALVO_ALT_RENDERER", altRenderer);
  }
  return env;
}

// The bytes this process has handed to write calls so far (/proc/self/io).
long long bytesWritten() {
  std::ifstream io("/proc/self/io");
  std::string key;
  long long value = -1;
  while (io >> key >> value)
    if (key == "wchar:") return value;
  return -1;
}

bool waitForLine(QProcess& process, const QByteArray& line, QByteArray* seen) {
  for (int i = 0; i < 100 && !seen->contains(line); ++i) {
    process.waitForReadyRead(100);
    *seen += process.readAllStandardOutput();
  }
  return seen->contains(line);
}

TEST(SingleInstance, SecondStartWakesTheFirstAndEnds) {
  QTemporaryDir runtime;
  ASSERT_TRUE(runtime.isValid());
  QFile::setPermissions(runtime.path(),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

  QProcess first;
  first.setProcessEnvironment(environmentWith(runtime, "1x"));
  first.start(FAKE_DESK_PATH, {});
  QByteArray firstOut;
  ASSERT_TRUE(waitForLine(first, "ready option3=2", &firstOut)) << firstOut.constData();

  QProcess second;
  second.setProcessEnvironment(environmentWith(runtime));
  second.start(FAKE_DESK_PATH, {});
  ASSERT_TRUE(second.waitForFinished(10000));
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);
  // The second copy never got as far as making an engine.
  EXPECT_FALSE(second.readAllStandardOutput().contains("ready"));

  // The first was told, and its app answered by quitting it.
  EXPECT_TRUE(waitForLine(first, "event onSecondInstance", &firstOut)) << firstOut.constData();
  ASSERT_TRUE(first.waitForFinished(10000));
  EXPECT_EQ(first.exitCode(), 0);

  // With the first gone the next start runs by itself (the lock and socket are free again).
  QProcess third;
  third.setProcessEnvironment(environmentWith(runtime, "0"));
  third.start(FAKE_DESK_PATH, {});
  QByteArray thirdOut;
  EXPECT_TRUE(waitForLine(third, "ready option3=0", &thirdOut)) << thirdOut.constData();
  third.terminate();
  third.waitForFinished(5000);
}

// A copy that is ending has stopped answering but holds the lock a moment longer: the next start
// waits for the lock rather than ending with nothing to show. A copy that answers is woken and
// the start ends.
TEST(SingleInstance, AStartWaitsOutACopyThatIsEndingAndRuns) {
  QTemporaryDir runtime;
  ASSERT_TRUE(runtime.isValid());
  QLockFile held(runtime.filePath(QString::fromUtf8(halvo::host::kSingleInstanceKey) + QStringLiteral(".lock")));
  ASSERT_TRUE(held.tryLock(0));
  std::thread ending([&held] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    held.unlock();
  });
  std::unique_ptr<halvo::host::SingleInstance> instance = halvo::host::SingleInstance::acquire(runtime.path());
  ending.join();
  ASSERT_TRUE(instance) << "the start ended although the lock came free";
  EXPECT_TRUE(instance->listen());

  // While this one runs and answers, a further start is refused.
  EXPECT_FALSE(halvo::host::SingleInstance::acquire(runtime.path()));
}

// Taking the lock writes nothing, so a start never waits for the disk to take a lock file's
// contents (written and flushed, they cost a start 14 ms where the runtime folder lay on a
// disk); the lock still keeps a second start out.
TEST(SingleInstance, TakingTheLockWritesNothing) {
  QTemporaryDir runtime;
  ASSERT_TRUE(runtime.isValid());
  const long long before = bytesWritten();
  ASSERT_GE(before, 0);
  std::unique_ptr<halvo::host::SingleInstance> instance =
      halvo::host::SingleInstance::acquire(runtime.path());
  const long long after = bytesWritten();
  ASSERT_TRUE(instance);
  EXPECT_EQ(after - before, 0);
  EXPECT_TRUE(instance->listen());
  EXPECT_FALSE(halvo::host::SingleInstance::acquire(runtime.path()));
  // Let go, the lock is free for the next start at once.
  instance.reset();
  EXPECT_TRUE(halvo::host::SingleInstance::acquire(runtime.path()));
}

// Listening makes no folder of its own in the folder only this user can enter: the toolkit's
// private folder for the socket, made and removed, cost a start 6 ms where that folder lay on a
// disk.
TEST(SingleInstance, ListeningMakesNoFolder) {
  QTemporaryDir runtime;
  ASSERT_TRUE(runtime.isValid());
  std::unique_ptr<halvo::host::SingleInstance> instance = halvo::host::SingleInstance::acquire(runtime.path());
  ASSERT_TRUE(instance);

  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, QFile::encodeName(runtime.path()).constData(), IN_CREATE), 0);
  ASSERT_TRUE(instance->listen());
  int foldersMade = 0;
  alignas(inotify_event) char buffer[4096];
  for (ssize_t got; (got = read(watch, buffer, sizeof buffer)) > 0;)
    for (char* p = buffer; p < buffer + got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(p);
      if (event->mask & IN_ISDIR) ++foldersMade;
      p += sizeof(inotify_event) + event->len;
    }
  close(watch);
  EXPECT_EQ(foldersMade, 0);

  struct stat socket {};
  const QString path = runtime.filePath(QString::fromUtf8(halvo::host::kSingleInstanceKey) + QStringLiteral(".sock"));
  ASSERT_EQ(stat(QFile::encodeName(path).constData(), &socket), 0);
  EXPECT_TRUE(S_ISSOCK(socket.st_mode));
  QLocalSocket second;
  second.connectToServer(path);
  EXPECT_TRUE(second.waitForConnected(1000)) << second.errorString().toStdString();
}

// Sets an environment variable for the life of the object (unset for a null value).
class ScopedEnv {
public:
  ScopedEnv(const char* name, const QByteArray& value)
      : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
    if (value.isNull()) {
      qunsetenv(name);
    } else {
      qputenv(name, value);
    }
  }
  ~ScopedEnv() {
    if (had_) {
      qputenv(name_, old_);
    } else {
      qunsetenv(name_);
    }
  }

private:
  const char* name_;
  bool had_;
  QByteArray old_;
};

// Where the lock lives: only in a folder this user owns and nobody else may enter. Another
// user's folder or link (a runtime folder set up by someone else, a folder of theirs in the
// shared temporary folder) is never taken: whoever holds the lock there and answers on the
// socket would keep the program from starting. Without a runtime folder of this user's the
// lock goes to a folder made in the user's cache folder; with no folder, or a lock that cannot
// be opened, the start is refused rather than run beside another copy.
TEST(SingleInstance, TheLockLivesOnlyInAFolderOfThisUsersAlone) {
  constexpr uid_t kOtherUser = 4242;
  enum class Runtime { Missing, Own, OwnOpen, Foreign, ForeignLink };
  struct Case {
    const char* name;
    Runtime runtime;
    bool foreignCache = false;  // the cache folder's lock folder is another user's
    bool lockIsFolder = false;  // nothing can open the lock file
    bool runtimeUsed = false;   // else the folder in the cache folder, when there may be one
    bool runs = true;
  };
  const Case cases[] = {
      {"no runtime folder", Runtime::Missing},
      {"own runtime folder", Runtime::Own, false, false, true},
      {"runtime folder open to others", Runtime::OwnOpen},
      {"another user's runtime folder", Runtime::Foreign},
      {"another user's link to a folder", Runtime::ForeignLink},
      {"another user's folder in the cache folder", Runtime::Missing, true, false, false, false},
      {"a lock that cannot be opened", Runtime::Own, false, true, true, false},
  };
  const bool root = geteuid() == 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool foreign = c.runtime == Runtime::Foreign || c.runtime == Runtime::ForeignLink || c.foreignCache;
    if (foreign && !root) {
      std::printf("skipped \"%s\": only root can give a folder to another user\n", c.name);
      continue;
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString runtime = dir.filePath(QStringLiteral("run"));
    const QString cache = dir.filePath(QStringLiteral("cache"));
    const QString cacheLockFolder = cache + QStringLiteral("/HalvoSpace/run");
    const QByteArray rt = QFile::encodeName(runtime);
    switch (c.runtime) {
      case Runtime::Missing:
        break;
      case Runtime::Own:
        ASSERT_EQ(mkdir(rt.constData(), 0700), 0);
        break;
      case Runtime::OwnOpen:
        ASSERT_EQ(mkdir(rt.constData(), 0700), 0);
        ASSERT_EQ(chmod(rt.constData(), 0777), 0);
        break;
      case Runtime::Foreign:
        ASSERT_EQ(mkdir(rt.constData(), 0700), 0);
        ASSERT_EQ(chown(rt.constData(), kOtherUser, kOtherUser), 0);
        break;
      case Runtime::ForeignLink: {
        const QByteArray target = QFile::encodeName(dir.filePath(QStringLiteral("theirs")));
        ASSERT_EQ(mkdir(target.constData(), 0700), 0);
        ASSERT_EQ(symlink(target.constData(), rt.constData()), 0);
        ASSERT_EQ(lchown(rt.constData(), kOtherUser, kOtherUser), 0);
        break;
      }
    }
    if (c.foreignCache) {
      ASSERT_TRUE(QDir().mkpath(cacheLockFolder));
      ASSERT_EQ(chmod(QFile::encodeName(cacheLockFolder).constData(), 0700), 0);
      ASSERT_EQ(chown(QFile::encodeName(cacheLockFolder).constData(), kOtherUser, kOtherUser), 0);
    }
    ScopedEnv runtimeEnv("XDG_RUNTIME_DIR", c.runtime == Runtime::Missing ? QByteArray() : rt);
    ScopedEnv cacheEnv("XDG_CACHE_HOME", QFile::encodeName(cache));

    const QString folder = halvo::host::SingleInstance::defaultFolder();
    if (c.runs || c.lockIsFolder) {
      EXPECT_EQ(folder.toStdString(), (c.runtimeUsed ? runtime : cacheLockFolder).toStdString());
      struct stat st {};
      ASSERT_EQ(stat(QFile::encodeName(folder).constData(), &st), 0);
      EXPECT_EQ(st.st_uid, geteuid());
      EXPECT_EQ(st.st_mode & 0777, 0700u) << std::oct << st.st_mode;
    } else {
      EXPECT_TRUE(folder.isEmpty()) << folder.toStdString();
    }
    if (c.lockIsFolder)
      ASSERT_TRUE(QDir(folder).mkdir(QString::fromUtf8(halvo::host::kSingleInstanceKey) + QStringLiteral(".lock")));

    halvo::host::SingleInstance::Refusal refusal = halvo::host::SingleInstance::Refusal::None;
    std::unique_ptr<halvo::host::SingleInstance> instance =
        halvo::host::SingleInstance::acquire(folder, &refusal);
    EXPECT_EQ(bool(instance), c.runs);
    EXPECT_EQ(refusal, c.runs ? halvo::host::SingleInstance::Refusal::None
                              : halvo::host::SingleInstance::Refusal::NoLock);
    if (instance) {
      // The lock keeps a second start out of the same folder: it wakes this one and ends.
      ASSERT_TRUE(instance->listen());
      EXPECT_FALSE(halvo::host::SingleInstance::acquire(folder, &refusal));
      EXPECT_EQ(refusal, halvo::host::SingleInstance::Refusal::AnotherCopy);
    }
  }
}

// Another local user's copy holding the lock and listening in the shared temporary folder (where
// a start without a runtime folder of its own used to go): the program starts all the same, and
// that copy never hears of it.
TEST(SingleInstance, AnotherUsersCopyInTheSharedTemporaryFolderNeitherStopsNorHearsAStart) {
  QTemporaryDir shared;
  QTemporaryDir home;
  ASSERT_TRUE(shared.isValid() && home.isValid());
  ASSERT_EQ(chmod(QFile::encodeName(shared.path()).constData(), 01777), 0);
  // The other user also has the folder there that the toolkit would make for this user's
  // runtime files when there is no runtime folder ("runtime-<user>").
  if (geteuid() == 0) {
    const QByteArray theirRuntime = QFile::encodeName(shared.filePath(QStringLiteral("runtime-"))) + getpwuid(geteuid())->pw_name;
    ASSERT_EQ(mkdir(theirRuntime.constData(), 0700), 0);
    ASSERT_EQ(chown(theirRuntime.constData(), 4242, 4242), 0);
  }
  const QString base = shared.filePath(QString::fromUtf8(halvo::host::kSingleInstanceKey));
  const int held = open(QFile::encodeName(base + QStringLiteral(".lock")).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
  QLocalServer theirs;
  ASSERT_TRUE(theirs.listen(base + QStringLiteral(".sock")));

  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove("XDG_RUNTIME_DIR");
  env.insert("TMPDIR", shared.path());
  env.insert("HOME", home.path());
  env.insert("XDG_CACHE_HOME", home.filePath(QStringLiteral("cache")));
  env.insert("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")));
  env.insert("XDG_DATA_HOME", home.filePath(QStringLiteral("data")));
  env.insert("HALVO_ALT_RENDERER", "1x");
  QProcess start;
  start.setProcessEnvironment(env);
  start.start(FAKE_DESK_PATH, {});
  QByteArray out;
  EXPECT_TRUE(waitForLine(start, "ready", &out)) << "the start ended: " << out.constData()
                                                 << start.readAllStandardError().constData();
  EXPECT_FALSE(theirs.waitForNewConnection(100)) << "the other user's copy was woken";
  start.kill();
  start.waitForFinished(5000);
  close(held);
}

// A start that cannot take the lock does not run beside the copy that may be running: it ends
// at once, before it touches the display, and says why.
TEST(SingleInstance, AStartThatCannotTakeTheLockEndsWithAMessage) {
  QTemporaryDir runtime;
  ASSERT_TRUE(runtime.isValid());
  ASSERT_TRUE(QDir(runtime.path()).mkdir(QString::fromUtf8(halvo::host::kSingleInstanceKey) + QStringLiteral(".lock")));
  QProcess start;
  start.setProcessEnvironment(environmentWith(runtime));
  start.start(FAKE_DESK_PATH, {});
  ASSERT_TRUE(start.waitForFinished(10000));
  EXPECT_EQ(start.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(start.exitCode(), 1);
  EXPECT_FALSE(start.readAllStandardOutput().contains("ready"));
  EXPECT_TRUE(start.readAllStandardError().contains("not starting"));
}

}  // namespace
