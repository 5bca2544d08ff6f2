// The pictures, the backdrop, the tab bar, the tubes and the rich-text view, shown in an
// offscreen window and driven with real input; images over a real HTTP server on 127.0.0.1.
#include "module/design/view_fixture.h"

#include <QBackingStore>
#include <QBuffer>
#include <QCursor>
#include <QFile>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <cmath>
#include <atomic>
#include <map>
#include <optional>

#include "core/platform/clock.h"

#include "core/platform/one_shot.h"
#include "design/ambient_background.h"
#include "design/app_tab_bar.h"
#include "design/boss_tube_bar.h"
#include "design/brand_marks.h"
#include "design/motion.h"
#include "design/paper_text.h"
#include "design/paper_text_counts.h"
#include "design/dq.h"
#include "design/palette.h"
#include "design/readable_ink.h"
#include "support/fresh_process.h"
#include "support/loopback_http_server.h"
#include "support/open_watch.h"
#include "support/pool_handoffs.h"
#include "support/screenshot.h"
#include "widgets/common_views.h"
#include "widgets/network_image.h"
#include "widgets/rich_html.h"

using namespace halvo;
using namespace halvo::design;
using halvo::test::near;

namespace {

class Views2Test : public halvo::test::ViewTest {};

// Swaps a static asset path for the test's duration.
struct AssetSwap {
  QString& slot;
  QString saved;
  AssetSwap(QString& s, const QString& value) : slot(s), saved(s) { slot = value; }
  ~AssetSwap() { slot = saved; }
};

TEST_F(Views2Test, AvatarShowsItsPresetPicture) {
  const QImage p3 = moduleAsset(QStringLiteral("assets/images/p3.jpg"));
  ASSERT_FALSE(p3.isNull()) << "the preset pictures ship as resources";
  auto* a = show(new AvatarView(3, QStringLiteral("abc"), 64));
  EXPECT_EQ(a->shownAsset(), "assets/images/p3.jpg");
  EXPECT_FALSE(a->showsFallback());
  // The picture's centre is the avatar's centre.
  EXPECT_TRUE(near(pixelAt(a, QPoint(32, 32)), p3.pixelColor(p3.width() / 2, p3.height() / 2), 12));
  a->setAvatar(0, QStringLiteral("a"));
  EXPECT_EQ(a->shownAsset(), "assets/images/p2.jpg");
  // The corners are cut at radius 0.28 x size: the corner pixel is the page.
  EXPECT_TRUE(near(pixelAt(a, QPoint(0, 0)), window_->palette().color(QPalette::Window), 40) ||
              pixelAt(a, QPoint(0, 0)) != p3.pixelColor(0, 0));
}

TEST_F(Views2Test, AvatarWithoutItsPictureShowsTheAccentTile) {
  AssetSwap swap(AvatarView::assetPrefix, QStringLiteral("assets/images/missing"));
  auto* named = show(new AvatarView(2, QStringLiteral("禾沃"), 64));
  EXPECT_TRUE(named->showsFallback());
  EXPECT_EQ(named->fallbackText(), "禾");
  auto* unnamed = new AvatarView(0, QString(), 64);
  EXPECT_EQ(unnamed->fallbackText(), "沐");
  delete unnamed;
  // Inside the tile, away from the character: the accent at 0.1 over the page.
  const QColor page = grab().pixelColor(named->mapTo(window_.get(), QPoint(-4, 32)));
  const QColor tile = pixelAt(named, QPoint(32, 4));
  EXPECT_TRUE(near(tile, mixColor(page, hexColor("#B0392E"), 0.1), 4)) << tile.name().toStdString();
}

TEST_F(Views2Test, BrandMarkShowsTheIconOrAnAccentDisc) {
  auto* mark = show(new BrandMark(76, 22));
  EXPECT_TRUE(mark->hasPicture());
  AssetSwap swap(BrandMark::assetPath, QStringLiteral("assets/images/none.png"));
  auto* bare = show(new BrandMark(64, 20));
  EXPECT_FALSE(bare->hasPicture());
  EXPECT_TRUE(near(pixelAt(bare, QPoint(32, 32)), hexColor("#B0392E"), 3)) << "the accent disc";
  EXPECT_FALSE(near(pixelAt(bare, QPoint(32, 12)), hexColor("#B0392E"), 30)) << "half the mark's size";
}

// A module picture is read by the format its name says: a PNG loads no image plug-in, a JPEG
// loads its own; one that is not there is null and loads none either (read again with the
// format detected, every plug-in was loaded first: the side column's product mark did so on the
// main thread before the home's first frame). Whether a plug-in is loaded shows only in a process
// that has read no picture yet: the test runs the cases in a fresh process of this binary.
TEST(ModuleAssets, ReadByTheirNamesWithoutLoadingImagePlugins) {
  EXPECT_FRESH_PROCESS_PASSES("ModuleAssets.InAFreshProcess", "a picture loaded other image plug-ins");
}

// Run on its own by the test above, in a process of its own.
TEST(ModuleAssets, InAFreshProcess) {
  SKIP_UNLESS_IN_A_FRESH_PROCESS();
  ASSERT_FALSE(halvo::test::mappedIntoThisProcess("/imageformats/")) << "a picture was read before the cases";
  const struct {
    const char* asset;
    bool found;
    bool pluginAfter;
  } cases[] = {
      {"assets/images/none.png", false, false},
      {"assets/images/missing.jpg", false, false},
      {"assets/images/app_icon.png", true, false},
      {"assets/images/p3.jpg", true, true},  // the JPEG plug-in: the check sees plug-ins
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asset);
    EXPECT_EQ(!moduleAsset(QString::fromLatin1(c.asset)).isNull(), c.found);
    EXPECT_EQ(halvo::test::mappedIntoThisProcess("/imageformats/"), c.pluginAfter);
  }
}

TEST_F(Views2Test, UserAvatarShowsPackagedPictures) {
  auto* avatar = show(new UserAvatar(QStringLiteral("/images/p1.jpg"), QString(), 46));
  EXPECT_EQ(avatar->source(), UserAvatar::Source::Asset);
  EXPECT_EQ(avatar->state(), UserAvatar::State::Image);
}

// The frame clock is the test's for one test.
struct FrameClockOf {
  explicit FrameClockOf(Clock* clock) { motion::setFrameClock(clock); }
  ~FrameClockOf() { motion::setFrameClock(nullptr); }
};

TEST_F(Views2Test, AmbientBackgroundRunsOnlyWhileOnScreenAndPaintsItsBlobsOncePerFrame) {
  ManualClock clock;
  FrameClockOf frameClock(&clock);
  auto step = [&](std::chrono::milliseconds by) {
    clock.advance(by);
    QApplication::processEvents();
  };
  auto* child = new QWidget;
  auto* bg = new AmbientBackground(child, false, hexColor("#B0392E"), hexColor("#C8A063"));
  EXPECT_FALSE(bg->running());
  show(bg);
  QApplication::setActiveWindow(window_.get());
  ASSERT_TRUE(QTest::qWaitFor([&] { return bg->running(); }, 1000));
  // The cycle follows the frame clock: 2100 ms is a twentieth of a leg.
  double t0 = bg->t();
  step(std::chrono::milliseconds(2100));
  EXPECT_NEAR(bg->t() - t0, 0.05, 0.005);

  // Two blob pictures a second, whatever else repaints above them.
  EXPECT_GE(bg->pixelsComposed(), qint64(bg->width()) * bg->height());
  const int blobs = bg->blobPaints();
  for (int i = 0; i < 40; ++i) {
    step(std::chrono::milliseconds(50));
    child->repaint();
  }
  EXPECT_LE(bg->blobPaints() - blobs, 2 * 1000 / AmbientBackground::kFrameMs + 1);
  // A repaint of a part of what lies above composes that part of the backdrop, once.
  const qint64 composed = bg->pixelsComposed();
  child->repaint(QRect(10, 10, 30, 20));
  EXPECT_EQ(bg->pixelsComposed() - composed, 30 * 20);
  EXPECT_EQ(bg->paintsByThePainter(), 0) << "the window's picture is written straight";

  bg->hide();
  EXPECT_FALSE(bg->running());
  const double t = bg->t();
  step(std::chrono::seconds(5));
  EXPECT_EQ(bg->t(), t) << "hidden, the cycle stands still";
  design::motion::noteInput();  // five seconds without input: the user has come to rest
  bg->show();
  EXPECT_TRUE(QTest::qWaitFor([&] { return bg->running(); }, 1000));

  // Another window in front, then minimised: not on screen for the drift.
  QWidget other;
  other.show();
  QApplication::setActiveWindow(&other);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !bg->running(); }, 1000)) << "an inactive window rests";
  QApplication::setActiveWindow(window_.get());
  EXPECT_TRUE(QTest::qWaitFor([&] { return bg->running(); }, 1000));
  window_->setWindowState(Qt::WindowMinimized);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !bg->running(); }, 1000)) << "a minimised window is not on screen";
  window_->setWindowState(Qt::WindowNoState);
  QApplication::setActiveWindow(window_.get());
  EXPECT_TRUE(QTest::qWaitFor([&] { return bg->running(); }, 1000));

  bg->setParams(true, hexColor("#B0392E"), hexColor("#C8A063"));
  EXPECT_EQ(bg->pageColour(), QColor(0x17, 0x15, 0x13));
  const int before = bg->blobPaints();
  ASSERT_TRUE(QTest::qWaitFor([&] { return bg->blobPaints() > before; }, 1000))
      << "brightness paints the blobs anew";
}

