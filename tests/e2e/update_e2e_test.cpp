// End to end: an update applied on Linux by the real program. The program runs from a copy of
// the installed tree in the test's private folder (the update replaces the files beside the
// running program). The stand-in announces a newer version and serves its package: the same
// tree whose app module reports the next version. The update dialog downloads it, the digest
// is checked, the Linux host copies it over the program folder and starts the program again,
// which comes back as the new version. Then the stand-in announces one more version with a
// wrong digest: the updated program offers it, downloads it naming its own new version,
// refuses it, says so, and nothing is applied.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QScreen>

#include <unistd.h>
#include <csignal>

#include "e2e/e2e_support.h"
#include "host/update/zip_builder.h"

namespace halvo::e2e {
namespace {

const QString kPackageName = QStringLiteral("halvo-update.zip");
const QString kDownloadPath = QStringLiteral("/files/desktop/") + kPackageName;

QByteArray bytesOf(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The version after `version` in its last piece: "1.0.1" gives "1.0.2".
QString nextPatch(const QString& version) {
  QStringList parts = version.split(QLatin1Char('.'));
  parts.last() = QString::number(parts.last().toInt() + 1);
  return parts.join(QLatin1Char('.'));
}

// ---- Processes the run started without being their parent ----

QString procText(qint64 pid, const char* entry) {
  QString text =
      QString::fromLocal8Bit(bytesOf(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(entry))));
  text.replace(QChar(u'\0'), QLatin1Char(' '));
  return text;
}

bool alive(qint64 pid) {
  const QString stat = procText(pid, "stat");
  // "<pid> (<name>) <state> ...": a zombie has ended, it only waits for its parent.
  const qsizetype close = stat.lastIndexOf(QLatin1Char(')'));
  return close > 0 && stat.mid(close + 2, 1) != QLatin1String("Z");
}

// The parent's pid, from "<pid> (<name>) <state> <ppid> ..."; 0 when the process is gone.
qint64 parentOf(qint64 pid) {
  const QString stat = procText(pid, "stat");
  const qsizetype close = stat.lastIndexOf(QLatin1Char(')'));
  return close > 0 ? stat.mid(close + 2).section(QLatin1Char(' '), 1, 1).toLongLong() : 0;
}

// Live processes that run a program inside `folder` or name one on their command line (the
// shell that waits to start the updated program). The folder is the test's own, so they are too.
std::vector<qint64> processesIn(const QString& folder) {
  std::vector<qint64> out;
  const QString prefix = QDir(folder).absolutePath() + QLatin1Char('/');
  for (const QString& name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
    bool number = false;
    const qint64 pid = name.toLongLong(&number);
    if (!number || pid == getpid() || !alive(pid)) continue;
    const QString exe = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
    if (exe.startsWith(prefix) || procText(pid, "cmdline").contains(prefix)) out.push_back(pid);
  }
  return out;
}

void endProcess(qint64 pid) {
  ::kill(static_cast<pid_t>(pid), SIGTERM);
  if (waitUntil([&] { return !alive(pid); }, 5000)) return;
  ::kill(static_cast<pid_t>(pid), SIGKILL);
  waitUntil([&] { return !alive(pid); }, 5000);
}

bool accentShade(QRgb p) {
  const QColor c = QColor::fromRgb(p);
  return c.hsvHue() >= 28 && c.hsvHue() <= 46 && c.hsvSaturation() >= 80 && c.value() >= 150;
}

// The update dialog's header: the one band of at least 40 rows that is 300 pixels or more wide
// in the theme colour's gradient (the page's own filled cards and buttons are narrower).
std::optional<QRect> dialogHeader(const QImage& image) {
  int top = -1, left = image.width(), right = 0;
  for (int y = 0; y <= image.height(); ++y) {
    int n = 0, first = image.width(), last = 0;
    if (y < image.height())
      for (int x = 0; x < image.width(); ++x)
        if (accentShade(image.pixel(x, y))) ++n, first = std::min(first, x), last = x;
    if (n >= 300) {
      if (top < 0) top = y, left = first, right = last;
      left = std::min(left, first), right = std::max(right, last);
    } else if (top >= 0) {
      if (y - top >= 40) return QRect(QPoint(left, top), QPoint(right, y - 1));
      top = -1;
    }
  }
  return std::nullopt;
}

// The dialog's filled button in `colour`: the lowest band of 14 to 60 rows below the header,
// inside its columns, with 20 or more pixels of it a row (its label takes the rest).
std::optional<QPoint> dialogButton(const QImage& image, QRgb colour) {
  const std::optional<QRect> header = dialogHeader(image);
  if (!header) return std::nullopt;
  std::optional<QPoint> found;
  int top = -1;
  long sumX = 0, count = 0;
  for (int y = header->bottom() + 1; y <= image.height(); ++y) {
    int n = 0;
    long sx = 0;
    if (y < image.height())
      for (int x = header->left(); x <= header->right(); ++x)
        if (near(image.pixel(x, y), colour, 8)) ++n, sx += x;
    if (n >= 20) {
      if (top < 0) top = y, sumX = 0, count = 0;
      sumX += sx;
      count += n;
    } else if (top >= 0) {
      if (y - top >= 14 && y - top <= 60) found = QPoint(static_cast<int>(sumX / count), (top + y) / 2);
      top = -1;
    }
  }
  return found;
}

int pixelsNear(const QImage& image, QRgb colour, int tolerance) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (near(image.pixel(x, y), colour, tolerance)) ++n;
  return n;
}

const QRgb kAccent = qRgb(0xD9, 0xA4, 0x41);
const QRgb kErrorRed = qRgb(0xD9, 0x53, 0x4F);

class UpdateEndToEnd : public DeskEndToEnd {
protected:
  void SetUp() override {
    DeskEndToEnd::SetUp();
    ASSERT_TRUE(QDir().mkpath(programDir() + QStringLiteral("/data")));
    for (const auto& [from, to] : std::vector<std::pair<QString, QString>>{
             {QStringLiteral(HALVO_E2E_DESK), QStringLiteral("halvo_desk")},
             {QStringLiteral(HALVO_E2E_ENGINE), QFileInfo(QStringLiteral(HALVO_E2E_ENGINE)).fileName()},
             {QStringLiteral(HALVO_E2E_APP), QStringLiteral("data/libapp.so")}}) {
      ASSERT_TRUE(QFile::copy(from, QDir(programDir()).filePath(to))) << to.toStdString();
    }
  }

