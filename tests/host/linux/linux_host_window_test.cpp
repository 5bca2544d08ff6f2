#include "host/linux/linux_host_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>
#include <QWindow>

#include "channel/method_channel.h"
#include "host/linux/host_notice.h"
#include "host/linux/linux_tray.h"
#include "host/linux/program_icon.h"
#include "host/linux/x11_context_watch.h"
#include "host/linux/x11_frame_presenter.h"
#include "host/linux/xdg_autostart.h"
#include "support/fresh_process.h"
#include "support/screenshot.h"
#include "support/window_manager.h"
#include "tests/host/linux/fake_qt_engine.h"

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <functional>
#include <utility>

// Every property the toolkit sets on an X window goes through libxcb's xcb_change_property: the
// test binary defines it and exports it (CMakeLists.txt), so the toolkit's X plug-in calls it
// here. Counts the sets of one property.
static std::atomic<xcb_atom_t> g_countedProperty{XCB_ATOM_NONE};
static std::atomic<int> g_propertySets{0};

extern "C" xcb_void_cookie_t xcb_change_property(xcb_connection_t* c, uint8_t mode, xcb_window_t window,
                                                 xcb_atom_t property, xcb_atom_t type, uint8_t format,
                                                 uint32_t length, const void* data) {
  using Change = xcb_void_cookie_t (*)(xcb_connection_t*, uint8_t, xcb_window_t, xcb_atom_t, xcb_atom_t, uint8_t,
                                       uint32_t, const void*);
  static const auto libxcb = reinterpret_cast<Change>(dlsym(RTLD_NEXT, "xcb_change_property"));
  if (property != XCB_ATOM_NONE && property == g_countedProperty.load()) ++g_propertySets;
  return libxcb(c, mode, window, property, type, format, length, data);
}

namespace halvo::host::test {
namespace {

using channel::Map;
using channel::Value;

// Counts the events of one type an object gets.
struct EventCounter : QObject {
  explicit EventCounter(QEvent::Type type) : type(type) {}
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == type) ++count;
    return false;
  }
  QEvent::Type type;
  int count = 0;
};

// Lets the X server and the window catch up; never longer than needed.
void settle(int ms = 150) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

template <typename Condition>
void waitUntil(Condition done) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

class LinuxHostWindowTest : public ::testing::Test {
protected:
  LinuxHostWindowTest() {
    window.setContent(view);
    window.setHost(&host);
    host.Attach(window, pair.first());
    app.setMethodCallHandler([this](const channel::MethodCall& call, std::unique_ptr<channel::MethodResult>) {
      events.push_back(call.method);
    });
  }
  ~LinuxHostWindowTest() override {
    host.Detach();
    window.setHost(nullptr);
  }
  Value call(const std::string& method, Value args = {}) {
    Value reply;
    app.invokeMethod(method, std::move(args), [&](const channel::MethodReply& r) { reply = r.value; });
    settle();
    return reply;
  }

  channel::MessengerPair pair;
  channel::MethodChannel app{pair.second(), "halvo/desktop"};
  KeyedView* view = new KeyedView;
  LinuxHostWindow window;
  DesktopHost host;
  std::vector<std::string> events;
};

TEST_F(LinuxHostWindowTest, EachModeTakesItsSizeAndFlags) {
  window.show();
  settle();
  QRect work = window.screen()->availableGeometry();
  ASSERT_GE(work.width(), 1280);  // the runner's screen is 1920 x 1080
  struct Case {
    const char* mode;
    QSize size;
    bool frameless;
    bool tool;
    bool onTop;
  } cases[] = {
      {"ball", {72, 72}, true, true, true},       {"note", {400, 560}, true, true, true},
      {"full", {1280, 840}, false, false, false}, {"capture", {520, 680}, true, false, true},
      {"quick", {320, 430}, true, true, true},    {"Ball", {1280, 840}, true, true, true},
  };
  for (const Case& c : cases) {
    call("setMode", Map{{"mode", c.mode}, {"x", 100}, {"y", 120}});
    EXPECT_EQ(window.size(), c.size) << c.mode;
    EXPECT_EQ(window.pos(), QPoint(100, 120)) << c.mode;
    Qt::WindowFlags flags = window.windowFlags();
    EXPECT_EQ(flags.testFlag(Qt::FramelessWindowHint), c.frameless) << c.mode;
    EXPECT_EQ((flags & Qt::WindowType_Mask) == Qt::Tool, c.tool) << c.mode;
    EXPECT_EQ(flags.testFlag(Qt::WindowStaysOnTopHint), c.onTop) << c.mode;
    EXPECT_TRUE(window.isVisible()) << c.mode;
    // Full keeps the user from shrinking it below 960 x 640; the panels go down to a pixel.
    EXPECT_EQ(window.minimumSize(), std::string(c.mode) == "full" ? QSize(960, 640) : QSize(1, 1)) << c.mode;
  }
  Value bounds = call("getBounds");
  EXPECT_EQ(bounds, Value(Map{{"x", 100.0}, {"y", 120.0}, {"width", 1280.0}, {"height", 840.0}}));
  Value workArea = call("screenWorkArea");
  EXPECT_EQ(workArea.asMap().find("width")->asDouble(), work.width());
}

// Changing a window's flags hides it (and may re-create its native window) and shows it again;
// under a window manager that churn at start-up once left the program running with no window. A
// mode whose flags are already the window's leaves it shown; a change of flags still takes.
TEST_F(LinuxHostWindowTest, OnlyAChangeOfFlagsHidesTheWindow) {
  EventCounter counter(QEvent::Hide);
  window.installEventFilter(&counter);
  window.show();
  settle();
  for (const char* mode : {"full", "ball"}) {
    call("setMode", Map{{"mode", mode}, {"x", 100}, {"y", 120}});
    counter.count = 0;
    call("setMode", Map{{"mode", mode}, {"x", 140}, {"y", 160}});
    EXPECT_EQ(counter.count, 0) << mode;
    EXPECT_EQ(window.pos(), QPoint(140, 160)) << mode;
    EXPECT_TRUE(window.isVisible()) << mode;
  }
  counter.count = 0;
  call("setMode", Map{{"mode", "full"}, {"x", 100}, {"y", 120}});
  EXPECT_GE(counter.count, 1);
  EXPECT_FALSE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_TRUE(window.isVisible());
  window.removeEventFilter(&counter);
}

// A mode change that changes both the frame and the stacking (the full window is not on top,
// the ball, the note and the quick panel are) shows the window once, not once for the style and
// again for the stacking: under a window manager on a busy machine that churn once left no
// window at all.
TEST_F(LinuxHostWindowTest, AModeChangeShowsOneNativeWindow) {
  EventCounter shows(QEvent::Show);
  window.installEventFilter(&shows);
  window.show();
  settle();
  const char* trips[][2] = {{"full", "ball"}, {"full", "note"}, {"full", "quick"}, {"full", "capture"},
                            {"ball", "capture"}, {"note", "ball"}};
  for (const auto& trip : trips) {
    call("setMode", Map{{"mode", trip[0]}, {"x", 100}, {"y", 120}});
    for (const char* mode : {trip[1], trip[0]}) {
      shows.count = 0;
      call("setMode", Map{{"mode", mode}, {"x", 100}, {"y", 120}});
      EXPECT_LE(shows.count, 1) << trip[0] << " <-> " << trip[1] << ": to " << mode;
      EXPECT_TRUE(window.isVisible()) << mode;
      EXPECT_EQ(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint), std::string(mode) != "full") << mode;
    }
  }
  window.removeEventFilter(&shows);
}

