// Preferences survive a kill: a driver process writes generation after generation and is
// killed with SIGKILL at random moments, a few hundred times. After each kill the file must
// decode and hold one whole generation, the last one the driver saw on disk or the one it was
// writing, never a mix; and the store of the next start must read it without setting it aside.
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <optional>
#include <random>
#include <string>

#include "preferences_kill_keys.h"

extern char** environ;

namespace {

// One run of the driver with its standard output on a pipe.
class Driver {
public:
  Driver(const QString& file, qint64 first) {
    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    const std::string path = file.toStdString();
    const std::string firstText = std::to_string(first);
    char* argv[] = {const_cast<char*>(HALVO_KILL_DRIVER), const_cast<char*>(path.c_str()),
                    const_cast<char*>(firstText.c_str()), nullptr};
    if (posix_spawn(&pid_, HALVO_KILL_DRIVER, &actions, nullptr, argv, environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    out_ = fds[0];
  }
  ~Driver() {
    if (pid_ > 0) kill();
    if (out_ >= 0) close(out_);
  }
  bool started() const { return pid_ > 0; }

  // The next generation the driver reports on disk; none when it ends or says nothing for 20 s.
  std::optional<qint64> nextAck() {
    for (;;) {
      const auto newline = buffer_.find('\n');
      if (newline != std::string::npos) {
        const qint64 n = std::stoll(buffer_.substr(0, newline));
        buffer_.erase(0, newline + 1);
        return n;
      }
      if (!readMore(20000)) return std::nullopt;
    }
  }

  // Kills it with SIGKILL; true when it was still running, so the kill is what ended it.
  bool kill() {
    ::kill(pid_, SIGKILL);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  }

  // Every generation it reported before it died.
  std::optional<qint64> lastAckAfterDeath() {
    std::optional<qint64> last;
    while (readMore(0)) {
    }
    while (true) {
      const auto newline = buffer_.find('\n');
      if (newline == std::string::npos) break;
      last = std::stoll(buffer_.substr(0, newline));
      buffer_.erase(0, newline + 1);
    }
    return last;
  }

private:
  bool readMore(int timeoutMs) {
    pollfd p{out_, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0) return false;
    char chunk[256];
    const ssize_t n = read(out_, chunk, sizeof chunk);
    if (n <= 0) return false;
    buffer_.append(chunk, static_cast<size_t>(n));
    return true;
  }

  pid_t pid_ = -1;
  int out_ = -1;
  std::string buffer_;
};

std::optional<qint64> storedGeneration(const QString& file, std::string* why) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) {
    *why = "the file is gone";
    return std::nullopt;
  }
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &error);
  if (error.error != QJsonParseError::NoError || !doc.isObject()) {
    *why = "the file does not decode: " + error.errorString().toStdString();
    return std::nullopt;
  }
  const auto n = halvo::test::generationOf(doc.object());
  if (!n) *why = "the file mixes generations";
  return n;
}

TEST(PreferencesKillTest, EveryKillLeavesOneWholeGeneration) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString file = dir.filePath(QStringLiteral("preferences.json"));
  std::mt19937 random(20261214);  // fixed: the same kill plan every run
  std::optional<qint64> onDisk;   // the generation the last check found
  qint64 next = 1;

  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    Driver driver(file, next);
    ASSERT_TRUE(driver.started());
    // Let it confirm 0 to 3 generations, then kill it somewhere in the next 0 to 3 ms.
    std::optional<qint64> lastAck;
    const int acks = static_cast<int>(random() % 4);
    for (int i = 0; i < acks; ++i) {
      lastAck = driver.nextAck();
      ASSERT_TRUE(lastAck) << "the driver stopped writing";
    }
    usleep(static_cast<useconds_t>(random() % 3000));
    ASSERT_TRUE(driver.kill()) << "the driver ended before it was killed";
    if (auto later = driver.lastAckAfterDeath()) lastAck = later;

    std::string why;
    const auto stored = storedGeneration(file, &why);
    if (!stored && !onDisk && !lastAck && !QFile::exists(file)) continue;  // killed before any write
    ASSERT_TRUE(stored) << why;
    // Old or new: what was on disk before (or confirmed since), or the one being written.
    const qint64 old = lastAck.value_or(onDisk.value_or(0));
    EXPECT_TRUE(*stored == old || *stored == old + 1 || (!lastAck && *stored == next))
        << "found " << *stored << ", expected " << old << " or the next";
    onDisk = stored;
    next = *stored + 1;
  }
  // No file was ever set aside as undecodable.
  const QStringList aside = QDir(dir.path()).entryList({QStringLiteral("*.bad-*")}, QDir::Files);
  EXPECT_TRUE(aside.isEmpty()) << aside.join(QLatin1Char(' ')).toStdString();
}

}  // namespace
