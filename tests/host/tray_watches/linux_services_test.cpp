// The Linux backend's tray menu, hotkeys and watches on a real X server (a private Xvfb), with
// real input through XTest and a second program as the other client. Xvfb has no notification
// area of its own, so the tray icon is added only where the test announces one; the menu is
// driven directly.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "channel/messenger_pair.h"
#include "channel/method_channel.h"
#include "host/linux/linux_clipboard.h"
#include "host/linux/linux_host_window.h"
#include "host/linux/linux_tray.h"
#include "host/linux/x11_hotkeys.h"
#include "host/linux/x11_selection_reader.h"

// X11 headers last: their macros would break Qt's.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <poll.h>
#include <xcb/xcb.h>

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
  // As many hands do: the modifiers let go before the letter.
  void chordModifiersFirst(std::initializer_list<KeySym> modifiers, KeySym key) {
    for (KeySym m : modifiers) XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, m), True, 0);
    XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, key), True, 0);
    for (KeySym m : modifiers) XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, m), False, 0);
    XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, key), False, 0);
    XFlush(display_);
  }
  // Presses and lets go of one key (a lock key: its lock turns on or off).
  void tap(KeySym key) {
    XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, key), True, 0);
    XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, key), False, 0);
    XSync(display_, False);
  }
  // The keyboard's modifier state as the server keeps it (the locks included).
  unsigned int modifiers() {
    Window root = 0, child = 0;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned int mask = 0;
    XQueryPointer(display_, DefaultRootWindow(display_), &root, &child, &rx, &ry, &wx, &wy, &mask);
    return mask;
  }
  // Owns the notification area's selection from a window of its own and announces it on the
  // root window (MANAGER), as a panel that starts does.
  void announceTrayArea() {
    const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(display_));
    const Atom selection = XInternAtom(display_, name.c_str(), False);
    const Window area = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(display_, selection, area, CurrentTime);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = DefaultRootWindow(display_);
    event.xclient.message_type = XInternAtom(display_, "MANAGER", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = CurrentTime;
    event.xclient.data.l[1] = static_cast<long>(selection);
    event.xclient.data.l[2] = static_cast<long>(area);
    XSendEvent(display_, DefaultRootWindow(display_), False, StructureNotifyMask, &event);
    XSync(display_, False);
  }
  void focus(unsigned long window) {
    XSetInputFocus(display_, window, RevertToPointerRoot, CurrentTime);
    XSync(display_, False);
  }
  void grabCtrlAlt(KeySym key, unsigned int locks = 0) {
    XGrabKey(display_, XKeysymToKeycode(display_, key), ControlMask | Mod1Mask | locks,
             DefaultRootWindow(display_), True, GrabModeAsync, GrabModeAsync);
    XSync(display_, False);
  }
  // Whether this client may grab the combination (nobody else holds it).
  bool canGrabCtrlAlt(KeySym key, unsigned int locks) {
    static bool refused;
    refused = false;
    XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent* e) {
      if (e->error_code == BadAccess) refused = true;
      return 0;
    });
    grabCtrlAlt(key, locks);
    XSetErrorHandler(previous);
    return !refused;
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

// A clipboard owner written against the protocol itself, on its own connection and thread, as
// a large program's would be: it offers UTF-8 text (or a PNG picture), hands long data over in
// parts (INCR) and counts every byte it puts on a reader's window. It can hold its answers, as a
// slow program does, until the test lets them go or a time has passed.
class TextOwner {
public:
  TextOwner() : c_(xcb_connect(nullptr, nullptr)) {
    if (xcb_connection_has_error(c_)) return;
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    clipboard_ = atom("CLIPBOARD");
    targets_ = atom("TARGETS");
    utf8_ = atom("UTF8_STRING");
    png_ = atom("image/png");
    incr_ = atom("INCR");
    thread_ = std::thread([this] { serve(); });
  }
  ~TextOwner() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    xcb_disconnect(c_);
  }
  // Takes the clipboard with `text` from a new window; parts of `chunk` bytes when the text is
  // longer than `direct` bytes.
  void offer(std::string text, size_t direct = 256 * 1024) { take(std::move(text), utf8_, direct); }
  void offerPicture(std::string png, size_t direct = 256 * 1024) { take(std::move(png), png_, direct); }
  uint64_t bytesSent() const { return sent_; }
  // Requests for the data itself (not its targets).
  int textRequests() const { return requests_; }
  // Every answer waits until release() or `ms` has passed.
  void holdAnswers(int ms) { hold_ = std::chrono::milliseconds(ms); }
  // Parts of `bytes` bytes, each sent `ms` after the reader asked for it: every part in time for
  // a reader's wait for one, the whole transfer as slow as the owner likes.
  void slowParts(size_t bytes, int ms) {
    partBytes_ = bytes;
    partDelay_ = std::chrono::milliseconds(ms);
  }
  bool holding() const { return held_ > 0; }
  void release() { released_ = true; }

