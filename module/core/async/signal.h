#pragma once

// Awaitables for Qt objects: the next emission of a signal (with its arguments) and the end of
// a network reply.
//
// When the object goes away before it signals, the awaiting coroutine is not resumed: its own
// code would mostly touch that object (or the object owning it) right after the await. The
// coroutine then stays suspended and nothing calls into it again.
//
// The coroutine resumes inside the emission, so code after the await must not delete the
// sender outright (the sender may still touch itself once the signal returns): deleteLater().

#include "core/async/task.h"

#include <QMetaObject>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>

#include <coroutine>
#include <cstddef>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

namespace halvo {

namespace detail {

template <typename... Ts>
struct TypeList {};

// Qt gives signals that only the class may emit a trailing argument of an empty private type;
// it carries nothing, so it is not part of what the await yields.
template <typename List>
struct DropPrivateTag;
template <>
struct DropPrivateTag<TypeList<>> {
  using type = TypeList<>;
};
template <typename... Ts>
struct DropPrivateTag<TypeList<Ts...>> {
  using Last = std::tuple_element_t<sizeof...(Ts) - 1, std::tuple<Ts...>>;
  template <std::size_t... I>
  static auto firsts(std::index_sequence<I...>) -> TypeList<std::tuple_element_t<I, std::tuple<Ts...>>...>;
  using type =
      std::conditional_t<std::is_empty_v<Last> && std::is_class_v<Last>,
                         decltype(firsts(std::make_index_sequence<sizeof...(Ts) - 1>{})), TypeList<Ts...>>;
};

template <typename List>
struct SignalResult;
template <>
struct SignalResult<TypeList<>> {
  using type = void;
};
template <typename T>
struct SignalResult<TypeList<T>> {
  using type = T;
};
template <typename... Ts>
struct SignalResult<TypeList<Ts...>> {
  using type = std::tuple<Ts...>;
};

template <typename Signal>
struct SignalTraits;
template <typename C, typename... Args>
struct SignalTraits<void (C::*)(Args...)> {
  using Class = C;
  using Kept = typename DropPrivateTag<TypeList<std::decay_t<Args>...>>::type;
  using Result = typename SignalResult<Kept>::type;
  static constexpr std::size_t kKept = [] {
    return []<typename... K>(TypeList<K...>) { return sizeof...(K); }(Kept{});
  }();
};

}  // namespace detail

template <typename Sender, typename Signal>
class SignalAwaiter {
  using Traits = detail::SignalTraits<Signal>;
  using Result = typename Traits::Result;
  using Stored = std::conditional_t<std::is_void_v<Result>, bool, Result>;

public:
  SignalAwaiter(Sender* sender, Signal signal) : sender_(sender), signal_(signal) {}

  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> awaiting) {
    if (!sender_) return;  // already gone: stays suspended, as when it goes away later
    QObject::connect(
        sender_.data(), signal_, sender_.data(),
        [this, awaiting](const auto&... args) {
          // Named through `this`: clang takes an unqualified member call in a generic lambda
          // for no use of the capture.
          this->store(std::make_index_sequence<Traits::kKept>{}, std::forward_as_tuple(args...));
          awaiting.resume();
        },
        Qt::SingleShotConnection);
  }
  Result await_resume() {
    if constexpr (!std::is_void_v<Result>) return std::move(*result_);
  }

private:
  template <std::size_t... I, typename Tuple>
  void store(std::index_sequence<I...>, Tuple&& args) {
    if constexpr (std::is_void_v<Result>) {
      result_.emplace(true);
    } else if constexpr (sizeof...(I) == 1) {
      result_.emplace(std::get<I>(args)...);
    } else {
      result_.emplace(Result(std::get<I>(args)...));
    }
  }

  QPointer<Sender> sender_;
  Signal signal_;
  std::optional<Stored> result_;
};

// co_await awaitSignal(object, &Class::signal): the arguments of the next emission (nothing for
// a signal without any, the one value, or a tuple of them).
template <typename Sender, typename Signal>
auto awaitSignal(Sender* sender, Signal signal) {
  static_assert(std::is_base_of_v<typename detail::SignalTraits<Signal>::Class, Sender>,
                "the signal is not one of the sender's");
  return SignalAwaiter<Sender, Signal>(sender, signal);
}

// co_await awaitFinished(reply): ready at once when the reply has already finished.
class ReplyAwaiter {
public:
  explicit ReplyAwaiter(QNetworkReply* reply) : reply_(reply) {}
  bool await_ready() const noexcept { return reply_ && reply_->isFinished(); }
  void await_suspend(std::coroutine_handle<> awaiting) {
    if (!reply_) return;
    QObject::connect(
        reply_.data(), &QNetworkReply::finished, reply_.data(), [awaiting] { awaiting.resume(); },
        Qt::SingleShotConnection);
  }
  void await_resume() const noexcept {}

private:
  QPointer<QNetworkReply> reply_;
};

inline ReplyAwaiter awaitFinished(QNetworkReply* reply) { return ReplyAwaiter(reply); }

}  // namespace halvo
