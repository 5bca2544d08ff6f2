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
#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>

#include <functional>

namespace halvo {

class WaitingStore : public QObject {
  Q_OBJECT

public:
  // `folder` is created (owner-only) on the first write.
  explicit WaitingStore(QString folder, QObject* parent = nullptr);

  // `<local app data>/HalvoSpace/waiting`.
  static QString defaultFolder();

  // The file of `part` for `user`; empty for a user number that cannot name a folder (empty, or
  // anything beyond letters, digits, "_" and "-"): nothing is kept for it.
  QString pathFor(const QString& user, const QString& part) const;

  // What was kept for the user, without the "user" key; empty when nothing was, when the file
  // names another user, or when it could not be read (it is moved aside then).
  QJsonObject load(const QString& user, const QString& part) const;
  // Keeps `content` for the user, atomically; an empty object removes the file. False when the
  // file could not be written (the previous one stays).
  bool save(const QString& user, const QString& part, const QJsonObject& content) const;
  // Reads, changes and writes back the user's part (for a user who is not signed in any more).
  bool update(const QString& user, const QString& part,
              const std::function<void(QJsonObject&)>& change) const;

private:
  QString folder_;
};

}  // namespace halvo
