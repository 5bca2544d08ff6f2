// The real program's first picture: halvo_desk (as the start-up probe, which adds a timeline of
// its paints on standard error) started with the privacy consent given and nobody signed in
// draws its window for the first time with the sign-in gate in it. Before, the empty window was
// painted and flushed three times before the gate (first expose, the pointer entering it, its
// activation), each while the app was building the gate. The hotkeys are taken after that
// first page, not before it.
//
// Between the window's show and the first page (the gate, or the signed-in home against the
// stand-in service), the pointer standing in the window as it shows (Xvfb keeps it in the middle
// of the screen) is not asked for where it is as the app's views are shown: the X server's
// answer came before the frame each time, once for the gate and four times for the home. Nor
// is an atom's number waited for (the window's frame's, taken at the property changes of its
// own show). The library preloaded into the probe writes those requests on the timeline.
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

// The probe's timeline (standard error) up to the line that ends with `frame`; `home` gets the
// preferences `prefs`.
QStringList startUntil(const QDir& home, const QJsonObject& prefs, const QString& api, const QString& frame,
                       const std::function<void(QProcess&, QStringList&)>& after = {}) {
  EXPECT_TRUE(home.mkpath(QStringLiteral(".config/HalvoSpace/halvo_desk")));
  EXPECT_TRUE(home.mkpath(QStringLiteral("run")));
  QFile::setPermissions(home.filePath(QStringLiteral("run")),
                        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QFile file(home.filePath(QStringLiteral(".config/HalvoSpace/halvo_desk/preferences.json")));
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QJsonDocument(prefs).toJson());
  file.close();

  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("HOME"), home.path());
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
  env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local/share")));
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("run")));
  env.insert(QStringLiteral("HALVO_API_BASE"), api);
  env.insert(QStringLiteral("HALVO_PROBE_T0"), QStringLiteral("0"));
  env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(HALVO_X11_REQUEST_LOG));
  env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
  QProcess probe;
  probe.setProcessEnvironment(env);
  probe.start(QStringLiteral(HALVO_PROBE_PATH), {});
  EXPECT_TRUE(probe.waitForStarted());

  QStringList timeline;
  bool framed = false;
  QByteArray pending;
  for (int waited = 0; !framed && waited < 60000 && probe.state() == QProcess::Running; waited += 50) {
    probe.waitForReadyRead(50);
    pending += probe.readAllStandardError();
    int end;
    while (!framed && (end = pending.indexOf('\n')) >= 0) {
      const QString line = QString::fromUtf8(pending.left(end)).simplified();
      pending.remove(0, end + 1);
      timeline << line;
      if (line.endsWith(QLatin1Char(' ') + frame)) framed = true;
    }
  }
  if (framed && after) after(probe, timeline);
  probe.terminate();
  probe.waitForFinished(10000);
  EXPECT_TRUE(framed) << "the first frame never came:\n" << timeline.join('\n').toStdString();
  return timeline;
}

// The timeline's lines from the window's show up to the frame.
QStringList fromTheShow(const QStringList& timeline) {
  for (qsizetype i = 0; i < timeline.size(); ++i)
    if (timeline[i].contains(QLatin1String(" show halvo::host::LinuxHostWindow"))) return timeline.mid(i);
  return {};
}

TEST(FirstPageEndToEnd, TheWindowsFirstPictureHasTheGateInIt) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  const QDir dir(home.path());
  // Nobody signed in: the gate asks the service for nothing.
  const auto hotkeyLog = [&] {
    QFile log(dir.filePath(QStringLiteral(".local/share/HalvoSpace/captures/capture.log")));
    return log.open(QIODevice::ReadOnly) && log.readAll().contains("hotkey registered");
  };
  // The hotkeys are taken after the first page (their grabs and the keyboard map are not waited
  // for before it), and then taken: the capture log says so.
  const QStringList timeline =
      startUntil(dir, {{"privacy_policy_agreed", true}}, QStringLiteral("http://127.0.0.1:9"),
                 QStringLiteral("gate-frame"), [&](QProcess& probe, QStringList&) {
                   for (int waited = 0; !hotkeyLog() && waited < 20000; waited += 50)
                     probe.waitForReadyRead(50);
                 });
  EXPECT_TRUE(hotkeyLog()) << "the hotkeys were never taken";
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

TEST(FirstPageEndToEnd, BetweenTheShowAndTheFirstPageNoPointerPlaceOrAtomIsWaitedFor) {
  // The stand-in service, with its demo account for the signed-in start.
  QTemporaryDir data;
  ASSERT_TRUE(data.isValid());
  QProcess standin;
  standin.start(QStringLiteral(HALVO_STANDIN_PATH),
                {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"),
                 QDir(data.path()).filePath(QStringLiteral("standin.sqlite")), QStringLiteral("--log"),
                 QDir(data.path()).filePath(QStringLiteral("requests.jsonl"))});
  QString api, user;
  while (user.isEmpty() && standin.waitForReadyRead(10000)) {
    while (standin.canReadLine()) {
      const QString line = QString::fromUtf8(standin.readLine()).trimmed();
      if (line.startsWith(QLatin1String("standin: listening on ")))
        api = line.mid(int(strlen("standin: listening on "))).section(QLatin1Char(' '), 0, 0);
      if (line.contains(QLatin1String("(user number ")))
        user = line.section(QLatin1String("(user number "), 1).section(QLatin1Char(')'), 0, 0);
    }
  }
  const auto stop = qScopeGuard([&] {
    standin.terminate();
    standin.waitForFinished(10000);
  });
  ASSERT_FALSE(user.isEmpty()) << "the stand-in did not start";

  struct Start {
    const char* name;
    QJsonObject prefs;
    const char* frame;
  };
  const Start starts[] = {
      {"gate", {{"privacy_policy_agreed", true}}, "gate-frame"},
      {"home",
       {{"privacy_policy_agreed", true}, {"desktop_appearance_chosen", true}, {"moru_id", user}},
       "content-frame"},
  };
  for (const Start& start : starts) {
    SCOPED_TRACE(start.name);
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QStringList shown =
        fromTheShow(startUntil(QDir(home.path()), start.prefs, api, QString::fromLatin1(start.frame)));
    ASSERT_FALSE(shown.isEmpty());
    const std::string said = shown.join('\n').toStdString();
    EXPECT_EQ(shown.filter(QStringLiteral(" x11 query-pointer")).size(), 0)
        << "the pointer's place was asked for before the first page:\n"
        << said;
    EXPECT_EQ(shown.filter(QStringLiteral(" x11 atom")).size(), 0)
        << "an atom's number was waited for after the window's show:\n"
        << said;
  }
}

}  // namespace
