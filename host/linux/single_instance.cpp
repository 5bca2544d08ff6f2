#include "host/linux/single_instance.h"

#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>

namespace halvo::host {

namespace {
constexpr int kWakeTimeoutMs = 2000;
}

QString SingleInstance::defaultFolder() {
  QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  return runtime.isEmpty() ? QDir::tempPath() : runtime;
}

std::unique_ptr<SingleInstance> SingleInstance::acquire(const QString& folder) {
  QDir().mkpath(folder);
  const QString base = folder + QLatin1Char('/') + QString::fromUtf8(kSingleInstanceKey);
  auto lock = std::make_unique<QLockFile>(base + QStringLiteral(".lock"));
  const auto running = [&base](std::unique_ptr<QLockFile> held) {
    return std::unique_ptr<SingleInstance>(new SingleInstance(base + QStringLiteral(".sock"), std::move(held)));
  };
  // A lock left by a crashed copy is taken over (QLockFile checks that its process is gone).
  if (lock->tryLock(0)) return running(std::move(lock));
  // No lock can be made here at all: run as the only instance rather than not at all.
  if (lock->error() != QLockFile::LockFailedError) return running(nullptr);
  QLocalSocket socket;
  socket.connectToServer(base + QStringLiteral(".sock"));
  if (socket.waitForConnected(kWakeTimeoutMs)) {
    socket.write("wake\n");
    socket.waitForBytesWritten(kWakeTimeoutMs);
    socket.disconnectFromServer();
    return nullptr;
  }
  // Nobody answers: the copy that holds the lock is ending (a process whose last threads are
  // still closing its files keeps its lock a moment after it stopped listening). Once its lock
  // is free or stale this start runs; ending silently here would leave the user with nothing.
  if (lock->tryLock(kWakeTimeoutMs)) return running(std::move(lock));
  return nullptr;
}

SingleInstance::SingleInstance(QString socketPath, std::unique_ptr<QLockFile> lock)
    : socketPath_(std::move(socketPath)), lock_(std::move(lock)) {
  connect(&server_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* peer = server_.nextPendingConnection()) {
      // The connection is the message; what it carries is not read.
      connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
      peer->disconnectFromServer();
      emit secondInstance();
    }
  });
}

bool SingleInstance::listen() {
  if (!lock_) return false;
  // We hold the lock, so a socket file left here belongs to a copy that is gone.
  QLocalServer::removeServer(socketPath_);
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  return server_.listen(socketPath_);
}

}  // namespace halvo::host
