#include "host/linux/single_instance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QStandardPaths>
#include <cerrno>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace halvo::host {

namespace {
constexpr int kWakeTimeoutMs = 2000;
constexpr int kHeld = -1;        // another copy holds the lock
constexpr int kCannotLock = -2;  // no lock can be made in this folder

// One try at the lock on the file at `path`: the descriptor holding it, or kHeld / kCannotLock.
// The kernel's lock on an open file, not a lock file's contents: nothing is written, so taking
// it never waits for the disk (a lock file written and flushed did, where the runtime folder is
// on a disk), and a copy that crashed holds nothing.
int tryLockOnce(const QByteArray& path) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return kCannotLock;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      ::close(fd);
      return error == EWOULDBLOCK ? kHeld : kCannotLock;
    }
    // A copy letting go may remove the file after it was opened here (one that kept a lock file
    // of Qt's does): the lock counts only on the file that is at the path now.
    struct stat locked {};
    struct stat atPath {};
    if (::fstat(fd, &locked) == 0 && ::stat(path.constData(), &atPath) == 0 &&
        locked.st_dev == atPath.st_dev && locked.st_ino == atPath.st_ino)
      return fd;
    ::close(fd);
  }
  return kHeld;
}

// Whether `folder` is this user's and nobody else may enter it: a folder (or this user's own link
// to one) owned by this user with no rights for group or others. A folder or link of another
// user's is never taken, whatever it leads to.
bool ownerOnlyFolder(const QString& folder) {
  if (folder.isEmpty() || !QDir::isAbsolutePath(folder)) return false;
  const QByteArray path = QFile::encodeName(folder);
  const uid_t self = ::geteuid();
  struct stat st {};
  if (::lstat(path.constData(), &st) != 0 || st.st_uid != self) return false;
  if (S_ISLNK(st.st_mode) && (::stat(path.constData(), &st) != 0 || st.st_uid != self)) return false;
  return S_ISDIR(st.st_mode) && (st.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

// `folder` made if missing (mode 0700) and closed to others if it is this user's; empty when it
// cannot be a folder only this user can enter.
QString ownerOnlyFolderAt(const QString& folder) {
  if (folder.isEmpty() || !QDir::isAbsolutePath(folder)) return {};
  const QByteArray path = QFile::encodeName(folder);
  struct stat st {};
  if (::lstat(path.constData(), &st) != 0) {
    const QFileInfo info(folder);
    if (!QDir().mkpath(info.absolutePath())) return {};
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) return {};
  } else if (S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
    ::chmod(path.constData(), 0700);  // our own folder, left open by something else
  }
  return ownerOnlyFolder(folder) ? folder : QString();
}

// Tries until the lock comes free or `waitMs` have passed.
int tryLock(const QByteArray& path, int waitMs) {
  const QDeadlineTimer deadline(waitMs);
  for (;;) {
    const int got = tryLockOnce(path);
    if (got != kHeld || deadline.hasExpired()) return got;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}
}  // namespace

QString SingleInstance::defaultFolder() {
  // The runtime folder, when there is one and it is this user's alone; never the shared
  // temporary folder, where another user could hold the lock and answer on the socket.
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (ownerOnlyFolder(runtime)) return runtime;
  // Else a folder of the program's own in this user's cache folder.
  QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
  if (!QDir::isAbsolutePath(cache)) cache = QDir::homePath() + QStringLiteral("/.cache");
  return ownerOnlyFolderAt(cache + QStringLiteral("/HalvoSpace/run"));
}

std::unique_ptr<SingleInstance> SingleInstance::acquire(const QString& folder, Refusal* refusal) {
  Refusal ignored = Refusal::None;
  Refusal& why = refusal ? *refusal : ignored;
  why = Refusal::None;
  // Only a folder nobody else can enter: elsewhere another user could take the lock first or
  // answer on the socket.
  if (!ownerOnlyFolder(folder)) {
    why = Refusal::NoLock;
    return nullptr;
  }
  const QString base = folder + QLatin1Char('/') + QString::fromUtf8(kSingleInstanceKey);
  const QByteArray lockPath = QFile::encodeName(base + QStringLiteral(".lock"));
  const auto running = [&base](int held) {
    return std::unique_ptr<SingleInstance>(new SingleInstance(base + QStringLiteral(".sock"), held));
  };
  // The kernel lets go of a crashed copy's lock with its process.
  const int lock = tryLock(lockPath, 0);
  if (lock >= 0) return running(lock);
  // No lock can be made here at all: running anyway could put a second copy beside the first,
  // both watching one account and writing the same files.
  if (lock == kCannotLock) {
    why = Refusal::NoLock;
    return nullptr;
  }
  QLocalSocket socket;
  socket.connectToServer(base + QStringLiteral(".sock"));
  if (socket.waitForConnected(kWakeTimeoutMs)) {
    socket.write("wake\n");
    socket.waitForBytesWritten(kWakeTimeoutMs);
    socket.disconnectFromServer();
    why = Refusal::AnotherCopy;
    return nullptr;
  }
  // Nobody answers: the copy that holds the lock is ending (a process whose last threads are
  // still closing its files keeps its lock a moment after it stopped listening). Once its lock
  // is free or stale this start runs; ending silently here would leave the user with nothing.
  const int freed = tryLock(lockPath, kWakeTimeoutMs);
  if (freed >= 0) return running(freed);
  why = freed == kCannotLock ? Refusal::NoLock : Refusal::AnotherCopy;
  return nullptr;
}

SingleInstance::SingleInstance(QString socketPath, int lock)
    : socketPath_(std::move(socketPath)), lock_(lock) {
  connect(&server_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* peer = server_.nextPendingConnection()) {
      // The connection is the message; what it carries is not read.
      connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
      peer->disconnectFromServer();
      emit secondInstance();
    }
  });
}

SingleInstance::~SingleInstance() {
  // The file stays: removing it could let a start that opened it lock a file no longer there.
  if (lock_ >= 0) ::close(lock_);
}

bool SingleInstance::listen() {
  if (lock_ < 0) return false;
  // We hold the lock, so a socket file left here belongs to a copy that is gone.
  QLocalServer::removeServer(socketPath_);
  // Only this user may wake this copy: the folder (checked when the lock was taken) is one only
  // this user can enter, so the socket needs no private folder of the toolkit's around it.
  server_.setSocketOptions(QLocalServer::NoOptions);
  return server_.listen(socketPath_);
}

}  // namespace halvo::host
