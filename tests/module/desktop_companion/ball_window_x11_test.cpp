// The floating ball in the Linux host's colour-keyed window on a private X display, its aura
// turning on the system clock as in the program: each frame's shape is set before the frame is
// sent, once a frame and without a grab, and the window's shape follows the arcs on the screen.
// The aura's frames are shown by the window from pictures kept on the X server, with no paint
// and no expose reaching the program, and the screen shows exactly the frame the ball drew.
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QDynamicPropertyChangeEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPalette>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <sys/resource.h>  // getrusage; RUSAGE_THREAD is Linux's
#include <xcb/xcb.h>

#include "core/platform/clock.h"
#include "desktop/widgets/ball/floating_ball.h"
#include "desktop/widgets/ball/reduced_motion.h"
#include "host/linux/linux_host_window.h"
#include "support/screenshot.h"

#include <gtest/gtest.h>

namespace halvo::desktop {
namespace {

using namespace std::chrono_literals;

// Times the GUI thread slept and was woken again.
long guiWakeUps() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_nvcsw;
}

// The window the ball is in, looked at as each paint of the ball begins: the frame it lays
// must be drawn, and the window shaped to it, already. The backing store asks the X server
// for an answer as the paint begins and sends the frame right after it; a shape sent with
// the frame or later makes the X server expose the new parts of the shape once the program
// is asleep again, which wakes it once more a frame to send them again.
class WatchedBall : public FloatingBall {
public:
  using FloatingBall::FloatingBall;
  QWidget* keyed = nullptr;
  int shapedBeforePaint = 0, shapedLater = 0;

protected:
  // A frame the window shows itself is told by its key: the window must be shaped to it then.
  bool event(QEvent* event) override {
    if (event->type() == QEvent::DynamicPropertyChange &&
        static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == "halvoFrameShown" &&
        property("halvoFrameShown").isValid()) {
      ++(keyed->mask() == drawn() ? shapedBeforePaint : shapedLater);
    }
    return FloatingBall::event(event);
  }
  void paintEvent(QPaintEvent* event) override {
    const bool shaped = keyed->mask() == drawn();
    const int draws = frameDraws() + framesReplayed();
    FloatingBall::paintEvent(event);
    ++(shaped && frameDraws() + framesReplayed() == draws && keyed->mask() == drawn() ? shapedBeforePaint
                                                                                      : shapedLater);
  }
};

// Exposes the X server sends the program for one window (each one wakes it, and the toolkit
// paints again).
class ExposeCounter : public QAbstractNativeEventFilter {
public:
  explicit ExposeCounter(xcb_window_t window) : window_(window) {}
  int exposes = 0;
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    const auto* event = static_cast<xcb_generic_event_t*>(message);
    if (type == "xcb_generic_event_t" && (event->response_type & 0x7F) == XCB_EXPOSE &&
        reinterpret_cast<const xcb_expose_event_t*>(event)->window == window_)
      ++exposes;
    return false;
  }

private:
  xcb_window_t window_;
};

// The event loop alone, as the program runs it (QTest::qWait sleeps in steps of its own).
void runFor(std::chrono::milliseconds time) {
  QEventLoop loop;
  QTimer::singleShot(time, &loop, &QEventLoop::quit);
  loop.exec();
}

