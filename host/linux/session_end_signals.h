// The end of the desktop session on Linux: SIGTERM (a log-out, a shutdown, `kill`) and SIGHUP
// (the terminal or session that started the program went away) are caught and handed to the
// event loop, so the program saves what is waiting before it ends instead of dying at once.
//
// The signal handler only writes a byte to a socket pair (the one thing a handler may safely
// do); a QSocketNotifier on the other end reports it on the main thread. A signal the program
// was started with set to "ignore" (SIGHUP under `nohup`) is left ignored.
#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <memory>

namespace halvo::host {

class SessionEndSignals : public QObject {
  Q_OBJECT
public:
  // Installs the handlers; one object per process (a second one installs nothing and reports
  // nothing). The handlers before are put back when it goes.
  explicit SessionEndSignals(QObject* parent = nullptr);
  ~SessionEndSignals() override;
  SessionEndSignals(const SessionEndSignals&) = delete;
  SessionEndSignals& operator=(const SessionEndSignals&) = delete;

  bool installed() const { return notifier_ != nullptr; }

signals:
  // A termination or hang-up signal arrived (`signal` is its number).
  void received(int signal);

private:
  void readPending();

  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace halvo::host
