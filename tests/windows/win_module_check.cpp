// The app module's Windows-only parts on the real target: its secrets in the Windows
// credential store (generic credentials) through CredentialStore, and its coroutine layer as
// the mingw compiler builds it. Runs in the build tree's private Wine prefix, so the entries it
// writes are the prefix's, never a user's. Prints one line per failed check; exit code 0 when
// all pass.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <stdexcept>

#include "core/async/signal.h"
#include "core/async/task.h"
#include "core/storage/credential_store.h"
#include "core/storage/secret_store.h"

namespace {

int failures = 0;

void check(bool ok, const char* what) {
  if (ok) return;
  ++failures;
  std::printf("FAILED: %s\n", what);
}

halvo::Task<int> afterTimer(QTimer* timer) {
  co_await halvo::awaitSignal(timer, &QTimer::timeout);
  co_return 5;
}

halvo::Task<int> chained(QTimer* timer) {
  const int v = co_await afterTimer(timer);
  if (v != 5) throw std::runtime_error("wrong value");
  co_return v * 2;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  using halvo::waitFor;
  namespace secrets = halvo::secrets;

  // Coroutines: a value through a signal and a chain; an exception reaches waitFor.
  QTimer timer;
  timer.setSingleShot(true);
  timer.start(10);
  check(waitFor(chained(&timer)) == 10, "a chained task through a timer's signal");
  bool thrown = false;
  try {
    waitFor([]() -> halvo::Task<> {
      throw std::runtime_error("x");
      co_return;
    }());
  } catch (const std::runtime_error&) {
    thrown = true;
  }
  check(thrown, "an exception reaches waitFor");

  // The store itself: write, read back (non-Latin text too), replace, remove, remove again.
  const QString service = QStringLiteral("HalvoSpaceCheck");
  const QString key = QStringLiteral("token");
  check(waitFor(secrets::remove(service, key)).status == secrets::Status::Ok, "removing a missing entry");
  check(waitFor(secrets::read(service, key)).status == secrets::Status::NotFound, "reading a missing entry");
  check(waitFor(secrets::write(service, key, QStringLiteral("tok-1 禾沃"))).status == secrets::Status::Ok,
        "writing an entry");
  const secrets::Result first = waitFor(secrets::read(service, key));
  check(first.status == secrets::Status::Ok && first.value == QStringLiteral("tok-1 禾沃"),
        "reading it back");
  check(waitFor(secrets::write(service, key, QStringLiteral("tok-2"))).status == secrets::Status::Ok,
        "replacing it");
  check(waitFor(secrets::read(service, key)).value == QStringLiteral("tok-2"), "reading the replacement");
  check(waitFor(secrets::read(service, QStringLiteral("other"))).status == secrets::Status::NotFound,
        "another key is another entry");
  check(waitFor(secrets::remove(service, key)).status == secrets::Status::Ok, "removing it");
  check(waitFor(secrets::read(service, key)).status == secrets::Status::NotFound, "gone after removal");

  // CredentialStore keeps the token there and never writes the fallback file.
  QTemporaryDir dir;
  {
    halvo::CredentialStore store(dir.path());
    waitFor(store.load());
    check(waitFor(store.setToken(QStringLiteral("bearer-1"))), "CredentialStore::setToken");
    check(!store.usesFileFallback(), "the credential store is used, not the file");
    check(!QFile::exists(store.fallbackFilePath()), "no fallback file is written");
  }
  {
    halvo::CredentialStore again(dir.path());
    waitFor(again.load());
    check(again.token() == QStringLiteral("bearer-1"), "a new CredentialStore reads the token back");
    check(waitFor(again.removeToken()), "CredentialStore::removeToken");
  }
  {
    halvo::CredentialStore cleared(dir.path());
    waitFor(cleared.load());
    check(cleared.token().isEmpty(), "no token after removal");
  }

  std::printf("%s\n", failures == 0 ? "OK" : "FAILED");
  return failures == 0 ? 0 : 1;
}
