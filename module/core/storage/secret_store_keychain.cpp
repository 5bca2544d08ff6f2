#include <QtGlobal>

#ifndef Q_OS_WIN

#include "core/async/signal.h"
#include "core/storage/secret_store.h"

#include <qt6keychain/keychain.h>

#include <memory>

namespace halvo::secrets {

namespace {

Task<Result> run(std::unique_ptr<QKeychain::Job> job) {
  job->setAutoDelete(false);
  job->start();
  co_await awaitSignal(job.get(), &QKeychain::Job::finished);
  // This runs inside the job's finished signal, and the job still touches itself after it:
  // it goes once control is back in the event loop.
  QKeychain::Job* finished = job.release();
  finished->deleteLater();
  Result result;
  switch (finished->error()) {
    case QKeychain::NoError:
      if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(finished)) result.value = read->textData();
      break;
    case QKeychain::EntryNotFound:
      result.status = Status::NotFound;
      break;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
    case QKeychain::OtherError:
      result.status = Status::Unavailable;
      break;
    default:
      result.status = Status::Refused;
      break;
  }
  if (result.status != Status::Ok) result.message = finished->errorString();
  co_return result;
}

}  // namespace

Task<Result> read(const QString& service, const QString& key) {
  auto job = std::make_unique<QKeychain::ReadPasswordJob>(service);
  job->setKey(key);
  co_return co_await run(std::move(job));
}

Task<Result> write(const QString& service, const QString& key, const QString& value) {
  auto job = std::make_unique<QKeychain::WritePasswordJob>(service);
  job->setKey(key);
  job->setTextData(value);
  co_return co_await run(std::move(job));
}

Task<Result> remove(const QString& service, const QString& key) {
  auto job = std::make_unique<QKeychain::DeletePasswordJob>(service);
  job->setKey(key);
  Result result = co_await run(std::move(job));
  if (result.status == Status::NotFound) result = Result{};
  co_return result;
}

}  // namespace halvo::secrets

#endif
