#include "desktop/services/desktop_bus.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace halvo;

namespace {

class DesktopBusTest : public ::testing::Test {
protected:
  DesktopBusTest() { resetDesktopRequests(); }
  ~DesktopBusTest() override { resetDesktopRequests(); }
};

TEST_F(DesktopBusTest, EachBumpRaisesItsOwnRevisionAndNotifies) {
  DesktopBus bus;
  QSignalSpy spy(&bus, &DesktopBus::changed);
  for (int i = 0; i < 3; ++i) bus.bumpDiary();
  bus.bumpLedger();
  EXPECT_EQ(bus.diaryRevision(), 3);
  EXPECT_EQ(bus.todoRevision(), 0);
  EXPECT_EQ(bus.ledgerRevision(), 1);
  EXPECT_EQ(spy.count(), 4);
}

TEST_F(DesktopBusTest, RequestsWaitUntilTakenOnce) {
  QSignalSpy morph(&desktopMorphRequest(), &DesktopRequestSignals::changed);
  EXPECT_FALSE(takeDesktopMorph());
  EXPECT_EQ(morph.count(), 0);

  QSignalSpy awareness(&desktopAwarenessRequest(), &DesktopRequestSignals::changed);
  requestDesktopAwareness();
  requestDesktopAwareness();  // the second still tells the listeners
  EXPECT_EQ(awareness.count(), 2);
  EXPECT_EQ(desktopAwarenessRequest().value(), 2);
  EXPECT_TRUE(takeDesktopAwareness());   // taken once...
  EXPECT_FALSE(takeDesktopAwareness());  // ...and nothing waits after that
  EXPECT_EQ(awareness.count(), 3);       // the take told them once more
  EXPECT_EQ(desktopAwarenessRequest().value(), std::nullopt);
}

TEST_F(DesktopBusTest, ARepeatedModuleRequestChangesNothing) {
  QSignalSpy spy(&desktopModuleRequest(), &DesktopRequestSignals::changed);
  requestDesktopModule("tipcase");
  requestDesktopModule("tipcase");
  EXPECT_EQ(spy.count(), 1);
  // A running shell takes it at once: the consumer sets it back to none.
  QObject::connect(&desktopModuleRequest(), &DesktopRequestSignals::changed, [] {
    if (desktopModuleRequest().value()) desktopModuleRequest().set(std::nullopt);
  });
  requestDesktopModule("diary");
  EXPECT_EQ(desktopModuleRequest().value(), std::nullopt);
}

}  // namespace
