// The coach marks: the guide's state table (start, next, finish, ball phase, the stored flag and
// who hears of it), bubble placement, the 6-pixel tap tolerance, measuring a target through its
// key, the full overlay's taps with real mouse input, and the ball phase's ring dots.
#include <QApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "core/async/task.h"
#include "core/platform/clock.h"
#include "core/storage/storage_service.h"
#include "desktop/desktop_settings.h"
#include "desktop/widgets/coach/ball_coach_overlay.h"
#include "desktop/widgets/coach/coach_overlay.h"
#include "desktop/widgets/desktop_guide.h"
#include "support/screenshot.h"

#include <gtest/gtest.h>

namespace halvo::desktop {
namespace {

void drain() {
  for (int i = 0; i < 10; ++i) QApplication::processEvents();
}

class CoachTest : public ::testing::Test {
protected:
  void SetUp() override {
    storage.initSync();
    settings.load();
  }
  QTemporaryDir dir;
  StorageService storage{dir.filePath(QStringLiteral("p.json"))};
  DesktopSettings settings{&storage};
  DesktopGuide guide{&settings};
};

TEST_F(CoachTest, InactiveGuideIgnoresEverythingAndTellsNobody) {
  QSignalSpy changed(&guide, &DesktopGuide::changed);
  waitFor(guide.next());
  guide.finish();
  guide.toBallPhase();
  EXPECT_FALSE(guide.active());
  EXPECT_EQ(changed.count(), 0);
  EXPECT_FALSE(guide.currentStep().has_value());
  EXPECT_FALSE(settings.guideDone());
}

TEST_F(CoachTest, StartWithTheFlagSetLeavesTheGuideInactive) {
  waitFor(settings.setGuideDone());
  guide.start();
  EXPECT_FALSE(guide.active());
}

TEST_F(CoachTest, FullPhaseStepsThenBallPhaseThenDone) {
  guide.start();
  ASSERT_TRUE(guide.currentStep());
  const char* texts[] = {"写一件事，求笺匣", "无感化在这调", "回复都在这看", "全部功能在这",
                         "点这，收成小球"};
  const GuideKey keys[] = {guideHomeInputKey, guideAwarenessKey, guideMyBagsKey, guideAllFeaturesKey,
                           guideDockCollapseKey};
  for (int i = 0; i < 5; ++i) {
    ASSERT_EQ(guide.step(), i);
    EXPECT_EQ(guide.currentStep()->text, QString::fromUtf8(texts[i]));
    EXPECT_EQ(guide.currentStep()->target, keys[i]);
    EXPECT_EQ(guide.currentStep()->shape, i == 4 ? CoachShape::Round : CoachShape::Rect);
    if (i < 4) waitFor(guide.next());
  }
  guide.toBallPhase();  // the collapse button's tap
  EXPECT_EQ(guide.phase(), GuidePhase::Ball);
  EXPECT_EQ(guide.stepCount(), 4);
  EXPECT_EQ(guide.currentStep()->text, QStringLiteral("点一下 · 开列表"));
  EXPECT_EQ(guide.currentStep()->target, guideBallKey);
  for (int i = 0; i < 3; ++i) waitFor(guide.next());
  EXPECT_EQ(guide.currentStep()->text, QStringLiteral("长按 · 开主界面"));
  EXPECT_FALSE(settings.guideDone());
  waitFor(guide.next());  // the fourth caption ends the tour
  EXPECT_FALSE(guide.active());
  EXPECT_TRUE(settings.guideDone());
}

TEST_F(CoachTest, FinishEndsOnlyThisRun) {
  guide.start();
  waitFor(guide.next());
  guide.finish();
  EXPECT_FALSE(guide.active());
  EXPECT_EQ(guide.step(), 0);
  EXPECT_FALSE(settings.guideDone());
  guide.start();  // the next start-up shows it again
  EXPECT_TRUE(guide.active());
}

TEST(CoachGeometry, BubblePlacementAndTapTolerance) {
  struct Row {
    double top, bottom, height, expected;
  };
  const Row rows[] = {
      {200, 240, 800, 112},               // above: 200 - 88
      {100, 140, 800, 154},               // 12 is not above 36: below, 14 under the bottom
      {100, 712, 800, (800 - 74) / 2.0},  // bottom + 88 reaches the height: centred
      {100, 711, 800, 725},               // one pixel higher still fits below
      {124.5, 160, 800, 36.5},
  };
  for (const Row& r : rows) {
    const QRectF target(40, r.top, 200, r.bottom - r.top);
    EXPECT_DOUBLE_EQ(CoachOverlay::bubbleTop(target, r.height), r.expected) << r.top;
  }
  const QRectF target(100, 100, 50, 30);
  EXPECT_TRUE(CoachOverlay::hitsTarget(target, QPointF(95, 110)));   // 5 outside
  EXPECT_FALSE(CoachOverlay::hitsTarget(target, QPointF(93, 110)));  // 7 outside
  EXPECT_TRUE(CoachOverlay::hitsTarget(target, QPointF(125, 135)));
  EXPECT_FALSE(CoachOverlay::hitsTarget(target, QPointF(125, 137)));
}

TEST(CoachGeometry, BallRingDots) {
  const double w = 72;
  const double xs[] = {w / 2 - 7.5, w / 2 - 2.5, w / 2 + 2.5, w / 2 + 7.5};
  for (int i = 0; i < 4; ++i) {
    EXPECT_DOUBLE_EQ(BallRingPainter::dotCentre(w, i).x(), xs[i]);
    EXPECT_DOUBLE_EQ(BallRingPainter::dotCentre(w, i).y(), 8);
  }
  EXPECT_DOUBLE_EQ(BallRingPainter::dotRadius(0, 1), 1.7);  // on step 1 the first two are large
  EXPECT_DOUBLE_EQ(BallRingPainter::dotRadius(1, 1), 1.7);
  EXPECT_DOUBLE_EQ(BallRingPainter::dotRadius(2, 1), 1.1);
  EXPECT_TRUE((BallRingPainter{1, 4}.shouldRepaint(BallRingPainter{0, 4})));
  EXPECT_FALSE((BallRingPainter{1, 4}.shouldRepaint(BallRingPainter{1, 4})));
}

TEST_F(CoachTest, OverlayMeasuresItsTargetAndRoutesTaps) {
  ManualClock clock;
  QWidget window;
  window.resize(900, 700);
  auto* input = new QWidget(&window);
  input->setGeometry(120, 300, 400, 60);
  setGuideTarget(guideHomeInputKey, input);
  QList<int> targets;
  auto* overlay = new CoachOverlay(
      &guide, [&](int index) { targets << index; }, &clock, &window);
  overlay->setGeometry(window.rect());
  window.show();
  guide.start();
  drain();
  ASSERT_TRUE(overlay->isVisible());
  ASSERT_TRUE(overlay->targetRect().has_value());
  EXPECT_EQ(*overlay->targetRect(), QRectF(120, 300, 400, 60));
  EXPECT_DOUBLE_EQ(overlay->bubbleRect().top(), 300 - 88);
  test::saveScreenshot(&window, QStringLiteral("coach_overlay_step0"));

  QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(117, 330));  // 3 px outside: on target
  EXPECT_EQ(targets, QList<int>{0});
  QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(60, 600));  // elsewhere: nothing
  EXPECT_EQ(targets, QList<int>{0});
  EXPECT_EQ(guide.step(), 0);

  // The link in the bubble moves on; step 1's target has no view, so the whole window dims and
  // any tap moves on.
  QTest::mouseClick(overlay, Qt::LeftButton, {}, overlay->linkRect().center().toPoint());
  drain();
  EXPECT_EQ(guide.step(), 1);
  EXPECT_FALSE(overlay->targetRect().has_value());
  QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(60, 600));
  drain();
  EXPECT_EQ(guide.step(), 2);

  // "跳过" sits in the bottom-right corner, clear of the page bars' buttons at the top; it ends
  // the tour and stores it.
  EXPECT_EQ(overlay->skipRect().bottom(), overlay->height() - 14);
  EXPECT_EQ(overlay->skipRect().right(), overlay->width() - 14);
  QTest::mouseClick(overlay, Qt::LeftButton, {}, overlay->skipRect().center().toPoint());
  drain();
  EXPECT_FALSE(guide.active());
  EXPECT_FALSE(overlay->isVisible());
  for (int i = 0; i < 200 && !settings.guideDone(); ++i) QApplication::processEvents();
  EXPECT_TRUE(settings.guideDone());
}

}  // namespace
}  // namespace halvo::desktop
