// The stand-in service as a child process on a free loopback port, with its data file and
// request log in a folder the test owns.
#pragma once

#include <QJsonObject>
#include <QProcess>
#include <QString>

#include <vector>

namespace halvo::test {

class StandinProcess {
public:
  // Starts `binary` with its files in `folder`; check started() before use.
  StandinProcess(QString binary, QString folder);
  ~StandinProcess();

  bool start();
  void stop();  // SIGTERM, then waits for the exit
  bool started() const { return port_ > 0; }

  QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }
  int port() const { return port_; }
  // The demo account as printed at start.
  QString demoEmail() const { return demoEmail_; }
  QString demoPassword() const { return demoPassword_; }
  QString demoMoruId() const { return demoMoruId_; }
  QString logPath() const { return folder_ + QStringLiteral("/requests.jsonl"); }
  int exitCode() const { return process_.exitCode(); }

  std::vector<QJsonObject> logLines() const;
  QByteArray rawLog() const;
  // The code of the newest e-mail the stand-in "sent" to `to` for `purpose`; "" when none.
  QString mailedCode(const QString& to, const QString& purpose) const;

private:
  QString binary_;
  QString folder_;
  QProcess process_;
  int port_ = 0;
  QString demoEmail_;
  QString demoPassword_;
  QString demoMoruId_;
};

}  // namespace halvo::test