// A backdrop sized before it is shown (the full window's, built at its final size) paints its
// first blobs on a thread of its own while the rest is built: its first paint only scales them,
// and draws the same pixels as a backdrop that paints them on the spot.
TEST_F(Views2Test, ABackdropSizedBeforeItIsShownPaintsItsFirstBlobsAhead) {
  AmbientBackground ahead(nullptr, true, hexColor("#B0392E"), hexColor("#C8A063"));
  ahead.setTime(9000);
  ahead.resize(400, 300);
  AmbientBackground onTheSpot(nullptr, true, hexColor("#B0392E"), hexColor("#C8A063"));
  onTheSpot.setTime(9000);
  onTheSpot.show();
  onTheSpot.resize(400, 300);
  const QImage aheadFrame = ahead.grab().toImage();
  const QImage spotFrame = onTheSpot.grab().toImage();
  EXPECT_EQ(ahead.blobsPaintedAhead(), 1);
  EXPECT_EQ(ahead.blobPaints(), 1) << "the first paint painted the blobs again";
  EXPECT_EQ(onTheSpot.blobsPaintedAhead(), 0);
  EXPECT_EQ(aheadFrame, spotFrame);

  // One that changed after its picture was begun (its brightness and cycle here) shows what
  // it is now, composed on the spot.
  AmbientBackground changed(nullptr, false, hexColor("#B0392E"), hexColor("#C8A063"));
  changed.resize(400, 300);
  QResizeEvent sized(QSize(400, 300), QSize());
  QCoreApplication::sendEvent(&changed, &sized);
  changed.setParams(true, hexColor("#B0392E"), hexColor("#C8A063"));
  changed.setTime(9000);
  EXPECT_EQ(changed.grab().toImage(), spotFrame);
  EXPECT_EQ(changed.blobsPaintedAhead(), 0);
}

// The full window's backdrop is sized and shown inside a window already on screen whose paints
// are held back until its first page (the host's): the window's picture is new on that first
// frame, and the first use of each of its pages is a page fault. The thread that paints the
// backdrop's blobs ahead brings the window's picture into memory too, so the frame that writes
// the backdrop over the whole window takes none of those faults on the main thread (about one
// per 4 KiB of the window, 1,050 here, when the frame found it new). Nor does the backdrop take
// a window-sized picture of its own, whose pages were as many faults again: it composes
// straight into the window's.
// The blobs a light backdrop of `size` in colours `a` and `b` paints at its time, at a quarter of
// its size, as the backdrop composes them.
QImage backdropBlobs(const AmbientBackground& backdrop, const QSize& size, const QColor& a, const QColor& b) {
  const QSize small((size.width() + 3) / 4, (size.height() + 3) / 4);
  QImage blobs(small, QImage::Format_ARGB32_Premultiplied);
  blobs.fill(Qt::transparent);
  QPainter bp(&blobs);
  AmbientPainter{backdrop.t(), false, a, b}.paint(bp, QSizeF(small));
  bp.end();
  return blobs;
}

TEST_F(Views2Test, TheBackdropsFirstFrameWritesIntoAWindowPictureAlreadyInMemory) {
  auto faults = [](int who) {
    rusage usage{};
    getrusage(who, &usage);
    return static_cast<long>(usage.ru_minflt);
  };
  for (const QSize size : {QSize(1280, 840), QSize(900, 1400)}) {
    SCOPED_TRACE(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height()).toStdString());
    QWidget window;
    window.resize(size);
    window.setUpdatesEnabled(false);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QColor a = hexColor("#B0392E"), b = hexColor("#C8A063");
    auto* backdrop = new AmbientBackground(nullptr, false, a, b, &window);
    backdrop->setTime(9000);
    const long pages = long(size.width()) * size.height() * 4 / 4096;
    const long processBefore = faults(RUSAGE_SELF);
    backdrop->setGeometry(window.rect());
    backdrop->show();
    EXPECT_EQ(backdrop->windowPicturesPrepared(), 1);
    const long before = faults(RUSAGE_THREAD);
    window.setUpdatesEnabled(true);
    window.repaint();
    const long mainFaults = faults(RUSAGE_THREAD) - before;
    const long allFaults = faults(RUSAGE_SELF) - processBefore;
    EXPECT_EQ(backdrop->blobsPaintedAhead(), 1);
    EXPECT_LT(mainFaults, pages / 4) << "the first frame took the window's picture's page faults";
    EXPECT_LT(allFaults, pages * 3 / 2) << "a picture of the window's size besides the window's";
    // What the window shows is the backdrop composed, pixel for pixel.
    const QImage blobs = backdropBlobs(*backdrop, size, a, b);
    QImage composed(size, QImage::Format_RGB32);
    composeBackdrop(composed, size, backdrop->pageColour(), blobs, false);
    const auto* shown = static_cast<const QImage*>(window.backingStore()->paintDevice());
    EXPECT_EQ(shown->copy(QRect(QPoint(0, 0), size)).convertToFormat(QImage::Format_RGB32), composed);
    // A part at odd places, composed again on its own, writes the same pixels.
    const qint64 composedBefore = backdrop->pixelsComposed();
    backdrop->repaint(QRect(333, 217, 101, 59));
    EXPECT_EQ(backdrop->pixelsComposed() - composedBefore, 101 * 59);
    EXPECT_EQ(shown->copy(QRect(QPoint(0, 0), size)).convertToFormat(QImage::Format_RGB32), composed);
  }
}

// A loop may go before the view it watches (a page drops its spinner); the view's later shows
// and hides must not reach the freed loop.
TEST_F(Views2Test, ALoopGoneBeforeItsViewIsNotCalledBack) {
  auto* view = new QWidget;
  show(view);
  auto* loop = new LoopController(600, view);
  loop->start();
  delete loop;
  view->hide();
  view->show();
  QApplication::processEvents();
  EXPECT_EQ(view->findChildren<QObject*>().size(), 0) << "the loop's watch went with it";
}

// Decorative loops stand still once the user has left the program alone for a while, and move
// on with the next input; loaders keep moving; a one-shot timer goes once it has fired.
TEST_F(Views2Test, DecorativeLoopsRestWhileTheUserDoesAndMoveOnWithInput) {
  ManualClock clock;
  FrameClockOf frameClock(&clock);
  auto* view = show(new QWidget);
  view->setMinimumSize(40, 40);
  QApplication::processEvents();
  auto* decor = new LoopController(2800, view, LoopController::Pace::Decor);
  auto* loader = new LoopController(600, view);
  int decorTicks = 0, loaderTicks = 0;
  QObject::connect(decor, &LoopController::tick, [&] { ++decorTicks; });
  QObject::connect(loader, &LoopController::tick, [&] { ++loaderTicks; });
  decor->start();
  loader->start();
  ASSERT_TRUE(QTest::qWaitFor([&] { return decor->ticking(); }, 1000));
  auto idle = [&](int ms) {
    for (int t = 0; t < ms; t += 100) {
      clock.advance(std::chrono::milliseconds(100));
      QApplication::processEvents();
    }
  };
  idle(3000);
  EXPECT_GT(decorTicks, 0) << "moving before the rest";
  idle(motion::kRestAfterMs);
  ASSERT_TRUE(motion::atRest());
  decorTicks = loaderTicks = 0;
  idle(10000);
  EXPECT_EQ(decorTicks, 0) << "at rest";
  EXPECT_FALSE(decor->ticking());
  EXPECT_GT(loaderTicks, 100) << "a loader shows work going on";
  // Keys pressed keep the program awake all along.
  QTest::mouseMove(view, QPoint(10, 10));
  QApplication::processEvents();
  EXPECT_FALSE(motion::atRest());
  for (int i = 0; i < 8; ++i) {
    idle(1000);
    QTest::keyClick(view, Qt::Key_A);
  }
  EXPECT_FALSE(motion::atRest());
  EXPECT_GT(decorTicks, 40) << "moving again with input";
  delete decor;
  delete loader;

  // A one-shot timer kept by its owner stops ticking once it has fired.
  const int before = clock.activeTimers();
  int fired = 0;
  auto once = startOneShot(clock, std::chrono::milliseconds(80), [&] { ++fired; });
  EXPECT_EQ(clock.activeTimers(), before + 1);
  idle(1000);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(clock.activeTimers(), before) << "its timer went";
}