TEST_F(LinuxHostWindowTest, HiddenWindowChangesShapeInvisibly) {
  call("setMode", Map{{"mode", "ball"}});
  EXPECT_EQ(call("setVisible", Map{{"visible", false}}), Value(true));
  call("setMode", Map{{"mode", "note"}});
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(window.size(), QSize(400, 560));
  EXPECT_EQ(call("setVisible", Map{{"visible", true}}), Value(false));
  EXPECT_TRUE(window.isVisible());
  EXPECT_TRUE(window.testAttribute(Qt::WA_ShowWithoutActivating));
}

// Before the view has drawn anything the window shows the page's colour, not the toolkit's
// grey; once the app says which colour its pages are (the caption colour), that one.
TEST(LinuxHostWindowFill, WhereNoViewHasPaintedTheWindowShowsThePageColour) {
  LinuxHostWindow window;
  window.setWindowFlags(Qt::FramelessWindowHint);
  window.setGeometry(40, 40, 200, 160);
  window.show();
  settle(300);
  auto shown = [&] {
    return QColor(
        QGuiApplication::primaryScreen()->grabWindow(0, 40 + 100, 40 + 80, 1, 1).toImage().pixel(0, 0));
  };
  EXPECT_EQ(shown(), QColor::fromRgb(kDefaultPageRgb));
  TitlebarLook look;
  look.dark = true;
  look.captionRgb = kDefaultPageRgbDark;
  window.applyTitlebar(look);
  settle(300);
  EXPECT_EQ(shown(), QColor::fromRgb(kDefaultPageRgbDark));
}

// At start the window sends no picture of its own until the app's first page is shown in its
// view (each would be a whole-window paint and flush before the app could build that page): the
// X server shows the page colour meanwhile, and the first paint has the page in it. Without a
// page the window paints itself after a while. The first page's paint is said once, after it
// (the host takes its hotkeys then), never while the window holds its paints.
TEST(LinuxHostWindowFirstPage, NothingIsPaintedUntilThePageIsShownAndTheServerShowsThePageColour) {
  EventCounter counting(QEvent::Paint);
  LinuxHostWindow window;
  int firstPages = 0;
  QObject::connect(&window, &LinuxHostWindow::firstPagePainted, [&] { ++firstPages; });
  auto* view = new QWidget;
  window.setContent(view);
  window.setWindowFlags(Qt::FramelessWindowHint);
  window.setGeometry(40, 40, 200, 160);
  window.winId();
  window.holdPaintsUntilFirstPage();
  window.installEventFilter(&counting);
  view->installEventFilter(&counting);
  window.show();
  view->update();
  settle(200);
  auto shown = [] {
    return QColor(
        QGuiApplication::primaryScreen()->grabWindow(0, 40 + 100, 40 + 80, 1, 1).toImage().pixel(0, 0));
  };
  EXPECT_EQ(counting.count, 0);
  EXPECT_EQ(shown(), QColor::fromRgb(kDefaultPageRgb));
  TitlebarLook look;
  look.captionRgb = kDefaultPageRgbDark;
  window.applyTitlebar(look);
  settle(100);
  EXPECT_EQ(shown(), QColor::fromRgb(kDefaultPageRgbDark));
  EXPECT_TRUE(window.holdingPaints());
  EXPECT_EQ(firstPages, 0);

  auto* page = new QWidget(view);
  page->setAutoFillBackground(true);
  QPalette palette = page->palette();
  palette.setColor(QPalette::Window, Qt::blue);
  page->setPalette(palette);
  page->setGeometry(0, 0, 200, 160);
  page->installEventFilter(&counting);
  page->show();
  settle(200);
  EXPECT_FALSE(window.holdingPaints());
  EXPECT_GT(counting.count, 0);
  EXPECT_EQ(shown(), QColor(Qt::blue));
  waitUntil([&] { return firstPages > 0; });
  EXPECT_EQ(firstPages, 1);
  page->update();
  settle(100);
  EXPECT_EQ(firstPages, 1);

  LinuxHostWindow empty;
  int emptyPages = 0;
  QObject::connect(&empty, &LinuxHostWindow::firstPagePainted, [&] { ++emptyPages; });
  empty.setContent(new QWidget);
  empty.winId();
  empty.holdPaintsUntilFirstPage(300);
  empty.show();
  settle(600);
  EXPECT_FALSE(empty.holdingPaints());
  waitUntil([&] { return emptyPages > 0; });
  settle(50);
  EXPECT_EQ(emptyPages, 1);
}

// The pointer standing in the window when it shows is let in only once the first page is out:
// before, every view the app showed after the window (its pages, their parts) had the toolkit
// ask the X server where the pointer was, and the one under it was entered, all before the
// first frame. Once the page is out the view under the pointer is entered and its cursor is on
// the window, and the cursor follows the pointer from there.
TEST(LinuxHostWindowFirstPage, ThePointerIsLetInOnceTheFirstPageIsOut) {
  LinuxHostWindow window;
  auto* view = new QWidget;
  window.setContent(view);
  window.setWindowFlags(Qt::FramelessWindowHint);
  window.setGeometry(40, 40, 200, 160);
  QCursor::setPos(40 + 100, 40 + 80);
  window.winId();
  window.holdPaintsUntilFirstPage();
  window.show();
  settle(200);
  ASSERT_TRUE(window.pointerHeld());

  // The page, shown after the window as the app's are, with a link under the pointer.
  auto* page = new QWidget(view);
  page->setGeometry(0, 0, 200, 160);
  auto* link = new QWidget(page);
  link->setGeometry(50, 40, 100, 80);
  link->setCursor(Qt::PointingHandCursor);
  EventCounter entered(QEvent::Enter);
  link->installEventFilter(&entered);
  int enteredAtFirstPaint = -1;
  struct FirstPaint : QObject {
    std::function<void()> then;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint && then) std::exchange(then, nullptr)();
      return false;
    }
  } firstPaint;
  firstPaint.then = [&] { enteredAtFirstPaint = entered.count; };
  page->installEventFilter(&firstPaint);
  int firstPages = 0;
  QObject::connect(&window, &LinuxHostWindow::firstPagePainted, [&] { ++firstPages; });
  page->show();
  waitUntil([&] { return firstPages > 0; });
  settle(50);
  EXPECT_EQ(enteredAtFirstPaint, 0) << "the link was entered before the first page was out";
  EXPECT_FALSE(window.pointerHeld());
  EXPECT_EQ(entered.count, 1);
  EXPECT_TRUE(link->underMouse());
  EXPECT_EQ(window.windowHandle()->cursor().shape(), Qt::PointingHandCursor);

  // Off the link and back: the cursor follows.
  QCursor::setPos(40 + 10, 40 + 10);
  waitUntil([&] { return !link->underMouse(); });
  EXPECT_EQ(window.windowHandle()->cursor().shape(), Qt::ArrowCursor);
  QCursor::setPos(40 + 100, 40 + 80);
  waitUntil([&] { return link->underMouse(); });
  EXPECT_EQ(window.windowHandle()->cursor().shape(), Qt::PointingHandCursor);
}