  void TearDown() override {
    // The restarted program (and the shell that waits to start it) are not our children.
    for (int round = 0; round < 3; ++round)
      for (qint64 pid : processesIn(programDir()))
        if (!desk || pid != desk->processId()) endProcess(pid);
    DeskEndToEnd::TearDown();
    EXPECT_TRUE(processesIn(programDir()).empty()) << "a process of the copy was left behind";
  }

  QString programDir() const { return home.filePath(QStringLiteral("program")); }
  QString program() const { return QDir(programDir()).filePath(QStringLiteral("halvo_desk")); }
  QString installed(const char* rel) const { return QDir(programDir()).filePath(QLatin1String(rel)); }
  QString backup(const char* rel) const {
    return home.filePath(QStringLiteral(".local/share/HalvoSpace/updates/backup/") + QLatin1String(rel));
  }

  // The copy's program, started in the private home.
  std::unique_ptr<QProcess> launchCopy() {
    auto p = std::make_unique<QProcess>();
    p->setProcessEnvironment(environment());
    p->setWorkingDirectory(home.path());
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->setStandardOutputFile(QProcess::nullDevice());
    p->start(program(), {});
    EXPECT_TRUE(p->waitForStarted(5000));
    return p;
  }

  // The new version's tree as one zip in the stand-in's data folder.
  void writePackage() {
    using host::test::ZipInput;
    std::vector<ZipInput> entries;
    for (const auto& [name, from] : std::vector<std::pair<QString, QString>>{
             {QStringLiteral("halvo_desk"), QStringLiteral(HALVO_E2E_DESK)},
             {QFileInfo(QStringLiteral(HALVO_E2E_ENGINE)).fileName(), QStringLiteral(HALVO_E2E_ENGINE)},
             {QStringLiteral("data/libapp.so"), QStringLiteral(HALVO_E2E_NEXT_APP)}}) {
      const QByteArray bytes = bytesOf(from);
      ASSERT_FALSE(bytes.isEmpty()) << from.toStdString();
      entries.push_back(ZipInput{name.toStdString(), bytes.toStdString()});
    }
    const std::vector<uint8_t> zip = host::test::StoredZip(entries);
    QFile f(home.filePath(kPackageName));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(reinterpret_cast<const char*>(zip.data()), static_cast<qint64>(zip.size())),
              static_cast<qint64>(zip.size()));
  }

