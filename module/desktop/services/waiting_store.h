// What waits on this computer to be sent for a user (copied texts not yet settled, batches on
// their way, captures not yet confirmed), kept on disk as it changes, so that no way the program
// ends (a log-out that takes the display with it, a kill, a power cut) loses it. The next start,
// or the next sign-in of the same account, takes it up again.
//
// One folder per user number under `<local app data>/HalvoSpace/waiting/`, one small JSON file per
// part ("settle", "pending") in it, each written whole and atomically (QSaveFile: the old file
// stays until the new one is complete on disk). A file names its user inside as well; a file
// whose user is not the one asked for is never taken. A file that cannot be read is moved aside
// as `<name>.bad-<time>` and never overwritten.
//
// The files are written by a thread of the store's own, never by the thread that changes them
// (the UI thread: a write syncs the disk, which can take long on a busy or slow one). A change
// is handed to that thread on the next pass of the owner's event loop, so a burst of changes in
// one pass costs one write per file; changes that arrive while a write runs are written once it
// is done, the newest content only. What is read back is always the newest content, written or
// not. flush() waits until everything is on disk: the end of the program and of the session
// calls it (and the store's end, and a process exit through exit(), flush too).
#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace halvo {

class WaitingStore : public QObject {
  Q_OBJECT

public:
  // `folder` is created (owner-only) on the first write.
  explicit WaitingStore(QString folder, QObject* parent = nullptr);
  // Writes what is still waiting to be written first.
  ~WaitingStore() override;

  // `<local app data>/HalvoSpace/waiting`.
  static QString defaultFolder();

  // The file of `part` for `user`; empty for a user number that cannot name a folder (empty, or
  // anything beyond letters, digits, "_" and "-"): nothing is kept for it.
  QString pathFor(const QString& user, const QString& part) const;

  // What was kept for the user, without the "user" key; empty when nothing was, when the file
  // names another user, or when it could not be read (it is moved aside then).
  QJsonObject load(const QString& user, const QString& part) const;
  // Keeps `content` for the user, atomically, by the store's thread; an empty object removes the
  // file. False for a user or part that names no file; a write that fails later is logged and
  // leaves the previous file (the next change writes the whole content again).
  bool save(const QString& user, const QString& part, const QJsonObject& content);
  // Reads, changes and writes back the user's part (for a user who is not signed in any more).
  bool update(const QString& user, const QString& part, const std::function<void(QJsonObject&)>& change);
  // Returns once every change made so far is on disk (or its write failed).
  void flush();

  // Files written or removed so far, and how many of those were by the thread the store lives
  // in (its owner's: none is).
  int writes() const { return writes_.load(); }
  int writesOnOwnerThread() const { return writesOnOwner_.load(); }

private:
  struct Change {
    QString user;
    QJsonObject content;  // empty: the file goes
    quint64 serial = 0;
  };
  // The newest change of a file that may not be on disk yet, under mutex_.
  const Change* waitingChange(const QString& path) const;
  QJsonObject loadFile(const QString& user, const QString& path) const;
  bool writeFile(const QString& path, const Change& change) const;
  void handOver();
  void run();

  QString folder_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  // Path → its newest change; a change leaves once it is written and nothing newer came.
  std::map<QString, Change> changes_;
  quint64 serial_ = 0;
  bool handOverPosted_ = false;  // owner thread only
  bool released_ = false;        // the writer may take the changes
  bool writing_ = false;
  bool stopping_ = false;
  std::thread writer_;
  std::atomic<int> writes_{0};
  std::atomic<int> writesOnOwner_{0};
};

}  // namespace halvo