private:
  static constexpr size_t kChunk = 64 * 1024;
  struct Transfer {
    size_t offset = 0;
    bool done = false;
  };
  struct Held {
    xcb_selection_request_event_t request;
    std::chrono::steady_clock::time_point until;
  };

  void take(std::string data, xcb_atom_t type, size_t direct) {
    std::lock_guard lock(mutex_);
    text_ = std::move(data);
    type_ = type;
    direct_ = direct;
    transfers_.clear();
    requests_ = 0;
    window_ = xcb_generate_id(c_);
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, root_, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_set_selection_owner(c_, window_, clipboard_, XCB_CURRENT_TIME);
    xcb_flush(c_);
  }
  xcb_atom_t atom(const char* name) {
    auto* r = xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, uint16_t(strlen(name)), name), nullptr);
    xcb_atom_t a = r ? r->atom : XCB_ATOM_NONE;
    free(r);
    return a;
  }
  void serve() {
    while (!stop_) {
      pollfd fd{xcb_get_file_descriptor(c_), POLLIN, 0};
      poll(&fd, 1, 10);
      std::lock_guard lock(mutex_);
      while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
        const uint8_t type = e->response_type & 0x7F;
        if (type == XCB_SELECTION_REQUEST) {
          const auto& r = *reinterpret_cast<xcb_selection_request_event_t*>(e);
          if (hold_.load().count() > 0) {
            held_list_.push_back({r, std::chrono::steady_clock::now() + hold_.load()});
          } else {
            answer(r);
          }
        }
        if (type == XCB_PROPERTY_NOTIFY) next(*reinterpret_cast<xcb_property_notify_event_t*>(e));
        free(e);
      }
      const auto now = std::chrono::steady_clock::now();
      for (auto it = dueParts_.begin(); it != dueParts_.end();) {
        if (now >= it->second) {
          sendPart(it->first);
          it = dueParts_.erase(it);
        } else {
          ++it;
        }
      }
      const bool go = released_.exchange(false);
      for (auto it = held_list_.begin(); it != held_list_.end();) {
        if (go || now >= it->until) {
          answer(it->request);
          it = held_list_.erase(it);
        } else {
          ++it;
        }
      }
      held_ = int(held_list_.size());
      xcb_flush(c_);
    }
  }
  void answer(const xcb_selection_request_event_t& r) {
    xcb_atom_t property = r.property ? r.property : r.target;
    if (r.target == targets_) {
      const xcb_atom_t list[] = {targets_, type_};
      xcb_change_property(c_, XCB_PROP_MODE_REPLACE, r.requestor, property, XCB_ATOM_ATOM, 32, 2, list);
    } else if (r.target == type_) {
      ++requests_;
      if (text_.size() <= direct_) {
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, r.requestor, property, type_, 8,
                            uint32_t(text_.size()), text_.data());
        sent_ += text_.size();
      } else {
        const uint32_t size = uint32_t(text_.size());
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(c_, r.requestor, XCB_CW_EVENT_MASK, &mask);
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, r.requestor, property, incr_, 32, 1, &size);
        transfers_[{r.requestor, property}] = {};
      }
    } else {
      property = XCB_ATOM_NONE;
    }
    xcb_selection_notify_event_t n{};
    n.response_type = XCB_SELECTION_NOTIFY;
    n.time = r.time;
    n.requestor = r.requestor;
    n.selection = r.selection;
    n.target = r.target;
    n.property = property;
    xcb_send_event(c_, 0, r.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&n));
  }
  // The reader deleted the property: the next part, then an empty one to end.
  void next(const xcb_property_notify_event_t& p) {
    auto it = transfers_.find({p.window, p.atom});
    if (p.state != XCB_PROPERTY_DELETE || it == transfers_.end()) return;
    if (partDelay_.count() > 0) {
      dueParts_.push_back({it->first, std::chrono::steady_clock::now() + partDelay_});
      return;
    }
    sendPart(it->first);
  }
  void sendPart(const std::pair<xcb_window_t, xcb_atom_t>& key) {
    auto it = transfers_.find(key);
    if (it == transfers_.end()) return;
    Transfer& t = it->second;
    const size_t n = std::min(partDelay_.count() > 0 ? partBytes_ : kChunk, text_.size() - t.offset);
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, key.first, key.second, type_, 8, uint32_t(n),
                        text_.data() + t.offset);
    sent_ += n;
    t.offset += n;
    if (n == 0) transfers_.erase(it);
  }

  xcb_connection_t* c_;
  xcb_window_t root_ = 0, window_ = 0;
  xcb_atom_t clipboard_ = 0, targets_ = 0, utf8_ = 0, png_ = 0, incr_ = 0, type_ = 0;
  std::mutex mutex_;
  std::string text_;
  size_t direct_ = 0;
  std::map<std::pair<xcb_window_t, xcb_atom_t>, Transfer> transfers_;
  std::vector<Held> held_list_;
  size_t partBytes_ = kChunk;
  std::chrono::milliseconds partDelay_{0};
  std::vector<std::pair<std::pair<xcb_window_t, xcb_atom_t>, std::chrono::steady_clock::time_point>> dueParts_;
  std::atomic<std::chrono::milliseconds> hold_{std::chrono::milliseconds(0)};
  std::atomic<int> held_{0};
  std::atomic<bool> released_{false};
  std::atomic<uint64_t> sent_{0};
  std::atomic<int> requests_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Lets the owner's held answers go only from the test's UI thread, after it has run `turns`
