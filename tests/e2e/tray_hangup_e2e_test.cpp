// The desktop pieces on the real program as a log-in starts them: a notification area that comes
// after the program still gets its icon, the program's icon on its window and in the tray, and a
// program started under `nohup` (the hang-up signal set to be ignored) outlives the terminal it
// was started from.
#include <csignal>
#include <map>

#include "e2e/e2e_support.h"
#include "support/window_manager.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using namespace halvo::e2e;

class TrayHangupEndToEnd : public DeskEndToEnd {};

QImage committedIcon(int size) {
  return QImage(QStringLiteral(HALVO_PROGRAM_ICON_DIR "/halvo_desk_%1.png").arg(size))
      .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The pictures of a window's _NET_WM_ICON (width, height, then the rows as ARGB words), by width.
std::map<int, QImage> windowIcons(Display* display, Window w) {
  std::map<int, QImage> icons;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const Atom property = XInternAtom(display, "_NET_WM_ICON", False);
  if (XGetWindowProperty(display, w, property, 0, 1 << 22, False, XA_CARDINAL, &type, &format, &count, &after,
                         &data) != Success ||
      !data)
    return icons;
  // Xlib hands 32-bit items over as longs.
  const auto* words = reinterpret_cast<const unsigned long*>(data);
  for (unsigned long at = 0; at + 2 <= count;) {
    const unsigned long width = words[at], height = words[at + 1];
    at += 2;
    if (width == 0 || height == 0 || width > 1024 || height > 1024 || at + width * height > count) break;
    QImage image(int(width), int(height), QImage::Format_ARGB32);
    for (unsigned long y = 0; y < height; ++y)
      for (unsigned long x = 0; x < width; ++x)
        image.setPixel(int(x), int(y), QRgb(words[at + y * width + x] & 0xFFFFFFFFu));
    at += width * height;
    icons[int(width)] = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  }
  XFree(data);
  return icons;
}

// The program's icon, one picture for every size, on its window (what the window manager's title
// bar, the taskbar and the window switcher show) and in the notification area. The window had
// none (a generic icon in the title bar), and the tray showed a plain gold disc.
TEST_F(TrayHangupEndToEnd, TheWindowAndTheTrayShowTheProgramsIcon) {
  std::optional<Shown> w = startSignedIn();
  ASSERT_TRUE(w);
  Display* display = XOpenDisplay(nullptr);
  ASSERT_TRUE(display);
  const std::map<int, QImage> icons = windowIcons(display, w->window);
  std::vector<int> sizes;
  for (const auto& [size, image] : icons) sizes.push_back(size);
  EXPECT_EQ(sizes, (std::vector<int>{16, 20, 24, 32, 48, 64, 128})) << "the window's _NET_WM_ICON";
  for (const auto& [size, image] : icons) {
    SCOPED_TRACE(size);
    EXPECT_EQ(image, committedIcon(size));
  }

  QProcess area;
  area.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  area.start(QStringLiteral(HALVO_FAKE_TRAY_AREA_PATH));
  ASSERT_TRUE(area.waitForStarted(5000));
  QByteArray said;
  ASSERT_TRUE(waitUntil(
      [&] {
        said += area.readAllStandardOutput();
        return said.contains("dock ") && said.endsWith('\n');
      },
      15000))
      << "the icon did not ask to be docked: " << said.toStdString();
  const Window icon = said.mid(said.indexOf("dock ") + 5).trimmed().split('\n').first().toULong();
  ASSERT_NE(icon, 0u);
  // The area embeds nothing: the test shows the icon window itself, at the sizes a panel gives
  // it at 100, 125, 150 and 200 %. Where the picture is opaque, it is the committed one.
  XSetWindowAttributes unmanaged{};
  unmanaged.override_redirect = True;
  XChangeWindowAttributes(display, icon, CWOverrideRedirect, &unmanaged);
  XReparentWindow(display, icon, DefaultRootWindow(display), 1800, 8);
  XMapRaised(display, icon);
  for (int size : {16, 20, 24, 32}) {
    SCOPED_TRACE(size);
    XResizeWindow(display, icon, unsigned(size), unsigned(size));
    XSync(display, False);
    const QImage want = committedIcon(size);
    const QRect at(1800, 8, size, size);
    int wrong = 0;
    const bool shows = waitUntil(
        [&] {
          const QImage got = shot(at).convertToFormat(QImage::Format_ARGB32);
          wrong = 0;
          for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
              if (qAlpha(want.pixel(x, y)) == 255 && !near(got.pixel(x, y), want.pixel(x, y), 2)) ++wrong;
          return wrong == 0;
        },
        5000);
    EXPECT_TRUE(shows) << wrong << " opaque pixels of the tray icon differ from the program's icon";
    if (size == 24) keep(shot(QRect(1700, 0, 220, 48)), "e2e_tray_icon_24");
  }
  XCloseDisplay(display);
  area.closeWriteChannel();
  if (!area.waitForFinished(5000)) area.kill();
  // For the eye: the window manager's title bar draws the window's icon.
  ASSERT_TRUE(startWindowManager());
  if (std::optional<Shown> framed = waitClientShown(desk.get(), kFull))
    keep(shot(QRect(framed->rect.left() - 8, std::max(0, framed->rect.top() - 40), 480, 80)),
         "e2e_title_bar_icon");
}

// The panel starts after the program, the usual order at log-in: the program asks for the area a
// second after its start, finds none, and must dock its icon once the area announces itself.
TEST_F(TrayHangupEndToEnd, ANotificationAreaThatComesLaterGetsTheIcon) {
  std::optional<Shown> w = startSignedIn();
  ASSERT_TRUE(w);
  // Past the moment the program first asks for the area (a second after its start).
  pause(2500);

  QProcess area;
  area.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  area.start(QStringLiteral(HALVO_FAKE_TRAY_AREA_PATH));
  ASSERT_TRUE(area.waitForStarted(5000));
  QByteArray said;
  const auto sees = [&](const char* what) {
    said += area.readAllStandardOutput();
    return said.contains(what);
  };
  ASSERT_TRUE(waitUntil([&] { return sees("ready "); }, 10000)) << "the notification area did not start";
  EXPECT_TRUE(waitUntil([&] { return sees("dock "); }, 15000))
      << "no icon asked to be docked in the area that came after the program: " << said.toStdString() << "\n"
      << programLogs();
  area.closeWriteChannel();
  if (!area.waitForFinished(5000)) area.kill();
}

// At log-in the program is started together with the window manager (as the start with the
// system is, the moment the manager answers): its full window shows, each of three times. A map
// request that reached the manager while it was coming up got lost (about one start in three
// here): the window stayed unmapped at its size while the host's log said it was placed and
// shown.
TEST_F(TrayHangupEndToEnd, StartedAsTheSessionsWindowManagerComesUpTheWindowShows) {
  seedSignedIn();
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE(round);
    windowManager = std::make_unique<halvo::test::WindowManager>();
    ASSERT_TRUE(windowManager->start(home.path(), environment()));
    desk = launch();
    ASSERT_TRUE(waitUntil([] { return hasWindowManager(); }, 10000)) << "no window manager";
    EXPECT_TRUE(waitClientShown(desk.get(), kFull, 20000)) << "no window\n" << programLogs();
    keep(shot(QRect(0, 0, 1920, 1080)), round == 1 ? "e2e_session_start_1" : round == 2 ? "e2e_session_start_2" : "e2e_session_start_3");
    endProgram();
    endWindowManager();
  }
}

