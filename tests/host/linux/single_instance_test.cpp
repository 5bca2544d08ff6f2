#include "host/linux/single_instance.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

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

// Listening makes no folder of its own where the folder it listens in is this user's alone (the
// runtime folder): the toolkit's private folder for the socket, made and removed, cost a start
// 6 ms where that folder lay on a disk. Elsewhere the socket is still this user's alone.
TEST(SingleInstance, ListeningMakesNoFolderWhereOnlyThisUserCanEnterAndKeepsOthersOutElsewhere) {
  struct Case {
    QFileDevice::Permissions folder;
    bool ownerOnly;
  };
  const QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
  for (const Case& c : {Case{owner, true},
                        Case{owner | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                 QFileDevice::ExeOther | QFileDevice::WriteOther,
                             false}}) {
    SCOPED_TRACE(c.ownerOnly ? "owner-only folder" : "open folder");
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    ASSERT_TRUE(QFile::setPermissions(runtime.path(), c.folder));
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
    if (c.ownerOnly) EXPECT_EQ(foldersMade, 0);

    struct stat socket {};
    const QString path = runtime.filePath(QString::fromUtf8(halvo::host::kSingleInstanceKey) + QStringLiteral(".sock"));
    ASSERT_EQ(stat(QFile::encodeName(path).constData(), &socket), 0);
    EXPECT_TRUE(S_ISSOCK(socket.st_mode));
    if (!c.ownerOnly) EXPECT_EQ(socket.st_mode & (S_IRWXG | S_IRWXO), 0u) << std::oct << socket.st_mode;
    // Either way a second start reaches this one.
    QLocalSocket second;
    second.connectToServer(path);
    EXPECT_TRUE(second.waitForConnected(1000)) << second.errorString().toStdString();
  }
}

}  // namespace
