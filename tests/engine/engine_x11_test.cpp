// Embedding the view into a native window that Qt did not create as a widget, on a real X
// server: the path a Windows host takes with its Win32 window.
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWindow>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine_test_support.h"
#include "support/fresh_process.h"

namespace halvo::engine::test {
namespace {

TEST_F(EngineFixture, ViewHangsFromAForeignWindowAndDrawsWhenItShows) {
  QWindow host;
  host.resize(400, 300);
  host.create();
  controller->view()->embedInto(static_cast<NativeWindow>(host.winId()));
  controller->view()->resize(400, 300);
  QWidget* view = viewWidget();
  ASSERT_NE(view->windowHandle()->parent(), nullptr);
  EXPECT_EQ(view->windowHandle()->parent()->winId(), host.winId());
  EXPECT_TRUE(view->isVisible());

  // The host window is still hidden, so nothing can be drawn; the callback must come anyway,
  // since the host shows its window on it.
  bool called = false;
  engine->setNextFrameCallback([&] { called = true; });
  ASSERT_TRUE(waitUntil([&] { return called; }));

  // Once the host shows, the module's drawing is what the host window shows.
  host.show();
  ASSERT_TRUE(waitUntil([&] { return view->windowHandle()->isExposed(); }));
  const QColor probe(0x20, 0x60, 0xA0);  // what the test module paints
  QColor seen;
  EXPECT_TRUE(waitUntil([&] {
    seen = host.screen()->grabWindow(host.winId()).toImage().pixelColor(200, 150);
    return seen == probe;
  })) << seen.name().toStdString();
}

// Whether a thread of this process has the given name.
bool aThreadIsNamed(const std::string& name) {
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string line;
    if (std::getline(comm, line) && line == name) return true;
  }
  return false;
}

TEST(ToolkitWarmUpX11, TheWarmUpConnectsToTheSessionBus) {
  // On X11 the toolkit's accessibility bridge connects to the session bus with the first shown
  // widget and the GUI thread waits for it; with no bus, the bus library forks the whole process
  // to look for one. The warm-up connects first, as the module loads, so the first page's show
  // finds the connection made. A fresh process shows it: a test before may have connected here.
  EXPECT_FRESH_PROCESS_PASSES("ToolkitWarmUpX11.InAFreshProcess", "nothing connected to the session bus");
}

TEST(ToolkitWarmUpX11, InAFreshProcess) {
  SKIP_UNLESS_IN_A_FRESH_PROCESS();
  ASSERT_FALSE(aThreadIsNamed("QDBusConnection"));
  {
    auto controller = createViewController(100, 100, projectFromDataFolder(moduleDataFolder("good")));
    ASSERT_NE(controller, nullptr);
  }  // the engine waits for the warm-up's threads as it goes; nothing was shown
  EXPECT_TRUE(aThreadIsNamed("QDBusConnection")) << "no bus thread: the first shown widget would connect";
}

}  // namespace
}  // namespace halvo::engine::test
