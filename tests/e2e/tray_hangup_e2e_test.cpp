// The desktop pieces on the real program as a log-in starts them: a notification area that comes
// after the program still gets its icon, and a program started under `nohup` (the hang-up signal
// set to be ignored) outlives the terminal it was started from.
#include <csignal>

#include "e2e/e2e_support.h"

namespace {

using namespace halvo::e2e;

class TrayHangupEndToEnd : public DeskEndToEnd {};

// The panel starts after the program, the usual order at log-in: the program asks for the area a
// second after its start, finds none, and must dock its icon once the area announces itself.
TEST_F(TrayHangupEndToEnd, ANotificationAreaThatComesLaterGetsTheIcon) {
  std::optional<Shown> w = startSignedIn();
  ASSERT_TRUE(w);
  // Past the moment the program first asks for the area (a second after its start).
  pause(2500);

  QProcess area;
  area.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  area.start(QStringLiteral(HALVO_FAKE_TRAY_AREA_PATH));
  ASSERT_TRUE(area.waitForStarted(5000));
  QByteArray said;
  const auto sees = [&](const char* what) {
    said += area.readAllStandardOutput();
    return said.contains(what);
  };
  ASSERT_TRUE(waitUntil([&] { return sees("ready "); }, 10000)) << "the notification area did not start";
  EXPECT_TRUE(waitUntil([&] { return sees("dock "); }, 15000))
      << "no icon asked to be docked in the area that came after the program: " << said.toStdString() << "\n"
      << programLogs();
  area.closeWriteChannel();
  if (!area.waitForFinished(5000)) area.kill();
}

// `nohup halvo_desk &`: SIGHUP is ignored from the start, and the shell's hang-up when the
// terminal closes must leave the program running (it still ends on SIGTERM, saving first).
TEST_F(TrayHangupEndToEnd, StartedWithTheHangupIgnoredTheProgramOutlivesIt) {
  seedSignedIn();
  desk = std::make_unique<QProcess>();
  desk->setProcessEnvironment(environment());
  desk->setWorkingDirectory(home.path());
  desk->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  desk->setStandardOutputFile(QProcess::nullDevice());
  desk->setChildProcessModifier([] { ::signal(SIGHUP, SIG_IGN); });
  desk->start(QStringLiteral(HALVO_DESK_E2E_PATH), {});
  ASSERT_TRUE(desk->waitForStarted(5000));
  ASSERT_TRUE(waitShown(desk.get(), kFull));
  ASSERT_TRUE(waitUntil([&] { return lastTraceStarts(QStringLiteral("agreed=true loggedIn=true")); }, 15000));

  ::kill(static_cast<pid_t>(desk->processId()), SIGHUP);
  // The session end it would have run takes at most its limit (4.5 s) before the program ends.
  EXPECT_FALSE(desk->waitForFinished(8000))
      << "the program ended on a hang-up it was started to ignore: " << processReport(desk.get());
  // Still the running copy: a second start wakes it and ends.
  second = launch();
  EXPECT_TRUE(second->waitForFinished(15000));
  EXPECT_EQ(second->exitCode(), 0);
  EXPECT_EQ(desk->state(), QProcess::Running);

  desk->terminate();
  EXPECT_TRUE(desk->waitForFinished(15000));
  EXPECT_EQ(desk->exitCode(), 0);
}

}  // namespace