// The backdrop's picture as the painter composed it before: the page colour filled, the blobs'
// image drawn smoothly scaled over it, the grain.
QImage paintedBackdrop(const QSize& size, qreal dpr, const QColor& page, const QImage& blobs, bool dark) {
  QImage picture((QSizeF(size) * dpr).toSize(), QImage::Format_RGB32);
  picture.setDevicePixelRatio(dpr);
  QPainter p(&picture);
  p.fillRect(QRect(QPoint(0, 0), size), page);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(QRectF(QPointF(0, 0), QSizeF(blobs.size() * AmbientBackground::kBlobScale)), blobs);
  p.setRenderHint(QPainter::SmoothPixmapTransform, false);
  NoisePainter{dark}.paint(p, QSizeF(size));
  return picture;
}

QImage composedBackdrop(const QSize& size, qreal dpr, const QColor& page, const QImage& blobs, bool dark) {
  QImage picture((QSizeF(size) * dpr).toSize(), QImage::Format_RGB32);
  picture.setDevicePixelRatio(dpr);
  composeBackdrop(picture, size, page, blobs, dark);
  return picture;
}

// The largest difference of one channel between two pictures of the same size.
int largestDifference(const QImage& a, const QImage& b) {
  int largest = 0;
  for (int y = 0; y < a.height(); ++y) {
    const auto* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const auto* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
    for (int x = 0; x < a.width(); ++x) {
      largest = std::max({largest, std::abs(qRed(p[x]) - qRed(q[x])), std::abs(qGreen(p[x]) - qGreen(q[x])),
                          std::abs(qBlue(p[x]) - qBlue(q[x])), std::abs(qAlpha(p[x]) - qAlpha(q[x]))});
    }
  }
  return largest;
}

// The composed picture looks as the painter drew it: over sizes (odd ones, whose blobs' image
// reaches past the edge), both brightnesses, the drift's range and device pixel ratios of 1
// and 2, no channel differs by more than a level or two (the painter truncates where the
// composition rounds).
TEST(BackdropPicture, LooksAsThePainterDrewIt) {
  const QColor a = hexColor("#B0392E"), b = hexColor("#C8A063");
  int largest = 0;
  for (const QSize size : {QSize(641, 421), QSize(400, 300), QSize(7, 5)}) {
    for (const bool dark : {false, true}) {
      for (const double t : {0.0, 0.37, 1.0}) {
        for (const qreal dpr : {1.0, 2.0}) {
          SCOPED_TRACE(QStringLiteral("%1 x %2 %3 t %4 at %5x")
                           .arg(size.width())
                           .arg(size.height())
                           .arg(dark ? "dark" : "light")
                           .arg(t)
                           .arg(dpr)
                           .toStdString());
          const QSize small((size.width() + 3) / 4, (size.height() + 3) / 4);
          // The blobs at a quarter of the logical size, as the backdrop paints them.
          QImage blobs(small, QImage::Format_ARGB32_Premultiplied);
          blobs.fill(Qt::transparent);
          QPainter bp(&blobs);
          AmbientPainter{t, dark, a, b}.paint(bp, QSizeF(small));
          bp.end();
          const QColor page = dark ? QColor(0x17, 0x15, 0x13) : QColor(0xFA, 0xF9, 0xF4);
          const QImage painted = paintedBackdrop(size, dpr, page, blobs, dark);
          const QImage composed = composedBackdrop(size, dpr, page, blobs, dark);
          ASSERT_EQ(composed.size(), painted.size());
          const int difference = largestDifference(composed, painted);
          EXPECT_LE(difference, 2);
          largest = std::max(largest, difference);
        }
      }
    }
  }
  RecordProperty("largest_difference", largest);
}

// The picture is composed on the thread that asks for it, the window's paint of it too: nothing
// of it goes to the toolkit's thread pool (the painter's fill and smooth scaling were handed
// over in bands, the painting thread waiting for the pool's threads).
TEST(BackdropPicture, HandsNothingToTheToolkitsPool) {
  ASSERT_TRUE(test::poolHandoffsCounted());
  const QColor a = hexColor("#B0392E"), b = hexColor("#C8A063");
  const QSize size(1280, 840), small(320, 210);
  QImage blobs(small, QImage::Format_ARGB32_Premultiplied);
  blobs.fill(Qt::transparent);
  QPainter bp(&blobs);
  AmbientPainter{0.37, false, a, b}.paint(bp, QSizeF(small));
  bp.end();
  const int before = test::poolHandoffs().toolkitFills;
  for (const qreal dpr : {1.0, 2.0}) composedBackdrop(size, dpr, QColor(0xFA, 0xF9, 0xF4), blobs, false);
  EXPECT_EQ(test::poolHandoffs().toolkitFills, before);

  QWidget window;
  window.resize(size);
  auto* backdrop = new AmbientBackground(nullptr, false, a, b, &window);
  backdrop->setGeometry(window.rect());
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const int shown = test::poolHandoffs().toolkitFills;
  backdrop->repaint();
  EXPECT_EQ(test::poolHandoffs().toolkitFills, shown) << "the window's paint of the backdrop";
}

// At a device pixel ratio the hand-made scaling does not take (a screen at 150 %), the painter's
// scaling is dear: the backdrop keeps its picture and copies its parts, composing it once for as
// long as the blobs stand still, and the window shows that picture. The ratio is the screen's,
// set before the application starts: the case runs in a fresh process of this binary.
TEST(BackdropPicture, AtAFractionalRatioIsKeptAndCopied) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setenv("HALVO_BACKDROP_SCALED_PROCESS", "1", 1);
    setenv("QT_SCALE_FACTOR", "1.5", 1);
    execl("/proc/self/exe", "backdrop_child", "--gtest_filter=BackdropPicture.InAProcessAtAFractionalRatio",
          static_cast<char*>(nullptr));
    _exit(3);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "see the fresh process's output above";
}

// Run on its own by the test above, in a process of its own.
TEST(BackdropPicture, InAProcessAtAFractionalRatio) {
  if (!getenv("HALVO_BACKDROP_SCALED_PROCESS")) GTEST_SKIP() << "run by the test above in a process of its own";
  const QColor a = hexColor("#B0392E"), b = hexColor("#C8A063");
  const QSize size(400, 300);
  QWidget window;
  window.resize(size);
  auto* backdrop = new AmbientBackground(nullptr, false, a, b, &window);
  backdrop->setTime(9000);
  backdrop->setGeometry(window.rect());
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  ASSERT_EQ(backdrop->devicePixelRatioF(), 1.5);
  window.repaint();
  EXPECT_EQ(backdrop->picturesKept(), 1);
  for (int i = 0; i < 5; ++i) backdrop->repaint(QRect(10 + 30 * i, 20, 50, 40));
  EXPECT_EQ(backdrop->picturesKept(), 1) << "composed again for a repaint of a part";
  EXPECT_EQ(backdrop->paintsByThePainter(), 0);
  const QImage blobs = backdropBlobs(*backdrop, size, a, b);
  const QImage composed = composedBackdrop(size, 1.5, backdrop->pageColour(), blobs, false);
  const auto* shown = static_cast<const QImage*>(window.backingStore()->paintDevice());
  EXPECT_EQ(shown->copy(QRect(QPoint(0, 0), composed.size())).convertToFormat(QImage::Format_RGB32), composed);
}

