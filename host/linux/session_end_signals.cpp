#include "host/linux/session_end_signals.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>

namespace halvo::host {

namespace {

constexpr std::array<int, 2> kSignals{SIGTERM, SIGHUP};

// The socket pair's ends: [0] written by the handler, [1] read by the notifier.
int pairFds[2] = {-1, -1};
std::atomic<bool> taken{false};
struct sigaction before[kSignals.size()];
// Which handlers are ours (and must be put back when we go).
bool kept[kSignals.size()] = {};

void onSignal(int signal) {
  const int saved = errno;
  const unsigned char byte = static_cast<unsigned char>(signal);
  // Non-blocking: when the reader is far behind, a dropped byte loses nothing (one is enough).
  [[maybe_unused]] const ssize_t n = ::write(pairFds[0], &byte, 1);
  errno = saved;
}

}  // namespace

SessionEndSignals::SessionEndSignals(QObject* parent) : QObject(parent) {
  if (taken.exchange(true)) return;
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, pairFds) != 0) {
    pairFds[0] = pairFds[1] = -1;
    taken = false;
    qWarning("host: the session end signals are not caught (no socket pair)");
    return;
  }
  notifier_ = std::make_unique<QSocketNotifier>(pairFds[1], QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { readPending(); });
  for (size_t i = 0; i < kSignals.size(); ++i) {
    // A signal the starter set to be ignored stays ignored: `nohup` asks exactly that of SIGHUP,
    // and the program must outlive the terminal it was started from.
    if (::sigaction(kSignals[i], nullptr, &before[i]) != 0 || before[i].sa_handler == SIG_IGN) {
      kept[i] = false;
      continue;
    }
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    kept[i] = ::sigaction(kSignals[i], &action, nullptr) == 0;
  }
}

SessionEndSignals::~SessionEndSignals() {
  if (!notifier_) return;
  for (size_t i = 0; i < kSignals.size(); ++i) {
    if (kept[i]) ::sigaction(kSignals[i], &before[i], nullptr);
  }
  notifier_.reset();
  ::close(pairFds[0]);
  ::close(pairFds[1]);
  pairFds[0] = pairFds[1] = -1;
  taken = false;
}

void SessionEndSignals::readPending() {
  unsigned char bytes[16];
  for (;;) {
    const ssize_t n = ::read(pairFds[1], bytes, sizeof bytes);
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i) emit received(bytes[i]);
  }
}

}  // namespace halvo::host
