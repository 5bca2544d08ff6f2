// The floating ball on a hand-moved clock: pulse-counter rules, beat, breath and morph maths,
// the badge and aura lifecycles, reduced motion, the target scale, the long-press sequence with
// real mouse events (and after the ball is gone), the frame timer's wake-ups, and the art's
// numbers (art sizes, aura k, pulse widths, badge radii, avatar retry times).
#include <QApplication>
#include <QDynamicPropertyChangeEvent>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <cmath>
#include <set>

#include "core/platform/clock.h"
#include "desktop/widgets/ball/ball_art.h"
#include "desktop/widgets/ball/floating_ball.h"
#include "desktop/widgets/ball/reduced_motion.h"
#include "desktop/widgets/ball/window_cover.h"
#include "support/screenshot.h"

#include <gtest/gtest.h>

namespace halvo::desktop {
namespace {

using namespace std::chrono_literals;

class FloatingBallTest : public ::testing::Test {
protected:
  void SetUp() override { overrideReducedMotion(false); }
  void TearDown() override {
    delete ball;
    overrideReducedMotion(std::nullopt);
  }

  FloatingBall* make(FloatingBallConfig c = {}) {
    c.themeColor = c.themeColor.isValid() ? c.themeColor : QColor(0xD9, 0xA4, 0x41);
    c.secondaryColor = c.secondaryColor.isValid() ? c.secondaryColor : QColor(0xE8, 0xC4, 0x6B);
    c.onTap = [this] { ++taps; };
    c.onDoubleTap = [this] { ++doubleTaps; };
    c.onLongPress = [this] { ++longPresses; };
    c.onRightClick = [this] { ++rightClicks; };
    c.onMiddleClick = [this] { ++middleClicks; };
    c.onDragStart = [this] { ++drags; };
    ball = new FloatingBall(c, &clock);
    ball->show();
    QApplication::processEvents();
    return ball;
  }
  FloatingBallConfig with(std::function<void(FloatingBallConfig&)> edit) {
    FloatingBallConfig c = ball->config();
    edit(c);
    return c;
  }

