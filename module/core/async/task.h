#pragma once

// The module's coroutine type. A Task starts at once and runs until its first suspension (so a
// call that never has to wait finishes before it returns), can be awaited once by another
// coroutine, and hands a thrown exception on to that awaiter.
//
// A Task dropped before its coroutine ends does not stop it: the coroutine goes on in the event
// loop and frees its own frame at the end (fire and forget). Nothing ever destroys a suspended
// frame, so an awaitable never calls back into freed memory.

#include <QDebug>
#include <QEventLoop>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace halvo {

template <typename T = void>
class Task;

// The last-resort handler for an exception that ends a task nobody waits for (the desktop
// start-up logs it to the crash log). Without one a warning is printed. Set it once at start-up;
// it runs on the event loop's thread.
using UnobservedErrorHandler = void (*)(std::exception_ptr);
inline UnobservedErrorHandler& unobservedErrorHandler() {
  static UnobservedErrorHandler handler = nullptr;
  return handler;
}

namespace detail {

struct PromiseBase {
  std::coroutine_handle<> continuation;
  std::exception_ptr error;
  bool detached = false;

  std::suspend_never initial_suspend() noexcept { return {}; }

  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    template <typename Promise>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<Promise> self) noexcept {
      PromiseBase& promise = self.promise();
      if (promise.detached) {
        if (promise.error) {
          if (UnobservedErrorHandler handler = unobservedErrorHandler()) {
            handler(promise.error);
          } else {
            qWarning("halvo::Task: a task nobody waits for ended with an exception");
          }
        }
        self.destroy();
        return std::noop_coroutine();
      }
      if (promise.continuation) return promise.continuation;
      return std::noop_coroutine();
    }
    void await_resume() noexcept {}
  };
  FinalAwaiter final_suspend() noexcept { return {}; }

  void unhandled_exception() noexcept { error = std::current_exception(); }
  void rethrowIfFailed() const {
    if (error) std::rethrow_exception(error);
  }
};

template <typename T>
struct Promise : PromiseBase {
  std::optional<T> value;
  Task<T> get_return_object() noexcept;
  template <typename U = T>
  requires std::is_convertible_v<U&&, T>
  void return_value(U&& v) { value.emplace(std::forward<U>(v)); }
  T take() {
    rethrowIfFailed();
    return std::move(*value);
  }
};

template <>
struct Promise<void> : PromiseBase {
  Task<void> get_return_object() noexcept;
  void return_void() noexcept {}
  void take() const { rethrowIfFailed(); }
};

}  // namespace detail

template <typename T>
class Task {
public:
  using promise_type = detail::Promise<T>;
  using value_type = T;

  Task() noexcept = default;
  explicit Task(std::coroutine_handle<promise_type> handle) noexcept : handle_(handle) {}
  Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Task& operator=(Task&& other) noexcept {
    if (this != &other) {
      release();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task() { release(); }

  // True once the coroutine has ended (with a value or an exception).
  bool isReady() const noexcept { return !handle_ || handle_.done(); }

  struct Awaiter {
    std::coroutine_handle<promise_type> handle;
    bool await_ready() const noexcept { return !handle || handle.done(); }
    void await_suspend(std::coroutine_handle<> awaiting) noexcept {
      handle.promise().continuation = awaiting;
    }
    T await_resume() { return handle.promise().take(); }
  };
  Awaiter operator co_await() & noexcept { return Awaiter{handle_}; }
  Awaiter operator co_await() && noexcept { return Awaiter{handle_}; }

private:
  void release() noexcept {
    if (!handle_) return;
    if (handle_.done()) {
      handle_.destroy();
    } else {
      handle_.promise().detached = true;
      handle_.promise().continuation = {};
    }
    handle_ = {};
  }

  std::coroutine_handle<promise_type> handle_;
};

namespace detail {
template <typename T>
Task<T> Promise<T>::get_return_object() noexcept {
  return Task<T>(std::coroutine_handle<Promise<T>>::from_promise(*this));
}
inline Task<void> Promise<void>::get_return_object() noexcept {
  return Task<void>(std::coroutine_handle<Promise<void>>::from_promise(*this));
}
}  // namespace detail

// What waitFor() throws when the application quits while it waits, or has quit before the wait
// started: no event loop can run any more, so the task cannot end in it.
class QuittingError : public std::runtime_error {
public:
  QuittingError() : std::runtime_error("the application is quitting; the wait was given up") {}
};

// Runs a nested event loop until the task ends and gives its value (or throws its exception).
// For tests and exit paths only: everywhere else await the task. A task is awaited once.
// Once the application quits no loop runs any more: the wait then ends with QuittingError (and
// one is refused from then on) while the task goes on by itself.
template <typename T>
T waitFor(Task<T>& task) {
  // Shared with the waiting coroutine, which may outlive this call when the wait is given up.
  struct State {
    QEventLoop* loop = nullptr;
    bool done = false;
    std::exception_ptr error;
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
  };
  auto state = std::make_shared<State>();
  auto run = [](Task<T>& awaited, std::shared_ptr<State> s) -> Task<> {
    try {
      if constexpr (std::is_void_v<T>) {
        co_await awaited;
      } else {
        s->value.emplace(co_await awaited);
      }
    } catch (...) {
      s->error = std::current_exception();
    }
    s->done = true;
    if (s->loop) s->loop->quit();
  };
  QEventLoop loop;
  state->loop = &loop;
  Task<> runner = run(task, state);
  while (!state->done) {
    // exec() answers -1 at once while the application is quitting; an application-wide exit
    // that ends this loop with its own code shows the same on the next turn.
    if (loop.exec() == -1 && !state->done) {
      state->loop = nullptr;
      throw QuittingError();
    }
  }
  state->loop = nullptr;
  if (state->error) std::rethrow_exception(state->error);
  if constexpr (!std::is_void_v<T>) return std::move(*state->value);
}

template <typename T>
T waitFor(Task<T>&& task) {
  return waitFor(task);
}

}  // namespace halvo
