// The Linux backend's tray menu, hotkeys and watches on a real X server (a private Xvfb), with
// real input through XTest and a second program as the other client. Xvfb has no notification
// area, so the tray icon itself cannot be added here: the menu is driven directly.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

#include "channel/messenger_pair.h"
#include "channel/method_channel.h"
#include "host/linux/linux_host_window.h"
#include "host/linux/linux_tray.h"

// X11 headers last: their macros would break Qt's.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace halvo::host::test {
namespace {

using channel::List;
using channel::Map;
using channel::Value;

// Runs the event loop until the condition holds or the time is up.
bool waitUntil(const std::function<bool()>& condition, int ms = 3000) {
  QElapsedTimer t;
  t.start();
  while (!condition()) {
    if (t.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

void pump(int ms = 100) {
  waitUntil([] { return false; }, ms);
}

// A second connection to the display: the user's keyboard (XTest), another program's grabs
// and the window manager's _NET_ACTIVE_WINDOW.
class OtherClient {
public:
  OtherClient() : display_(XOpenDisplay(nullptr)) {}
  ~OtherClient() {
    if (display_) XCloseDisplay(display_);
  }
  Display* display() const { return display_; }

  void chord(std::initializer_list<KeySym> modifiers, KeySym key, int presses = 1) {
    for (KeySym m : modifiers) XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, m), True, 0);
    for (int i = 0; i < presses; ++i) XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, key), True, 0);
    XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, key), False, 0);
    for (KeySym m : modifiers) XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, m), False, 0);
    XFlush(display_);
  }
  void grabCtrlAlt(KeySym key) {
    XGrabKey(display_, XKeysymToKeycode(display_, key), ControlMask | Mod1Mask, DefaultRootWindow(display_),
             True, GrabModeAsync, GrabModeAsync);
    XSync(display_, False);
  }
  void setActiveWindow(unsigned long window) {
    Atom active = XInternAtom(display_, "_NET_ACTIVE_WINDOW", False);
    XChangeProperty(display_, DefaultRootWindow(display_), active, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&window), 1);
    XFlush(display_);
  }
  void clickAt(int x, int y) {
    XTestFakeMotionEvent(display_, -1, x, y, 0);
    XTestFakeButtonEvent(display_, 1, True, 0);
    XTestFakeButtonEvent(display_, 1, False, 0);
    XFlush(display_);
  }

private:
  Display* display_;
};

// The other program: a titled window and a clipboard owner.
class FrontApp {
public:
  explicit FrontApp(const QString& title) {
    process_.start(QStringLiteral(FAKE_FRONT_APP), {title});
    if (process_.waitForStarted(5000) && waitUntil([this] { return process_.canReadLine(); }, 10000)) {
      window_ = process_.readLine().trimmed().toULong();
    }
  }
  ~FrontApp() {
    process_.closeWriteChannel();
    if (!process_.waitForFinished(3000)) process_.kill();
  }
  unsigned long window() const { return window_; }
  void command(const QByteArray& line) {
    process_.write(line + "\n");
    waitUntil([this] { return process_.canReadLine(); }, 5000);
    process_.readLine();
  }

private:
  QProcess process_;
  unsigned long window_ = 0;
};

class LinuxServices : public ::testing::Test {
protected:
  LinuxServices() {
    // Capture files and capture.log go below the test's own data folder.
    qputenv("XDG_DATA_HOME", dataHome.path().toUtf8());
    app.setMethodCallHandler([this](const channel::MethodCall& call, std::unique_ptr<channel::MethodResult>) {
      events.push_back({call.method, call.arguments});
    });
    window.resize(300, 200);
    window.show();
  }
  ~LinuxServices() override {
    host.Detach();
    window.setHost(nullptr);
  }
  void attach() {
    window.setHost(&host);
    host.Attach(window, pair.first());
  }
  Value call(const std::string& method, Value args = {}) {
    Value reply;
    app.invokeMethod(method, std::move(args), [&](const channel::MethodReply& r) { reply = r.value; });
    return reply;
  }
  size_t count(const std::string& name) const {
    size_t n = 0;
    for (const auto& [event, args] : events) n += event == name;
    return n;
  }
  const Value* last(const std::string& name) const {
    for (auto it = events.rbegin(); it != events.rend(); ++it) {
      if (it->first == name) return &it->second;
    }
    return nullptr;
  }

