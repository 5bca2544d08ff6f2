// The session's end signals in the program's own process: a hang-up or termination reaches the
// event loop, except a signal the program was started with set to be ignored (`nohup` ignores
// SIGHUP): that one stays ignored, and the handlers before are put back at the end.
#include "host/linux/session_end_signals.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <csignal>
#include <vector>

namespace {

using halvo::host::SessionEndSignals;

bool ignored(int signal) {
  struct sigaction now {};
  return ::sigaction(signal, nullptr, &now) == 0 && now.sa_handler == SIG_IGN;
}

TEST(SessionEndSignals, ASignalStartedIgnoredStaysIgnoredTheOthersReachTheLoop) {
  struct Row {
    const char* name;
    int signal;
    bool startedIgnored;
  };
  const Row rows[] = {
      {"hang-up", SIGHUP, false},
      {"hang-up under nohup", SIGHUP, true},
      {"termination", SIGTERM, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    struct sigaction before {};
    ASSERT_EQ(::sigaction(row.signal, nullptr, &before), 0);
    ::signal(row.signal, row.startedIgnored ? SIG_IGN : SIG_DFL);
    std::vector<int> received;
    {
      SessionEndSignals ends;
      ASSERT_TRUE(ends.installed());
      QObject::connect(&ends, &SessionEndSignals::received, [&](int s) { received.push_back(s); });
      EXPECT_EQ(ignored(row.signal), row.startedIgnored);
      if (!row.startedIgnored || ignored(row.signal)) {
        // Safe to raise: caught by the handler, or ignored.
        ASSERT_EQ(::raise(row.signal), 0);
      }
      QElapsedTimer t;
      t.start();
      while (received.empty() && t.elapsed() < (row.startedIgnored ? 100 : 2000))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      EXPECT_EQ(received, row.startedIgnored ? std::vector<int>{} : std::vector<int>{row.signal});
    }
    // What was there before is back.
    EXPECT_EQ(ignored(row.signal), row.startedIgnored);
    ::sigaction(row.signal, &before, nullptr);
  }
}

}  // namespace
