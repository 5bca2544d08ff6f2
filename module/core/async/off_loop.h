#pragma once

// Work that must not hold up the event loop (reading a capture image, appending to a log, writing
// or hashing a downloaded package) runs on a worker thread; the awaiting coroutine resumes on the
// application's thread with the work's value or exception.
//
//   const QByteArray bytes = co_await halvo::offLoop([path] { return readWhole(path); });
//
// The work gets no access to QObjects of the caller: hand it copies. A pool with one thread runs
// its jobs one after another in the order they were started (a log file, one download's chunks).

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

#include "core/async/task.h"

namespace halvo {

template <typename Work>
class OffLoopAwaiter {
public:
  using Result = std::invoke_result_t<Work&>;

  OffLoopAwaiter(Work work, QThreadPool* pool) : work_(std::move(work)), pool_(pool) {}

  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> awaiting) {
    // Resumed through the application object's queue, so the coroutine goes on on its thread.
    QPointer<QCoreApplication> app = QCoreApplication::instance();
    QThreadPool* pool = pool_ ? pool_ : QThreadPool::globalInstance();
    pool->start([this, awaiting, app] {
      try {
        if constexpr (std::is_void_v<Result>) {
          work_();
          value_.emplace(true);
        } else {
          value_.emplace(work_());
        }
      } catch (...) {
        error_ = std::current_exception();
      }
      if (app)
        QMetaObject::invokeMethod(
            app.data(), [awaiting] { awaiting.resume(); }, Qt::QueuedConnection);
    });
  }
  Result await_resume() {
    if (error_) std::rethrow_exception(error_);
    if constexpr (!std::is_void_v<Result>) return std::move(*value_);
  }

private:
  Work work_;
  QThreadPool* pool_;
  std::optional<std::conditional_t<std::is_void_v<Result>, bool, Result>> value_;
  std::exception_ptr error_;
};

// co_await offLoop(work): runs `work` on `pool` (the global pool when none) and gives its result.
//
// GCC 12: a lambda that captures a parameter of the coroutine by copy, written inside the co_await
// expression, releases that parameter once too often. Capture under a new name and make the
// awaiter a named variable first:
//   auto reading = offLoop([file = path] { return read(file); });
//   const QByteArray bytes = co_await reading;
template <typename Work>
auto offLoop(Work&& work, QThreadPool* pool = nullptr) {
  return OffLoopAwaiter<std::decay_t<Work>>(std::forward<Work>(work), pool);
}

// releaseOffLoop(values...): lets go of the values on a worker thread, so what a large value held
// alone (a list of thousands of records and their strings) is freed there, not on the event loop.
// For values no other thread changes: implicitly shared Qt values and shared pointers to const
// count their references atomically, and whichever holder lets go last frees.
template <typename... Values>
void releaseOffLoop(Values&&... values) {
  auto held = std::make_shared<std::tuple<std::decay_t<Values>...>>(std::forward<Values>(values)...);
  QThreadPool::globalInstance()->start([held = std::move(held)]() mutable { held.reset(); });
}

}  // namespace halvo