  ManualClock clock;
  FloatingBall* ball = nullptr;
  QImage image;
  int taps = 0, doubleTaps = 0, longPresses = 0, rightClicks = 0, middleClicks = 0, drags = 0;
};

TEST_F(FloatingBallTest, PulseCounterRules) {
  struct Row {
    int created, next;
    bool pulses;
  };
  const Row rows[] = {{3, 5, true}, {0, 1, true}, {3, 3, false}, {3, 0, false}, {3, -2, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.created) + " -> " + std::to_string(r.next));
    FloatingBallConfig c;
    c.pulseCounter = r.created;
    make(c);
    EXPECT_FALSE(ball->pulsing());  // a ball shown anew never pulses for its counter
    ball->setConfig(with([&](FloatingBallConfig& n) { n.pulseCounter = r.next; }));
    EXPECT_EQ(ball->pulsing(), r.pulses);
    delete ball;
    ball = nullptr;
  }
}

// Each frame keeps the region of its pixels that are not the see-through key colour, for the
// window's shape in the see-through modes: with the aura turning, the region follows the arcs.
TEST_F(FloatingBallTest, EachFrameKeepsTheRegionItDraws) {
  FloatingBallConfig c;
  c.auraOn = true;
  make(c);
  const QRgb key = qRgb(1, 2, 3);
  QRegion previous;
  for (int frame = 0; frame < 3; ++frame) {
    SCOPED_TRACE(frame);
    clock.advance(400ms);
    ball->repaint();
    const QRegion drawn = ball->property("halvoDrawnRegion").value<QRegion>();
    EXPECT_EQ(drawn, ball->drawn());
    // The frame as the window shows it, pixel by pixel.
    const QImage shown = ball->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int wrong = 0;
    QRegion merged;  // the same pixels merged one at a time: the region in its usual form
    for (int y = 0; y < shown.height(); ++y) {
      for (int x = 0; x < shown.width(); ++x) {
        if ((shown.pixel(x, y) != key) != drawn.contains(QPoint(x, y))) ++wrong;
        if (shown.pixel(x, y) != key) merged += QRect(x, y, 1, 1);
      }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(drawn, merged) << "an unchanged shape compares equal and sets no new mask";
    EXPECT_TRUE(drawn.contains(ball->rect().center()));
    EXPECT_FALSE(drawn.contains(QPoint(0, 0)));
    EXPECT_NE(drawn, previous) << "the aura's arcs moved";
    previous = drawn;
  }
}

TEST_F(FloatingBallTest, AChangeDuringAPulseRestartsIt) {
  make();
  ball->setConfig(with([](FloatingBallConfig& c) { c.pulseCounter = 1; }));
  clock.advance(600ms);
  EXPECT_NEAR(ball->pulseValue(), 0.4, 1e-9);
  ball->setConfig(with([](FloatingBallConfig& c) { c.pulseCounter = 2; }));
  EXPECT_DOUBLE_EQ(ball->pulseValue(), 0);
  EXPECT_TRUE(ball->pulsing());
  clock.advance(1500ms);
  EXPECT_FALSE(ball->pulsing());
}

TEST_F(FloatingBallTest, BeatBreathAndMorphMaths) {
  EXPECT_DOUBLE_EQ(FloatingBall::beatOf(0), 1);
  EXPECT_NEAR(FloatingBall::beatOf(300.0 / 1500), 1.12, 1e-12);  // swollen at 300 ms
  EXPECT_NEAR(FloatingBall::beatOf(600.0 / 1500), 1.0, 1e-12);   // back at 600 ms
  EXPECT_DOUBLE_EQ(FloatingBall::beatOf(0.9), 1.0);
  EXPECT_DOUBLE_EQ(FloatingBall::squareOf(0.28), 0);
  EXPECT_DOUBLE_EQ(FloatingBall::squareOf(0.2), 0);
  EXPECT_NEAR(FloatingBall::squareOf(0.64), 0.5, 1e-12);
  EXPECT_DOUBLE_EQ(FloatingBall::squareOf(1), 1);
  EXPECT_DOUBLE_EQ(easeInOutCubicCurve(1), 1);
  EXPECT_NEAR(easeInOutCurve(0.5), 0.5, 1e-3);

  FloatingBallConfig c;
  c.auraOn = true;
  c.categoryIcon = ContextIcon::Code;
  make(c);
  clock.advance(850ms);  // a quarter turn: the swell is at its top
  EXPECT_NEAR(ball->auraValue(), 0.25, 1e-9);
  EXPECT_NEAR(ball->breath(), 1.0, 1e-6);
  ball->setConfig(with([](FloatingBallConfig& n) { n.pulseCounter = 1; }));
  EXPECT_DOUBLE_EQ(ball->breath(), 0);  // no breath while pulsing
  clock.advance(929ms);
  EXPECT_EQ(ball->faceIcon(), ContextIcon::Code);
  EXPECT_GT(ball->auraValue(), 0.5);  // the aura keeps turning
  clock.advance(2ms);
  EXPECT_FALSE(ball->faceIcon().has_value());  // the icon shows for the first 930 ms only
}

TEST_F(FloatingBallTest, ReducedMotionHidesTheAuraAndStopsTheFrames) {
  overrideReducedMotion(true);
  FloatingBallConfig c;
  c.auraOn = true;
  make(c);
  clock.advance(850ms);
  EXPECT_FALSE(ball->auraShown());
  EXPECT_DOUBLE_EQ(ball->auraValue(), 0);
  EXPECT_DOUBLE_EQ(ball->breath(), 0);
  EXPECT_FALSE(ball->ticking());  // nothing visible moves: no frames at all
  // A pulse still shows the category icon, without rings or swelling.
  ball->setConfig(with([](FloatingBallConfig& n) {
    n.pulseCounter = 1;
    n.categoryIcon = ContextIcon::Terminal;
  }));
  clock.advance(300ms);
  EXPECT_DOUBLE_EQ(ball->beat(), 1.0);
  EXPECT_EQ(ball->faceIcon(), ContextIcon::Terminal);
}

TEST_F(FloatingBallTest, BadgeAndAuraStartAndStopWithTheirFlags) {
  make();
  ball->setConfig(with([](FloatingBallConfig& c) { c.pending = true; }));
  clock.advance(300ms);
  EXPECT_NEAR(ball->dotValue(), 0.25, 1e-9);
  ball->setConfig(with([](FloatingBallConfig& c) { c.pending = false; }));
  EXPECT_DOUBLE_EQ(ball->dotValue(), 0);
  ball->setConfig(with([](FloatingBallConfig& c) { c.pending = true; }));
  EXPECT_DOUBLE_EQ(ball->dotValue(), 0);  // the next badge starts its dots from the beginning

  ball->setConfig(with([](FloatingBallConfig& c) { c.auraOn = true; }));
  clock.advance(1700ms);
  EXPECT_NEAR(ball->auraValue(), 0.5, 1e-9);
  ball->setConfig(with([](FloatingBallConfig& c) { c.auraOn = false; }));
  EXPECT_DOUBLE_EQ(ball->auraValue(), 0);
}

TEST_F(FloatingBallTest, HoverAndPressSetTheTargetScale) {
  make();
  QEnterEvent enter(QPointF(36, 36), QPointF(36, 36), QPointF(36, 36));
  QApplication::sendEvent(ball, &enter);
  EXPECT_TRUE(ball->hovered());
  EXPECT_DOUBLE_EQ(ball->targetScale(), 1.06);
  clock.advance(120ms);
  EXPECT_DOUBLE_EQ(ball->currentScale(), 1.06);
  QTest::mousePress(ball, Qt::LeftButton, {}, QPoint(36, 36));
  EXPECT_DOUBLE_EQ(ball->targetScale(), 0.94);  // pressed wins over hovered
  clock.advance(60ms);
  EXPECT_GT(ball->currentScale(), 0.94);
  EXPECT_LT(ball->currentScale(), 1.06);
  QTest::mouseRelease(ball, Qt::LeftButton, {}, QPoint(36, 36));
  EXPECT_FALSE(ball->pressed());
}

TEST_F(FloatingBallTest, LongPressPlaysTheMorphThenCallsBackThenResets) {
  make();
  QTest::mousePress(ball, Qt::LeftButton, {}, QPoint(36, 36));
  clock.advance(ball->longPressDelay());
  EXPECT_TRUE(ball->morphRunning());
  EXPECT_FALSE(ball->pressed());
  EXPECT_EQ(longPresses, 0);
  clock.advance(100ms);
  ball->handleLongPress();  // a second long press while the morph runs is ignored
  EXPECT_NEAR(ball->morphValue(), 100.0 / 260, 1e-9);
  clock.advance(FloatingBall::kMorph - 100ms);
  EXPECT_EQ(longPresses, 1);
  EXPECT_DOUBLE_EQ(ball->morphValue(), 1);
  EXPECT_DOUBLE_EQ(ball->squareProgress(), 1);  // the overlay fills the box at the end
  QTest::mouseRelease(ball, Qt::LeftButton, {}, QPoint(36, 36));
  EXPECT_EQ(taps, 0);  // a long press is no tap
  clock.advance(519ms);
  EXPECT_DOUBLE_EQ(ball->morphValue(), 1);
  clock.advance(1ms);
  EXPECT_DOUBLE_EQ(ball->morphValue(), 0);  // reset at once, no reverse
  EXPECT_EQ(longPresses, 1);
}

TEST_F(FloatingBallTest, NoLongPressCallbackOnceTheBallIsGone) {
  make();
  QTest::mousePress(ball, Qt::LeftButton, {}, QPoint(36, 36));
  clock.advance(ball->longPressDelay() + 100ms);
  delete ball;
  ball = nullptr;
  clock.advance(2s);
  EXPECT_EQ(longPresses, 0);
  EXPECT_EQ(clock.activeTimers(), 0);
}

TEST_F(FloatingBallTest, GesturesAreToldApart) {
  make();
  QTest::mouseClick(ball, Qt::LeftButton, {}, QPoint(36, 36));
  EXPECT_EQ(taps, 0);  // waits for a second tap
  clock.advance(ball->doubleTapWindow());
  EXPECT_EQ(taps, 1);

  QTest::mouseClick(ball, Qt::LeftButton, {}, QPoint(36, 36));
  QTest::mouseDClick(ball, Qt::LeftButton, {}, QPoint(36, 36));
  QTest::mouseRelease(ball, Qt::LeftButton, {}, QPoint(36, 36));
  clock.advance(ball->doubleTapWindow());
  EXPECT_EQ(doubleTaps, 1);
  EXPECT_EQ(taps, 1);

  QTest::mouseClick(ball, Qt::RightButton, {}, QPoint(36, 36));
  EXPECT_EQ(rightClicks, 1);
  QTest::mousePress(ball, Qt::MiddleButton, {}, QPoint(36, 36));
  EXPECT_EQ(middleClicks, 0);  // on release
  QTest::mouseRelease(ball, Qt::MiddleButton, {}, QPoint(36, 36));
  EXPECT_EQ(middleClicks, 1);

  QTest::mousePress(ball, Qt::LeftButton, {}, QPoint(30, 30));
  QTest::mouseMove(ball, QPoint(30 + ball->dragDistance() + 1, 30));
  EXPECT_EQ(drags, 1);
  QTest::mouseRelease(ball, Qt::LeftButton, {}, QPoint(50, 30));
  clock.advance(2s);
  EXPECT_EQ(taps, 1);  // a drag is no tap
  EXPECT_EQ(longPresses, 0);
}

TEST_F(FloatingBallTest, FramesRunOnlyWhileSomethingVisibleMoves) {
  make();
  clock.advance(200ms);           // a hover's scale change, if the pointer happened to be there, settles
  EXPECT_FALSE(ball->ticking());  // idle: no timer at all
  ball->setConfig(with([](FloatingBallConfig& c) { c.auraOn = true; }));
  EXPECT_TRUE(ball->ticking());
  const int before = ball->paints();
  clock.advance(160ms);
  QApplication::processEvents();
  EXPECT_GT(ball->paints(), before);
  ball->hide();
  EXPECT_FALSE(ball->ticking());  // hidden: no wake-ups
  ball->show();
  EXPECT_TRUE(ball->ticking());
  ball->setConfig(with([](FloatingBallConfig& c) { c.auraOn = false; }));
  EXPECT_FALSE(ball->ticking());
  // A pulse runs its frames and stops by itself.
  ball->setConfig(with([](FloatingBallConfig& c) { c.pulseCounter = 9; }));
  EXPECT_TRUE(ball->ticking());
  clock.advance(1600ms);
  EXPECT_FALSE(ball->ticking());
}

// Awareness keeps the aura on all day: turning alone, it takes kAuraFrame frames, not sixty a
// second; a quick motion (here a pulse) brings the quick frames back while it runs.
TEST_F(FloatingBallTest, TheAuraAloneTurnsAtItsOwnSlowerFrameRate) {
  FloatingBallConfig c;
  c.auraOn = true;
  make(c);
  ball->setCoverProbe([] { return false; });
  clock.advance(1s);
  QApplication::processEvents();
  auto framesInASecond = [&] {
    const int before = ball->paints();
    for (int i = 0; i < 100; ++i) {
      clock.advance(10ms);
      QApplication::processEvents();
    }
    return ball->paints() - before;
  };
  const int perSecond = static_cast<int>(1000 / FloatingBall::kAuraFrame.count());
  const int frames = framesInASecond();
  EXPECT_NEAR(frames, perSecond, 1);
  // What the ball costs with awareness on all day: a few frames a second.
  EXPECT_LE(frames, 13);
  ball->setConfig(with([](FloatingBallConfig& k) { k.pulseCounter = 3; }));
  EXPECT_EQ(ball->tickInterval(), FloatingBall::kFrame);
  clock.advance(2s);
  EXPECT_EQ(ball->tickInterval(), FloatingBall::kAuraFrame);
}

// The frame tick draws the frame and tells its region (the window's shape in the see-through
// modes) before the paint, which only lays it: the host shapes the window ahead of sending the
// frame's pixels. Each frame is drawn once; a paint draws anew only for what the tick did not.
TEST_F(FloatingBallTest, TheFrameTickDrawsEachFrameOnceAndTellsItsRegionBeforeThePaint) {
  FloatingBallConfig c;
  c.auraOn = true;
  make(c);
  bool coveredNow = false;
  ball->setCoverProbe([&] { return coveredNow; });
  clock.advance(1s);
  QApplication::processEvents();
  struct RegionsTold : QObject {
    int n = 0;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::DynamicPropertyChange &&
          static_cast<QDynamicPropertyChangeEvent*>(e)->propertyName() == "halvoDrawnRegion") {
        ++n;
      }
      return false;
    }
  } told;
  ball->installEventFilter(&told);
  constexpr int kFrames = 12;
  for (int i = 0; i < kFrames; ++i) {
    SCOPED_TRACE(i);
    const int paints = ball->paints(), draws = ball->frameDraws(), regions = told.n;
    const QRegion before = ball->drawn();
    clock.advance(FloatingBall::kAuraFrame);
    EXPECT_EQ(ball->paints(), paints);  // not painted yet ...
    EXPECT_EQ(ball->frameDraws(), draws + 1);
    EXPECT_NE(ball->drawn(), before);  // ... and the new region is told already
    EXPECT_EQ(told.n, regions + 1);
    QApplication::processEvents();
    EXPECT_EQ(ball->paints(), paints + 1);
    EXPECT_EQ(ball->frameDraws(), draws + 1) << "the paint lays the frame the tick drew";
  }
  // Painted for something else: the frame is laid as it is while it shows the ball as it is ...
  int draws = ball->frameDraws();
  ball->repaint();
  EXPECT_EQ(ball->frameDraws(), draws);
  // ... and drawn anew after a change of state, or once time moved on without frames (unseen).
  ball->setConfig(with([](FloatingBallConfig& k) { k.pending = true; }));
  ball->repaint();
  EXPECT_EQ(ball->frameDraws(), draws + 1);
  coveredNow = true;
  clock.advance(1s);
  draws = ball->frameDraws();
  clock.advance(4s);
  EXPECT_EQ(ball->frameDraws(), draws);  // nothing drawn while covered
  const QImage shown = ball->grab().toImage();
  EXPECT_EQ(ball->frameDraws(), draws + 1);
  QImage now(ball->size(), QImage::Format_RGB32);
  {
    QPainter p(&now);
    ball->render(p);
  }
  EXPECT_EQ(shown.convertToFormat(QImage::Format_RGB32), now) << "the paint shows the ball as it is now";
  ball->removeEventFilter(&told);
}