// times while an answer was held: a read that waits for the owner on the UI thread never sees
// an answer before its own time limit.
class UiTurns {
public:
  UiTurns(TextOwner& owner, int turns) {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this, &owner, turns] {
      if (!owner.holding()) return;
      if (++whileHeld_ % turns == 0) owner.release();
    });
    timer_.start();
  }
  int whileHeld() const { return whileHeld_; }

private:
  QTimer timer_;
  int whileHeld_ = 0;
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

  // Ctrl and Alt let go before the letter: each press is a press of its own all the same.
  for (int i = 0; i < 3; ++i) {
    other.chordModifiersFirst({XK_Control_L, XK_Alt_L}, XK_q);
    ASSERT_TRUE(waitUntil([&] { return count("onHotkey") == 3u + i; })) << "press " << i + 1;
    // A hand's next press comes in a later millisecond than its release (a press stamped with
    // the release's time is the server's auto-repeat).
    pump(30);
  }
  // With our own window focused every key reaches us: a combination that only contains Ctrl+Alt
  // is that window's, not a hotkey (the grab itself takes exactly Ctrl+Alt).
  ASSERT_TRUE(waitUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }));
  other.focus(static_cast<unsigned long>(window.winId()));
  ASSERT_TRUE(waitUntil([&] { return QGuiApplication::focusWindow() == window.windowHandle(); }));
  const struct {
    const char* name;
    std::initializer_list<KeySym> modifiers;
  } others[] = {
      {"Ctrl+Alt+Shift", {XK_Control_L, XK_Alt_L, XK_Shift_L}},
      {"Ctrl+Alt+Super", {XK_Control_L, XK_Alt_L, XK_Super_L}},
      {"Ctrl+Shift", {XK_Control_L, XK_Shift_L}},
  };
  for (const auto& c : others) {
    other.chord(c.modifiers, XK_q);
    other.chordModifiersFirst(c.modifiers, XK_j);
  }
  other.chord({XK_Control_L, XK_Alt_L}, XK_q);  // the hotkey itself still is one
  ASSERT_TRUE(waitUntil([&] { return count("onHotkey") == 6u; }));
  pump(200);
  EXPECT_EQ(count("onHotkey"), 6u) << "a combination with more than Ctrl+Alt fired the hotkey";
  EXPECT_EQ(count("onTipcaseHotkey"), 1u);

  // After Detach the keys are free for other programs.
  host.Detach();
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  other.grabCtrlAlt(XK_q);
  EXPECT_EQ(count("onHotkey"), 6u);
}