// The full window is minimised (under a window manager) when the tray's icon is clicked: the
// window comes back. The request for the full window found that mode already on and did nothing,
// so the window stayed an icon.
TEST_F(TrayHangupEndToEnd, TheTraysClickBringsBackAMinimisedFullWindow) {
  std::optional<Shown> w = startSignedIn();
  ASSERT_TRUE(w);
  ASSERT_TRUE(waitUntil([&] { return lastTraceStarts(QStringLiteral("agreed=true loggedIn=true")); }, 15000));
  ASSERT_TRUE(startWindowManager());
  std::optional<Shown> full = waitClientShown(desk.get(), kFull);
  ASSERT_TRUE(full) << "no framed window";

  QProcess area;
  area.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  area.start(QStringLiteral(HALVO_FAKE_TRAY_AREA_PATH));
  ASSERT_TRUE(area.waitForStarted(5000));
  QByteArray said;
  ASSERT_TRUE(waitUntil(
      [&] {
        said += area.readAllStandardOutput();
        return said.contains("dock ") && said.endsWith('\n');
      },
      15000))
      << "the icon did not ask to be docked: " << said.toStdString();
  const Window icon = said.mid(said.indexOf("dock ") + 5).trimmed().split('\n').first().toULong();
  ASSERT_NE(icon, 0u);

  // The area embeds nothing: the test puts the icon on the screen itself, unmanaged, at the top
  // right, and minimises the full window as a window manager's button does.
  Display* display = XOpenDisplay(nullptr);
  ASSERT_TRUE(display);
  XSetWindowAttributes unmanaged{};
  unmanaged.override_redirect = True;
  XChangeWindowAttributes(display, icon, CWOverrideRedirect, &unmanaged);
  XReparentWindow(display, icon, DefaultRootWindow(display), 1880, 8);
  XResizeWindow(display, icon, 24, 24);
  XMapRaised(display, icon);
  const auto viewable = [&] {
    XWindowAttributes a{};
    return XGetWindowAttributes(display, full->window, &a) && a.map_state == IsViewable;
  };
  XIconifyWindow(display, full->window, DefaultScreen(display));
  XSync(display, False);
  ASSERT_TRUE(waitUntil([&] { return !viewable(); }, 10000)) << "the window manager did not minimise it";
  pause(600);

  click(QPoint(1892, 20));
  EXPECT_TRUE(waitUntil(viewable, 10000)) << "the minimised full window stayed an icon\n" << programLogs();
  EXPECT_TRUE(waitClientShown(desk.get(), kFull, 10000));
  keep(shot(QRect(0, 0, 1920, 1080)), "e2e_tray_open_minimised");
  XCloseDisplay(display);
  area.closeWriteChannel();
  if (!area.waitForFinished(5000)) area.kill();
}