// The aura's frames are handed to the window (halvoFrame) after their region: a window that
// shows them itself says so by the picture's key and the ball asks for no paint; one that does
// not gets the paint as before. A window keeps a picture per key, so a kept frame keeps its key
// from turn to turn and every step has its own.
TEST_F(FloatingBallTest, AuraFramesShownByTheWindowAskForNoPaint) {
  FloatingBallConfig c;
  c.auraOn = true;
  make(c);
  ball->setCoverProbe([] { return false; });
  clock.advance(1s);
  QApplication::processEvents();
  struct Window : QObject {
    bool shows = true;
    std::vector<qint64> keys;
    int regionFirst = 0, frames = 0;
    QRegion lastRegion;
    bool eventFilter(QObject* o, QEvent* e) override {
      if (e->type() != QEvent::DynamicPropertyChange) return false;
      const QByteArray name = static_cast<QDynamicPropertyChangeEvent*>(e)->propertyName();
      if (name == "halvoFrame") {
        ++frames;
        const QImage frame = o->property("halvoFrame").value<QImage>();
        if (o->property("halvoDrawnRegion").value<QRegion>() == FloatingBall::drawnRegion(frame))
          ++regionFirst;
        keys.push_back(frame.cacheKey());
        if (shows) o->setProperty("halvoFrameShown", frame.cacheKey());
      }
      return false;
    }
  } window;
  ball->installEventFilter(&window);
  const int paints = ball->paints();
  constexpr int kTicks = 2 * FloatingBall::kAuraSteps + 4;
  for (int i = 0; i < kTicks; ++i) {
    clock.advance(FloatingBall::kAuraFrame);
    QApplication::processEvents();
  }
  EXPECT_EQ(ball->paints(), paints) << "no paint for a frame the window showed";
  EXPECT_EQ(ball->framesHandedOver(), window.frames);
  EXPECT_GE(window.frames, kTicks - 3);  // a step is held one tick in about 27
  EXPECT_EQ(window.regionFirst, window.frames) << "the region is told before the frame";
  const std::set<qint64> firstTurn(window.keys.begin(), window.keys.begin() + FloatingBall::kAuraSteps);
  const std::set<qint64> all(window.keys.begin(), window.keys.end());
  EXPECT_GE(firstTurn.size(), size_t(FloatingBall::kAuraSteps - 2)) << "each step its own picture";
  EXPECT_EQ(all.size(), size_t(FloatingBall::kAuraSteps)) << "later turns lay the kept pictures";

  // A window that does not show them: each frame is painted.
  window.shows = false;
  const int framesBefore = window.frames, paintsBefore = ball->paints();
  for (int i = 0; i < 4; ++i) {
    clock.advance(FloatingBall::kAuraFrame);
    QApplication::processEvents();
  }
  EXPECT_GE(window.frames - framesBefore, 3);
  EXPECT_EQ(ball->paints() - paintsBefore, window.frames - framesBefore);
  ball->removeEventFilter(&window);
}

