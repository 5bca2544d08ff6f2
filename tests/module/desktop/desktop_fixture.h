// The desktop channel in one process: the app module's bridge on one end of a MessengerPair whose
// deliveries are queued on the Qt event loop (as the engine's are), and a scripted host on the
// other end that records every call and answers from a table. Where the table says nothing the
// scripted host answers as the real one (host/core/desktop_host.cpp) does: "init" with true, the
// methods that return nothing with null, a method it does not know with "not implemented". A
// method whose real answer depends on the machine (bounds, captures, auto-start, the version, …)
// must be scripted: called unscripted, it fails the test.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "channel/messenger_pair.h"
#include "channel/method_channel.h"
#include "core/async/task.h"
#include "desktop/desktop_bridge.h"
#include "host_method_names.h"

#include <gtest/gtest.h>

namespace halvo::test {

inline channel::MessengerPair::Poster queuedPoster() {
  return [](channel::MessengerPair::Task task) {
    QMetaObject::invokeMethod(qApp, std::move(task), Qt::QueuedConnection);
  };
}

// Runs the event loop until `done` holds or the time is up; true when it holds.
inline bool spinUntil(const std::function<bool()>& done, int timeoutMs = 3000) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

// Lets queued deliveries settle: a few turns of the loop, no waiting on the clock.
inline void drainEvents(int turns = 20) {
  for (int i = 0; i < turns; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

class ScriptedHost {
public:
  using Answer = std::function<void(const channel::MethodCall&, channel::MethodResult&)>;

  explicit ScriptedHost(channel::BinaryMessenger& messenger) : channel_(messenger, "halvo/desktop") {
    channel_.setMethodCallHandler(
        [this](const channel::MethodCall& call, std::unique_ptr<channel::MethodResult> r) {
          calls.push_back(call);
          auto it = answers.find(call.method);
          if (it != answers.end()) {
            it->second(call, *r);
          } else if (absent) {
            r->notImplemented();
          } else if (call.method == "init") {
            r->success(channel::Value(true));
          } else if (hostMethodsAnsweringNothing().count(call.method)) {
            r->success();
          } else {
            if (hostMethodsAnsweringSomething().count(call.method))
              ADD_FAILURE() << "the host's answer to \"" << call.method << "\" depends on the machine: script it";
            r->notImplemented();
          }
        });
  }

  void reply(const std::string& method, channel::Value value) {
    answers[method] = [value](const channel::MethodCall&, channel::MethodResult& r) { r.success(value); };
  }
  void fail(const std::string& method) {
    answers[method] = [](const channel::MethodCall&, channel::MethodResult& r) { r.error("host_error"); };
  }
  // "setVisible" as the real host answers it with its window made: whether the window is hidden.
  void hideAndShowAWindow() {
    answers["setVisible"] = [](const channel::MethodCall& call, channel::MethodResult& r) {
      const channel::Map* args = call.argumentsMap();
      const channel::Value* visible = args ? args->find("visible") : nullptr;
      r.success(channel::Value(visible && !visible->asBool()));
    };
  }
  // Sends an event to the app end.
  void event(const std::string& method, channel::Value args = {}) {
    channel_.invokeMethod(method, std::move(args));
  }

  std::vector<std::string> methods() const {
    std::vector<std::string> names;
    for (const auto& c : calls) names.push_back(c.method);
    return names;
  }
  const channel::MethodCall* last(const std::string& method) const {
    for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
      if (it->method == method) return &*it;
    }
    return nullptr;
  }
  int count(const std::string& method) const {
    int n = 0;
    for (const auto& c : calls) n += c.method == method;
    return n;
  }

  std::vector<channel::MethodCall> calls;
  std::map<std::string, Answer> answers;
  bool absent = false;  // a host end without the desktop methods: everything is not implemented

private:
  channel::MethodChannel channel_;
};

// A bridge over a queued pair with a scripted host on the other end.
struct BridgeRig {
  channel::MessengerPair pair{queuedPoster()};
  ScriptedHost host{pair.first()};
  DesktopBridge bridge{&pair.second()};

  void init() { halvo::waitFor(bridge.init()); }
};

}  // namespace halvo::test