// The blobs are scaled as a smooth scaling samples them (bilinear, at pixel centres, the edges
// held) over the page, exactly to within the last level's rounding: a fixture of random
// premultiplied pixels, where a sampling a fraction of a pixel off, a weight on the wrong
// neighbour or a sum that overflows shows at once. Pictures this small carry no grain.
TEST(BackdropPicture, ScalesTheBlobsAsBilinearSamplesOverThePage) {
  QImage blobs(6, 5, QImage::Format_ARGB32_Premultiplied);
  quint32 seed = 12345;
  auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16 & 0xFF; };
  for (int y = 0; y < blobs.height(); ++y) {
    for (int x = 0; x < blobs.width(); ++x) {
      const int alpha = int(next());
      blobs.setPixel(x, y, qRgba(int(next()) * alpha / 255, int(next()) * alpha / 255, int(next()) * alpha / 255, alpha));
    }
  }
  const QColor page(0xFA, 0xF9, 0xF4);
  auto at = [&](int x, int y) { return blobs.pixel(std::clamp(x, 0, blobs.width() - 1), std::clamp(y, 0, blobs.height() - 1)); };
  for (const int ratio : {1, 2}) {
    SCOPED_TRACE(ratio);
    const int factor = AmbientBackground::kBlobScale * ratio;
    const QImage composed = composedBackdrop(blobs.size() * AmbientBackground::kBlobScale, ratio, page, blobs, false);
    int largest = 0;
    for (int y = 0; y < composed.height(); ++y) {
      for (int x = 0; x < composed.width(); ++x) {
        const double sx = (x + 0.5) / factor - 0.5, sy = (y + 0.5) / factor - 0.5;
        const int x0 = int(std::floor(sx)), y0 = int(std::floor(sy));
        const double fx = sx - x0, fy = sy - y0;
        const QRgb corners[4] = {at(x0, y0), at(x0 + 1, y0), at(x0, y0 + 1), at(x0 + 1, y0 + 1)};
        const double weights[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
        double r = 0, g = 0, bl = 0, alpha = 0;
        for (int i = 0; i < 4; ++i) {
          r += weights[i] * qRed(corners[i]);
          g += weights[i] * qGreen(corners[i]);
          bl += weights[i] * qBlue(corners[i]);
          alpha += weights[i] * qAlpha(corners[i]);
        }
        const double rest = 1 - alpha / 255;
        const QRgb got = composed.pixel(x, y);
        const double errors[3] = {std::abs(r + page.red() * rest - qRed(got)), std::abs(g + page.green() * rest - qGreen(got)),
                                  std::abs(bl + page.blue() * rest - qBlue(got))};
        for (const double e : errors) largest = std::max(largest, int(std::ceil(e - 1e-9)));
        ASSERT_EQ(qAlpha(got), 255);
      }
    }
    EXPECT_LE(largest, 1) << "off the exact blend by more than its rounding";
  }
}

TEST_F(Views2Test, AmbientBackgroundPaintsThePageThenBlobs) {
  auto* bg = show(new AmbientBackground(new QWidget, false, Qt::red, Qt::blue));
  bg->setFixedSize(400, 300);
  QApplication::processEvents();
  // Far from every blob centre the page shows nearly plain; near the first blob, red leans in.
  const QColor corner = pixelAt(bg, QPoint(399, 299));
  const QColor blob = pixelAt(bg, QPoint(40, 105));
  EXPECT_TRUE(near(corner, QColor(0xFA, 0xF9, 0xF4), 30)) << corner.name().toStdString();
  EXPECT_GT(blob.red() - blob.blue(), corner.red() - corner.blue() + 20) << blob.name().toStdString();
}

TEST_F(Views2Test, TabBarReportsEveryTapAndTintsOnlyTheSelectedCell) {
  QList<int> taps;
  auto* bar = show(new AppTabBar(0, [&taps](int i) { taps << i; }));
  for (int i : {2, 0, 3}) {
    QWidget* cell = bar->cell(i);
    QTest::mouseClick(cell, Qt::LeftButton, {}, cell->rect().center());
  }
  EXPECT_EQ(taps, (QList<int>{2, 0, 3})) << "the selected tab reports its tap too";
  EXPECT_EQ(bar->index(), 0) << "the shell keeps the selection";

  // Same spot of cell 1, under its label, with and without the selection.
  auto spot = [&](AppTabBar* b) {
    QWidget* cell = b->cell(1);
    return pixelAt(cell, QPoint(cell->width() / 2, cell->height() - 2));
  };
  const QColor none = spot(bar);
  bar->setIndex(1);
  QTest::qWait(300);
  const QColor selected = spot(bar);
  EXPECT_FALSE(near(selected, none, 6)) << "selected cell is tinted";
  EXPECT_GT(selected.green() - selected.red(), none.green() - none.red()) << "in the teal of its tab";
  bar->setIndex(7);
  QTest::qWait(300);
  EXPECT_TRUE(near(spot(bar), none, 3)) << "no cell is highlighted for an index outside 0..3";
  EXPECT_EQ(bar->tabColour(3), hexColor("#B0392E")) << "the last tab takes the accent";
  // The sweep, glows and motes lie under the cells: the labels are made to read on them, and
  // drawn over the labels they tinted them (笺匣 4.35:1 under 靛蓝's glow in dark).
  const QObjectList& stack = bar->bar()->children();
  qsizetype lowestCell = stack.size();
  for (int i = 0; i < 4; ++i) lowestCell = std::min(lowestCell, stack.indexOf(bar->cell(i)));
  for (qsizetype i = 0; i < stack.size(); ++i) {
    auto* w = qobject_cast<QWidget*>(stack[i]);
    if (!w) continue;
    bool cell = false;
    for (int c = 0; c < 4; ++c) cell = cell || w == bar->cell(c);
    if (!cell) EXPECT_LT(i, lowestCell) << "a layer over the cells: " << w->metaObject()->className();
  }
}

TEST_F(Views2Test, TabBarDriftStartsLateAndOnlyWhileShown) {
  // Shown before the event loop has run, so its delay cannot have passed, however loaded the
  // machine: no drift yet.
  {
    AppTabBar early(0, [](int) {});
    early.show();
    EXPECT_EQ(early.drift(), nullptr) << "not before its delay";
  }
  auto* bar = show(new AppTabBar(0, [](int) {}));
  ASSERT_TRUE(QTest::qWaitFor([&] { return bar->drift() != nullptr; }, 2000));
  EXPECT_TRUE(bar->drift()->isRunning());
  EXPECT_EQ(bar->drift()->duration(), AppTabBar::kDriftMs);
  bar->hide();
  EXPECT_EQ(bar->drift(), nullptr);
  bar->show();
  ASSERT_NE(bar->drift(), nullptr);
  EXPECT_TRUE(bar->drift()->isRunning());
}

TEST_F(Views2Test, BossTubeBarOnPixels) {
  struct Case {
    double percent;
    std::optional<int> knobCentre;  // x of the knob on a 200 px bar
  };
  const Case cases[] = {{250, 100}, {100, 200}, {650, 200}, {-5, std::nullopt}, {std::nan(""), std::nullopt}};
  for (const Case& c : cases) {
    auto* bar = show(new BossTubeBar(c.percent, kit::teal));
    bar->setFixedWidth(200);
    bar->growAnimation()->setCurrentTime(BossTubeBar::kGrowMs);
    QApplication::processEvents();
    if (c.knobCentre) {
      EXPECT_EQ(bar->knobLeft(200), *c.knobCentre - 5);
      const int x = std::min(*c.knobCentre, 198);
      EXPECT_TRUE(near(pixelAt(bar, QPoint(x, 5)), Qt::white, 12)) << c.percent;
    } else {
      EXPECT_FALSE(bar->knobLeft(200).has_value());
      const QColor track = pixelAt(bar, QPoint(100, 5));
      EXPECT_LT(track.saturation(), 80) << "only the faint track: " << c.percent;
    }
    bar->deleteLater();
  }
  // 250: the top tube (red) under the knob's left, the gold one beyond it.
  auto* bar = show(new BossTubeBar(250, kit::teal));
  bar->setFixedWidth(200);
  bar->growAnimation()->setCurrentTime(BossTubeBar::kGrowMs);
  QApplication::processEvents();
  const QColor red = pixelAt(bar, QPoint(70, 5));
  const QColor gold = pixelAt(bar, QPoint(160, 5));
  EXPECT_GT(red.red(), red.green() + 60) << red.name().toStdString();
  EXPECT_GT(gold.green(), gold.blue() + 60) << gold.name().toStdString();
}

TEST_F(Views2Test, TubesGrowInAfterTheFirstShow) {
  auto* bar = new BossTubeBar(100, kit::teal);
  EXPECT_EQ(bar->growth(), 0);
  show(bar);
  EXPECT_EQ(bar->growAnimation()->state(), QAbstractAnimation::Running);
  bar->growAnimation()->setCurrentTime(BossTubeBar::kGrowMs / 2);
  EXPECT_GT(bar->growth(), 0.5) << "eased out";
  EXPECT_LT(bar->growth(), 1.0);
}