TEST_F(FloatingBallTest, ACoveredBallDrawsNothingAndLooksAgainEveryTwoSeconds) {
  bool coveredNow = false;
  int looks = 0;
  FloatingBallConfig c;
  c.auraOn = true;
  make(c);
  ball->setCoverProbe([&] {
    ++looks;
    return coveredNow;
  });
  clock.advance(1s);
  EXPECT_EQ(ball->tickInterval(), FloatingBall::kAuraFrame);  // the aura turning alone
  EXPECT_LE(looks, 2);                                        // while frames run, once a second
  coveredNow = true;
  clock.advance(1s);
  EXPECT_TRUE(ball->covered());
  EXPECT_EQ(ball->tickInterval(), FloatingBall::kUnseenCheck);
  QApplication::processEvents();
  const int paints = ball->paints();
  looks = 0;
  clock.advance(10s);
  QApplication::processEvents();
  EXPECT_EQ(ball->paints(), paints);  // nothing drawn while covered
  EXPECT_EQ(looks, 5);                // one look every two seconds wakes the process, nothing else
  // Uncovered: seen at the next look, and the frames come back.
  coveredNow = false;
  clock.advance(2s);
  EXPECT_FALSE(ball->covered());
  EXPECT_EQ(ball->tickInterval(), FloatingBall::kAuraFrame);
  clock.advance(100ms);
  QApplication::processEvents();
  EXPECT_GT(ball->paints(), paints);
  // A paint while covered (the window system showing part of it again) looks at once.
  coveredNow = true;
  clock.advance(1s);
  ASSERT_TRUE(ball->covered());
  coveredNow = false;
  ball->repaint();
  EXPECT_FALSE(ball->covered());
  EXPECT_EQ(ball->tickInterval(), FloatingBall::kAuraFrame);
}