  QTemporaryDir dataHome;
  OtherClient other;
  channel::MessengerPair pair;
  channel::MethodChannel app{pair.second(), "halvo/desktop"};
  LinuxHostWindow window;
  DesktopHost host;
  std::vector<std::pair<std::string, Value>> events;
};

TEST_F(LinuxServices, KeyPressesReachTheHotkeyEvents) {
  ASSERT_TRUE(other.display());
  attach();
  EXPECT_EQ(call("captureHotkey"), Value(Map{{"id", 2}, {"key", "S"}}));
  other.chord({XK_Control_L, XK_Alt_L}, XK_q);
  ASSERT_TRUE(waitUntil([&] { return count("onHotkey") == 1; }));
  other.chord({XK_Control_L, XK_Alt_L}, XK_s);
  other.chord({XK_Control_L, XK_Alt_L}, XK_j);
  ASSERT_TRUE(waitUntil([&] { return count("onCaptureHotkey") == 1 && count("onTipcaseHotkey") == 1; }));
  // A held key repeats its press: one event all the same. Without Alt: no event.
  other.chord({XK_Control_L, XK_Alt_L}, XK_q, 3);
  other.chord({XK_Control_L}, XK_q);
  pump(300);
  EXPECT_EQ(count("onHotkey"), 2u);

  // After Detach the keys are free for other programs.
  host.Detach();
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  other.grabCtrlAlt(XK_q);
  EXPECT_EQ(count("onHotkey"), 2u);
}

TEST_F(LinuxServices, ATakenCaptureKeyFallsBackToD) {
  ASSERT_TRUE(other.display());
  other.grabCtrlAlt(XK_s);
  attach();
  EXPECT_EQ(call("captureHotkey"), Value(Map{{"id", 3}, {"key", "D"}}));
  QFile log(dataHome.path() + "/HalvoSpace/captures/capture.log");
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  EXPECT_TRUE(log.readAll().endsWith("  hotkey registered id=3 note=Ctrl+Alt+Q=1 tipcase=Ctrl+Alt+J=1\n"));
  other.chord({XK_Control_L, XK_Alt_L}, XK_d);
  ASSERT_TRUE(waitUntil([&] { return count("onCaptureHotkey") == 1; }));
}

TEST_F(LinuxServices, ClipboardWritesArriveOnceAndNotTheHostsOwn) {
  attach();
  FrontApp front(QStringLiteral("剪贴板"));
  ASSERT_NE(front.window(), 0u);
  front.command("clip before the watch");
  pump(200);
  EXPECT_EQ(count("onClipboard"), 0u);  // the watch starts off

  call("setClipboardWatch", Map{{"value", true}});
  front.command("clip 来自别处");
  ASSERT_TRUE(waitUntil([&] { return count("onClipboard") == 1; }));
  EXPECT_EQ(*last("onClipboard"), Value(Map{{"text", "来自别处"}}));
  front.command("clip 来自别处");  // the same text again
  front.command("secret hunter2");
  call("setClipboardText", Map{{"text", "写回"}});
  pump(400);
  EXPECT_EQ(count("onClipboard"), 1u);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("写回"));
  front.command("clip 又一段");
  ASSERT_TRUE(waitUntil([&] { return count("onClipboard") == 2; }));
  EXPECT_EQ(*last("onClipboard"), Value(Map{{"text", "又一段"}}));
}

TEST_F(LinuxServices, CopiedPicturesBecomeCaptureFiles) {
  attach();
  FrontApp front(QStringLiteral("图片"));
  ASSERT_NE(front.window(), 0u);
  call("setClipboardWatch", Map{{"value", true}});
  front.command("secretimage");
  pump(300);
  EXPECT_EQ(count("onClipboardImage"), 0u);
  front.command("image");
  ASSERT_TRUE(waitUntil([&] { return count("onClipboardImage") == 1; }));
  std::string first = last("onClipboardImage")->asMap().find("path")->asString();
  front.command("image");  // the same picture again is a new file
  ASSERT_TRUE(waitUntil([&] { return count("onClipboardImage") == 2; }));
  std::string second = last("onClipboardImage")->asMap().find("path")->asString();
  EXPECT_NE(first, second);
  for (const std::string& path : {first, second}) {
    EXPECT_TRUE(QString::fromStdString(path).startsWith(dataHome.path() + "/HalvoSpace/captures/cap_"))
        << path;
    QImage saved(QString::fromStdString(path), "JPG");
    ASSERT_EQ(saved.size(), QSize(64, 48)) << path;
    QColor centre = saved.pixelColor(32, 24);
    EXPECT_NEAR(centre.red(), 220, 12);
    EXPECT_NEAR(centre.green(), 30, 12);
  }
  EXPECT_EQ(call("clipboardImage").asMap().find("path")->asString().empty(), false);
}

