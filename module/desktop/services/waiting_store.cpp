#include "desktop/services/waiting_store.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSaveFile>
#include <QThread>

#include <algorithm>
#include <cstdlib>
#include <set>

#include "core/platform/local_folders.h"

namespace halvo {

namespace {

constexpr qsizetype kMaxUserLength = 64;
// A file of this size is no list of copied texts of ours: it is not read into memory.
constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;

bool usableUser(const QString& user) {
  if (user.isEmpty() || user.size() > kMaxUserLength) return false;
  return std::all_of(user.begin(), user.end(), [](QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' ||
           c == u'-';
  });
}

bool usablePart(const QString& part) { return usableUser(part); }

// Keeps a file that could not be read under a name no later write uses.
void keepAside(const QString& path) {
  const QString aside = path + QStringLiteral(".bad-") + QString::number(QDateTime::currentMSecsSinceEpoch());
  if (QFile::rename(path, aside)) {
    qWarning("waiting: a stored file could not be read; kept aside");
  } else {
    qWarning("waiting: a stored file could not be read nor kept aside");
  }
}

// The live stores of the process: a process that ends through exit() (the display's connection
// lost ends it so) writes what they still hold before it goes.
std::mutex& liveMutex() {
  static std::mutex m;
  return m;
}
std::set<WaitingStore*>& liveStores() {
  static std::set<WaitingStore*> stores;
  return stores;
}
void flushLiveStores() {
  std::lock_guard<std::mutex> lock(liveMutex());
  for (WaitingStore* store : liveStores()) store->flush();
}

}  // namespace

WaitingStore::WaitingStore(QString folder, QObject* parent) : QObject(parent), folder_(std::move(folder)) {
  static const bool registered = [] {
    liveMutex();
    liveStores();
    return std::atexit(flushLiveStores) == 0;
  }();
  (void)registered;
  std::lock_guard<std::mutex> lock(liveMutex());
  liveStores().insert(this);
}

WaitingStore::~WaitingStore() {
  {
    std::lock_guard<std::mutex> lock(liveMutex());
    liveStores().erase(this);
  }
  flush();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (writer_.joinable()) writer_.join();
}

QString WaitingStore::defaultFolder() {
  return QDir(localProductFolder()).filePath(QStringLiteral("waiting"));
}

QString WaitingStore::pathFor(const QString& user, const QString& part) const {
  if (folder_.isEmpty() || !usableUser(user) || !usablePart(part)) return {};
  return QDir(folder_).filePath(user + QLatin1Char('/') + part + QStringLiteral(".json"));
}

const WaitingStore::Change* WaitingStore::waitingChange(const QString& path) const {
  const auto it = changes_.find(path);
  return it == changes_.end() ? nullptr : &it->second;
}

QJsonObject WaitingStore::load(const QString& user, const QString& part) const {
  const QString path = pathFor(user, part);
  if (path.isEmpty()) return {};
  {
    // A change not on disk yet is newer than the file (and the file may be under way).
    std::lock_guard<std::mutex> lock(mutex_);
    if (const Change* change = waitingChange(path)) return change->content;
  }
  return loadFile(user, path);
}

QJsonObject WaitingStore::loadFile(const QString& user, const QString& path) const {
  QFile file(path);
  if (!file.exists()) return {};
  if (file.size() > kMaxFileBytes || !file.open(QIODevice::ReadOnly)) {
    file.close();
    keepAside(path);
    return {};
  }
  const QByteArray bytes = file.readAll();
  file.close();
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
  if (error.error != QJsonParseError::NoError || !doc.isObject()) {
    keepAside(path);
    return {};
  }
  QJsonObject content = doc.object();
  // A file copied or moved into another user's folder is not that user's.
  if (content.value(QStringLiteral("user")).toString() != user) {
    qWarning("waiting: a stored file names another user; not taken");
    return {};
  }
  content.remove(QStringLiteral("user"));
  return content;
}

bool WaitingStore::save(const QString& user, const QString& part, const QJsonObject& content) {
  const QString path = pathFor(user, part);
  if (path.isEmpty()) return false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    changes_[path] = Change{user, content, ++serial_};
    if (!writer_.joinable()) writer_ = std::thread([this] { run(); });
  }
  // Everything the current pass of the event loop changes goes in one write per file.
  if (!handOverPosted_) {
    handOverPosted_ = true;
    QMetaObject::invokeMethod(this, &WaitingStore::handOver, Qt::QueuedConnection);
  }
  return true;
}

void WaitingStore::handOver() {
  handOverPosted_ = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    released_ = true;
  }
  wake_.notify_all();
}

void WaitingStore::flush() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (changes_.empty() && !writing_) return;
  released_ = true;
  wake_.notify_all();
  idle_.wait(lock, [this] { return changes_.empty() && !writing_; });
}

void WaitingStore::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || (released_ && !changes_.empty()); });
    if (changes_.empty()) {
      if (stopping_) return;
      continue;
    }
    released_ = false;
    writing_ = true;
    const std::map<QString, Change> batch = changes_;
    lock.unlock();
    for (const auto& [path, change] : batch) {
      if (!writeFile(path, change)) qWarning("waiting: a file of what waits could not be written");
      ++writes_;
      if (QThread::currentThread() == thread()) ++writesOnOwner_;
    }
    lock.lock();
    // What changed again meanwhile stays for the next write.
    for (const auto& [path, change] : batch) {
      const auto it = changes_.find(path);
      if (it != changes_.end() && it->second.serial == change.serial) changes_.erase(it);
    }
    // Changes made while this write ran are written once their own pass hands them over (or a
    // flush asks for them).
    writing_ = false;
    idle_.notify_all();
  }
}

bool WaitingStore::writeFile(const QString& path, const Change& change) const {
  if (change.content.isEmpty()) return !QFile::exists(path) || QFile::remove(path);
  const QString dir = QFileInfo(path).path();
  if (!QDir().mkpath(dir)) return false;
  const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
  QFile::setPermissions(folder_, ownerOnly);
  QFile::setPermissions(dir, ownerOnly);
  QJsonObject withUser = change.content;
  withUser.insert(QStringLiteral("user"), change.user);
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  const QByteArray bytes = QJsonDocument(withUser).toJson(QJsonDocument::Compact);
  if (file.write(bytes) != bytes.size()) {
    file.cancelWriting();
    return false;
  }
  // QSaveFile syncs the new file to the disk before it takes the old one's place.
  return file.commit();
}

bool WaitingStore::update(const QString& user, const QString& part,
                          const std::function<void(QJsonObject&)>& change) {
  if (pathFor(user, part).isEmpty()) return false;
  QJsonObject content = load(user, part);
  change(content);
  return save(user, part, content);
}

}  // namespace halvo