TEST(WindowCover, CoveredOnlyWhenTheWindowsAboveLeaveNothing) {
  const QRect ball(100, 100, 72, 72);
  struct Row {
    const char* what;
    std::vector<QRect> above;
    bool covered;
  };
  const Row rows[] = {
      {"nothing above", {}, false},
      {"one window over all of it", {QRect(50, 50, 300, 300)}, true},
      {"exactly its size", {ball}, true},
      {"two halves", {QRect(100, 100, 36, 72), QRect(136, 100, 36, 72)}, true},
      {"two halves a pixel apart", {QRect(100, 100, 36, 72), QRect(137, 100, 35, 72)}, false},
      {"a pixel short", {QRect(100, 100, 72, 71)}, false},
      {"beside it", {QRect(172, 100, 100, 100)}, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(rectCovered(ball, r.above), r.covered);
  }
  EXPECT_FALSE(rectCovered(QRect(), {QRect(0, 0, 10, 10)}));  // nothing to cover
}

TEST_F(FloatingBallTest, CornersAreTheColourKeyAndEveryStyleDraws) {
  for (int style = 0; style < 6; ++style) {
    FloatingBallConfig c;
    c.style = style;
    c.pending = style == 1;
    make(c);
    const QImage img = ball->grab().toImage();
    EXPECT_EQ(img.pixelColor(0, 0), QColor(1, 2, 3)) << style;
    EXPECT_NE(img.pixelColor(36, 36), QColor(1, 2, 3)) << style;
    test::saveScreenshot(ball, QStringLiteral("floating_ball_style_%1").arg(style));
    delete ball;
    ball = nullptr;
  }
}

TEST_F(FloatingBallTest, TheCategoryIconShowsOverTheAvatar) {
  // Styles with an avatar cover most of the art with the picture: the icon is drawn over it, so
  // a pulse with an icon differs from one without in the middle of the ball.
  auto centreOf = [this](std::optional<ContextIcon> icon) {
    FloatingBallConfig c;
    c.style = 0;
    make(c);
    ASSERT_FALSE(ball->avatar().picture().isNull());
    ball->setConfig(with([&](FloatingBallConfig& n) {
      n.pulseCounter = 1;
      n.categoryIcon = icon;
    }));
    clock.advance(600ms);  // the beat is back at 1
    image = ball->grab().toImage().copy(21, 21, 30, 30);
    delete ball;
    ball = nullptr;
  };
  centreOf(ContextIcon::Terminal);
  const QImage withIcon = image;
  centreOf(std::nullopt);
  int differing = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 30; ++x) differing += withIcon.pixel(x, y) != image.pixel(x, y) ? 1 : 0;
  EXPECT_GT(differing, 60);
}

