#include "core/async/off_loop.h"
#include "core/async/signal.h"
#include "core/async/task.h"

#include "support/loopback_http_server.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using halvo::Task;

namespace {

class Emitter : public QObject {
  Q_OBJECT
signals:
  void nothing();
  void one(const QString& text);
  void two(int number, const QString& text);
};

Task<int> immediate(std::vector<std::string>& trace) {
  trace.push_back("body");
  co_return 7;
}

Task<QString> nextText(Emitter* emitter, std::vector<std::string>& trace) {
  trace.push_back("before");
  const QString text = co_await halvo::awaitSignal(emitter, &Emitter::one);
  trace.push_back("after");
  co_return text;
}

Task<int> doubled(Emitter* emitter, std::vector<std::string>& trace) {
  const QString text = co_await nextText(emitter, trace);
  co_return text.toInt() * 2;
}

Task<> failing(Emitter* emitter) {
  co_await halvo::awaitSignal(emitter, &Emitter::nothing);
  throw std::runtime_error("broken");
}

Task<std::string> catching(Emitter* emitter) {
  try {
    co_await failing(emitter);
  } catch (const std::runtime_error& e) {
    co_return e.what();
  }
  co_return "no exception";
}

TEST(AsyncTask, StartsEagerlyAndEndsWithoutWaitingWhenNothingSuspends) {
  std::vector<std::string> trace;
  Task<int> task = immediate(trace);
  EXPECT_EQ(trace, std::vector<std::string>{"body"});  // ran before anyone awaited it
  EXPECT_TRUE(task.isReady());
  EXPECT_EQ(halvo::waitFor(std::move(task)), 7);
}

TEST(AsyncTask, ChainsThroughSignalArgumentsAndResumesTheAwaiter) {
  Emitter emitter;
  std::vector<std::string> trace;
  Task<int> task = doubled(&emitter, trace);
  EXPECT_EQ(trace, std::vector<std::string>{"before"});
  EXPECT_FALSE(task.isReady());
  QTimer::singleShot(0, &emitter, [&emitter] { emit emitter.one(QStringLiteral("21")); });
  EXPECT_EQ(halvo::waitFor(std::move(task)), 42);
  EXPECT_EQ(trace, (std::vector<std::string>{"before", "after"}));
}

TEST(AsyncTask, SignalsYieldNothingOneValueOrATupleAndOnlyTheNextEmission) {
  Emitter emitter;
  auto both = [](Emitter* e) -> Task<std::tuple<int, QString>> {
    co_return co_await halvo::awaitSignal(e, &Emitter::two);
  }(&emitter);
  auto none = [](Emitter* e) -> Task<int> {
    co_await halvo::awaitSignal(e, &Emitter::nothing);
    co_return 1;
  }(&emitter);
  emit emitter.two(3, QStringLiteral("x"));
  emit emitter.two(4, QStringLiteral("y"));  // the awaiter took the first one only
  emit emitter.nothing();
  ASSERT_TRUE(both.isReady());
  EXPECT_EQ(halvo::waitFor(std::move(both)), std::make_tuple(3, QStringLiteral("x")));
  EXPECT_EQ(halvo::waitFor(std::move(none)), 1);

  // A signal only the class may emit (a private tag argument) yields nothing.
  QTimer timer;
  timer.setSingleShot(true);
  timer.start(0);
  halvo::waitFor([](QTimer* t) -> Task<> { co_await halvo::awaitSignal(t, &QTimer::timeout); }(&timer));
}

TEST(AsyncTask, ExceptionsReachTheAwaiterAndWaitFor) {
  Emitter emitter;
  Task<std::string> caught = catching(&emitter);
  Task<> thrown = failing(&emitter);
  emit emitter.nothing();
  EXPECT_EQ(halvo::waitFor(std::move(caught)), "broken");
  EXPECT_THROW(halvo::waitFor(std::move(thrown)), std::runtime_error);
}

TEST(AsyncTask, ADroppedTaskRunsToItsEndOnItsOwn) {
  Emitter emitter;
  std::vector<std::string> trace;
  { Task<QString> dropped = nextText(&emitter, trace); }
  emit emitter.one(QStringLiteral("late"));
  EXPECT_EQ(trace, (std::vector<std::string>{"before", "after"}));
}

TEST(AsyncTask, WaitForEndsWhenTheApplicationQuits) {
  // The nested loop cannot run once the application quits: a wait in progress ends, a new one
  // is refused, and the tasks go on by themselves.
  Emitter emitter;
  std::vector<std::string> trace;
  std::vector<std::string> ends;
  QTimer::singleShot(0, qApp, [&] {
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    try {
      halvo::waitFor(nextText(&emitter, trace));
      ends.push_back("value");
    } catch (const halvo::QuittingError&) {
      ends.push_back("quitting");
    }
    Task<QString> later = nextText(&emitter, trace);
    try {
      halvo::waitFor(later);
      ends.push_back("value");
    } catch (const halvo::QuittingError&) {
      ends.push_back("refused");
    }
    // A task that has ended is still handed over.
    EXPECT_EQ(halvo::waitFor(immediate(trace)), 7);
  });
  QCoreApplication::exec();
  EXPECT_EQ(ends, (std::vector<std::string>{"quitting", "refused"}));
  emit emitter.one(QStringLiteral("after the end"));
  EXPECT_EQ(trace, (std::vector<std::string>{"before", "before", "body", "after", "after"}));
}

TEST(AsyncTask, ASenderDestroyedWhileAwaitedNeverResumesItsCoroutine) {
  std::vector<std::string> trace;
  auto emitter = std::make_unique<Emitter>();
  Task<int> waiting = doubled(emitter.get(), trace);
  Task<QString> dropped = nextText(emitter.get(), trace);
  emitter.reset();
  QCoreApplication::processEvents();
  EXPECT_EQ(trace, (std::vector<std::string>{"before", "before"}));
  EXPECT_FALSE(waiting.isReady());

  // Awaiting an object that is already gone does not touch it either.
  QPointer<Emitter> gone;
  Task<> never = [](QPointer<Emitter> e) -> Task<> {
    co_await halvo::awaitSignal(e.data(), &Emitter::nothing);
  }(gone);
  EXPECT_FALSE(never.isReady());
}

TEST(AsyncTask, AwaitsTheEndOfANetworkReplyFromTheLoopbackServer) {
  halvo::test::LoopbackHttpServer server;
  server.setResponse({200, R"({"ok":true})", "application/json", std::chrono::milliseconds(50)});
  QNetworkAccessManager manager;
  auto fetch = [](QNetworkAccessManager& nam, QUrl url) -> Task<QByteArray> {
    std::unique_ptr<QNetworkReply> reply(nam.get(QNetworkRequest(url)));
    co_await halvo::awaitFinished(reply.get());
    EXPECT_TRUE(reply->isFinished());
    // Awaiting a reply that has already finished does not suspend.
    co_await halvo::awaitFinished(reply.get());
    co_return reply->readAll();
  };
  const QUrl url(QString::fromStdString(server.baseUrl() + "/ping"));
  EXPECT_EQ(halvo::waitFor(fetch(manager, url)), QByteArray(R"({"ok":true})"));
  EXPECT_EQ(server.requestCount(), 1u);
}


// A value handed to releaseOffLoop as its last holder (a list of thousands of letters) is freed on
// a worker thread, not on the caller's.
TEST(OffLoop, AReleasedValueIsFreedOnAWorker) {
  struct Noted {
    explicit Noted(std::atomic<Qt::HANDLE>* at) : at(at) {}
    ~Noted() { at->store(QThread::currentThreadId()); }
    std::atomic<Qt::HANDLE>* at;
  };
  std::atomic<Qt::HANDLE> freedOn{nullptr};
  auto value = std::make_shared<const Noted>(&freedOn);
  halvo::releaseOffLoop(std::move(value));
  QThreadPool::globalInstance()->waitForDone();
  EXPECT_NE(freedOn.load(), nullptr);
  EXPECT_NE(freedOn.load(), QThread::currentThreadId());
}

}  // namespace

#include "async_task_test.moc"
