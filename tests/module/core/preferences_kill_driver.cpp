// Writes preferences as fast as it can until it is killed. Generation n sets every key to n's
// value in one turn of the event loop, waits until the store reports it on disk, then prints
// "n" on its own line. It refuses to start on a file the store could not decode.
//
//   preferences_kill_driver <file> <first generation>
#include <QCoreApplication>
#include <QJsonObject>

#include <cstdio>
#include <cstdlib>

#include "core/async/task.h"
#include "core/storage/storage_service.h"
#include "preferences_kill_keys.h"

namespace {

halvo::Task<> writeForever(halvo::StorageService& store, qint64 first) {
  for (qint64 n = first;; ++n) {
    halvo::test::writeGeneration(store, n);
    if (!co_await store.flush()) {
      std::fprintf(stderr, "preferences write failed at %lld\n", static_cast<long long>(n));
      std::exit(4);
    }
    std::printf("%lld\n", static_cast<long long>(n));
    std::fflush(stdout);
  }
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: preferences_kill_driver <file> <first generation>\n");
    return 2;
  }
  halvo::StorageService store(QString::fromLocal8Bit(argv[1]));
  store.initSync();
  if (!store.setAsidePath().isEmpty()) {
    std::fprintf(stderr, "the preferences file did not decode\n");
    return 3;
  }
  auto writer = writeForever(store, std::atoll(argv[2]));
  return app.exec();
}