// The ball drawn once with its kept pictures and once drawing every layer, at `dpr`.
std::pair<QImage, QImage> keptAndDirect(FloatingBall* ball, qreal dpr) {
  auto draw = [&](bool kept) {
    ball->setPicturesKept(kept);
    QImage img((QSizeF(ball->size()) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(dpr);
    QPainter p(&img);
    ball->render(p);
    return img;
  };
  QImage kept = draw(true);
  kept = draw(true);  // the second time from the kept pictures
  const QImage direct = draw(false);
  ball->setPicturesKept(true);
  return {kept, direct};
}

// The largest difference of any channel between two images of one size.
int largestDifference(const QImage& a, const QImage& b) {
  int worst = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                        std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
    }
  }
  return worst;
}

TEST_F(FloatingBallTest, KeptPicturesLookLikeEveryLayerDrawn) {
  // One ball through changes of every input of its pictures: a stale picture would show the
  // state before. Laying a picture over the aura rounds a channel by a step or two at most.
  FloatingBallConfig c;
  c.auraOn = true;
  c.pending = true;
  make(c);
  struct Step {
    const char* what;
    std::function<void()> change;
  };
  const Step steps[] = {
      {"aura and badge", [] {}},
      {"a later frame", [this] { clock.advance(850ms); }},
      {"another theme",
       [this] {
         ball->setConfig(with([](FloatingBallConfig& n) { n.themeColor = QColor(0x5B, 0x9B, 0xD5); }));
       }},
      {"ring style", [this] { ball->setConfig(with([](FloatingBallConfig& n) { n.style = 1; })); }},
      {"mascot style", [this] { ball->setConfig(with([](FloatingBallConfig& n) { n.style = 5; })); }},
      {"hovered",
       [this] {
         QEnterEvent enter(QPointF(36, 36), QPointF(36, 36), QPointF(36, 36));
         QApplication::sendEvent(ball, &enter);
         clock.advance(200ms);
       }},
      {"pulse with its icon, beat over",
       [this] {
         ball->setConfig(with([](FloatingBallConfig& n) {
           n.style = 0;
           n.pulseCounter = 1;
           n.categoryIcon = ContextIcon::Terminal;
         }));
         clock.advance(700ms);
       }},
      {"icon gone", [this] { clock.advance(400ms); }},
      {"guide scale",
       [this] {
         ball->setGuideScale(0.66);
         clock.advance(300ms);
       }},
      {"no badge", [this] { ball->setConfig(with([](FloatingBallConfig& n) { n.pending = false; })); }},
  };
  for (const Step& step : steps) {
    step.change();
    for (const qreal dpr : {1.0, 2.0}) {
      SCOPED_TRACE(std::string(step.what) + " at " + std::to_string(dpr));
      const auto [kept, direct] = keptAndDirect(ball, dpr);
      EXPECT_LE(largestDifference(kept, direct), 3);

      EXPECT_EQ(kept.pixelColor(0, 0), QColor(1, 2, 3));  // the colour key stays exact
    }
  }
}

