// The real program's first picture: halvo_desk (as the start-up probe, which adds a timeline of
// its paints on standard error) started with the privacy consent given and nobody signed in
// draws its window for the first time with the sign-in gate in it. Before, the empty window was
// painted and flushed three times before the gate (first expose, the pointer entering it, its
// activation), each while the app was building the gate. The hotkeys are taken after that
// first page, not before it.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(FirstPageEndToEnd, TheWindowsFirstPictureHasTheGateInIt) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  const QDir dir(home.path());
  ASSERT_TRUE(dir.mkpath(QStringLiteral(".config/HalvoSpace/halvo_desk")));
  ASSERT_TRUE(dir.mkpath(QStringLiteral("run")));
  QFile::setPermissions(dir.filePath(QStringLiteral("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QFile prefs(dir.filePath(QStringLiteral(".config/HalvoSpace/halvo_desk/preferences.json")));
  ASSERT_TRUE(prefs.open(QIODevice::WriteOnly));
  prefs.write(R"({"privacy_policy_agreed": true})");
  prefs.close();

  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("HOME"), home.path());
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral(".config")));
  env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral(".local/share")));
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("run")));
  // Nobody signed in: the gate asks the service for nothing.
  env.insert(QStringLiteral("HALVO_API_BASE"), QStringLiteral("http://127.0.0.1:9"));
  env.insert(QStringLiteral("HALVO_PROBE_T0"), QStringLiteral("0"));
  env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
  QProcess probe;
  probe.setProcessEnvironment(env);
  probe.start(QStringLiteral(HALVO_PROBE_PATH), {});
  ASSERT_TRUE(probe.waitForStarted());

  QStringList timeline;
  bool framed = false;
  QByteArray pending;
  for (int waited = 0; !framed && waited < 60000 && probe.state() == QProcess::Running; waited += 50) {
    probe.waitForReadyRead(50);
    pending += probe.readAllStandardError();
    int end;
    while ((end = pending.indexOf('\n')) >= 0) {
      const QString line = QString::fromUtf8(pending.left(end)).simplified();
      pending.remove(0, end + 1);
      timeline << line;
      if (line.endsWith(QLatin1String(" gate-frame"))) framed = true;
    }
  }
  // The hotkeys are taken after the first page (their grabs and the keyboard map are not waited
  // for before it), and then taken: the capture log says so.
  const auto hotkeyLog = [&] {
    QFile log(dir.filePath(QStringLiteral(".local/share/HalvoSpace/captures/capture.log")));
    return log.open(QIODevice::ReadOnly) && log.readAll().contains("hotkey registered");
  };
  for (int waited = 0; framed && !hotkeyLog() && waited < 20000; waited += 50) probe.waitForReadyRead(50);
  EXPECT_TRUE(hotkeyLog()) << "the hotkeys were never taken";
  probe.terminate();
  probe.waitForFinished(10000);
  ASSERT_TRUE(framed) << "the gate's first frame never came:\n" << timeline.join('\n').toStdString();
  EXPECT_TRUE(
      timeline.filter(QStringLiteral(" hotkeys-")).value(0).endsWith(QLatin1String(" hotkeys-waiting")))
      << timeline.join('\n').toStdString();

  // The window's own paints (its fill under the views) up to the gate's first paint.
  int windowPaints = 0;
  bool gatePainted = false;
  for (const QString& line : timeline) {
    if (line.contains(QLatin1String(" paint halvo::desktop::DesktopAuthGate"))) {
      gatePainted = true;
      break;
    }
    if (line.contains(QLatin1String(" paint halvo::host::LinuxHostWindow"))) ++windowPaints;
  }
  EXPECT_TRUE(gatePainted);
  EXPECT_EQ(windowPaints, 1) << "the window was drawn before it had the gate:\n" << timeline.join('\n').toStdString();
}

}  // namespace