// The window's first frame writes into a picture (its backing store) that is new: the first use
// of each of its pages is a fault, about one per 4 KiB of the window. While the window waits for
// the app's first page it sizes that picture and brings it into memory on another thread, so the
// page's first paint over the whole window takes none of those faults on the main thread (1,050
// for 1280 x 840 when the paint found the picture new).
TEST(LinuxHostWindowFirstPage, TheFirstPagesPaintWritesIntoAPictureAlreadyInMemory) {
  auto mainThreadFaults = [] {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return static_cast<long>(usage.ru_minflt);
  };
  for (const QSize size : {QSize(1280, 840), QSize(900, 1000)}) {
    SCOPED_TRACE(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height()).toStdString());
    LinuxHostWindow window;
    auto* view = new QWidget;
    window.setContent(view);
    window.setWindowFlags(Qt::FramelessWindowHint);
    window.setGeometry(0, 0, size.width(), size.height());
    window.winId();
    window.holdPaintsUntilFirstPage();
    window.show();
    settle(100);
    EXPECT_EQ(window.picturesBroughtInAhead(), 1);
    // The page, painted over the whole window as a page does.
    auto* page = new QWidget(view);
    page->setAutoFillBackground(true);
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, Qt::blue);
    page->setPalette(palette);
    page->setGeometry(QRect(QPoint(), size));
    EventCounter painted(QEvent::Paint);
    page->installEventFilter(&painted);
    const long pages = long(size.width()) * size.height() * 4 / 4096;
    const long before = mainThreadFaults();
    page->show();
    waitUntil([&] { return painted.count > 0; });
    const long faults = mainThreadFaults() - before;
    EXPECT_GT(painted.count, 0);
    EXPECT_LT(faults, pages / 4) << "the first page's paint took the window's picture's page faults";
  }
}

TEST_F(LinuxHostWindowTest, ColourKeyIsSeeThrough) {
  // A red backdrop under the ball: where the view paints the key colour, red must show.
  QWidget backdrop;
  backdrop.setWindowFlags(Qt::FramelessWindowHint);
  backdrop.setAutoFillBackground(true);
  QPalette palette = backdrop.palette();
  palette.setColor(QPalette::Window, Qt::red);
  backdrop.setPalette(palette);
  backdrop.setGeometry(0, 0, 800, 800);
  backdrop.show();
  settle();

  window.show();
  call("setMode", Map{{"mode", "note"}, {"x", 200}, {"y", 100}});
  settle(300);
  EXPECT_FALSE(window.mask().isEmpty());
  QImage screen = QGuiApplication::primaryScreen()->grabWindow(0, 150, 50, 500, 660).toImage();
  screen.save(halvo::test::screenshotDir() + "/host_note_colour_key.png");
  // Window-relative points: the corner is key colour, the middle is the body.
  QPoint corner(200 - 150 + 1, 100 - 50 + 1), middle(200 - 150 + 200, 100 - 50 + 280);
  EXPECT_EQ(QColor(screen.pixel(corner)), QColor(Qt::red));
  EXPECT_EQ(QColor(screen.pixel(middle)), view->body);

  call("setMode", Map{{"mode", "ball"}, {"x", 200}, {"y", 100}});
  settle(300);
  QImage ball = QGuiApplication::primaryScreen()->grabWindow(0, 190, 90, 92, 92).toImage();
  ball.save(halvo::test::screenshotDir() + "/host_ball_colour_key.png");
  EXPECT_EQ(QColor(ball.pixel(11, 11)), QColor(Qt::red));
  EXPECT_EQ(QColor(ball.pixel(46, 46)), view->body);

  // Full mode is opaque: the key colour is drawn as it is.
  call("setMode", Map{{"mode", "full"}, {"x", 200}, {"y", 100}});
  call("opaqueReady");
  settle(600);  // the layer stays at least 400 ms after the switch
  EXPECT_FALSE(host.opaquePending());
  EXPECT_TRUE(window.mask().isEmpty());
  QImage full = QGuiApplication::primaryScreen()->grabWindow(0, 200, 100, 10, 10).toImage();
  EXPECT_EQ(QColor(full.pixel(1, 1)), QColor::fromRgb(kColourKey));
}

// The app moves the window to its next mode's place before it draws that mode and asks for it:
// from that move the window shows nothing (a shape that covers none of it) until its mode has
// placed it and it has painted there, and then takes its shape from what it drew (a see-through
// window) or none (an opaque one). A move that no mode change follows shows the window again by
// itself; a change to an opaque mode ends the hold with the colour key.
TEST_F(LinuxHostWindowTest, AMoveOfAShownWindowHidesItUntilItsModePlacesIt) {
  window.show();
  call("setMode", Map{{"mode", "note"}, {"x", 200}, {"y", 100}});
  settle(300);
  const QRegion note = window.mask();
  ASSERT_FALSE(note.isEmpty());
  const auto showsNothing = [&] { return (window.mask() & window.rect()).isEmpty(); };

  call("setBounds", Map{{"x", 260}, {"y", 120}});
  EXPECT_TRUE(window.shapeHeld());
  EXPECT_TRUE(showsNothing()) << "the note stood at its next place";
  view->repaint();
  settle(50);
  EXPECT_TRUE(showsNothing()) << "a paint before the mode's placement showed the window";
  call("setMode", Map{{"mode", "ball"}});
  waitUntil([&] { return !window.shapeHeld(); });
  EXPECT_FALSE(window.shapeHeld());
  EXPECT_EQ(window.geometry(), QRect(260, 120, 72, 72));
  EXPECT_FALSE(showsNothing());
  EXPECT_TRUE(window.rect().contains(window.mask().boundingRect())) << "the ball took the note's shape";

  // A move alone.
  const QRegion ball = window.mask();
  call("setBounds", Map{{"x", 300}, {"y", 140}});
  EXPECT_TRUE(window.shapeHeld());
  waitUntil([&] { return !window.shapeHeld(); });
  EXPECT_EQ(window.geometry().topLeft(), QPoint(300, 140));
  EXPECT_EQ(window.mask(), ball);

  // A move on the way to the opaque full window.
  call("setBounds", Map{{"x", 100}, {"y", 100}, {"width", 1000}, {"height", 700}});
  EXPECT_TRUE(window.shapeHeld());
  call("setMode", Map{{"mode", "full"}});
  EXPECT_FALSE(window.shapeHeld());
  EXPECT_TRUE(window.mask().isEmpty());
  settle(100);

  // The opaque full window on its way to the ball's place is not shown there at its own size.
  call("setBounds", Map{{"x", 320}, {"y", 160}});
  EXPECT_TRUE(window.shapeHeld());
  EXPECT_TRUE(showsNothing()) << "the full window stood at the ball's place";
  call("setMode", Map{{"mode", "ball"}});
  waitUntil([&] { return !window.shapeHeld(); });
  EXPECT_EQ(window.geometry(), QRect(320, 160, 72, 72));
  EXPECT_FALSE(showsNothing());

  // A move of the full window alone shows it whole again, unshaped.
  call("setMode", Map{{"mode", "full"}});
  settle(100);
  call("setBounds", Map{{"x", 60}, {"y", 40}});
  EXPECT_TRUE(window.shapeHeld());
  waitUntil([&] { return !window.shapeHeld(); });
  EXPECT_EQ(window.geometry().topLeft(), QPoint(60, 40));
  EXPECT_TRUE(window.mask().isEmpty());
}