TEST_F(FloatingBallTest, AnAuraTurnDrawsTheFaceOncePerBreathStep) {
  FloatingBallConfig c;
  c.auraOn = true;
  c.pending = true;
  make(c);
  QImage img(ball->size(), QImage::Format_ARGB32_Premultiplied);
  auto play = [&](std::chrono::milliseconds length) {
    for (auto t = 0ms; t < length; t += FloatingBall::kFrame) {
      clock.advance(FloatingBall::kFrame);
      QPainter p(&img);
      ball->render(p);
    }
  };
  clock.advance(200ms);  // a hover's scale change, if the pointer happened to be there, settles
  const int facesBefore = ball->faceRenders(), badgesBefore = ball->badgeRenders();
  play(FloatingBall::kAura);
  const int faces = ball->faceRenders(), badges = ball->badgeRenders();
  EXPECT_LE(faces - facesBefore, FloatingBall::kBreathSteps + 1);
  EXPECT_LE(badges - badgesBefore, FloatingBall::kDotSteps);
  play(2 * FloatingBall::kAura);  // later turns draw from what the first one kept
  EXPECT_LE(ball->faceRenders() - faces, 2);
  EXPECT_LE(ball->badgeRenders() - badges, 1);
}

TEST_F(FloatingBallTest, ABallMadeSmallerHoldsOnlyThePicturesOfItsNewSize) {
  // The shell lays the ball out in the window the full view left (1280 x 840), and the host
  // makes the window the ball's size a moment later: what the first size drew is not kept.
  FloatingBallConfig c;
  c.auraOn = true;
  c.pending = true;
  // At each size the aura turns a while (frames and faces of several steps kept).
  auto paintAt = [this](QSize size) {
    ball->resize(size);
    ball->repaint();
    clock.advance(500ms);
    ball->repaint();
  };
  make(c);
  const QSize small = ball->size();
  paintAt(small);
  const qsizetype alone = ball->pictureBytes();
  delete ball;
  make(c);
  paintAt(QSize(1280, 840));
  ASSERT_GT(ball->pictureBytes(), 1280 * 840 * 4);
  paintAt(small);
  EXPECT_LE(ball->pictureBytes(), 2 * alone) << "held: " << ball->pictureBytes() << ", drawn small alone: " << alone;
}

TEST(BallArt, ArtSizesAuraAndPulseNumbers) {
  struct Row {
    int style;
    QSizeF art;
  };
  const Row rows[] = {{0, {62, 64}}, {1, {64, 64}}, {2, {60, 66}}, {3, {68, 62}},
                      {4, {62, 66}}, {5, {60, 68}}, {6, {62, 64}}, {-1, {62, 64}}};
  for (const Row& r : rows) EXPECT_EQ(BallSilhouette::artOf(r.style), r.art) << r.style;
  EXPECT_EQ(BallSilhouette::artRect(0, 1.05).center(), QPointF(42, 42));
  EXPECT_DOUBLE_EQ(BallSilhouette::artRect(0, 1.05).width(), 62 * 1.05);

  const QSizeF pouch = BallSilhouette::artOf(0);
  EXPECT_NEAR(AuraPainter::kOf(pouch), 39 / 45.44, 1e-12);
  EXPECT_NEAR(pouch.height() / 2 * 1.42 * AuraPainter::kOf(pouch), 39, 1e-9);  // the outer arc reaches 39 px
  EXPECT_DOUBLE_EQ(AuraPainter::kOf(QSizeF(40, 40)), 1);
  const double g = PulsePainter::growthOf(pouch);
  EXPECT_NEAR(pouch.height() / 2 * (1 + g), 39, 1e-9);  // the rings end at 39 px

  EXPECT_DOUBLE_EQ(PulsePainter::ringWidth(0, 0), 0);        // d must be above 0
  EXPECT_NEAR(PulsePainter::ringWidth(1e-9, 0), 6, 1e-6);    // starts 6 px wide
  EXPECT_DOUBLE_EQ(PulsePainter::ringWidth(0.34, 0.34), 0);  // the second ring starts at 0.34
  EXPECT_GT(PulsePainter::ringWidth(0.35, 0.34), 5.9);
  EXPECT_GT(PulsePainter::ringWidth(0.94, 0), 0.35);      // 0.36 wide
  EXPECT_DOUBLE_EQ(PulsePainter::ringWidth(0.95, 0), 0);  // 0.3 wide: gone
  EXPECT_GT(PulsePainter::arcWidth(0.86), 0);
  EXPECT_DOUBLE_EQ(PulsePainter::arcWidth(0.87), 0);  // the arc vanishes past ~0.864

  for (int i = 0; i < 4; ++i) {
    double lo = 10, hi = 0;
    for (int k = 0; k <= 400; ++k) {
      const double r = DotMatrixPainter::dotRadius(k / 400.0, i);
      lo = std::min(lo, r);
      hi = std::max(hi, r);
    }
    EXPECT_NEAR(lo, 1.35, 1e-3);
    EXPECT_NEAR(hi, 3.0, 1e-3);
  }
  // Each dot peaks a quarter cycle after the one before.
  EXPECT_NEAR(DotMatrixPainter::dotRadius(0.25, 0), 3.0, 1e-9);
  EXPECT_NEAR(DotMatrixPainter::dotRadius(0.5, 1), 3.0, 1e-9);
}

