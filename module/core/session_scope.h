// Which signed-in session is on now. Something opened for one session (a dialog, a sheet, a
// save it leads to) must not act for the next one: the number changes whenever a session ends
// (sign-out, a token the service refused) and whenever one begins, so comparing the number
// taken when it was opened with the current one tells whether it still speaks for the same
// session, even when the same account signs in again meanwhile.
#pragma once

#include <QObject>

namespace halvo {

class SessionScope : public QObject {
  Q_OBJECT
public:
  using QObject::QObject;

  quint64 session() const { return session_; }

signals:
  // The session ended or another one began.
  void sessionSwitched();

protected:
  void switchSession() {
    ++session_;
    emit sessionSwitched();
  }

private:
  quint64 session_ = 0;
};

}  // namespace halvo
