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
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The start-up probe in a private home with the preferences `prefs`, its timeline (standard
// error) read line by line.
class Probe {
public:
  Probe(const QDir& home, const QJsonObject& prefs, const QString& api) {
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
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(HALVO_PROBE_PATH), {});
    EXPECT_TRUE(process.waitForStarted());
  }
  ~Probe() {
    process.terminate();
    process.waitForFinished(10000);
  }
  // Reads the timeline until a line ends with ` <last>`, for at most `ms`.
  bool readUntil(const QString& last, int ms) {
    for (int waited = 0; waited < ms && process.state() == QProcess::Running; waited += 50) {
      process.waitForReadyRead(50);
      pending_ += process.readAllStandardError();
      int end;
      while ((end = pending_.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(pending_.left(end)).simplified();
        pending_.remove(0, end + 1);
        timeline << line;
        if (line.endsWith(QLatin1Char(' ') + last)) return true;
      }
    }
    return false;
  }
  std::string said() const { return timeline.join('\n').toStdString(); }

  QProcess process;
  QStringList timeline;

private:
  QByteArray pending_;
};

// The stand-in service, with its demo account for a signed-in start.
class Standin {
public:
  Standin() {
    process_.start(QStringLiteral(HALVO_STANDIN_PATH),
                   {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"),
                    QDir(data_.path()).filePath(QStringLiteral("standin.sqlite")), QStringLiteral("--log"),
                    QDir(data_.path()).filePath(QStringLiteral("requests.jsonl"))});
    while (user.isEmpty() && process_.waitForReadyRead(10000)) {
      while (process_.canReadLine()) {
        const QString line = QString::fromUtf8(process_.readLine()).trimmed();
        if (line.startsWith(QLatin1String("standin: listening on ")))
          api = line.mid(int(strlen("standin: listening on "))).section(QLatin1Char(' '), 0, 0);
        if (line.contains(QLatin1String("(user number ")))
          user = line.section(QLatin1String("(user number "), 1).section(QLatin1Char(')'), 0, 0);
      }
    }
  }
  ~Standin() {
    process_.terminate();
    process_.waitForFinished(10000);
  }
  QJsonObject signedIn() const {
    return {{"privacy_policy_agreed", true}, {"desktop_appearance_chosen", true}, {"moru_id", user}};
  }
  QString api, user;

private:
  QTemporaryDir data_;
  QProcess process_;
};

// The timeline's lines from the window's show up to the frame.
QStringList fromTheShow(const QStringList& timeline) {
  for (qsizetype i = 0; i < timeline.size(); ++i)
    if (timeline[i].contains(QLatin1String(" show halvo::host::LinuxHostWindow"))) return timeline.mid(i);
  return {};
}

// Puts the pointer at `x`, `y` on the screen (the test's display).
bool warpPointer(int x, int y);

TEST(FirstPageEndToEnd, TheWindowsFirstPictureHasTheGateInIt) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  const QDir dir(home.path());
  // Nobody signed in: the gate asks the service for nothing.
  Probe probe(dir, {{"privacy_policy_agreed", true}}, QStringLiteral("http://127.0.0.1:9"));
  ASSERT_TRUE(probe.readUntil(QStringLiteral("gate-frame"), 60000)) << "the gate's first frame never came:\n"
                                                                    << probe.said();
  // The hotkeys are taken after the first page (their grabs and the keyboard map are not waited
  // for before it), and then taken: the capture log says so.
  const auto hotkeyLog = [&] {
    QFile log(dir.filePath(QStringLiteral(".local/share/HalvoSpace/captures/capture.log")));
    return log.open(QIODevice::ReadOnly) && log.readAll().contains("hotkey registered");
  };
  for (int waited = 0; !hotkeyLog() && waited < 20000; waited += 50) probe.process.waitForReadyRead(50);
  EXPECT_TRUE(hotkeyLog()) << "the hotkeys were never taken";
  const QStringList& timeline = probe.timeline;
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
  Standin standin;
  ASSERT_FALSE(standin.user.isEmpty()) << "the stand-in did not start";
  struct Start {
    const char* name;
    QJsonObject prefs;
    const char* frame;
  };
  const Start starts[] = {
      {"gate", {{"privacy_policy_agreed", true}}, "gate-frame"},
      {"home", standin.signedIn(), "content-frame"},
  };
  for (const Start& start : starts) {
    SCOPED_TRACE(start.name);
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    Probe probe(QDir(home.path()), start.prefs, standin.api);
    ASSERT_TRUE(probe.readUntil(QString::fromLatin1(start.frame), 60000)) << "the first frame never came:\n"
                                                                          << probe.said();
    const QStringList shown = fromTheShow(probe.timeline);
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

// The pointer resting on a link of the home as the program starts (the side column's
// "全部功能" entry, about 72, 305 in the full window, which the app centres on the test's
// 1920 x 1080 screen at 320, 120): once the first page is out the link's pointing hand is on the
// window (the probe's timeline says each cursor put on a window), and not before it (only the
// toolkit's arrow at the window's show).
TEST(FirstPageEndToEnd, APointerRestingOnALinkGetsItsCursorOnceTheFirstPageIsOut) {
  Standin standin;
  ASSERT_FALSE(standin.user.isEmpty()) << "the stand-in did not start";
  ASSERT_TRUE(warpPointer(320 + 72, 120 + 305));
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  Probe probe(QDir(home.path()), standin.signedIn(), standin.api);
  ASSERT_TRUE(probe.readUntil(QStringLiteral("content-frame"), 60000)) << "the first frame never came:\n"
                                                                       << probe.said();
  const QString hand = QStringLiteral("cursor %1").arg(int(Qt::PointingHandCursor));
  EXPECT_EQ(probe.timeline.filter(QLatin1Char(' ') + hand).size(), 0)
      << "the link's cursor was on the window before the first page:\n"
      << probe.said();
  EXPECT_TRUE(probe.readUntil(hand, 5000)) << "the link's cursor never came:\n" << probe.said();
}

}  // namespace

// X11 last: its macros (None, Bool, ...) would break Qt's.
#include <X11/Xlib.h>

namespace {

bool warpPointer(int x, int y) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  XWarpPointer(display, 0, DefaultRootWindow(display), 0, 0, 0, 0, x, y);
  XSync(display, 0);
  XCloseDisplay(display);
  return true;
}

}  // namespace