TEST(BallInKeyedWindowX11, EachAuraFrameShapesTheWindowOnceBeforeItIsSent) {
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
  overrideReducedMotion(false);
  // A red backdrop: where the ball's window is cut away, red shows.
  QWidget backdrop(nullptr, Qt::FramelessWindowHint);
  backdrop.setAutoFillBackground(true);
  QPalette palette = backdrop.palette();
  palette.setColor(QPalette::Window, Qt::red);
  backdrop.setPalette(palette);
  backdrop.setGeometry(100, 100, 300, 300);
  backdrop.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&backdrop));

  host::LinuxHostWindow window;
  FloatingBallConfig c;
  c.themeColor = QColor(0xD9, 0xA4, 0x41);
  c.secondaryColor = QColor(0xE8, 0xC4, 0x6B);
  c.auraOn = true;
  auto* ball = new WatchedBall(c, Clock::system());
  ball->keyed = &window;
  ball->setCoverProbe([] { return false; });
  window.setContent(ball);
  host::WindowStyle style;
  style.frame = host::WindowFrame::Popup;
  style.layered = true;
  style.colourKey = true;
  style.toolWindow = true;
  window.setWindowStyle(style);
  window.placeWindow({{200, 200}, {72, 72}, /*topmost=*/true, /*show=*/true, /*activate=*/false});
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // One aura turn first: it draws the face pictures every later turn reuses. Its frames follow
  // the clock, so a busy machine skips some, which a later turn draws: more turns until one
  // draws and uploads no more than the measure below allows (a ball that keeps nothing never
  // gets there).
  runFor(FloatingBall::kAura + 200ms);
  for (int turn = 0; turn < 5; ++turn) {
    const int drawn = ball->frameDraws(), uploaded = window.frameUploads();
    runFor(FloatingBall::kAura);
    if (ball->frameDraws() - drawn <= 1 && window.frameUploads() - uploaded <= 1) break;
  }

  // Frames laid from here on: drawn, or kept from the first turn and laid again.
  auto framesLaid = [ball] { return ball->frameDraws() + ball->framesReplayed(); };
  const int laid = framesLaid(), draws = ball->frameDraws(), paints = ball->paints();
  const int handed = ball->framesHandedOver(), shown = window.framesShown(), uploads = window.frameUploads();
  const int shapes = window.shapeUpdates(), grabs = window.shapeGrabs();
  ball->shapedBeforePaint = ball->shapedLater = 0;
  ExposeCounter exposes(static_cast<xcb_window_t>(window.winId()));
  QCoreApplication::instance()->installNativeEventFilter(&exposes);
  const long wakes = guiWakeUps();
  runFor(2000ms);
  const long woken = guiWakeUps() - wakes;
  QCoreApplication::instance()->removeNativeEventFilter(&exposes);
  const int frames = framesLaid() - laid;
  ASSERT_GE(frames, 10);
  // The turn repeats: after the first one its frames and their regions are laid as they were.
  EXPECT_LE(ball->frameDraws() - draws, 1) << "frames drawn again on a later turn";
  // Each frame is shown by the window from the picture kept on the X server: no paint (which
  // waits for the X server's answer) and no expose of the parts a new shape uncovers.
  EXPECT_EQ(ball->framesHandedOver() - handed, frames);
  EXPECT_EQ(window.framesShown() - shown, frames);
  EXPECT_EQ(ball->paints(), paints);
  EXPECT_EQ(exposes.exposes, 0);
  // The pictures went to the X server on the first turn, each once.
  EXPECT_LE(window.frameUploads() - uploads, 1);
  // The region is told once a frame and sets the shape at once: no pass of its own, no grab.
  EXPECT_LE(window.shapeUpdates() - shapes, frames);
  EXPECT_EQ(window.shapeGrabs(), grabs);
  EXPECT_EQ(ball->shapedLater, 0);
  EXPECT_EQ(ball->shapedBeforePaint, frames);
  // What a frame costs the GUI thread, for the record (its tick, now and then the X
  // connection's lock; about 3.6 a frame with the shape set after the frame was painted, 2.6 to
  // 3 with it set before, about 1 with the frames shown from kept pictures).
  ::testing::Test::RecordProperty("gui_wakeups_per_frame",
                                  std::to_string(static_cast<double>(woken) / frames));

  // The window's shape is the frame's drawn region: red shows around the arcs, the ball within.
  // Looked at just after a frame went out (a tick that has drawn its frame and shaped the
  // window has not sent the frame yet), once the backdrop has redrawn what the new shape
  // uncovered (another window: under load its repaint can come a little after the ball's).
  // Within the region every pixel is the frame's own, as the ball drew it.
  QImage screen;
  int wrong = -1;
  auto framesSent = [ball] { return ball->paints() + ball->framesHandedOver(); };
  for (int look = 0; look < 10 && wrong != 0; ++look) {
    const int sent = framesSent();
    while (framesSent() == sent) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QElapsedTimer settleBackdrop;
    settleBackdrop.start();
    while (settleBackdrop.elapsed() < 30 && framesSent() == sent + 1) QCoreApplication::processEvents();
    if (framesSent() != sent + 1) continue;  // another frame went out meanwhile: look again
    EXPECT_EQ(window.mask(), ball->drawn());
    const QImage frame = ball->property("halvoFrame").value<QImage>();
    ASSERT_EQ(frame.size(), QSize(72, 72));
    screen = QGuiApplication::primaryScreen()->grabWindow(0, 200, 200, 72, 72).toImage();
    wrong = 0;
    for (int y = 0; y < 72; ++y) {
      for (int x = 0; x < 72; ++x) {
        const bool inside = ball->drawn().contains(QPoint(x, y));
        const QRgb want = inside ? frame.pixel(x, y) : QColor(Qt::red).rgb();
        if ((screen.pixel(x, y) & 0xFFFFFF) != (want & 0xFFFFFF)) ++wrong;
      }
    }
  }
  EXPECT_EQ(wrong, 0);
  screen.save(halvo::test::screenshotDir() + "/ball_aura_in_keyed_window.png");
  EXPECT_NE(QColor(screen.pixel(36, 36)), QColor(Qt::red));
  EXPECT_EQ(QColor(screen.pixel(0, 0)), QColor(Qt::red));

  // Something else moves (the badge's dots): the ball paints again, and what it paints shows,
  // not the last kept frame left over it.
  ASSERT_TRUE(window.framesShowing());
  const QImage lastKept = ball->property("halvoFrame").value<QImage>();
  FloatingBallConfig busy = ball->config();
  busy.pending = true;
  ball->setConfig(busy);
  const int paintsBefore = ball->paints();
  while (ball->paints() < paintsBefore + 2) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  EXPECT_FALSE(window.framesShowing());
  screen = QGuiApplication::primaryScreen()->grabWindow(0, 200, 200, 72, 72).toImage();
  // The badge's box (its top right corner): on the screen as painted, unlike the kept frame.
  int badgePixels = 0;
  for (int y = 10; y < 26; ++y) {
    for (int x = 46; x < 62; ++x) {
      if ((screen.pixel(x, y) & 0xFFFFFF) != (lastKept.pixel(x, y) & 0xFFFFFF)) ++badgePixels;
    }
  }
  EXPECT_GT(badgePixels, 20);
}

}  // namespace
}  // namespace halvo::desktop