// A view that keeps the region it draws (the ball, whose art turns many times a second) gives the
// window its shape without the window being grabbed and painted again for every frame; a view
// that does not is looked at as before, and so is one with something shown over it.
TEST_F(LinuxHostWindowTest, AViewThatKeepsItsDrawnRegionShapesTheWindowWithoutGrabs) {
  window.show();
  call("setMode", Map{{"mode", "ball"}, {"x", 200}, {"y", 100}});
  settle(300);
  const QRegion looked = window.mask();
  ASSERT_FALSE(looked.isEmpty());
  EXPECT_GT(window.shapeGrabs(), 0) << "a view that says nothing is looked at";

  // The region told shapes the window at once, ahead of the paint that shows it.
  const QRegion disc(view->rect().adjusted(4, 4, -4, -4), QRegion::Ellipse);
  view->setProperty(LinuxHostWindow::kDrawnRegionProperty, QVariant::fromValue(disc));
  EXPECT_EQ(window.mask(), disc);
  const int grabs = window.shapeGrabs(), shapes = window.shapeUpdates();
  for (int i = 0; i < 5; ++i) {
    view->repaint();
    settle(50);
  }
  EXPECT_EQ(window.shapeGrabs(), grabs) << "frames cost no grab";
  EXPECT_EQ(window.shapeUpdates(), shapes) << "the view's paints alone change nothing of the shape";
  EXPECT_EQ(window.mask(), disc);

  // A region that changes from frame to frame (an arc turning) is followed, once a change.
  const QRegion smaller(view->rect().adjusted(10, 10, -10, -10), QRegion::Ellipse);
  for (const QRegion& region : {smaller, disc, smaller}) {
    view->setProperty(LinuxHostWindow::kDrawnRegionProperty, QVariant::fromValue(region));
    EXPECT_EQ(window.mask(), region);
    view->repaint();
    settle(50);
  }
  EXPECT_EQ(window.shapeUpdates(), shapes + 3);
  EXPECT_EQ(window.mask(), smaller);

  // Something shown over the view, even where nothing of the shape is: the window is looked
  // at again.
  auto* over = new QWidget(view->parentWidget());
  over->setGeometry(0, 0, 10, 10);
  over->show();
  view->repaint();
  settle(50);
  EXPECT_GT(window.shapeGrabs(), grabs);
  delete over;
  view->setProperty(LinuxHostWindow::kDrawnRegionProperty, QVariant());
}

