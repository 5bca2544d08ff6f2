// Embedding the view into a native window that Qt did not create as a widget, on a real X
// server: the path a Windows host takes with its Win32 window.
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWindow>

#include "engine_test_support.h"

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

}  // namespace
}  // namespace halvo::engine::test
