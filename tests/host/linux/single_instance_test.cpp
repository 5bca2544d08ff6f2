#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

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

}  // namespace