// With its picture, a ball is its round picture and border: nothing of the art under it reaches
// past the circle.
TEST(BallArt, NothingReachesPastThePictureCircle) {
  for (int style = 0; style < 4; ++style) {
    const QPixmap avatar = BallAvatar::loadFromAssets(ballAssetOf(style));
    ASSERT_FALSE(avatar.isNull()) << style;
    for (const double breath : {0.0, 1.0}) {
      QImage image(84, 84, QImage::Format_ARGB32_Premultiplied);
      image.fill(Qt::transparent);
      QPainter p(&image);
      BallFacePainter face;
      face.themeColor = QColor(0xB0, 0x39, 0x2E);
      face.secondaryColor = QColor(0xC8, 0xA0, 0x63);
      face.style = style;
      face.breath = breath;
      paintBallFace(p, face, avatar);
      p.end();
      // The picture is 66 across, up to 2.5 % larger when breathing, with a 1.6 px border.
      const double outside = 33 * 1.025 + 0.8 + 1.5;
      int reaching = 0;
      for (int y = 0; y < 84; ++y)
        for (int x = 0; x < 84; ++x)
          if (std::hypot(x + 0.5 - 42, y + 0.5 - 42) > outside && qAlpha(image.pixel(x, y)) > 0) ++reaching;
      EXPECT_EQ(reaching, 0) << "style " << style << " breath " << breath;
    }
  }
}

TEST(BallArt, PresetsOnlyForTheFourAvatarStyles) {
  EXPECT_EQ(ballAssetOf(0), QStringLiteral("assets/images/p1.jpg"));
  EXPECT_EQ(ballAssetOf(3), QStringLiteral("assets/images/p4.jpg"));
  EXPECT_TRUE(ballAssetOf(4).isEmpty());
  EXPECT_TRUE(ballAssetOf(-1).isEmpty());
  EXPECT_FALSE(BallAvatar::loadFromAssets(ballAssetOf(2)).isNull());
  EXPECT_EQ(QString::fromUtf8(desktopBallStyles()[0].label), QStringLiteral("头像 · 一"));
}

TEST(BallArt, AvatarRetriesThreeTimesThenStaysEmpty) {
  ManualClock clock;
  int loads = 0;
  QStringList loaded;
  BallAvatar avatar(&clock, {}, [&](const QString& asset) {
    ++loads;
    loaded << asset;
    return QPixmap();
  });
  avatar.setAsset(QStringLiteral("assets/images/missing.jpg"));
  EXPECT_EQ(loads, 1);
  EXPECT_TRUE(avatar.armed());
  const std::pair<std::chrono::milliseconds, int> steps[] = {
      {699ms, 1}, {1ms, 2}, {1399ms, 2}, {1ms, 3}, {2100ms, 4}};
  for (const auto& [by, expected] : steps) {
    clock.advance(by);
    EXPECT_EQ(loads, expected);
  }
  EXPECT_EQ(avatar.retries(), 3);
  EXPECT_EQ(avatar.key(), QStringLiteral("assets/images/missing.jpg#3"));
  clock.advance(10s);
  EXPECT_EQ(loads, 4);  // the fourth failure is final
  avatar.setAsset(QStringLiteral("assets/images/other.jpg"));
  EXPECT_EQ(avatar.retries(), 0);
  EXPECT_EQ(loads, 5);
  clock.advance(700ms);
  EXPECT_EQ(loads, 6);
  EXPECT_EQ(loaded.last(), QStringLiteral("assets/images/other.jpg"));
}

}  // namespace
}  // namespace halvo::desktop
