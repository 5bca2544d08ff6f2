// standin_service: the local stand-in of the service for development and tests.
//
//   standin_service [--port N] [--data FILE] [--log FILE] [--demo-email E] [--demo-password P]
//
// --port 0 picks a free port. The first line on standard output is
// "standin: listening on http://127.0.0.1:<port>"; the next ones name the demo account.
#include "standin_service.h"

#include <pthread.h>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <thread>

#include <QFileInfo>

namespace {

void say(const QString& line) {
  std::printf("standin: %s\n", line.toUtf8().constData());
  std::fflush(stdout);
}

int usage(const char* program, int status) {
  std::fprintf(status ? stderr : stdout,
               "usage: %s [--port N] [--data FILE] [--log FILE] [--demo-email E] [--demo-password P]\n"
               "  --port N    port on 127.0.0.1 (default 8787; 0 picks a free one)\n"
               "  --data      the SQLite data file (default standin.sqlite)\n"
               "  --log       the JSON-lines request log (default standin-requests.jsonl)\n",
               program);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  halvo::standin::StandinOptions options;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (!std::strcmp(arg, "--help") || !std::strcmp(arg, "-h")) return usage(argv[0], 0);
    if (i + 1 >= argc) return usage(argv[0], 2);
    const QString value = QString::fromLocal8Bit(argv[++i]);
    if (!std::strcmp(arg, "--port")) {
      bool ok = false;
      options.port = value.toInt(&ok);
      if (!ok || options.port < 0 || options.port > 65535) return usage(argv[0], 2);
    } else if (!std::strcmp(arg, "--data")) {
      options.dataFile = value;
    } else if (!std::strcmp(arg, "--log")) {
      options.logFile = value;
    } else if (!std::strcmp(arg, "--demo-email")) {
      options.demoEmail = value;
    } else if (!std::strcmp(arg, "--demo-password")) {
      options.demoPassword = value;
    } else {
      return usage(argv[0], 2);
    }
  }

  // SIGINT and SIGTERM are taken by sigwait below; blocked before any thread starts, so the
  // server's threads never receive them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  try {
    halvo::standin::StandinService service(options, say);
    service.bind();
    say(QStringLiteral("listening on %1").arg(service.baseUrl()));
    say(QStringLiteral("demo account %1 / %2 (user number %3)")
            .arg(options.demoEmail, options.demoPassword)
            .arg(service.demoMoruId()));
    say(QStringLiteral("data %1, request log %2")
            .arg(QFileInfo(options.dataFile).absoluteFilePath(),
                 QFileInfo(options.logFile).absoluteFilePath()));
    std::thread server([&service] { service.run(); });
    int signal = 0;
    sigwait(&stopSignals, &signal);
    say(QStringLiteral("stopping"));
    service.stop();
    server.join();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "standin: %s\n", e.what());
    return 1;
  }
  return 0;
}
