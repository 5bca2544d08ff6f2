#include "standin_process.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>

namespace halvo::test {

StandinProcess::StandinProcess(QString binary, QString folder)
    : binary_(std::move(binary)), folder_(std::move(folder)) {
  process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

StandinProcess::~StandinProcess() { stop(); }

bool StandinProcess::start() {
  port_ = 0;
  process_.start(binary_, {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"),
                           folder_ + QStringLiteral("/standin.sqlite"), QStringLiteral("--log"), logPath()});
  if (!process_.waitForStarted(10000)) return false;
  static const QRegularExpression listening(QStringLiteral(R"(listening on http://127\.0\.0\.1:(\d+))"));
  static const QRegularExpression demo(QStringLiteral(R"(demo account (\S+) / (\S+) \(user number (\d+)\))"));
  QByteArray out;
  const QDeadlineTimer deadline(15000);
  while (!deadline.hasExpired()) {
    out += process_.readAllStandardOutput();
    const QString text = QString::fromUtf8(out);
    const auto l = listening.match(text);
    const auto d = demo.match(text);
    if (l.hasMatch() && d.hasMatch()) {
      demoEmail_ = d.captured(1);
      demoPassword_ = d.captured(2);
      demoMoruId_ = d.captured(3);
      port_ = l.captured(1).toInt();
      return true;
    }
    if (process_.state() == QProcess::NotRunning) return false;
    process_.waitForReadyRead(200);
  }
  return false;
}

void StandinProcess::stop() {
  if (process_.state() == QProcess::NotRunning) return;
  process_.terminate();
  if (!process_.waitForFinished(10000)) {
    process_.kill();
    process_.waitForFinished(5000);
  }
}

QByteArray StandinProcess::rawLog() const {
  QFile file(logPath());
  if (!file.open(QIODevice::ReadOnly)) return QByteArray();
  return file.readAll();
}

std::vector<QJsonObject> StandinProcess::logLines() const {
  std::vector<QJsonObject> lines;
  for (const QByteArray& line : rawLog().split('\n')) {
    if (!line.trimmed().isEmpty()) lines.push_back(QJsonDocument::fromJson(line).object());
  }
  return lines;
}

QString StandinProcess::mailedCode(const QString& to, const QString& purpose) const {
  QString code;
  for (const QJsonObject& line : logLines()) {
    if (line.value(QStringLiteral("event")).toString() == QLatin1String("mail") &&
        line.value(QStringLiteral("to")).toString() == to &&
        line.value(QStringLiteral("purpose")).toString() == purpose) {
      code = line.value(QStringLiteral("code")).toString();
    }
  }
  return code;
}

}  // namespace halvo::test