  void announce(const QString& version, const QString& sha256 = {}) {
    QJsonObject body{{QStringLiteral("version"), version},
                     {QStringLiteral("file"), kPackageName},
                     {QStringLiteral("notes"), QStringLiteral("修好了几处小问题")}};
    if (!sha256.isEmpty()) body.insert(QStringLiteral("sha256"), sha256);
    const QJsonObject reply = standinPost(QStringLiteral("/_standin/desktop/release"), body);
    ASSERT_EQ(reply.value(QStringLiteral("code")).toInt(-1), 0)
        << QJsonDocument(reply).toJson().toStdString();
  }

  // The requests to the package the stand-in logged, whole (with the client's own name).
  std::vector<QJsonObject> downloads() const {
    std::vector<QJsonObject> out;
    for (const QString& line : read(requestLog()).split(QLatin1Char('\n'))) {
      const QJsonObject o = QJsonDocument::fromJson(line.toUtf8()).object();
      if (o.value(QStringLiteral("path")).toString() == kDownloadPath) out.push_back(o);
    }
    return out;
  }

  // Waits for the update dialog over `w` and presses "立即更新".
  void startUpdate(const Shown& w, const char* shotName) {
    const bool offered = waitUntil([&] { return dialogButton(shot(w.rect), kAccent).has_value(); }, 30000);
    if (!offered) keep(shot(w.rect), shotName);
    ASSERT_TRUE(offered) << "release checks: " << requestsTo(QStringLiteral("/desktop/latest")) << "\n"
                         << programLogs();
    pause(400);  // the dialog's frame settles
    const QImage dialog = keep(shot(w.rect), shotName);
    const std::optional<QPoint> button = dialogButton(dialog, kAccent);
    ASSERT_TRUE(button);
    click(w.rect.topLeft() + *button);
  }

  // Marks the automatic update check as due at the next start (the last start made it).
  void makeUpdateCheckDue() {
    const QString path = home.filePath(QStringLiteral(".config/HalvoSpace/halvo_desk/preferences.json"));
    QJsonObject prefs = QJsonDocument::fromJson(bytesOf(path)).object();
    ASSERT_FALSE(prefs.isEmpty());
    prefs.insert(QStringLiteral("desktop_last_update_check"), 0);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QJsonDocument(prefs).toJson());
  }
};