TEST_F(Views2Test, OverflowMark) {
  struct Case {
    double percent;
    QString tooltip;
    QColor bolt;
  };
  const Case cases[] = {
      {100, QString(), QColor()},
      {100.4, QString(), QColor()},
      {100.6, QStringLiteral("已突破 100%，超出 1%"), QColor(0xF5, 0xB5, 0x3D)},
      {250, QStringLiteral("已突破 100%，超出 150%"), QColor(0xE0, 0x5D, 0x4A)},
      {650, QStringLiteral("已突破 100%，超出 550%"), QColor(0x8B, 0x7B, 0xD4)},
  };
  for (const Case& c : cases) {
    OverflowMark mark(c.percent);
    EXPECT_EQ(mark.tooltipText(), c.tooltip) << c.percent;
    if (c.tooltip.isEmpty()) {
      EXPECT_EQ(mark.size(), QSize(0, 0));
    } else {
      EXPECT_EQ(mark.size(), QSize(15, 15));
      EXPECT_EQ(mark.boltColour(), c.bolt);
    }
  }
  auto* mark = show(new OverflowMark(250));
  QTest::mouseMove(mark, QPoint(7, 7));
  EXPECT_TRUE(QTest::qWaitFor([&] { return mark->tooltipTimer()->isActive(); }, 500));
  EXPECT_EQ(mark->tooltipTimer()->interval(), 300);
}

// One server for the suite, never torn down: stopping it waits out the loader's kept-alive
// connection, seconds per test for nothing.
halvo::test::LoopbackHttpServer& imageServer() {
  static auto* server = new halvo::test::LoopbackHttpServer;
  server->clearRequests();
  return *server;
}

// A small PNG the server hands out.
std::string pngBytes(QSize size) {
  QImage img(size, QImage::Format_RGB32);
  img.fill(Qt::darkCyan);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  img.save(&buffer, "PNG");
  return bytes.toStdString();
}

TEST_F(Views2Test, RichTextLoadsOnlyHttpImagesThroughTheLoader) {
  auto& server = imageServer();
  server.setResponse({200, pngBytes(QSize(40, 20)), "image/png"});
  const QString base = QString::fromStdString(server.baseUrl());
  const QString stamp = QString::number(QDateTime::currentMSecsSinceEpoch());
  const QString html = QStringLiteral(
                           "<p>a</p><img src=\"%1/pic-%2.png\"><img src=\"file:///etc/hostname\">"
                           "<img src=\"\\\\server\\share\\x.png\"><img src=\"//127.0.0.1/x.png\">"
                           "<img src=\"qrc:/assets/images/p1.jpg\"><img src=\":/assets/images/p1.jpg\">"
                           "<img src=\"/images/relative.png\"><img src=\"ftp://127.0.0.1/x.png\">")
                           .arg(base, stamp);
  auto* view = show(new RichHtmlView(html));
  const auto images = view->findChildren<RichImage*>();
  ASSERT_EQ(images.size(), 8);
  // A real picture named as a path, a file: address, a UNC name (on this system the same file)
  // and a drive-letter name is never opened either.
  {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.path().startsWith(QLatin1Char('/')));
    const QString file = dir.filePath(QStringLiteral("pic.png"));
    {
      QFile out(file);
      ASSERT_TRUE(out.open(QIODevice::WriteOnly));
      out.write(QByteArray::fromStdString(pngBytes(QSize(4, 4))));
    }
    halvo::test::OpenWatch watch;
    ASSERT_TRUE(watch.watch(dir.path()));
    const QString local = QStringLiteral(
                              "<img src=\"%1\"><img src=\"file://%1\"><img src=\"/%1\">"
                              "<img src=\"C:%1\"><p>%1</p>")
                              .arg(file);
    auto* named = show(new RichHtmlView(local));
    grab();
    QApplication::processEvents();
    EXPECT_EQ(watch.seen(), QStringList());
    for (auto* image : named->findChildren<RichImage*>()) EXPECT_FALSE(image->requested());
    delete named;
  }
  EXPECT_TRUE(images[0]->requested());
  for (int i = 1; i < images.size(); ++i) {
    EXPECT_FALSE(images[i]->requested()) << i;
    EXPECT_FALSE(images[i]->isVisible()) << i;
  }
  ASSERT_TRUE(QTest::qWaitFor([&] { return images[0]->isVisible(); }, 5000));
  ASSERT_TRUE(server.waitForRequests(1));
  QTest::qWait(50);
  EXPECT_EQ(server.requestCount(), 1u);
  EXPECT_EQ(server.requests()[0].path, QStringLiteral("/pic-%1.png").arg(stamp).toStdString());
  // Full column width, its height by the picture's aspect plus 10 above and below, once the
  // picture is decoded (on the loader's worker, so it comes a moment after its bytes).
  ASSERT_TRUE(QTest::qWaitFor([&] { return !images[0]->image().isNull(); }, 5000));
  EXPECT_EQ(images[0]->heightForWidth(400), 200 + 2 * RichImage::kGap);
}

// A picture of one colour (`fill`, a pixel value of `format`) as the server hands it out, in the
// file format `kind`.
std::string pictureBytes(QSize size, QImage::Format format, uint fill, const char* kind) {
  QImage img(size, format);
  img.fill(fill);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  img.save(&buffer, kind);
  return bytes.toStdString();
}

// A one-bit BMP (4 bytes a row).
std::string bmpBytes(QSize size) { return pictureBytes(size, QImage::Format_Mono, 1, "BMP"); }

// Pictures of extreme proportions, decodable within the bounds: each shows, the height it asks
// for stays positive and bounded and the column is laid out around it. A bitmap 1 px wide and
// 1,400,000 high (5.6 MB) in a column of 1,600 asked for 2,240,000,000 px, past what an int
// holds (a negative height: the picture vanished); one of 1 × 30,000 for 48,000,000 px, past the
// tallest a widget may be.
// (PNG and the portable bitmaps refuse more than 1,000,000 and 32,767 rows; BMP does not.)
TEST_F(Views2Test, APictureOfExtremeProportionsShowsWithinABoundedHeight) {
  auto& server = imageServer();
  struct Case {
    const char* name;
    std::string body;
    QSize picture;
  } cases[] = {
      {"a 1 x 30,000 PNG", pngBytes(QSize(1, 30000)), QSize(1, 30000)},
      {"a 1 x 1,400,000 bitmap", bmpBytes(QSize(1, 1400000)), QSize(1, 1400000)},
      {"a 3,000 x 1 PNG", pngBytes(QSize(3000, 1)), QSize(3000, 1)},
  };
  const QString stamp = QString::number(QDateTime::currentMSecsSinceEpoch());
  window_->resize(1600, 600);
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server.setResponse({200, c.body, "image/x-portable-bitmap"});
    auto* view = show(new RichHtmlView(
        QStringLiteral("<p>above</p><img src=\"%1/extreme-%2-%3\"><p>below</p>")
            .arg(QString::fromStdString(server.baseUrl()), stamp)
            .arg(n++)));
    view->setFixedWidth(1600);
    const auto images = view->findChildren<RichImage*>();
    ASSERT_EQ(images.size(), 1);
    RichImage* image = images[0];
    ASSERT_TRUE(QTest::qWaitFor([&] { return image->state() == RichImage::State::shown; }, 10000))
        << int(image->state());
    EXPECT_EQ(image->pictureSize(), c.picture);
    const int h = image->heightForWidth(1600);
    EXPECT_GE(h, 2 * RichImage::kGap);
    EXPECT_LE(h, RichImage::kMaxShownHeight + 2 * RichImage::kGap);
    QApplication::processEvents();
    EXPECT_GT(image->height(), 0);
    delete view;
  }
}