// Num Lock and Caps Lock change the modifiers a key press carries: a hotkey pressed with either
// (or both) on is the hotkey all the same, for the grab and for the press's own check.
TEST_F(LinuxServices, AHotkeyWorksWithTheLockKeysOn) {
  const auto pressed = [](unsigned int state) { return unsigned(ModifiersOfHotkeyPress(uint16_t(state))); };
  EXPECT_EQ(pressed(ControlMask | Mod1Mask | LockMask | Mod2Mask), unsigned(ControlMask | Mod1Mask));
  EXPECT_EQ(pressed(ControlMask | Mod1Mask | Button1Mask), unsigned(ControlMask | Mod1Mask));
  EXPECT_EQ(pressed(ControlMask | Mod1Mask | ShiftMask | Mod2Mask), unsigned(ControlMask | Mod1Mask | ShiftMask));
  ASSERT_TRUE(other.display());
  attach();
  const struct {
    const char* name;
    std::vector<KeySym> locks;
    unsigned int mask;
  } rows[] = {
      {"Num Lock", {XK_Num_Lock}, Mod2Mask},
      {"Caps Lock", {XK_Caps_Lock}, LockMask},
      {"both", {XK_Num_Lock, XK_Caps_Lock}, Mod2Mask | LockMask},
  };
  size_t presses = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    for (KeySym lock : row.locks) other.tap(lock);
    EXPECT_EQ(other.modifiers() & (LockMask | Mod2Mask), row.mask) << "the lock is on";
    // A press in the millisecond of the last release would be the server's auto-repeat.
    pump(30);
    other.chord({XK_Control_L, XK_Alt_L}, XK_q);
    ++presses;
    ASSERT_TRUE(waitUntil([&] { return count("onHotkey") == presses; }, 2000)) << "no hotkey";
    for (KeySym lock : row.locks) other.tap(lock);  // off again
    EXPECT_EQ(other.modifiers() & (LockMask | Mod2Mask), 0u);
    presses = count("onHotkey");
  }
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

// Only the Caps Lock form of Ctrl+Alt+S is taken: the key is not ours, and none of its other
// forms stays grabbed by us either.
TEST_F(LinuxServices, APartlyTakenKeyLeavesNoneOfItsFormsGrabbed) {
  ASSERT_TRUE(other.display());
  other.grabCtrlAlt(XK_s, LockMask);
  attach();
  EXPECT_EQ(call("captureHotkey"), Value(Map{{"id", 3}, {"key", "D"}}));
  for (unsigned int locks : {0u, unsigned(Mod2Mask), unsigned(LockMask | Mod2Mask)})
    EXPECT_TRUE(other.canGrabCtrlAlt(XK_s, locks)) << "lock mask " << locks;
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

TEST_F(LinuxServices, ALongCopiedTextIsMeasuredNotRead) {
  attach();
  call("setClipboardWatch", Map{{"value", true}});
  TextOwner owner;
  std::string chinese;
  for (int i = 0; i < 4000; ++i) chinese += "字";  // 4,000 units in 12,000 bytes: within the limit
  const struct {
    const char* name;
    std::string text;
    size_t direct;  // longer texts go in parts
    bool reported;
  } cases[] = {
      {"short, in parts", "分段送来的短文本", 4, true},
      {"at the limit, whole", chinese, 256 * 1024, true},
      {"60 KB, whole", std::string(60 * 1024, 'x'), 256 * 1024, false},
      {"32 MB, in parts", std::string(32 * 1024 * 1024, 'y'), 256 * 1024, false},
      {"short after them", "又一段", 256 * 1024, true},
  };
  size_t reported = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const uint64_t before = owner.bytesSent();
    owner.offer(c.text, c.direct);
    if (c.reported) {
      ASSERT_TRUE(waitUntil([&] { return count("onClipboard") == reported + 1; }, 5000));
      EXPECT_EQ(*last("onClipboard"), Value(Map{{"text", c.text}}));
      ++reported;
      continue;
    }
    ASSERT_TRUE(waitUntil([&] { return owner.textRequests() > 0; }, 5000));
    pump(300);
    EXPECT_EQ(count("onClipboard"), reported);
    // Only a direct answer's bytes went out (the server keeps them; we read their length), and
    // not one part of the long transfer.
    EXPECT_EQ(owner.bytesSent() - before, c.direct >= c.text.size() ? c.text.size() : 0u);
  }
}

