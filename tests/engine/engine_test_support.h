// Shared by the engine tests: the test module's data folders, a wait that keeps the event loop
// turning, and a fixture holding a view controller over the test module.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLibrary>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include <gtest/gtest.h>

#include "channel/method_channel.h"
#include "halvo_engine/embedder.h"
#include "halvo_engine/module_api.h"

namespace halvo::channel {
// Readable replies in test failures.
inline void PrintTo(const MethodReply& reply, std::ostream* os) {
  switch (reply.kind) {
    case ReplyKind::Success:
      *os << "success(" << debugString(reply.value) << ")";
      break;
    case ReplyKind::Error:
      *os << "error(" << reply.error.code << ", " << reply.error.message.value_or("") << ")";
      break;
    case ReplyKind::NotImplemented:
      *os << "not implemented";
      break;
  }
}
}  // namespace halvo::channel

namespace halvo::engine::test {

inline std::filesystem::path moduleDataFolder(const char* which) {
  return std::filesystem::path(HALVO_TEST_MODULES_DIR) / which / "data";
}

// Turns the event loop until `done` holds or five seconds pass.
inline bool waitUntil(const std::function<bool()>& done) {
  QDeadlineTimer deadline(5000);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

// The exports of the test module that let a test look inside it.
struct TestModule {
  static QLibrary& library() {
    static QLibrary lib(QString::fromStdString((moduleDataFolder("good") / appModuleFileName()).string()));
    return lib;
  }
  static ModuleContext* lastContext() {
    auto fn = reinterpret_cast<ModuleContext* (*)()>(library().resolve("halvo_test_last_context"));
    return fn ? fn() : nullptr;
  }
  static int paintCount() {
    auto fn = reinterpret_cast<int (*)()>(library().resolve("halvo_test_paint_count"));
    return fn ? fn() : -1;
  }
};

// Calls `method` on `channel` from `from` and waits for the reply.
inline std::optional<channel::MethodReply> callAndWait(channel::BinaryMessenger& from,
                                                       const std::string& channelName,
                                                       const std::string& method,
                                                       channel::Value arguments = {}) {
  channel::MethodChannel channel(from, channelName);
  // Shared: a reply that comes after a timed-out wait must not write into a dead frame.
  auto reply = std::make_shared<std::optional<channel::MethodReply>>();
  channel.invokeMethod(method, std::move(arguments), [reply](const channel::MethodReply& r) { *reply = r; });
  waitUntil([&] { return reply->has_value(); });
  return *reply;
}

class EngineFixture : public ::testing::Test {
protected:
  void SetUp() override {
    controller = createViewController(640, 480, projectFromDataFolder(moduleDataFolder("good")));
    ASSERT_NE(controller, nullptr);
    engine = controller->engine();
    context = TestModule::lastContext();
    ASSERT_NE(context, nullptr);
  }

  QWidget* viewWidget() { return QWidget::find(static_cast<WId>(controller->view()->nativeWindow())); }

  std::unique_ptr<ViewController> controller;
  Engine* engine = nullptr;
  ModuleContext* context = nullptr;
};

}  // namespace halvo::engine::test