// A view that hands its frames over (the ball's aura) is shown by the window from pictures kept
// on the X server, with no paint of the view; each picture is uploaded once. A paint of the view,
// the window made anew (a change of the stays-on-top flag) or hidden and shown again give the
// toolkit's pixels back or keep the frames shown, and the pointer reaches the view all along.
TEST_F(LinuxHostWindowTest, FramesHandedOverAreShownWithoutPaintsAndGiveWayToThem) {
  QWidget backdrop;
  backdrop.setWindowFlags(Qt::FramelessWindowHint);
  backdrop.setAutoFillBackground(true);
  QPalette palette = backdrop.palette();
  palette.setColor(QPalette::Window, Qt::red);
  backdrop.setPalette(palette);
  backdrop.setGeometry(0, 0, 800, 800);
  backdrop.show();
  settle();
  window.show();
  call("setMode", Map{{"mode", "ball"}, {"x", 200}, {"y", 100}});
  settle(300);
  ASSERT_EQ(window.size(), QSize(72, 72));
  const QRegion disc(view->rect().adjusted(4, 4, -4, -4), QRegion::Ellipse);
  view->setProperty(LinuxHostWindow::kDrawnRegionProperty, QVariant::fromValue(disc));
  settle();
  auto frameOf = [&](QColor colour) {
    QImage frame(window.size(), QImage::Format_RGB32);
    frame.fill(QColor::fromRgb(kColourKey));
    QPainter p(&frame);
    p.setClipRegion(disc);
    p.fillRect(frame.rect(), colour);
    return frame;
  };
  auto hand = [&](const QImage& frame) {
    view->setProperty(LinuxHostWindow::kFrameProperty, QVariant::fromValue(frame));
    return view->property(LinuxHostWindow::kFrameShownProperty).toLongLong() == frame.cacheKey();
  };
  auto onScreen = [] {
    settle(100);
    return QGuiApplication::primaryScreen()->grabWindow(0, 200, 100, 72, 72).toImage();
  };
  EventCounter paints(QEvent::Paint);
  view->installEventFilter(&paints);
  const QImage blue = frameOf(QColor(0x1565c0)), purple = frameOf(QColor(0x6a1b9a));
  for (const QImage& frame : {blue, purple, blue, purple}) {
    ASSERT_TRUE(hand(frame));
    const QImage screen = onScreen();
    EXPECT_EQ(screen.pixel(36, 36), frame.pixel(36, 36));
    EXPECT_EQ(QColor(screen.pixel(1, 1)), QColor(Qt::red)) << "the shape still cuts the window";
  }
  EXPECT_EQ(paints.count, 0);
  EXPECT_EQ(window.framesShown(), 4);
  EXPECT_EQ(window.frameUploads(), 2) << "each picture goes to the X server once";

  // The pointer goes through the frames to the view.
  EventCounter enters(QEvent::Enter);
  view->installEventFilter(&enters);
  QCursor::setPos(236, 136);
  settle(200);
  EXPECT_GE(enters.count, 1);
  QCursor::setPos(600, 600);

  // The window made anew: the frames are shown over the new one.
  window.setTopmost(false);
  settle(300);
  ASSERT_TRUE(hand(blue));
  EXPECT_EQ(onScreen().pixel(36, 36), blue.pixel(36, 36));

  // The view paints: its pixels show, not the frame.
  view->update();
  EXPECT_EQ(QColor(onScreen().pixel(36, 36)), view->body);
  EXPECT_FALSE(window.framesShowing());

  // Hidden with a frame shown and shown again: the toolkit is told the window is exposed and
  // paints it.
  ASSERT_TRUE(hand(purple));
  window.hideWindow();
  settle();
  window.showWithoutActivation();
  QElapsedTimer waited;
  waited.start();
  while (!(window.windowHandle() && window.windowHandle()->isExposed()) && waited.elapsed() < 5000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  ASSERT_TRUE(window.windowHandle()->isExposed());
  EXPECT_EQ(QColor(onScreen().pixel(36, 36)), view->body);
  view->removeEventFilter(&paints);
  view->removeEventFilter(&enters);
  view->setProperty(LinuxHostWindow::kDrawnRegionProperty, QVariant());
}

// The engine makes its view with a native window, which the host window takes in as a plain
// child widget. After a trip through the colour-keyed ball (and through the hidden window of a
// capture) the full window must still show what the view paints next, not the frame it had when
// it came back: each change of the stays-on-top flag makes Qt's X11 backend make the window's X
// window anew, and the X server takes any child X window down with the old one.
TEST_F(LinuxHostWindowTest, ANativeViewIsDrawnAfterTripsThroughTheBall) {
  auto* native = new KeyedView;
  native->winId();  // as the engine makes its view: native before it is embedded
  window.setContent(native);
  window.show();
  const QColor colours[] = {QColor(0x1565c0), QColor(0xc62828), QColor(0x6a1b9a), QColor(0xef6c00)};
  int next = 0;
  const auto drawnNow = [&](const char* after) {
    native->body = colours[next++ % 4];
    native->update();
    settle(300);
    const QRect r = native->rect().translated(native->mapToGlobal(QPoint()));
    const QImage screen = QGuiApplication::primaryScreen()
                              ->grabWindow(0, r.center().x() - 5, r.center().y() - 5, 10, 10)
                              .toImage();
    EXPECT_EQ(QColor(screen.pixel(5, 5)), native->body) << after;
  };
  call("setMode", Map{{"mode", "full"}, {"x", 100}, {"y", 80}});
  call("opaqueReady");
  settle(600);
  drawnNow("the first full window");
  for (const char* mode : {"ball", "note", "capture"}) {
    call("setMode", Map{{"mode", mode}, {"x", 300}, {"y", 200}});
    settle(300);
    call("setMode", Map{{"mode", "full"}, {"x", 100}, {"y", 80}});
    settle(100);
    call("opaqueReady");
    settle(600);
    drawnNow(mode);
  }
  // The capture hides the window and shows it again.
  window.hide();
  settle();
  window.show();
  settle();
  drawnNow("hidden and shown");
  window.setContent(view);
  delete native;
}

// Each trip between the full window and the ball or the note makes the window's native window
// anew. A window made anew while it had the keyboard came back taking keys into its field but
// showing no focus: the widgets had let go of the window's activation for the re-creation while
// the toolkit still counted the window as focused, so the new window's focus counted as no change
// and the widgets were never activated again (no caret, no focus frame; a click into a field
// focused nothing that showed). Without a window manager the new window gets the focus at once,
// as it does from a quick one.
TEST_F(LinuxHostWindowTest, AWindowMadeAnewWithTheKeyboardShowsItsFocusedFieldAgain) {
  auto* page = new QWidget;
  auto* field = new QLineEdit(page);
  field->setGeometry(20, 20, 200, 30);
  window.setContent(page);
  const auto focused = [&] {
    return window.isActiveWindow() && field->hasFocus() && QGuiApplication::focusWindow() == window.windowHandle();
  };
  const auto state = [&] {
    return std::string("window active: ") + (window.isActiveWindow() ? "yes" : "no") +
           ", field focused: " + (field->hasFocus() ? "yes" : "no") + ", toolkit's focus window ours: " +
           (QGuiApplication::focusWindow() == window.windowHandle() ? "yes" : "no");
  };
  // Focused, and still so once the old native window's focus-out has run its course.
  const auto staysFocused = [&] {
    waitUntil(focused);
    settle(500);
    return focused();
  };
  call("setMode", Map{{"mode", "full"}, {"x", 100}, {"y", 80}});
  call("focusWindow");
  field->setFocus();
  ASSERT_TRUE(staysFocused()) << state();
  // The app's trips: to the note (Ctrl+Alt+Q) and back (Ctrl+Alt+J); to the ball, which has the
  // keyboard once clicked under a window manager, and back; to the ball left without it.
  const struct Trip {
    const char* mode;
    bool focused;
  } trips[] = {{"note", true}, {"ball", true}, {"quick", true}, {"ball", false}};
  for (const Trip& trip : trips) {
    call("setMode", Map{{"mode", trip.mode}, {"x", 300}, {"y", 200}});
    if (trip.focused) {
      call("focusWindow");
      EXPECT_TRUE(staysFocused()) << "in the " << trip.mode << ": " << state();
    } else {
      // Nothing here gives the ball the keyboard: the window goes inactive, nothing pretends.
      waitUntil([&] { return !window.isActiveWindow() && !QGuiApplication::focusWindow(); });
      EXPECT_TRUE(!window.isActiveWindow() && !QGuiApplication::focusWindow()) << "in the unfocused ball: " << state();
    }
    call("setMode", Map{{"mode", "full"}, {"x", 100}, {"y", 80}});
    call("focusWindow");
    EXPECT_TRUE(staysFocused()) << "back from the " << trip.mode << ": " << state();
  }
  window.setContent(view);
  delete page;
}

// Under a window manager the full window has a frame around its client area. The app places
// and reads windows by their client areas: the framed window's client area stands where it was
// put (at once, and it is not moved again once the frame comes), and the ball, note and quick
// windows (which have none) switched to from it take the same place and report it back; so a
// window put back where it was left does not creep by a frame's width or a title bar each time.
TEST_F(LinuxHostWindowTest, UnderAWindowManagerEveryModeStandsOnItsClientArea) {
  QTemporaryDir dir;
  halvo::test::WindowManager manager;
  ASSERT_TRUE(manager.start(dir.path()));
  window.show();
  const auto client = [&] { return window.mapToGlobal(QPoint(0, 0)); };
  const auto toFull = [&](const char* from) {
    call("setMode", Map{{"mode", "full"}, {"x", 200}, {"y", 150}});
    for (int i = 0;
         i < 100 && (window.windowHandle()->frameMargins().top() == 0 || client() != QPoint(200, 150)); ++i)
      settle(100);
    EXPECT_EQ(client(), QPoint(200, 150)) << "the full window's client area after " << from;
    // Once framed it stays: nothing moves it again.
    settle(400);
    EXPECT_EQ(client(), QPoint(200, 150)) << "the full window moved after it was framed, after " << from;
    const Map bounds = call("getBounds").asMap();
    EXPECT_EQ(QPoint(qRound(bounds.find("x")->asDouble()), qRound(bounds.find("y")->asDouble())),
              QPoint(200, 150))
        << from;
    EXPECT_EQ(QSize(qRound(bounds.find("width")->asDouble()), qRound(bounds.find("height")->asDouble())),
              window.size())
        << "the reported size is the client area's, after " << from;
  };
  toFull("the first start");
  ASSERT_GT(window.windowHandle()->frameMargins().top(), 0) << "no frame came:\n"
                                                            << manager.log().toStdString();

  struct Case {
    const char* mode;
    QPoint at;  // where the app puts the window before the switch (setBounds)
  } cases[] = {{"ball", {300, 200}}, {"note", {640, 260}}, {"quick", {1000, 120}}};
  for (const Case& c : cases) {
    call("setBounds", Map{{"x", c.at.x()}, {"y", c.at.y()}});
    for (int i = 0; i < 50 && client() != c.at; ++i) settle(100);
    ASSERT_EQ(client(), c.at) << c.mode << ": the framed window's client area is not where it was put";
    call("setMode", Map{{"mode", c.mode}});
    for (int i = 0; i < 50 && !window.windowHandle()->isExposed(); ++i) settle(100);
    settle(300);
    EXPECT_EQ(window.geometry().topLeft(), c.at) << c.mode;
    EXPECT_EQ(client(), c.at) << c.mode;
    const Map bounds = call("getBounds").asMap();
    EXPECT_EQ(QPoint(qRound(bounds.find("x")->asDouble()), qRound(bounds.find("y")->asDouble())), c.at)
        << c.mode;
    toFull(c.mode);
  }
}

// The capture hides the window while its picker is up, and the app may switch modes meanwhile
// (Ctrl+Alt+Q from the note to the ball): the window is placed and shown by the switch while the
// manager still lets go of its old frame, and the toolkit took the client's place inside its new
// frame, 0,0, for its place on the screen, which was reported as the user's move and stored.
// The host's place is the X server's, the program's own placements are never reported, and a
// move made by someone else (here a pager's request to the manager) still is, where it went.
TEST_F(LinuxHostWindowTest, UnderAWindowManagerOnlyMovesTheServerConfirmsAreReported) {
  QTemporaryDir dir;
  halvo::test::WindowManager manager;
  ASSERT_TRUE(manager.start(dir.path()));
  window.show();
  Display* display = XOpenDisplay(nullptr);
  ASSERT_TRUE(display);
  const auto nativeWindow = [&] { return static_cast<Window>(window.windowHandle()->winId()); };
  const auto onServer = [&] {
    Window child = 0;
    int x = 0, y = 0;
    XSync(display, False);
    XTranslateCoordinates(display, nativeWindow(), DefaultRootWindow(display), 0, 0, &x, &y, &child);
    return QPoint(x, y);
  };
  const auto reported = [&] { return std::count(events.begin(), events.end(), "onBoundsChanged"); };
  const auto bounds = [&] {
    const Map b = call("getBounds").asMap();
    return QPoint(qRound(b.find("x")->asDouble()), qRound(b.find("y")->asDouble()));
  };
  call("setMode", Map{{"mode", "full"}, {"x", 200}, {"y", 150}});
  for (int i = 0; i < 100 && window.windowHandle()->frameMargins().top() == 0; ++i) settle(100);

  struct Case {
    const char* name;
    bool switchWhileHidden;  // false: the picker cancelled, nothing switched meanwhile
    QPoint at;
  } cases[] = {{"ball while hidden", true, {700, 120}}, {"cancelled", false, {700, 120}},
               {"ball at another place while hidden", true, {1500, 600}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    call("setBounds", Map{{"x", 300}, {"y", 300}});
    call("setMode", Map{{"mode", "note"}});
    settle(600);
    events.clear();
    window.hide();
    if (c.switchWhileHidden) {
      call("setBounds", Map{{"x", c.at.x()}, {"y", c.at.y()}});
      call("setMode", Map{{"mode", "ball"}});
    }
    window.setAttribute(Qt::WA_ShowWithoutActivating, true);
    window.show();
    const QPoint want = c.switchWhileHidden ? c.at : QPoint(300, 300);
    waitUntil([&] { return window.windowHandle()->isExposed() && onServer() == want; });
    settle(900);
    EXPECT_EQ(onServer(), want);
    EXPECT_EQ(reported(), 0) << "the program's own placement was reported as a move";
    EXPECT_EQ(bounds(), want);
  }

  // Moved by a pager: _NET_MOVERESIZE_WINDOW (x and y given, from a pager) to the manager.
  events.clear();
  XEvent move{};
  move.xclient.type = ClientMessage;
  move.xclient.window = nativeWindow();
  move.xclient.message_type = XInternAtom(display, "_NET_MOVERESIZE_WINDOW", False);
  move.xclient.format = 32;
  move.xclient.data.l[0] = (1 << 8) | (1 << 9) | (2 << 12) | 10;  // x, y; a pager; static gravity
  move.xclient.data.l[1] = 900;
  move.xclient.data.l[2] = 500;
  XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &move);
  XFlush(display);
  waitUntil([&] { return reported() > 0; });
  EXPECT_GE(reported(), 1) << "a move by someone else was not reported";
  EXPECT_EQ(onServer(), QPoint(900, 500));
  EXPECT_EQ(bounds(), QPoint(900, 500));
  XCloseDisplay(display);
}

// A framed window placed where no window manager runs gets no frame: it waits for the X events
// that would announce one, and at rest nothing runs for it (it looked 25 times a second for
// ten seconds). Under a manager the frame still comes and the window is fitted with it (the
// tests above).
TEST_F(LinuxHostWindowTest, WithoutAWindowManagerAFramedWindowAtRestLooksForNoFrame) {
  window.show();
  call("setMode", Map{{"mode", "full"}, {"x", 200}, {"y", 150}});
  for (int i = 0; i < 50 && !window.windowHandle()->isExposed(); ++i) settle(100);
  ASSERT_EQ(window.windowHandle()->frameMargins(), QMargins());
  settle(300);
  const int looks = window.frameLooks();
  settle(1000);
  EXPECT_EQ(window.frameLooks(), looks) << "the window kept looking for a frame at rest";
  EXPECT_EQ(window.mapToGlobal(QPoint(0, 0)), QPoint(200, 150));
}

// The window is shown as the desktop session starts and the window manager coming up drops its
// map request: the X window stays unmapped while the toolkit counts it as shown. Here the map is
// undone behind the toolkit's back, as the lost request leaves it: the window is mapped again.
TEST_F(LinuxHostWindowTest, AShownWindowWhoseMapWasLostIsMappedAgain) {
  window.show();
  settle(100);
  Display* display = XOpenDisplay(nullptr);
  ASSERT_TRUE(display);
  const auto id = static_cast<Window>(window.windowHandle()->winId());
  const auto viewable = [&] {
    XWindowAttributes a{};
    return XGetWindowAttributes(display, id, &a) && a.map_state == IsViewable;
  };
  XUnmapWindow(display, id);
  XSync(display, False);
  ASSERT_FALSE(viewable());
  ASSERT_TRUE(window.isVisible()) << "the toolkit still counts it as shown";
  waitUntil(viewable);
  EXPECT_TRUE(viewable()) << "the window stayed unmapped";
  XCloseDisplay(display);
}

// The full window is minimised (a window manager's button) when the app asks for it to be shown
// and brought to the front (the tray's open), or places it for its mode again: it comes back
// each time. Focusing a minimised window alone left it an icon.
TEST_F(LinuxHostWindowTest, AMinimisedWindowComesBackWhenFocusedOrPlacedAgain) {
  QTemporaryDir dir;
  halvo::test::WindowManager manager;
  ASSERT_TRUE(manager.start(dir.path()));
  window.show();
  call("setMode", Map{{"mode", "full"}, {"x", 200}, {"y", 150}});
  for (int i = 0; i < 100 && window.windowHandle()->frameMargins().top() == 0; ++i) settle(100);
  ASSERT_GT(window.windowHandle()->frameMargins().top(), 0) << "no frame came:\n" << manager.log().toStdString();
  for (const char* how : {"focusWindow", "setMode"}) {
    SCOPED_TRACE(how);
    window.showMinimized();
    waitUntil([&] { return window.isMinimized() && !window.windowHandle()->isExposed(); });
    ASSERT_TRUE(window.isMinimized());
    if (std::string(how) == "focusWindow") {
      call("focusWindow");
    } else {
      call("setMode", Map{{"mode", "full"}});
    }
    waitUntil([&] { return !window.isMinimized() && window.windowHandle()->isExposed(); });
    EXPECT_FALSE(window.isMinimized());
    EXPECT_TRUE(window.windowHandle()->isExposed());
  }
}

// On a small screen the app asks for a full window as tall as the work area (its client area, in
// the middle). Under a window manager the frame comes round it: the whole, title bar included,
// stays on the screen and in its middle, the client area made smaller by what the frame takes.
TEST_F(LinuxHostWindowTest, UnderAWindowManagerAFullWindowAsTallAsTheWorkAreaKeepsItsFrameOnTheScreen) {
  QTemporaryDir dir;
  halvo::test::WindowManager manager;
  ASSERT_TRUE(manager.start(dir.path()));
  window.show();
  const QRect work = window.screen()->availableGeometry();
  const int x = work.x() + (work.width() - 1280) / 2;
  call("setMode", Map{{"mode", "full"}, {"x", x}, {"y", work.y()}});
  call("setBounds", Map{{"x", x}, {"y", work.y()}, {"width", 1280}, {"height", work.height()}});
  const auto outline = [&] { return window.windowHandle()->frameGeometry(); };
  for (int i = 0; i < 100 && (window.windowHandle()->frameMargins().top() == 0 || !work.contains(outline()));
       ++i)
    settle(100);
  ASSERT_GT(window.windowHandle()->frameMargins().top(), 0) << "no frame came:\n"
                                                            << manager.log().toStdString();
  settle(300);
  const QRect frame = outline();
  EXPECT_TRUE(work.contains(frame)) << "frame " << frame.x() << "," << frame.y() << " " << frame.width()
                                    << "x" << frame.height() << " in a work area " << work.width() << "x"
                                    << work.height();
  EXPECT_LE(std::abs(frame.center().y() - work.center().y()), 1) << "not in the middle";
  EXPECT_LE(std::abs(frame.center().x() - work.center().x()), 1) << "not in the middle";
}

// The private display has no notification area, as many Linux desktops have none: a balloon
// becomes a notice of the program's own, in plain text, beside the window it is about.
TEST_F(LinuxHostWindowTest, WithoutANotificationAreaABalloonIsANoticeOfItsOwn) {
  EXPECT_EQ(window.windowTitle(), QString::fromUtf8("禾沃笺匣"));
  window.show();
  call("setMode", Map{{"mode", "ball"}, {"x", 600}, {"y", 300}});
  ASSERT_FALSE(window.tray().hasIcon());
  call("notify", Map{{"title", "截屏失败"}, {"body", "<b>屏幕</b>是空白的"}});
  HostNotice* notice = window.notice();
  ASSERT_NE(notice, nullptr);
  settle();
  EXPECT_TRUE(notice->isVisible());
  EXPECT_EQ(notice->title(), QString::fromUtf8("截屏失败"));
  EXPECT_EQ(notice->body(), QString::fromUtf8("<b>屏幕</b>是空白的"));
  const QRect area = window.screen()->availableGeometry();
  EXPECT_TRUE(area.contains(notice->geometry())) << notice->geometry().x() << "," << notice->geometry().y();
  EXPECT_LT((notice->geometry().center() - window.geometry().center()).manhattanLength(), 300);
  EXPECT_FALSE(notice->isActiveWindow());
  // A click puts it away.
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), notice->mapToGlobal(QPointF(10, 10)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(notice, &press);
  EXPECT_FALSE(notice->isVisible());
}

// Another program owning the screen's notification-area selection, as a panel's tray does.
class NotificationArea {
public:
  NotificationArea() : display_(XOpenDisplay(nullptr)) {
    if (!display_) return;
    owner_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
    const Atom selection = XInternAtom(display_, "_NET_SYSTEM_TRAY_S0", False);
    XSetSelectionOwner(display_, selection, owner_, CurrentTime);
    XSync(display_, False);
  }
  ~NotificationArea() {
    if (!display_) return;
    XDestroyWindow(display_, owner_);
    XCloseDisplay(display_);
  }
  bool ok() const { return display_ != nullptr; }

private:
  Display* display_;
  Window owner_ = 0;
};

// Asking the desktop for its notification area costs the start-up a few milliseconds before the
// first frame: the icon comes a moment later, with the tip the app's `init` sent meanwhile.
TEST_F(LinuxHostWindowTest, TheTrayIconComesAfterTheStartWithTheAppsTip) {
  NotificationArea area;
  ASSERT_TRUE(area.ok());
  window.show();
  EXPECT_FALSE(window.tray().hasIcon());
  EXPECT_TRUE(window.tray().iconOnItsWay());
  const Value answer = call("init", Map{{"trayTip", "禾沃笺匣 · 记录中"}});
  EXPECT_TRUE(answer.isBool() && answer.asBool());
  EXPECT_FALSE(window.tray().hasIcon());
  QElapsedTimer waited;
  waited.start();
  while (!window.tray().hasIcon() && waited.elapsed() < 10000) settle(50);
  ASSERT_TRUE(window.tray().hasIcon());
  EXPECT_EQ(window.tray().toolTip(), QString::fromUtf8("禾沃笺匣 · 记录中"));
  call("init", Map{{"trayTip", "禾沃笺匣"}});
  EXPECT_EQ(window.tray().toolTip(), QString::fromUtf8("禾沃笺匣"));
}

TEST_F(LinuxHostWindowTest, CloseRequestsAskTheAppFirst) {
  window.show();
  settle();
  int destroyed = 0;
  QObject::connect(&window, &LinuxHostWindow::windowDestroyed, [&] { ++destroyed; });
  window.close();
  settle(50);
  EXPECT_TRUE(window.hasWindow());
  EXPECT_EQ(events, (std::vector<std::string>{"onCloseRequested"}));
  settle(700);  // the debounce has run out: the next close asks again
  window.close();
  settle(50);
  EXPECT_TRUE(window.hasWindow());
  EXPECT_EQ(events.size(), 2u);
  window.close();  // within 600 ms of the last one
  settle(50);
  EXPECT_FALSE(window.hasWindow());
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(events.size(), 2u);
}

TEST_F(LinuxHostWindowTest, QuitDestroysTheWindow) {
  int destroyed = 0;
  QObject::connect(&window, &LinuxHostWindow::windowDestroyed, [&] { ++destroyed; });
  call("Quit");
  EXPECT_EQ(destroyed, 0);
  call("quit");
  EXPECT_EQ(destroyed, 1);
  EXPECT_TRUE(call("getBounds").isNull());
}

// The program's window is made before its first frame with the program's icon, every size's
// pixels sent to the X server (_NET_WM_ICON): once (twice before, the application's icon being
// set first), and the application's windows made later take the same icon.
TEST(ProgramWindowIcon, ReachesTheXServerOnce) {
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  g_countedProperty = static_cast<xcb_atom_t>(XInternAtom(display, "_NET_WM_ICON", False));
  XCloseDisplay(display);
  QApplication::setWindowIcon(QIcon());  // as at the program's start
  LinuxHostWindow window;
  const int before = g_propertySets.load();
  EXPECT_NE(makeProgramWindow(window), WId(0));
  EXPECT_EQ(g_propertySets.load() - before, 1);
  EXPECT_EQ(QApplication::windowIcon().cacheKey(), window.windowIcon().cacheKey());
  EXPECT_FALSE(QApplication::windowIcon().availableSizes().isEmpty());
  g_countedProperty = XCB_ATOM_NONE;
}

// The entry starts this program and shows its icon: the Icon key names a picture the entry
// wrote into the user's icon folder at every size the icon has, where a desktop's session
// settings look it up by name; turned off, the entry and those pictures go.
TEST_F(LinuxHostWindowTest, AutoStartEntry) {
  QTemporaryDir config, data;
  qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
  qputenv("XDG_DATA_HOME", data.path().toUtf8());
  EXPECT_EQ(call("getAutoStart"), Value(false));
  EXPECT_EQ(call("setAutoStart", Map{{"value", true}}), Value(true));
  EXPECT_EQ(call("getAutoStart"), Value(true));
  QFile entry(config.path() + "/autostart/HalvoSpaceDesktop.desktop");
  ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
  QByteArray text = entry.readAll();
  EXPECT_TRUE(text.startsWith("[Desktop Entry]\n"));
  EXPECT_TRUE(text.contains("\nExec=\"" + QCoreApplication::applicationFilePath().toUtf8() + "\"\n"));
  EXPECT_TRUE(text.contains("\nIcon=halvo_desk\n")) << text.toStdString();
  for (int size : kProgramIconSizes) {
    const QString path = QStringLiteral("%1/icons/hicolor/%2x%2/apps/halvo_desk.png").arg(data.path()).arg(size);
    const QImage written(path);
    EXPECT_EQ(written.size(), QSize(size, size)) << path.toStdString();
    EXPECT_EQ(written.convertToFormat(QImage::Format_ARGB32),
              QImage(programIconPicture(size)).convertToFormat(QImage::Format_ARGB32))
        << size;
  }
  for (int i = 0; i < 2; ++i) EXPECT_EQ(call("setAutoStart", Map{{"value", false}}), Value(true));
  EXPECT_FALSE(entry.exists());
  EXPECT_EQ(call("getAutoStart"), Value(false));
  EXPECT_FALSE(QFileInfo::exists(autoStartIconPath(48)));
  qunsetenv("XDG_CONFIG_HOME");
  qunsetenv("XDG_DATA_HOME");
}

// Undoes the string-value escapes and then the Exec quoting, as a desktop reads the entry.
std::string parseExecArgument(const std::string& value, bool* oneQuotedArgument) {
  std::string unescaped;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\\' && i + 1 < value.size()) {
      char n = value[++i];
      unescaped += n == 'n' ? '\n' : n == 't' ? '\t' : n == 'r' ? '\r' : n;
    } else if (value[i] == '%' && i + 1 < value.size() && value[i + 1] == '%') {
      unescaped += value[i++];
    } else {
      unescaped += value[i];
    }
  }
  *oneQuotedArgument = unescaped.size() >= 2 && unescaped.front() == '"' && unescaped.back() == '"';
  std::string argument;
  for (size_t i = 1; i + 1 < unescaped.size(); ++i) {
    if (unescaped[i] == '"') *oneQuotedArgument = false;  // an unescaped quote would end it
    if (unescaped[i] == '\\') ++i;
    argument += unescaped[i];
  }
  return argument;
}