// An owner that takes its time (every answer held until the window's thread has run, or 3 s):
// the text is asked for once, the window goes on meanwhile, and the copy is not lost.
TEST_F(LinuxServices, ASlowOwnerIsAskedOnceAndTheWindowGoesOnMeanwhile) {
  attach();
  call("setClipboardWatch", Map{{"value", true}});
  TextOwner owner;
  owner.holdAnswers(3000);
  UiTurns turns(owner, 3);
  owner.offer("慢慢交出来的一段文字");
  ASSERT_TRUE(waitUntil([&] { return count("onClipboard") == 1; }, 15000))
      << "the slow owner's copy was lost";
  EXPECT_EQ(*last("onClipboard"), Value(Map{{"text", "慢慢交出来的一段文字"}}));
  EXPECT_EQ(owner.textRequests(), 1) << "the text was fetched more than once";
  EXPECT_EQ(window.clipboard().work().textFetches, 1);
  EXPECT_GE(turns.whileHeld(), 6) << "the window's thread waited for the owner";
}

// An owner that hands its text over in parts, one byte every second (each part well within the
// wait for a part): the read gives up at its deadline for the whole transfer, and a copy made by
// another program meanwhile is read and reported at once, not after the slow one.
TEST_F(LinuxServices, ASlowTransferNeverHoldsUpTheNextCopy) {
  TextOwner slow;
  slow.slowParts(1, 1000);
  slow.offer("一段一个字节一个字节送来的文字", 4);
  std::atomic<bool> cancel{false};
  const ClipboardTextRead given =
      ReadClipboardTextFrom("", {std::chrono::milliseconds(5000), 1024, std::chrono::milliseconds(1500)}, cancel);
  EXPECT_EQ(given.outcome, ClipboardTextRead::Outcome::NoAnswer);
  EXPECT_LT(slow.bytesSent(), 6u) << "the slow transfer was read to its end";

  attach();
  call("setClipboardWatch", Map{{"value", true}});
  slow.offer("又一段慢慢送来的文字", 4);
  ASSERT_TRUE(waitUntil([&] { return slow.textRequests() == 1; }, 5000));
  TextOwner next;
  next.offer("别的程序随后复制的");
  ASSERT_TRUE(waitUntil([&] { return count("onClipboard") >= 1; }, 8000)) << "the later copy waited for the slow one";
  EXPECT_EQ(*last("onClipboard"), Value(Map{{"text", "别的程序随后复制的"}}));
  next.offer("再复制一段");
  ASSERT_TRUE(waitUntil([&] { return count("onClipboard") >= 2; }, 8000));
  EXPECT_EQ(*last("onClipboard"), Value(Map{{"text", "再复制一段"}}));
  EXPECT_EQ(count("onClipboard"), 2u) << "the slow copy was reported after the later ones";
}

