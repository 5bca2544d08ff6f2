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
  EXPECT_EQ(ball.tickInterval(), FloatingBall::kAuraFrame);
  std::unique_ptr<QWidget> other(topLevel(QRect(350, 350, 200, 200)));
  other->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(other.get()));
  // The ball looks at most once a second while its frames run.
  EXPECT_TRUE(QTest::qWaitFor([&] { return ball.covered(); }, 5000));
  EXPECT_EQ(ball.tickInterval(), FloatingBall::kUnseenCheck);
  other->hide();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !ball.covered(); }, 5000));
  EXPECT_EQ(ball.tickInterval(), FloatingBall::kAuraFrame);
}

}  // namespace
}  // namespace halvo::desktop
