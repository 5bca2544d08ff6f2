// One running copy per user: a lock file held for the life of the process, and a local socket
// on which a second start wakes the first. Both live in the user's private runtime folder.
#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>

namespace halvo::host {

// The same name as the Windows mutex, so both backends speak of one single-instance key.
inline constexpr const char* kSingleInstanceKey = "HalvoSpaceDesktop.Mutex.v1";

class SingleInstance : public QObject {
  Q_OBJECT
public:
  // Takes the lock, or wakes the copy that holds it and returns null. Needs no application
  // object, so a second start ends before it touches the display. When the lock cannot be
  // made at all the program runs as the only instance.
  static std::unique_ptr<SingleInstance> acquire(const QString& folder = defaultFolder());
  static QString defaultFolder();

  // Starts answering later starts; call once the application object exists.
  bool listen();

signals:
  void secondInstance();

private:
  SingleInstance(QString socketPath, std::unique_ptr<QLockFile> lock);

  QString socketPath_;
  std::unique_ptr<QLockFile> lock_;
  QLocalServer server_;
};

}  // namespace halvo::host