// A 4K picture is fetched, decoded, scaled and encoded away from the window's thread; one past
// the pixel bound is refused from its header, with nothing of it decoded.
TEST_F(LinuxServices, CopiedPicturesAreEncodedAwayFromTheWindowWithinABound) {
  attach();
  call("setClipboardWatch", Map{{"value", true}});
  const auto png = [](const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
  };
  QImage screen(3840, 2160, QImage::Format_RGB32);
  screen.fill(QColor(40, 200, 90));
  TextOwner owner;
  owner.holdAnswers(3000);
  UiTurns turns(owner, 2);
  owner.offerPicture(png(screen));
  ASSERT_TRUE(waitUntil([&] { return count("onClipboardImage") == 1; }, 20000));
  const QString path = QString::fromStdString(last("onClipboardImage")->asMap().find("path")->asString());
  EXPECT_TRUE(path.startsWith(dataHome.path() + "/HalvoSpace/captures/cap_")) << path.toStdString();
  const QImage saved(path);
  EXPECT_EQ(saved.size(), QSize(1920, 1080));
  EXPECT_NEAR(saved.pixelColor(960, 540).green(), 200, 12);
  LinuxClipboard::Work work = window.clipboard().work();
  EXPECT_EQ(work.picturesSaved, 1);
  EXPECT_EQ(work.picturesOnUiThread, 0) << "the picture was decoded and encoded on the window's thread";
  EXPECT_EQ(work.pixelsDecoded, 3840u * 2160u);
  EXPECT_GE(turns.whileHeld(), 4) << "the window's thread waited for the owner";

  // A picture of a current phone's size (20 million pixels, a small file) is kept; one past the
  // bound (80 million) is refused from its header, with nothing of it decoded.
  QImage photo(5000, 4000, QImage::Format_Mono);
  photo.fill(1);
  owner.holdAnswers(0);
  owner.offerPicture(png(photo));
  ASSERT_TRUE(waitUntil([&] { return count("onClipboardImage") == 2; }, 20000));
  EXPECT_FALSE(last("onClipboardImage")->asMap().find("path")->asString().empty()) << "the photo was dropped";
  work = window.clipboard().work();
  EXPECT_EQ(work.picturesSaved, 2);
  EXPECT_EQ(work.pixelsDecoded, 3840u * 2160u + 5000u * 4000u);

  QImage huge(10000, 8000, QImage::Format_Mono);
  huge.fill(1);
  owner.offerPicture(png(huge));
  ASSERT_TRUE(waitUntil([&] { return owner.textRequests() == 1; }, 10000));
  pump(500);
  EXPECT_EQ(count("onClipboardImage"), 2u);
  work = window.clipboard().work();
  EXPECT_EQ(work.picturesSaved, 2);
  EXPECT_EQ(work.pixelsDecoded, 3840u * 2160u + 5000u * 4000u) << "a picture past the bound was decoded";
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
  auto openMenu = [&]() -> QMenu* {
    host.OnTrayMenu();
    waitUntil([&] { return window.tray().openMenu() && window.tray().openMenu()->isVisible(); });
    return window.tray().openMenu();
  };

  // What the open menu shows: text, separator, check mark.
  QMenu* menu = openMenu();
  ASSERT_TRUE(menu);
  const QList<QAction*> actions = menu->actions();
  ASSERT_EQ(actions.size(), 4);
  EXPECT_TRUE(actions[1]->isSeparator());
  EXPECT_EQ(actions[2]->text(), QStringLiteral("A && B"));  // shown as "A & B", no shortcut
  EXPECT_TRUE(actions[2]->isChecked());
  EXPECT_FALSE(actions[3]->isChecked());

  // A click far from the menu closes it with no choice.
  QRect area = menu->geometry();
  QPoint away = area.right() + 200 < 1900 ? QPoint(area.right() + 200, area.center().y()) : QPoint(10, 10);
  other.clickAt(away.x(), away.y());
  ASSERT_TRUE(waitUntil([&] { return !window.tray().openMenu() && !host.trayMenuOpen(); }));
  pump(100);
  EXPECT_EQ(count("onTray"), 0u);

  // A click on the last entry chooses it.
  menu = openMenu();
  ASSERT_TRUE(menu);
  const QPoint at = menu->mapToGlobal(menu->actionGeometry(menu->actions().last()).center());
  other.clickAt(at.x(), at.y());
  ASSERT_TRUE(waitUntil([&] { return count("onTray") == 1; }));
  EXPECT_EQ(*last("onTray"), Value(Map{{"action", "quit"}}));
  EXPECT_FALSE(window.tray().openMenu());
}

