#include "core/storage/storage_service.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QLoggingCategory>
#include <QMutex>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimer>

#include "core/async/signal.h"

#include <cstdlib>

namespace halvo {

Q_LOGGING_CATEGORY(lcStorage, "halvo.storage")

QBasicMutex StorageService::liveStoresMutex;

QString StorageService::defaultFilePath() {
  QString base;
#ifdef Q_OS_WIN
  // The roaming folder, so preferences follow a roaming profile.
  base = qEnvironmentVariable("APPDATA");
#endif
  if (base.isEmpty()) base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  if (base.isEmpty()) base = QDir::homePath();
  return QDir(base).filePath(
      QStringLiteral("%1/%2/%3")
          .arg(QLatin1String(kCompanyName), QLatin1String(kProductName), QLatin1String(kFileName)));
}

StorageService::StorageService(QObject* parent) : StorageService(defaultFilePath(), parent) {}

StorageService::StorageService(const QString& filePath, QObject* parent)
    : QObject(parent), filePath_(filePath), pool_(std::make_unique<QThreadPool>()) {
  pool_->setMaxThreadCount(1);
  // The entry keeps the store for the life of the process and may never destroy it: write
  // what is pending when the application quits, too, and when the process ends without the
  // event loop announcing it (a quit before the loop ever ran).
  if (QCoreApplication::instance())
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &StorageService::finalFlush);
  const QMutexLocker lock(&liveStoresMutex);
  static const bool registered = std::atexit(&StorageService::flushLiveStores) == 0;
  if (!registered) qCWarning(lcStorage) << "cannot flush the preferences at process exit";
  liveStores().push_back(this);
}

StorageService::~StorageService() {
  {
    const QMutexLocker lock(&liveStoresMutex);
    std::erase(liveStores(), this);
  }
  flushNow();
}

std::vector<StorageService*>& StorageService::liveStores() {
  static auto* stores = new std::vector<StorageService*>();  // never destroyed: read at exit
  return *stores;
}

void StorageService::flushLiveStores() {
  // Flushing resumes awaiters, which may make or drop stores: not under the lock.
  QList<QPointer<StorageService>> stores;
  {
    const QMutexLocker lock(&liveStoresMutex);
    for (StorageService* store : liveStores()) stores.append(store);
  }
  for (const auto& store : stores) {
    if (store) store->finalFlush();
  }
}

void StorageService::finalFlush() {
  quitting_ = true;
  flushNow();
}

Task<> StorageService::init() {
  initSync();
  co_return;
}

void StorageService::initSync() {
  values_ = QJsonObject();
  setAsidePath_.clear();
  writable_ = true;
  loaded_ = true;

  QFile file(filePath_);
  if (!file.exists()) return;
  QByteArray bytes;
  if (file.open(QIODevice::ReadOnly)) {
    bytes = file.readAll();
    file.close();
  } else {
    // Unreadable now is not the same as bad: leave it alone and do not overwrite it either.
    qCWarning(lcStorage) << "preferences file cannot be read:" << file.errorString();
    writable_ = false;
    return;
  }
  if (bytes.trimmed().isEmpty()) return;

  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
  if (error.error == QJsonParseError::NoError && doc.isObject()) {
    values_ = doc.object();
    return;
  }

  const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
  const QString aside = filePath_ + QStringLiteral(".bad-") + stamp;
  if (QFile::rename(filePath_, aside)) {
    setAsidePath_ = aside;
    qCWarning(lcStorage) << "preferences file could not be decoded; kept aside as" << aside;
  } else {
    writable_ = false;
    qCWarning(lcStorage) << "preferences file could not be decoded nor moved aside; not writing it";
  }
}

QString StorageService::getString(const QString& key, const QString& fallback) const {
  const QJsonValue v = values_.value(key);
  return v.isString() ? v.toString() : fallback;
}

bool StorageService::getBool(const QString& key, bool fallback) const {
  const QJsonValue v = values_.value(key);
  return v.isBool() ? v.toBool() : fallback;
}

qint64 StorageService::getInt(const QString& key) const {
  const QJsonValue v = values_.value(key);
  if (!v.isDouble()) return 0;
  return v.toInteger(static_cast<qint64>(v.toDouble()));
}

std::optional<QJsonObject> StorageService::getJson(const QString& key) const {
  const QString text = getString(key);
  if (text.isEmpty()) return std::nullopt;
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
  if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
  return doc.object();
}

bool StorageService::containsKey(const QString& key) const { return values_.contains(key); }

QStringList StorageService::keys() const { return values_.keys(); }