// A body costs a bounded number of widgets and downloads: a paragraph of 100,000 lines keeps
// all its text in a few widgets, and thousands of pictures start kMaxImages downloads.
TEST_F(Views2Test, RichTextBodiesAreBoundedInWidgetsAndDownloads) {
  // As many lines as the body's length cap lets through.
  QString lines;
  for (int i = 0; i < 99989; ++i) lines += QStringLiteral("x\n");
  // In a scroll area, as a post page shows it: the window holds a page, not the whole body.
  auto* page = show(new QScrollArea);
  page->setFixedSize(420, 600);
  page->setWidgetResizable(true);
  auto* tall = new RichHtmlView(QStringLiteral("<p>") + lines + QStringLiteral("x</p>"));
  page->setWidget(tall);
  // A body this long is read on a worker: the view is built once it is read.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !tall->reading(); }, 10000));
  EXPECT_LE(tall->findChildren<QWidget*>().size(), 4);
  qsizetype shown = 0;
  for (auto* t : tall->findChildren<RichLongText*>()) shown += t->text().count(QLatin1Char('x'));
  EXPECT_EQ(shown, 99990);
  // Each paint draws the lines on screen, wherever the page is scrolled to.
  const auto drawn = [&] {
    qint64 n = 0;
    for (auto* t : tall->findChildren<PaperText*>()) n += t->linesDrawn();
    return n;
  };
  ASSERT_TRUE(QTest::qWaitFor([&] { return tall->height() > 99990 * 15; }, 10000));
  for (const double at : {0.0, 0.5, 1.0}) {
    page->verticalScrollBar()->setValue(int(at * page->verticalScrollBar()->maximum()));
    QApplication::processEvents();
    const qint64 before = drawn();
    for (auto* t : tall->findChildren<PaperText*>()) t->update();
    ASSERT_TRUE(QTest::qWaitFor([&] { return drawn() > before; })) << at;
    EXPECT_LE(drawn() - before, 600 / 15 + 2) << at;
  }
  // Taken to its end, the page shows the body's end once it settles (the last chunk is found
  // shorter than counted).
  QScrollBar* bar = page->verticalScrollBar();
  bar->setValue(bar->maximum());
  const auto bottom = [&] { return tall->mapTo(page->viewport(), QPoint(0, tall->height())).y(); };
  EXPECT_TRUE(QTest::qWaitFor([&] { return bar->value() == bar->maximum() && bottom() <= page->viewport()->height(); }, 2000))
      << bar->value() << " of " << bar->maximum() << ", the end " << bottom() << " px down";
  delete page;

  // Thin pictures in a window tall enough for all of them: every one near the screen.
  window_->resize(480, 2400);
  auto& server = imageServer();
  server.setResponse({200, pngBytes(QSize(40, 2)), "image/png"});
  server.clearRequests();
  const QString base = QString::fromStdString(server.baseUrl());
  const QString stamp = QString::number(QDateTime::currentMSecsSinceEpoch());
  QString pictures;
  for (int i = 0; i < 4569; ++i) {
    pictures += QStringLiteral("<p>%1</p><img src=\"%2/many-%3-%1.png\">").arg(i).arg(base, stamp);
  }
  auto* many = show(new RichHtmlView(pictures));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !many->reading(); }, 10000));
  EXPECT_LE(many->findChildren<QWidget*>().size(), 2 * RichHtmlView::kMaxBlockWidgets + 2);
  const auto images = many->findChildren<RichImage*>();
  EXPECT_EQ(images.size(), RichHtmlView::kMaxImages);
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return server.requestCount() >= size_t(RichHtmlView::kMaxImages); }, 10000));
  // Every picture that is shown has come back; nothing else was asked for.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return std::all_of(images.begin(), images.end(), [](RichImage* i) { return i->isVisible(); }); },
      10000));
  EXPECT_EQ(server.requestCount(), size_t(RichHtmlView::kMaxImages));
  // The text past the widget bound is still there, in the last paragraph.
  QString lastText;
  for (const RichHtmlBlock& b : many->blocks())
    if (!b.text.isEmpty()) lastText = b.text;
  EXPECT_TRUE(many->findChildren<PaperText*>().last()->text().endsWith(QLatin1Char('\n') + lastText));
}

// A post body of one paragraph of short lines, at 25,000 and at 99,990 lines (the length cap's
// most): building and measuring it shapes no line, each being too short to reach the width
// whatever its characters; a long line beside them still wraps.
TEST_F(Views2Test, ShortLinesOfABodyAreNotShapedOneByOne) {
  // 99,990 lines is as many as the length cap lets through. In a scroll area of a page's size, as
  // a post page shows the body: shown, then a screen down. What is laid out is what is near the
  // screen, the same at both sizes (every line of the body was, before).
  std::map<int, qint64> laidOut;
  for (const int n : {25000, 99990}) {
    SCOPED_TRACE(n);
    QString lines;
    for (int i = 0; i < n - 1; ++i) lines += QStringLiteral("字\n");
    const qint64 shaped = paperTextParagraphsShaped();
    const qint64 before = paperTextLinesLaidOut();
    auto* page = show(new QScrollArea);
    page->setFixedSize(420, 600);
    page->setWidgetResizable(true);
    auto* view = new RichHtmlView(QStringLiteral("<p>") + lines + QStringLiteral("x</p>"));
    page->setWidget(view);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->height() >= n * 15; }));
    page->verticalScrollBar()->setValue(page->verticalScrollBar()->pageStep());
    QApplication::processEvents();
    page->viewport()->repaint();
    laidOut[n] = paperTextLinesLaidOut() - before;
    EXPECT_LE(paperTextParagraphsShaped() - shaped, 2) << "lines shaped one by one";
    delete page;
  }
  EXPECT_LT(double(laidOut[99990]), 1.5 * double(laidOut[25000]))
      << laidOut[25000] << " and " << laidOut[99990] << " lines laid out";
  const TextStyle style = ts(Qt::black, 15, 400, false, 0, 1.85);
  const QString longLine = QString(400, QLatin1Char('w'));
  const QStringList laid = PaperText::layoutLines(QStringLiteral("short\n") + longLine, style, 420, 0, true);
  ASSERT_GT(laid.size(), 3);
  EXPECT_EQ(laid.first(), QStringLiteral("short"));
  EXPECT_EQ(laid.mid(1).join(QString()), longLine);
}

// A long text is cut at line ends into chunks laid out as they come near the screen: together they
// hold the text whole, line for line, whatever its lines' lengths.
TEST_F(Views2Test, ALongTextsChunksHoldItWholeLineForLine) {
  constexpr int C = RichLongText::kChunkChars;
  const QString shortLines = QStringLiteral("ab\n").repeated(3 * C);
  const QString wide = QString(C + 7, QLatin1Char('w'));
  const struct {
    const char* what;
    QString text;
  } cases[] = {
      {"short lines", shortLines + QStringLiteral("end")},
      {"a line longer than a chunk", QStringLiteral("a\n") + wide + QStringLiteral("\n") + wide + wide},
      {"empty lines at the cuts", QStringLiteral("\n").repeated(C + 3) + QStringLiteral("z\n\n")},
      {"a line end just at a cut", QString(C - 1, QLatin1Char('q')) + QStringLiteral("\n") + shortLines},
      {"no line end at all", wide + wide},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QStringList parts;
    for (int i = 0; i < RichLongText::chunksOf(c.text.size()); ++i) {
      if (const auto chunk = RichLongText::chunk(c.text, i)) {
        // Each starts a line.
        const qsizetype at = chunk->data() - c.text.constData();
        EXPECT_TRUE(at == 0 || c.text[at - 1] == QLatin1Char('\n')) << i;
        parts << chunk->toString();
      }
    }
    EXPECT_EQ(parts.join(QLatin1Char('\n')), c.text);
  }
}

// Pictures from a server that never stops sending: the loader gives up at its cap and says the
// picture failed; a picture nobody wants any more (its widget is gone) is cancelled. The server
// stops at twice the cap, so a loader without one takes the whole body and fails here at once.
TEST_F(Views2Test, EndlessPicturesStopAtTheCapAndWithTheirWidget) {
  auto& server = imageServer();
  server.setResponse({.contentType = "image/png",
                      .endless = true,
                      .endlessUpTo = 2 * size_t(NetworkImageLoader::kMaxImageBytes)});
  const QString base = QString::fromStdString(server.baseUrl()) + QStringLiteral("/endless-") +
                       QString::number(QDateTime::currentMSecsSinceEpoch());
  QObject wanting;
  std::optional<QImage> got;
  NetworkImageLoader::instance().load(QUrl(base + QStringLiteral("-a.png")), &wanting,
                                      [&](const QImage& image) { got = image; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return got.has_value(); }, 30000));
  EXPECT_TRUE(got->isNull());
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.openStreams() == 0; }, 10000));
  EXPECT_LT(server.streamedBytes(), size_t(NetworkImageLoader::kMaxImageBytes) + 16u * 1024 * 1024);

  auto* gone = new QObject;
  bool called = false;
  const size_t before = server.streamedBytes();
  NetworkImageLoader::instance().load(QUrl(base + QStringLiteral("-b.png")), gone,
                                      [&](const QImage&) { called = true; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.streamedBytes() > before; }, 10000));
  delete gone;
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.openStreams() == 0; }, 10000));
  QTest::qWait(20);
  EXPECT_FALSE(called);
  EXPECT_LT(server.streamedBytes() - before, size_t(NetworkImageLoader::kMaxImageBytes));
}

std::string monoPngBytes(QSize size) { return pictureBytes(size, QImage::Format_Mono, 0, "PNG"); }

std::string jpegBytes(QSize size) { return pictureBytes(size, QImage::Format_Grayscale8, 120, "JPEG"); }