TEST_F(LinuxServices, ARaisedWindowArrivesAsForeground) {
  ASSERT_TRUE(other.display());
  attach();
  FrontApp front(QStringLiteral("前台窗口"));
  ASSERT_NE(front.window(), 0u);
  call("setContextWatch", Map{{"value", true}, {"titleAllow", List{"front"}}});
  // Xvfb runs no window manager: the test announces the active window as one would.
  other.setActiveWindow(front.window());
  ASSERT_TRUE(waitUntil([&] { return count("onForeground") == 1; }));
  EXPECT_EQ(*last("onForeground"), Value(Map{{"app", "fake_front_app"}, {"title", "前台窗口"}}));

  other.setActiveWindow(static_cast<unsigned long>(window.winId()));  // our own window
  pump(300);
  EXPECT_EQ(count("onForeground"), 1u);
  call("setContextWatch", Map{{"value", false}});
  other.setActiveWindow(front.window());
  pump(300);
  EXPECT_EQ(count("onForeground"), 1u);
}

TEST_F(LinuxServices, IdleSecondsComeFromTheServer) {
  attach();
  call("setContextWatch", Map{{"value", true}});
  other.chord({}, XK_Shift_L);
  pump(100);
  host.OnTimer(TimerId::IdleReport);
  const Value* idle = last("onIdle");
  ASSERT_TRUE(idle);
  double seconds = idle->asMap().find("seconds")->toDouble(-1);
  EXPECT_GE(seconds, 0.0);
  EXPECT_LE(seconds, 2.0);
}

TEST_F(LinuxServices, TrayMenuChoosesAndClosesOnAClickElsewhere) {
  attach();
  call("updateTrayMenu",
       Map{{"items", List{Map{{"id", "open"}, {"label", "打开主界面"}}, Map{{"separator", true}},
                          Map{{"id", "watch"}, {"label", "A & B"}, {"checkable", true}, {"checked", true}},
                          Map{{"id", "quit"}, {"label", "完全退出"}}}}});
  // What the open menu showed: text, separator, check mark (the menu is gone once it returns).
  struct Shown {
    QString text;
    bool separator;
    bool checked;
  };
  std::vector<Shown> shown;
  bool seen = false;
  auto whenOpen = [&](const std::function<void(QMenu*)>& act) {
    QTimer::singleShot(0, [&, act] {
      waitUntil([&] { return window.tray().openMenu() && window.tray().openMenu()->isVisible(); });
      QMenu* menu = window.tray().openMenu();
      if (!menu) return;
      seen = true;
      shown.clear();
      for (QAction* a : menu->actions()) shown.push_back({a->text(), a->isSeparator(), a->isChecked()});
      act(menu);
    });
  };

  // A click far from the menu closes it with no choice.
  whenOpen([&](QMenu* menu) {
    QRect area = menu->geometry();
    QPoint away = area.right() + 200 < 1900 ? QPoint(area.right() + 200, area.center().y()) : QPoint(10, 10);
    other.clickAt(away.x(), away.y());
  });
  host.OnTrayMenu();
  ASSERT_TRUE(seen);
  EXPECT_EQ(count("onTray"), 0u);
  EXPECT_FALSE(window.tray().openMenu());
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_TRUE(shown[1].separator);
  EXPECT_EQ(shown[2].text, QStringLiteral("A && B"));  // shown as "A & B", no shortcut
  EXPECT_TRUE(shown[2].checked);
  EXPECT_FALSE(shown[3].checked);

  // A click on the last entry chooses it.
  seen = false;
  whenOpen([&](QMenu* menu) {
    QRect entry = menu->actionGeometry(menu->actions().last());
    QPoint at = menu->mapToGlobal(entry.center());
    other.clickAt(at.x(), at.y());
  });
  host.OnTrayMenu();
  ASSERT_TRUE(seen);
  ASSERT_EQ(count("onTray"), 1u);
  EXPECT_EQ(*last("onTray"), Value(Map{{"action", "quit"}}));
}

}  // namespace
}  // namespace halvo::host::test