// The tray menu leaves the event loop to the program while it shows: opening it returns at once
// with the menu on the screen. Whatever the program does meanwhile may delete the menu's owner
// (here the host lets go of its window and the window goes, as at a quit): the menu goes with it,
// nothing is chosen, and nothing on a stack still points into what was freed. Before, the menu
// ran a loop of its own on the stack of the tray's click: the owner was freed under it.
TEST_F(LinuxServices, TheTrayMenuShowsWithoutALoopOfItsOwnAndGoesWithItsOwner) {
  channel::MessengerPair wires;
  channel::MethodChannel side(wires.second(), "halvo/desktop");
  int sent = 0;
  side.setMethodCallHandler(
      [&](const channel::MethodCall& c, std::unique_ptr<channel::MethodResult>) { sent += c.method == "onTray"; });
  DesktopHost owned;
  auto owner = std::make_unique<LinuxHostWindow>();
  owner->resize(300, 200);
  owner->show();
  owner->setHost(&owned);
  owned.Attach(*owner, wires.first());
  side.invokeMethod("updateTrayMenu", Map{{"items", List{Map{{"id", "open"}, {"label", "打开主界面"}},
                                                        Map{{"id", "quit"}, {"label", "完全退出"}}}}});
  // Should the menu hold the loop, it is closed from inside it after a while, so the test ends.
  QTimer::singleShot(1500, [] {
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  });
  owned.OnTrayMenu();
  QPointer<QMenu> menu = owner->tray().openMenu();
  ASSERT_TRUE(menu) << "the menu ran to its end inside the click";
  EXPECT_TRUE(owned.trayMenuOpen());
  waitUntil([&] { return menu && menu->isVisible(); });
  ASSERT_TRUE(menu && menu->isVisible());

  owned.Detach();
  owner->setHost(nullptr);
  owner.reset();
  EXPECT_TRUE(waitUntil([&] { return !menu && !QApplication::activePopupWidget(); }))
      << "the menu outlived its owner";
  pump(100);
  EXPECT_EQ(sent, 0);

  // The fixture's own window, attached after: its menu opens and chooses as usual.
  attach();
  call("updateTrayMenu", Map{{"items", List{Map{{"id", "open"}, {"label", "打开主界面"}}}}});
  host.OnTrayMenu();
  ASSERT_TRUE(waitUntil([&] { return window.tray().openMenu() && window.tray().openMenu()->isVisible(); }));
  QMenu* next = window.tray().openMenu();
  const QPoint at = next->mapToGlobal(next->actionGeometry(next->actions().first()).center());
  other.clickAt(at.x(), at.y());
  ASSERT_TRUE(waitUntil([&] { return count("onTray") == 1; }));
  EXPECT_EQ(*last("onTray"), Value(Map{{"action", "open"}}));
}

// A notification area that comes after the program (the panel starts later at log-in) announces
// itself with MANAGER on the root window: the icon that found no area is made then.
TEST_F(LinuxServices, TheIconIsMadeWhenANotificationAreaAnnouncesItself) {
  ASSERT_TRUE(other.display());
  LinuxTray tray([] { return nullptr; });
  tray.add("禾沃笺匣");
  tray.addNow();
  ASSERT_FALSE(tray.hasIcon()) << "Xvfb has no notification area of its own";
  ASSERT_TRUE(tray.watchingForArea());
  other.announceTrayArea();
  EXPECT_TRUE(waitUntil([&] { return tray.hasIcon(); }, 2000)) << "the announcement went unheard";
  EXPECT_FALSE(tray.watchingForArea());
}

// The tray's icon is the program's icon: the very pictures the window carries, at the sizes a
// panel gives it at 100 to 200 % (it was a gold disc of its own).
TEST_F(LinuxServices, TheTrayShowsTheProgramsIcon) {
  ASSERT_TRUE(other.display());
  LinuxTray tray([] { return nullptr; });
  tray.add("禾沃笺匣");
  tray.addNow();
  other.announceTrayArea();
  ASSERT_TRUE(waitUntil([&] { return tray.hasIcon(); }, 2000));
  const QIcon shown = tray.icon(), own = window.windowIcon();
  ASSERT_FALSE(own.isNull());
  for (int size : {16, 20, 24, 32}) {
    SCOPED_TRACE(size);
    const QImage picture = shown.pixmap(QSize(size, size), 1.0).toImage();
    EXPECT_EQ(picture.size(), QSize(size, size));
    EXPECT_EQ(picture, own.pixmap(QSize(size, size), 1.0).toImage());
  }
}

}  // namespace
}  // namespace halvo::host::test