// `nohup halvo_desk &`: SIGHUP is ignored from the start, and the shell's hang-up when the
// terminal closes must leave the program running (it still ends on SIGTERM, saving first).
TEST_F(TrayHangupEndToEnd, StartedWithTheHangupIgnoredTheProgramOutlivesIt) {
  seedSignedIn();
  desk = std::make_unique<QProcess>();
  desk->setProcessEnvironment(environment());
  desk->setWorkingDirectory(home.path());
  desk->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  desk->setStandardOutputFile(QProcess::nullDevice());
  desk->setChildProcessModifier([] { ::signal(SIGHUP, SIG_IGN); });
  desk->start(QStringLiteral(HALVO_DESK_E2E_PATH), {});
  ASSERT_TRUE(desk->waitForStarted(5000));
  ASSERT_TRUE(waitShown(desk.get(), kFull));
  ASSERT_TRUE(waitUntil([&] { return lastTraceStarts(QStringLiteral("agreed=true loggedIn=true")); }, 15000));

  ::kill(static_cast<pid_t>(desk->processId()), SIGHUP);
  // The session end it would have run takes at most its limit (4.5 s) before the program ends.
  EXPECT_FALSE(desk->waitForFinished(8000))
      << "the program ended on a hang-up it was started to ignore: " << processReport(desk.get());
  // Still the running copy: a second start wakes it and ends.
  second = launch();
  EXPECT_TRUE(second->waitForFinished(15000));
  EXPECT_EQ(second->exitCode(), 0);
  EXPECT_EQ(desk->state(), QProcess::Running);

  desk->terminate();
  EXPECT_TRUE(desk->waitForFinished(15000));
  EXPECT_EQ(desk->exitCode(), 0);
}

}  // namespace