TEST(XdgAutoStart, ExecArgumentSurvivesAnyPath) {
  const std::string paths[] = {
      "/opt/halvo/halvo_desk", "/home/a b/禾沃笺匣/halvo_desk",
      "/tmp/x\" --evil \"/y",  "/tmp/$HOME/`id`/%f/%%u",
      "/tmp/back\\slash",      "/tmp/line\nExec=/bin/evil",
  };
  for (const std::string& path : paths) {
    std::string exec = desktopExecArgument(path);
    EXPECT_EQ(exec.find('\n'), std::string::npos) << path;
    bool single = false;
    EXPECT_EQ(parseExecArgument(exec, &single), path) << exec;
    EXPECT_TRUE(single) << exec;
  }
}

TEST(X11Extensions, TheIdleTimeAndShapeLibrariesAreOpenedByTheirFirstUse) {
  // Linked, the dynamic loader mapped and relocated them at every start of the program, before
  // its first frame, for a ball or an idle-time question that come later if at all. A fresh
  // process of this binary (which links what the program's host links) shows what its start
  // loads: a test before may have used them in this one.
  EXPECT_FRESH_PROCESS_PASSES("X11Extensions.FirstUseInAFreshProcess",
                              "a fresh process had libXss or libXext mapped before their first use, "
                              "or they did not answer");
}

