// The ball's cover check against a real X server: top-level windows on a private display
// (no window manager), one ball-sized window and another window stacked over it or not.
#include <QApplication>
#include <QTest>
#include <QWidget>

#include "core/platform/clock.h"
#include "desktop/widgets/ball/floating_ball.h"
#include "desktop/widgets/ball/window_cover.h"

#include <gtest/gtest.h>

namespace halvo::desktop {
namespace {

QWidget* topLevel(const QRect& geometry) {
  auto* w = new QWidget(nullptr, Qt::FramelessWindowHint);
  w->setGeometry(geometry);
  return w;
}

TEST(WindowCoverX11, AWindowAboveCoversTheBallOnlyWhenItHidesAllOfIt) {
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
  std::unique_ptr<QWidget> ball(topLevel(QRect(100, 100, 72, 72)));
  ball->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(ball.get()));
  EXPECT_FALSE(coveredByOtherWindows(ball.get()));

  std::unique_ptr<QWidget> other(topLevel(QRect(50, 50, 300, 300)));
  struct Row {
    const char* what;
    QRect geometry;
    bool covered;
  };
  const Row rows[] = {
      {"over all of it", QRect(50, 50, 300, 300), true},
      {"over its left half", QRect(50, 50, 86, 300), false},
      {"beside it", QRect(300, 100, 100, 100), false},
      {"exactly over it", QRect(100, 100, 72, 72), true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    other->setGeometry(r.geometry);
    other->show();
    other->raise();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(other.get()));
    QApplication::processEvents();
    EXPECT_EQ(coveredByOtherWindows(ball.get()), r.covered);
  }
  // The ball raised over it, or the other window hidden: seen again.
  ball->raise();
  QApplication::processEvents();
  QTest::qWait(50);
  EXPECT_FALSE(coveredByOtherWindows(ball.get()));
  other->raise();
  other->hide();
  QApplication::processEvents();
  QTest::qWait(50);
  EXPECT_FALSE(coveredByOtherWindows(ball.get()));
}

// The real ball asks the X server whether it is covered only when other windows change (mapped,
// unmapped, moved, restacked), not on a timer: while its frames run with nothing else changing it
// asks nothing, and covered it has no timer at all until the window over it goes.
TEST(WindowCoverX11, AFloatingBallUnderAnotherWindowStopsItsFrames) {
  FloatingBallConfig c;
  c.themeColor = QColor(0xD9, 0xA4, 0x41);
  c.secondaryColor = QColor(0xE8, 0xC4, 0x6B);
  c.auraOn = true;
  FloatingBall ball(c, Clock::system());
  ball.setWindowFlag(Qt::FramelessWindowHint);
  ball.move(400, 400);
  ball.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&ball));
  ASSERT_TRUE(ball.coverWatched());
  EXPECT_EQ(ball.tickInterval(), FloatingBall::kAuraFrame);
  QTest::qWait(300);
  const int checks = ball.coverChecks();
  const int frames = ball.paints();
  QTest::qWait(2500);
  EXPECT_GT(ball.paints(), frames + 5) << "the aura turns";
  EXPECT_EQ(ball.coverChecks(), checks) << "nothing changed on the screen: nothing asked";
  // A window beside the ball: asked once for the change, not covered.
  std::unique_ptr<QWidget> beside(topLevel(QRect(10, 10, 100, 100)));
  beside->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(beside.get()));
  EXPECT_TRUE(QTest::qWaitFor([&] { return ball.coverChecks() > checks; }, 5000));
  EXPECT_FALSE(ball.covered());
  std::unique_ptr<QWidget> other(topLevel(QRect(350, 350, 200, 200)));
  other->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(other.get()));
  EXPECT_TRUE(QTest::qWaitFor([&] { return ball.covered(); }, 5000));
  EXPECT_FALSE(ball.ticking()) << "covered: no timer until the windows change";
  const int coveredPaints = ball.paints();
  QTest::qWait(1000);
  EXPECT_EQ(ball.paints(), coveredPaints);
  other->hide();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !ball.covered(); }, 5000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return ball.tickInterval() == FloatingBall::kAuraFrame; }, 5000));
}

}  // namespace
}  // namespace halvo::desktop
