// The host window around the real engine's view, embedded as the program embeds it, with the
// engine tests' module inside (it fills the view with one colour and counts its paints). Every
// trip from one window mode to another and back must leave a view that draws what the module
// paints next: new paint events, and the new colour on the screen. (Qt's X11 backend makes the
// window's X window anew when its stays-on-top flag changes; a view with a native window of its
// own lost it on such a trip and the window kept its old picture.)
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include "channel/method_channel.h"
#include "engine/engine_test_support.h"
#include "host/core/desktop_host.h"
#include "host/linux/linux_host_window.h"

namespace halvo::host::test {
namespace {

using channel::Map;
using channel::Value;
using engine::test::TestModule;
using engine::test::waitUntil;

void settle(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Like waitUntil, for a shorter time: a view that draws shows its change within a few frames.
bool within(int ms, const std::function<bool()>& done) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

void setFill(QRgb rgb) {
  auto fn = reinterpret_cast<void (*)(unsigned)>(TestModule::library().resolve("halvo_test_set_fill"));
  ASSERT_NE(fn, nullptr);
  fn(rgb & 0xFFFFFF);
}

class HostModesTest : public ::testing::Test {
protected:
  void SetUp() override {
    controller = engine::createViewController(
        1280, 840, engine::projectFromDataFolder(engine::test::moduleDataFolder("good")));
    ASSERT_NE(controller, nullptr);
    // As the program does: the view's widget by its native window, then embedded into ours.
    engine::View& view = *controller->view();
    content = QWidget::find(static_cast<WId>(view.nativeWindow()));
    ASSERT_NE(content, nullptr);
    view.embedInto(static_cast<engine::NativeWindow>(window.winId()));
    window.setContent(content);
    window.setHost(&host);
    host.Attach(window, controller->engine()->messenger());
    engine::ModuleContext* context = TestModule::lastContext();
    ASSERT_NE(context, nullptr);
    app = std::make_unique<channel::MethodChannel>(*context->messenger, "halvo/desktop");
    window.show();
  }
  void TearDown() override {
    host.Detach();
    window.setHost(nullptr);
    window.setContent(nullptr);
    app.reset();
    controller.reset();
  }

  void call(const std::string& method, Value args = {}) {
    bool answered = false;
    app->invokeMethod(method, std::move(args), [&](const channel::MethodReply&) { answered = true; });
    EXPECT_TRUE(waitUntil([&] { return answered; })) << method;
    settle(30);
  }
  // The app's part of a mode switch: the mode, and for the opaque modes the word that it drew.
  void enter(const std::string& mode) {
    call("setMode", Map{{"mode", mode}, {"x", 200}, {"y", 150}});
    if (mode == "full" || mode == "capture") {
      call("opaqueReady");
      // The colour-keyed layer of the window stays a little after the switch; its shape
      // changes expose the whole window, which would draw it anew whatever became of the view.
      EXPECT_TRUE(waitUntil([&] { return !host.opaquePending(); })) << mode;
      settle(50);
    }
  }
  QRgb onScreenAtCentre() const {
    const QPoint at = content->mapToGlobal(content->rect().center());
    return QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), 1, 1).toImage().pixel(0, 0) |
           0xFF000000u;
  }
  // The module changes what it shows: the view paints again and the screen shows the change.
  void expectDrawnAfter(const std::string& trip) {
    static const QRgb colours[] = {0xFF1565C0, 0xFFC62828, 0xFF6A1B9A, 0xFFEF6C00, 0xFF2E7D32};
    const QRgb colour = colours[next++ % 5];
    const int paintsBefore = TestModule::paintCount();
    setFill(colour);
    EXPECT_TRUE(waitUntil([&] { return TestModule::paintCount() > paintsBefore; }))
        << trip << ": the view did not paint again";
    QRgb seen = 0;
    EXPECT_TRUE(within(1500, [&] { return (seen = onScreenAtCentre()) == colour; }))
        << trip << ": the screen shows " << std::hex << seen << " instead of " << colour;
  }

  std::unique_ptr<engine::ViewController> controller;
  QWidget* content = nullptr;
  LinuxHostWindow window;
  DesktopHost host;
  std::unique_ptr<channel::MethodChannel> app;
  int next = 0;
};

TEST_F(HostModesTest, EveryTripToAnotherModeAndBackLeavesAViewThatDraws) {
  const std::string modes[] = {"full", "ball", "note", "capture", "quick"};
  for (const std::string& from : modes) {
    enter(from);
    expectDrawnAfter("in " + from);
    for (const std::string& to : modes) {
      if (to == from) continue;
      enter(to);
      enter(from);
      expectDrawnAfter(from + " -> " + to + " -> " + from);
    }
  }
}

// The window comes up at its new mode's size: a mode whose flags differ makes a new native
// window, which was shown at the old mode's size first (a frameless window the full window's size
// for a moment on every trip to the ball) and shrunk after.
TEST_F(HostModesTest, AModeSwitchShowsTheWindowOnlyAtItsNewSize) {
  struct ShowSizes : QObject {
    std::vector<QSize> sizes;
    bool eventFilter(QObject* watched, QEvent* event) override {
      if (event->type() == QEvent::Show) sizes.push_back(static_cast<QWidget*>(watched)->size());
      return false;
    }
  } shown;
  window.installEventFilter(&shown);
  const std::string trips[] = {"full", "ball", "full", "note", "full", "quick", "ball", "full"};
  for (const std::string& mode : trips) {
    shown.sizes.clear();
    enter(mode);
    for (const QSize& size : shown.sizes)
      EXPECT_EQ(size, window.size()) << "entering " << mode << " showed the window at " << size.width() << "x"
                                     << size.height() << " first";
  }
  window.removeEventFilter(&shown);
}

// A capture hides the window, changes its mode while hidden and shows it again.
TEST_F(HostModesTest, AModeChangedWhileHiddenDrawsOnceShown) {
  enter("full");
  expectDrawnAfter("in full");
  call("setVisible", Map{{"visible", false}});
  enter("capture");
  call("setVisible", Map{{"visible", true}});
  expectDrawnAfter("full, hidden, capture, shown");
  call("setVisible", Map{{"visible", false}});
  enter("full");
  call("setVisible", Map{{"visible", true}});
  expectDrawnAfter("capture, hidden, full, shown");
}

}  // namespace
}  // namespace halvo::host::test
