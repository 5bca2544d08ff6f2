// The app module's one store of small persistent values (user number, cached profile, consent,
// appearance, desktop settings, page caches). Everything lives in memory once loaded, so reads
// are synchronous and see every write at once; the file on disk follows in the background.
//
// The file is one JSON object written atomically (QSaveFile), so a crash mid-write leaves the
// previous file intact. A file that cannot be decoded is moved aside rather than overwritten by
// the next save: whatever it held can still be recovered by hand.
#pragma once

#include <QJsonObject>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <memory>
#include <optional>
#include <vector>

#include "core/async/task.h"

namespace halvo {

class StorageService : public QObject {
  Q_OBJECT

public:
  // The folder lies in the user's roaming application-data folder under the company and product
  // names that the host program's version information carries.
  static constexpr const char* kCompanyName = "HalvoSpace";
  static constexpr const char* kProductName = "halvo_desk";
  static constexpr const char* kFileName = "preferences.json";
  static QString defaultFilePath();

  explicit StorageService(QObject* parent = nullptr);
  explicit StorageService(const QString& filePath, QObject* parent = nullptr);
  ~StorageService() override;  // flushes pending writes

  // Loads the file. Must complete before any other operation. A missing file is an empty
  // store; an undecodable one is set aside (see setAsidePath()) and the store starts empty.
  Task<> init();
  void initSync();  // the same, for callers outside a coroutine
  bool isLoaded() const { return loaded_; }

  QString getString(const QString& key, const QString& fallback = QString()) const;
  bool getBool(const QString& key, bool fallback = false) const;
  qint64 getInt(const QString& key) const;
  // The stored text decoded as a JSON object; none when absent, empty, not JSON or not an object.
  std::optional<QJsonObject> getJson(const QString& key) const;
  bool containsKey(const QString& key) const;
  QStringList keys() const;

  // Every write is visible to the next read at once. The returned task completes when the
  // change has reached the disk and yields whether it did; callers need not await it.
  Task<bool> setString(const QString& key, const QString& value);
  Task<bool> setBool(const QString& key, bool value);
  Task<bool> setInt(const QString& key, qint64 value);
  Task<bool> setJson(const QString& key, const QJsonObject& map);
  Task<bool> remove(const QString& key);

  // Waits until everything written so far is on disk (or failed); true when it is.
  Task<bool> flush();
  // Writes pending changes on the calling thread and waits for a write in flight; for exit.
  // Changes made by the coroutines this resumes are written too.
  bool flushNow();

  QString filePath() const { return filePath_; }
  // Runs on the writer's thread before each file write (tests hold the writes with it, to see
  // what waits for the disk). Set it before changes are made.
  void setBeforeEachWrite(std::function<void()> hook) { beforeWrite_ = std::move(hook); }
  // Where an undecodable file was moved by init(); empty when nothing was set aside.
  QString setAsidePath() const { return setAsidePath_; }

  // Writes a whole file atomically (QSaveFile), creating its folder; false with `error` set when
  // it failed, the old file then left as it was. Any thread.
  static bool writeFile(const QString& path, const QByteArray& bytes, QString* error);

signals:
  void writeFailed(const QString& reason);
  void writeFinished(quint64 generation, bool ok);  // internal progress of background writes

private:
  // From the end of the event loop on (or at process exit) every change is written at once.
  void finalFlush();
  static void flushLiveStores();  // at process exit
  static std::vector<StorageService*>& liveStores();
  static QBasicMutex liveStoresMutex;

  Task<bool> commit();
  Task<bool> waitForGeneration(quint64 generation);
  void scheduleWrite();
  void startWrite();
  void onWriteDone(quint64 generation, bool ok, const QString& error);
  QByteArray serialized() const;

  QString filePath_;
  QString setAsidePath_;
  QJsonObject values_;
  bool loaded_ = false;
  // Writing is refused when a bad file could not be moved aside, so it is never overwritten.
  bool writable_ = true;
  bool writeScheduled_ = false;
  bool writeInFlight_ = false;
  quint64 generation_ = 0;         // bumped by every change
  quint64 writtenGeneration_ = 0;  // last generation whose write finished
  bool lastWriteOk_ = true;
  // Set when the application quits: no event loop runs any more, so every later change is
  // written at once on the calling thread.
  bool quitting_ = false;
  bool flushing_ = false;              // inside flushNow(), which takes every change made meanwhile along
  std::unique_ptr<QThreadPool> pool_;  // one thread: writes reach the disk in order
  std::function<void()> beforeWrite_;
};

}  // namespace halvo
