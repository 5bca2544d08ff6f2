// One running copy per user: a lock on a file held for the life of the process, and a local socket
// on which a second start wakes the first. Both live in a folder only this user can enter: the
// runtime folder, or else one of the program's own in the user's cache folder.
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
  enum class Refusal {
    None,
    AnotherCopy,  // another copy holds the lock (and was woken when it answered)
    NoLock,       // no lock can be taken: the folder is not this user's alone, or the file cannot be opened
  };

  // Takes the lock, or wakes the copy that holds it and returns null. Needs no application
  // object, so a second start ends before it touches the display. Null too when no lock can be
  // taken (`refusal` says which): the program must not run then, it could run beside another copy.
  static std::unique_ptr<SingleInstance> acquire(const QString& folder = defaultFolder(),
                                                 Refusal* refusal = nullptr);
  // The runtime folder when it is this user's alone (owner and mode checked, a link or folder
  // of another user's never taken); else a folder made in the user's cache folder; empty when
  // neither can be had.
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