Task<bool> StorageService::setString(const QString& key, const QString& value) {
  values_.insert(key, value);
  return commit();
}

Task<bool> StorageService::setBool(const QString& key, bool value) {
  values_.insert(key, value);
  return commit();
}

Task<bool> StorageService::setInt(const QString& key, qint64 value) {
  values_.insert(key, QJsonValue(value));
  return commit();
}

Task<bool> StorageService::setJson(const QString& key, const QJsonObject& map) {
  values_.insert(key, QString::fromUtf8(QJsonDocument(map).toJson(QJsonDocument::Compact)));
  return commit();
}

Task<bool> StorageService::remove(const QString& key) {
  values_.remove(key);
  return commit();
}

Task<bool> StorageService::commit() {
  ++generation_;
  scheduleWrite();
  return waitForGeneration(generation_);
}

Task<bool> StorageService::flush() { return waitForGeneration(generation_); }

Task<bool> StorageService::waitForGeneration(quint64 generation) {
  if (!writable_) co_return false;
  while (writtenGeneration_ < generation) {
    co_await awaitSignal(this, &StorageService::writeFinished);
  }
  co_return lastWriteOk_;
}

void StorageService::scheduleWrite() {
  if (!writable_) {
    emit writeFailed(QStringLiteral("the preferences file is not writable"));
    return;
  }
  if (quitting_) {
    // The event loop has ended: no timer or queued completion would ever run. A flush in
    // progress takes this change along.
    if (!flushing_) flushNow();
    return;
  }
  if (writeScheduled_) return;
  writeScheduled_ = true;
  // Coalesce a burst of writes from one turn of the event loop into one file write.
  QTimer::singleShot(0, this, [this] {
    writeScheduled_ = false;
    if (!writeInFlight_) startWrite();
  });
}

QByteArray StorageService::serialized() const {
  return QJsonDocument(values_).toJson(QJsonDocument::Indented);
}

void StorageService::startWrite() {
  if (writtenGeneration_ >= generation_) return;
  writeInFlight_ = true;
  const quint64 generation = generation_;
  const QByteArray bytes = serialized();
  const QString path = filePath_;
  pool_->start([this, generation, bytes, path, before = beforeWrite_] {
    if (before) before();
    QString error;
    const bool ok = writeFile(path, bytes, &error);
    // Queued to the store's thread; the destructor waits for this pool, so `this` is alive.
    QMetaObject::invokeMethod(
        this, [this, generation, ok, error] { onWriteDone(generation, ok, error); }, Qt::QueuedConnection);
  });
}

void StorageService::onWriteDone(quint64 generation, bool ok, const QString& error) {
  writeInFlight_ = false;
  if (generation > writtenGeneration_) {
    writtenGeneration_ = generation;
    lastWriteOk_ = ok;
  }
  if (!ok) {
    qCWarning(lcStorage) << "preferences write failed:" << error;
    emit writeFailed(error);
  }
  emit writeFinished(generation, ok);
  // While flushing, the flush writes what the resumed awaiters changed, on this thread: a
  // background write started now could land after it with older contents.
  if (!flushing_ && !quitting_ && writtenGeneration_ < generation_ && !writeScheduled_) startWrite();
}

bool StorageService::writeFile(const QString& path, const QByteArray& bytes, QString* error) {
  const QFileInfo info(path);
  if (!QDir().mkpath(info.absolutePath())) {
    *error = QStringLiteral("cannot create folder ") + info.absolutePath();
    return false;
  }
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) {
    *error = file.errorString();
    return false;
  }
  if (file.write(bytes) != bytes.size()) {
    *error = file.errorString();
    file.cancelWriting();
    return false;
  }
  if (!file.commit()) {
    *error = file.errorString();
    return false;
  }
  return true;
}

bool StorageService::flushNow() {
  if (flushing_) return lastWriteOk_;  // re-entered by an awaiter it resumed: the loop below goes on
  flushing_ = true;
  pool_->waitForDone();
  // A finished background write may still have its completion queued; account for it here.
  QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
  bool ok = writable_;
  if (loaded_ && writable_) {
    // Finishing a write resumes whoever awaited it, and they may change more (the removals of a
    // sign-out come one after the other): write until nothing is pending.
    while (writtenGeneration_ < generation_) {
      const quint64 generation = generation_;
      QString error;
      const bool written = writeFile(filePath_, serialized(), &error);
      onWriteDone(generation, written, error);
    }
    ok = lastWriteOk_;
  }
  flushing_ = false;
  return ok;
}

}  // namespace halvo
