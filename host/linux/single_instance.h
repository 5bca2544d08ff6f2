// One running copy per user: a lock on a file held for the life of the process, and a local socket
// on which a second start wakes the first. Both live in the user's private runtime folder.
#pragma once

#include <QLocalServer>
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
  ~SingleInstance() override;

  // Starts answering later starts; call once the application object exists.
  bool listen();

signals:
  void secondInstance();

private:
  SingleInstance(QString socketPath, int lock);

  QString socketPath_;
  int lock_ = -1;  // the descriptor holding the lock; -1 when none could be made
  QLocalServer server_;
};

}  // namespace halvo::host