TEST_F(UpdateEndToEnd, AnAnnouncedVersionIsAppliedAndTheProgramComesBackAsIt) {
  const QString current = QStringLiteral(HALVO_E2E_VERSION);
  const QString next = QStringLiteral(HALVO_E2E_NEXT_VERSION);
  const QByteArray oldApp = bytesOf(QStringLiteral(HALVO_E2E_APP));
  const QByteArray nextApp = bytesOf(QStringLiteral(HALVO_E2E_NEXT_APP));
  ASSERT_NE(oldApp, nextApp);
  ASSERT_NO_FATAL_FAILURE(writePackage());
  ASSERT_NO_FATAL_FAILURE(announce(next));

  seedSignedIn({{QStringLiteral("desktop_auto_check_update"), true}});
  desk = launchCopy();
  const qint64 oldPid = desk->processId();
  std::optional<Shown> w = waitShown(desk.get(), kFull);
  ASSERT_TRUE(w) << programLogs();
  ASSERT_TRUE(waitUntil([&] { return lastTraceStarts(QStringLiteral("agreed=true loggedIn=true")); }, 15000));

  // The automatic check finds the new version; "立即更新" downloads it from the stand-in.
  ASSERT_NO_FATAL_FAILURE(startUpdate(*w, "update_offered"));
  const qsizetype traceFrom = read(crashLog()).size();
  ASSERT_TRUE(waitUntil([&] { return !downloads().empty(); }, 20000)) << programLogs();
  EXPECT_EQ(downloads().front().value(QStringLiteral("status")).toInt(), 200);
  EXPECT_EQ(downloads().front().value(QStringLiteral("agent")).toString(),
            QStringLiteral("HalvoSpace/") + current);

  // The host copies the package over the program folder and the program ends...
  ASSERT_TRUE(desk->waitForFinished(90000)) << programLogs();
  EXPECT_EQ(desk->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(desk->exitCode(), 0);
  EXPECT_EQ(bytesOf(installed("data/libapp.so")), nextApp);
  EXPECT_EQ(bytesOf(installed("halvo_desk")), bytesOf(QStringLiteral(HALVO_E2E_DESK)));
  EXPECT_TRUE(QFileInfo(program()).isExecutable());
  EXPECT_EQ(bytesOf(backup("data/libapp.so")), oldApp);

  // ...and comes back from the same place, running the new files, signed in as before. A
  // process the program forks shows the program too until it runs its own (at start-up, the
  // D-Bus library's attempt to start a session bus does): the program is the one whose parent
  // is not the program.
  const auto runsProgram = [&](qint64 pid) {
    return QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget() ==
           QFileInfo(program()).canonicalFilePath();
  };
  qint64 newPid = 0;
  ASSERT_TRUE(waitUntil(
      [&] {
        for (qint64 pid : processesIn(programDir()))
          if (pid != oldPid && runsProgram(pid) && !runsProgram(parentOf(pid))) newPid = pid;
        return newPid != 0;
      },
      30000))
      << "the program did not start again\n"
      << programLogs();
  std::optional<Shown> back;
  const bool cameBack = waitUntil(
      [&] {
        back = windowOf(newPid);
        return back && back->rect.size() == kFull && drawn(shot(back->rect));
      },
      30000);
  if (!cameBack) keep(shot(QGuiApplication::primaryScreen()->geometry()), "update_not_back");
  ASSERT_TRUE(cameBack) << "process " << newPid << (alive(newPid) ? " alive" : " ended") << ", windows:"
                        << describe(windowsOf(newPid)) << "\n"
                        << programLogs();
  ASSERT_TRUE(waitUntil(
      [&] { return lastTraceStarts(QStringLiteral("agreed=true loggedIn=true"), traceFrom); }, 15000))
      << programLogs();
  const QString maps = procText(newPid, "maps");
  EXPECT_TRUE(maps.contains(installed("data/libapp.so"))) << maps.toStdString();
  EXPECT_FALSE(maps.contains(installed("data/libapp.so") + QStringLiteral(" (deleted)")));
  pause(600);
  keep(shot(back->rect), "update_applied");

  // The updated program's own report of its version: started again with the check due, it is
  // offered the version after it and names itself as the new version when it fetches it.
  endProcess(newPid);
  ASSERT_NO_FATAL_FAILURE(makeUpdateCheckDue());
  ASSERT_NO_FATAL_FAILURE(announce(nextPatch(next), QString(64, QLatin1Char('0'))));
  desk = launchCopy();
  w = waitShown(desk.get(), kFull);
  ASSERT_TRUE(w) << processReport(desk.get()) << "; windows:" << describe(windowsOf(desk->processId())) << "\n"
                 << programLogs();
  ASSERT_NO_FATAL_FAILURE(startUpdate(*w, "update_offered_again"));
  const int redBefore = pixelsNear(shot(w->rect), kErrorRed, 12);
  ASSERT_TRUE(waitUntil([&] { return downloads().size() == 2; }, 20000)) << programLogs();
  EXPECT_EQ(downloads().back().value(QStringLiteral("agent")).toString(),
            QStringLiteral("HalvoSpace/") + next);

  // The wrong digest: nothing is applied, the program keeps running and says so.
  QImage refused;
  ASSERT_TRUE(waitUntil(
      [&] {
        refused = shot(w->rect);
        return pixelsNear(refused, kErrorRed, 12) >= redBefore + 40;
      },
      20000))
      << programLogs();
  pause(400);
  keep(shot(w->rect), "update_refused");
  EXPECT_EQ(desk->state(), QProcess::Running);
  EXPECT_EQ(bytesOf(installed("data/libapp.so")), nextApp);
  EXPECT_EQ(bytesOf(backup("data/libapp.so")), oldApp);  // no second copy ran
  // A restart would be a shell waiting for the program to end; a passing fork of the program
  // itself is not one.
  for (qint64 pid : processesIn(programDir()))
    if (!(runsProgram(pid) && parentOf(pid) == desk->processId()))
      EXPECT_EQ(pid, desk->processId()) << "a restart was started";
}

}  // namespace
}  // namespace halvo::e2e