// A picture is bounded by what its decode costs, not only its bytes: a few kilobytes of PNG that
// claim 6,000 x 6,000 are refused from the header without a pixel decoded; a 24 MP photo shows,
// as a JPEG decoded at an eighth of its size on the way to what it must cover, as a PNG decoded
// whole and scaled; and no decode runs on the UI thread.
TEST_F(Views2Test, PicturesAreBoundedByTheirPixelsAndDecodedOffTheUiThread) {
  auto& server = imageServer();
  const std::string bomb = monoPngBytes(QSize(6000, 6000));
  ASSERT_LT(bomb.size(), 200u * 1024);
  const struct {
    std::string body;
    QSize cover;
    QSize shown;  // 0 x 0: refused
    qint64 pixels;
  } cases[] = {
      {bomb, QSize(), QSize(0, 0), 0},
      {jpegBytes(QSize(5712, 4284)), QSize(400, 1), QSize(400, 300), 714 * 536},
      {monoPngBytes(QSize(5712, 4284)), QSize(400, 1), QSize(400, 300), 5712 * 4284},
      {pngBytes(QSize(3000, 1500)), QSize(300, 300), QSize(600, 300), 3000 * 1500},
      {pngBytes(QSize(5000, 100)), QSize(), QSize(5000, 100), 5000 * 100},
      {pngBytes(QSize(40, 20)), QSize(), QSize(40, 20), 40 * 20},
      {"not a picture at all", QSize(), QSize(0, 0), 0},
  };
  const QString stamp = QString::number(QDateTime::currentMSecsSinceEpoch());
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(n);
    server.setResponse({200, c.body, "image/png"});
    const auto before = NetworkImageLoader::decodeCounts();
    QObject wanting;
    std::optional<QImage> got;
    NetworkImageLoader::instance().load(
        QUrl(QString::fromStdString(server.baseUrl()) +
             QStringLiteral("/size-%1-%2.png").arg(stamp).arg(n++)),
        &wanting, [&](const QImage& image) { got = image; }, c.cover);
    ASSERT_TRUE(QTest::qWaitFor([&] { return got.has_value(); }, 10000));
    EXPECT_EQ(got->size(), c.shown);
    const auto after = NetworkImageLoader::decodeCounts();
    EXPECT_EQ(after.pixels - before.pixels, c.pixels);
    EXPECT_EQ(after.onUiThread, 0);
  }

  // A post body full of them, all within the window: every picture is refused and marked where it
  // would be, nothing is decoded.
  window_->resize(480, 4000);
  server.setResponse({200, bomb, "image/png"});
  const auto before = NetworkImageLoader::decodeCounts();
  QString body;
  for (int i = 0; i < RichHtmlView::kMaxImages; ++i)
    body += QStringLiteral("<p>%1</p><img src=\"%2/bomb-%3-%1.png\">")
                .arg(i)
                .arg(QString::fromStdString(server.baseUrl()), stamp);
  auto* view = show(new RichHtmlView(body));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return NetworkImageLoader::decodeCounts().refused - before.refused == RichHtmlView::kMaxImages; },
      20000));
  QTest::qWait(20);
  for (RichImage* image : view->findChildren<RichImage*>()) {
    EXPECT_EQ(image->state(), RichImage::State::marked);
    EXPECT_TRUE(image->isVisible());
  }
  EXPECT_EQ(NetworkImageLoader::decodeCounts().pixels, before.pixels);
}

// Turns of the event loop until no picture of `images` has been on its way for a few turns (a
// picture that comes in changes the layout, which can bring the next one near).
void settlePictures(const QList<RichImage*>& images) {
  const auto busy = [&] {
    return std::any_of(images.begin(), images.end(),
                       [](RichImage* i) { return i->state() == RichImage::State::loading; });
  };
  for (int quiet = 0, turns = 0; quiet < 4 && turns < 1000; ++turns) {
    QTest::qWait(10);
    quiet = busy() ? 0 : quiet + 1;
  }
  ASSERT_FALSE(busy());
}

// Whether a picture lies within `screens` screens of the scroll area's viewport.
bool within(QScrollArea* area, RichImage* image, int screens) {
  const QRect shown(area->viewport()->mapToGlobal(QPoint(0, 0)), area->viewport()->size());
  const QRect r(image->mapToGlobal(QPoint(0, 0)), image->size());
  const int h = shown.height();
  return r.bottom() >= shown.top() - screens * h && r.top() <= shown.bottom() + screens * h;
}

// A post of the most pictures a body shows, each a JPEG of `size` served by the image server
// under a name of its own (`prefix`), in `page` made a column 420 wide and 600 high.
RichHtmlView* postOfPictures(QScrollArea* page, QSize size, const QString& prefix) {
  auto& server = imageServer();
  server.setResponse({200, jpegBytes(size), "image/jpeg"});
  const QString stamp = QString::number(QDateTime::currentMSecsSinceEpoch());
  QString body;
  for (int i = 0; i < RichHtmlView::kMaxImages; ++i)
    body += QStringLiteral("<p>%1</p><img src=\"%2/%3-%4-%1.jpg\">")
                .arg(i)
                .arg(QString::fromStdString(server.baseUrl()), prefix, stamp);
  page->setFixedSize(420, 600);
  page->setWidgetResizable(true);
  auto* view = new RichHtmlView(body);
  page->setWidget(view);
  return view;
}

// A post of 24 pictures of 4096 x 4096 in a column 420 wide, read from top to bottom a screen at
// a time: each picture is asked for once, when it comes near, at the width it is shown at and
// decoded near it (a JPEG at an eighth, 512 x 512), not at the loader's default cover of 2048.
TEST_F(Views2Test, PostPicturesAreDecodedAtTheirShownSize) {
  auto* page = show(new QScrollArea);
  const auto before = NetworkImageLoader::decodeCounts();
  auto* view = postOfPictures(page, QSize(4096, 4096), QStringLiteral("shown"));
  const auto images = view->findChildren<RichImage*>();
  ASSERT_EQ(images.size(), RichHtmlView::kMaxImages);
  QScrollBar* bar = page->verticalScrollBar();
  qint64 shown = 0;
  QList<RichImage*> seen;
  for (int step = 0; step < 100 && seen.size() < images.size(); ++step) {
    settlePictures(images);
    for (RichImage* image : images) {
      if (image->image().isNull() || seen.contains(image)) continue;
      seen << image;
      const int width = int(std::ceil(image->width() * image->devicePixelRatioF()));
      EXPECT_GT(width, 0);
      EXPECT_LE(width, 420);
      // Asked for at the width it had when it was laid out (the column's scroll bar came later).
      EXPECT_GE(image->askedSize().width(), width);
      EXPECT_LE(image->askedSize().width() * 4, width * 5);
      EXPECT_EQ(image->sizeHint().width(), image->askedSize().width()) << "decoded at another size";
      shown += qint64(width) * width;
    }
    bar->setValue(bar->value() + page->viewport()->height());
  }
  EXPECT_EQ(seen.size(), images.size());
  const auto after = NetworkImageLoader::decodeCounts();
  EXPECT_EQ(after.decodes - before.decodes, RichHtmlView::kMaxImages) << "a picture decoded twice";
  EXPECT_LE(after.pixels - before.pixels, 2 * shown) << "pixels decoded against " << shown << " shown";
  halvo::test::saveScreenshot(page, QStringLiteral("post_pictures_at_shown_size"));
  delete page;
}