// Run on its own by the test above, in a process of its own.
TEST(X11Extensions, FirstUseInAFreshProcess) {
  SKIP_UNLESS_IN_A_FRESH_PROCESS();
  EXPECT_FALSE(halvo::test::mappedIntoThisProcess("/libXss.so"));
  EXPECT_FALSE(halvo::test::mappedIntoThisProcess("/libXext.so"));

  X11ContextWatch watch([] { return nullptr; }, [] { return quintptr(0); });
  EXPECT_TRUE(watch.inputTicks().has_value());  // the X server's own idle time
  EXPECT_TRUE(halvo::test::mappedIntoThisProcess("/libXss.so"));

  QWidget shown;
  shown.resize(40, 30);
  shown.show();
  waitUntil([&] { return shown.windowHandle() && shown.windowHandle()->isExposed(); });
  QImage frame(shown.size() * shown.devicePixelRatioF(), QImage::Format_RGB32);
  frame.fill(Qt::darkCyan);
  X11FramePresenter frames;
  EXPECT_TRUE(frames.show(static_cast<uint32_t>(shown.winId()), frame));  // takes no input: a shape
  EXPECT_TRUE(halvo::test::mappedIntoThisProcess("/libXext.so"));
}

}  // namespace
}  // namespace halvo::host::test
