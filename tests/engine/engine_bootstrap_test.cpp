// A host without a Qt application of its own (the Windows host): the engine makes one when the
// host first asks it for something, and the loop runs and quits through the engine.
#include <QApplication>
#include <QTimer>

#include "engine_test_support.h"

namespace halvo::engine::test {
namespace {

TEST(EngineBootstrapTest, TheEngineCreatesTheApplicationWhenTheHostHasNone) {
  ASSERT_EQ(QCoreApplication::instance(), nullptr);
  // The host asks for the DPI before it creates the engine.
  EXPECT_EQ(dpiAtPoint(0, 0), 96);
  ASSERT_NE(qobject_cast<QApplication*>(QCoreApplication::instance()), nullptr);

  auto controller = createViewController(200, 100, projectFromDataFolder(moduleDataFolder("good")));
  ASSERT_NE(controller, nullptr);
  bool framed = false;
  controller->engine()->setNextFrameCallback([&] {
    framed = true;
    quitEventLoop(0);
  });
  QTimer::singleShot(5000, [] { quitEventLoop(2); });  // a guard, not a wait
  EXPECT_EQ(runEventLoop(), 0);
  EXPECT_TRUE(framed);
}

}  // namespace
}  // namespace halvo::engine::test

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