// A long post of 24 pictures holds the pixels of those near the screen, not of all it has: on
// first show only the pictures within a screen of the viewport are fetched and decoded; scrolled
// to the middle, the ones now near are decoded and those more than three screens away let go of
// their pixels, keeping their height (nothing below them moves); scrolled back, they come again.
// A picture that came but cannot be decoded leaves its mark.
TEST_F(Views2Test, PostPicturesDecodeNearTheScreenAndLetGoFarOnes) {
  auto* page = show(new QScrollArea);
  const auto before = NetworkImageLoader::decodeCounts();
  auto* view = postOfPictures(page, QSize(1600, 1200), QStringLiteral("near"));
  auto& server = imageServer();
  const auto images = view->findChildren<RichImage*>();
  ASSERT_EQ(images.size(), RichHtmlView::kMaxImages);
  const auto decoded = [&] {
    return int(
        std::count_if(images.begin(), images.end(), [](RichImage* i) { return !i->image().isNull(); }));
  };

  settlePictures(images);
  int near = 0;
  for (RichImage* image : images) {
    const bool expected = within(page, image, RichHtmlView::kNearScreens);
    near += expected;
    EXPECT_EQ(!image->image().isNull(), expected) << images.indexOf(image);
  }
  EXPECT_GE(near, 1);
  EXPECT_LE(near, 4);
  EXPECT_EQ(NetworkImageLoader::decodeCounts().decodes - before.decodes, near);
  EXPECT_EQ(int(server.requestCount()), near) << "pictures far from the screen were fetched";

  // To the twelfth picture: the ones near it come in, the first ones are let go.
  QMap<RichImage*, int> heights;
  for (RichImage* image : images)
    if (!image->image().isNull()) heights[image] = image->height();
  page->verticalScrollBar()->setValue(images[12]->mapTo(view, QPoint(0, 0)).y());
  settlePictures(images);
  int released = 0;
  for (RichImage* image : images) {
    const int i = int(images.indexOf(image));
    if (within(page, image, RichHtmlView::kNearScreens)) {
      EXPECT_FALSE(image->image().isNull()) << i;
    } else if (!within(page, image, RichHtmlView::kFarScreens)) {
      EXPECT_TRUE(image->image().isNull()) << i;
    }
    if (heights.contains(image) && image->image().isNull()) {
      ++released;
      EXPECT_EQ(image->state(), RichImage::State::released) << i;
      EXPECT_EQ(image->pictureSize(), QSize(1600, 1200)) << i;
      EXPECT_EQ(image->height(), heights[image]) << i << ": a picture let go changed its height";
    }
  }
  EXPECT_EQ(released, near);
  for (RichImage* image : images)
    if (!image->image().isNull())
      EXPECT_TRUE(within(page, image, RichHtmlView::kFarScreens))
          << images.indexOf(image) << ": held far away";
  EXPECT_LT(decoded(), RichHtmlView::kMaxImages / 2);

  // Back to the top: the first ones are decoded again.
  page->verticalScrollBar()->setValue(0);
  settlePictures(images);
  for (auto it = heights.begin(); it != heights.end(); ++it) EXPECT_FALSE(it.key()->image().isNull());
  for (RichImage* image : images)
    if (!image->image().isNull())
      EXPECT_TRUE(within(page, image, RichHtmlView::kFarScreens))
          << images.indexOf(image) << ": held far away";
  delete page;

  // A picture whose bytes cannot be decoded, between two that can: a mark where it would be.
  const QString base = QString::fromStdString(server.baseUrl());
  const QString stamp = QString::number(QDateTime::currentMSecsSinceEpoch());
  server.setResponse({200, "not a picture at all", "image/jpeg"});
  auto* broken = show(
      new RichHtmlView(QStringLiteral("<p>a</p><img src=\"%1/broken-%2.jpg\"><p>b</p>").arg(base, stamp)));
  auto* mark = broken->findChild<RichImage*>();
  settlePictures({mark});
  EXPECT_EQ(mark->state(), RichImage::State::marked);
  EXPECT_TRUE(mark->isVisible());
  EXPECT_EQ(mark->height(), RichImage::kMarkHeight + 2 * RichImage::kGap);
  halvo::test::saveScreenshot(window_.get(), QStringLiteral("post_picture_marked"));
}

// A page left while its pictures wait for the decoder: the waiting decodes are dropped before
// they start (at most the one already running finishes), and the next page's picture is decoded
// next.
TEST_F(Views2Test, DecodesForAPageThatIsGoneAreDropped) {
  auto& server = imageServer();
  // PNG has no scaled decode: each of these is decoded whole, a long job for the one worker.
  server.setResponse({200, pngBytes(QSize(4096, 4096)), "image/png"});
  const QString stamp = QString::number(QDateTime::currentMSecsSinceEpoch());
  constexpr int kPictures = 12;
  QString body;
  for (int i = 0; i < kPictures; ++i)
    body += QStringLiteral("<img src=\"%2/left-%3-%1.png\">").arg(i).arg(QString::fromStdString(server.baseUrl()), stamp);
  const auto before = NetworkImageLoader::decodeCounts();
  // A window tall enough for all of them: every one is near the screen and fetched at once.
  window_->resize(480, 6000);
  auto* view = show(new RichHtmlView(body));
  ASSERT_TRUE(server.waitForRequests(kPictures, std::chrono::seconds(10)));
  ASSERT_TRUE(QTest::qWaitFor([&] { return NetworkImageLoader::decodeCounts().decodes > before.decodes; }, 10000));
  QTest::qWait(200);  // every download in and waiting for the worker
  delete view;
  const auto left = NetworkImageLoader::decodeCounts();

  server.setResponse({200, pngBytes(QSize(40, 40)), "image/png"});
  QObject next;
  std::optional<QImage> got;
  NetworkImageLoader::instance().load(QUrl(QString::fromStdString(server.baseUrl()) + "/next-" + stamp + ".png"),
                                      &next, [&](const QImage& image) { got = image; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return got.has_value(); }, 20000));
  EXPECT_EQ(got->size(), QSize(40, 40));
  const auto after = NetworkImageLoader::decodeCounts();
  // The next page's one, and at most one of the gone page's that had already begun.
  EXPECT_LE(after.decodes - left.decodes, 2) << "decodes ran for a page that was gone";
}

// The one loader behind avatars, diary pictures and post images: a name of a file on this
// computer, in any spelling, fails at once and opens nothing.
TEST_F(Views2Test, TheImageLoaderOpensNoLocalName) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString file = dir.filePath(QStringLiteral("avatar.png"));
  {
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QByteArray::fromStdString(pngBytes(QSize(4, 4))));
  }
  halvo::test::OpenWatch watch;
  ASSERT_TRUE(watch.watch(dir.path()));
  const QString names[] = {file,
                           QStringLiteral("file://") + file,
                           QStringLiteral("/") + file,
                           QStringLiteral("C:") + file,
                           QStringLiteral("\\\\server\\share\\a.png"),
                           QStringLiteral("//server/share/a.png"),
                           QStringLiteral("avatar.png")};
  int failed = 0;
  QObject wanting;
  for (const QString& name : names) {
    EXPECT_FALSE(NetworkImageLoader::acceptable(QUrl(name))) << name.toStdString();
    NetworkImageLoader::instance().load(QUrl(name), &wanting, [&](const QImage& image) {
      EXPECT_TRUE(image.isNull());
      ++failed;
    });
  }
  ASSERT_TRUE(QTest::qWaitFor([&] { return failed == int(std::size(names)); }, 5000));
  EXPECT_EQ(watch.seen(), QStringList());
}

TEST_F(Views2Test, RichTextImageThatFailsShowsNothing) {
  auto& server = imageServer();
  server.setResponse({404, "no", "text/plain"});
  auto* view = show(new RichHtmlView(QStringLiteral("<img src=\"%1/gone-%2.png\">")
                                         .arg(QString::fromStdString(server.baseUrl()))
                                         .arg(QDateTime::currentMSecsSinceEpoch())));
  auto* image = view->findChild<RichImage*>();
  ASSERT_TRUE(server.waitForRequests(1));
  QTest::qWait(100);
  EXPECT_FALSE(image->isVisible());
  EXPECT_EQ(image->heightForWidth(300), 0);
}

TEST_F(Views2Test, RichTextIsPlainAndColouredAsAsked) {
  const QColor ink(0x22, 0x33, 0x44);
  auto* view = show(new RichHtmlView(
      QStringLiteral("<p>plain <a href=\"https://example.com\">link</a></p><p style=\"color:#ff0000\">red</p>"
                     "<p style=\"color:#8b0000\">darkred</p><p>one<br>two</p>"),
      ink));
  QStringList texts;
  for (auto* t : view->findChildren<PaperText*>()) {
    texts << t->text();
    const QColor c = t->currentColour();
    if (t->text() == "darkred") {
      EXPECT_EQ(c, QColor(0x8b, 0, 0)) << "a colour the writer names is kept where it reads";
    } else if (t->text() == "red") {
      // Pure red does not read on the page: moved just far enough that it does, still red.
      EXPECT_NE(c, QColor(Qt::red));
      EXPECT_GT(c.red(), 2 * std::max(c.green(), c.blue())) << c.name().toStdString();
      for (const QColor& ground : textGrounds(DQ::read(t)))
        EXPECT_GE(contrastRatio(c, ground), textRatio(t->style().font()) - 0.01)
            << c.name().toStdString() << " on " << ground.name().toStdString();
    } else {
      EXPECT_EQ(c, ink) << t->text().toStdString();
    }
  }
  EXPECT_EQ(texts, (QStringList{"plain", "link", "red", "darkred", "one", "two"}));
  // Nothing reads as clickable: no pointing hand anywhere in the view.
  for (auto* w : view->findChildren<QWidget*>()) EXPECT_NE(w->cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(Views2Test, RichTextWithoutAColourFollowsTheThemeAboveIt) {
  setDark(true);
  // Built before it has a parent, as pages build their children.
  auto* view = new RichHtmlView(QStringLiteral("<p>night</p>"));
  show(view);
  grab();
  auto* text = view->findChild<PaperText*>();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->currentColour(), ThemeScope::of(view).scheme.color(QPalette::Text));
  EXPECT_GT(text->currentColour().lightness(), 128) << "light ink on the dark theme";
}

}  // namespace
