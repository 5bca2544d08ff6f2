// A small window manager (openbox) on the test's X display, for what only a manager does:
// frames around windows, system moves that follow the pointer, focus on a click. The private
// Xvfb displays have none. Configured for tests by openbox-rc.xml beside this file (the Wine
// tests' scripts use the same): no key bindings, no resistance at the screen's edges, one
// desktop. Ended when the object goes.
#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>

namespace halvo::test {

// The settings file beside this header, in the source tree.
QString openboxConfigPath();

class WindowManager {
public:
  WindowManager() = default;
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;
  ~WindowManager() { stop(); }

  // Starts it with its configuration and log in `folder`. True once the process runs; whether
  // it manages the display yet is the caller's to wait for (a frame appears, the root names
  // the manager).
  bool start(const QString& folder,
             const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    const QString config = openboxConfigPath();
    log_ = QDir(folder).filePath(QStringLiteral("openbox.log"));
    process_.setProcessEnvironment(env);
    process_.setWorkingDirectory(folder);
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.setStandardOutputFile(log_);
    process_.start(QStringLiteral("openbox"),
                   {QStringLiteral("--sm-disable"), QStringLiteral("--config-file"), config});
    return process_.waitForStarted(5000);
  }

  void stop() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.terminate();
    if (!process_.waitForFinished(5000)) {
      process_.kill();
      process_.waitForFinished(5000);
    }
  }

  // What it wrote, for a failure message.
  QString log() const {
    QFile f(log_);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }

private:
  QProcess process_;
  QString log_;
};

}  // namespace halvo::test
