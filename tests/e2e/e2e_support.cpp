#include "e2e/e2e_support.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPixmap>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QThread>

#include "host/linux/single_instance.h"
#include "support/screenshot.h"

// Xlib's macros (None, Bool, Status) last, after every C++ header that could meet them.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/shape.h>
#include <X11/keysym.h>

namespace halvo::e2e {

namespace {

Display* display() { return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->display(); }

std::optional<long> pidOf(Window w) {
  const Atom pidAtom = XInternAtom(display(), "_NET_WM_PID", True);
  if (pidAtom == None) return std::nullopt;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display(), w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                         &data) != Success ||
      !data)
    return std::nullopt;
  const long pid = count ? static_cast<long>(*reinterpret_cast<unsigned long*>(data)) : 0;
  XFree(data);
  if (!count) return std::nullopt;
  return pid;
}

QJsonObject replyObject(QNetworkReply* reply, const QString& path) {
  EXPECT_TRUE(waitUntil([&] { return reply->isFinished(); }, 5000));
  EXPECT_EQ(reply->error(), QNetworkReply::NoError) << path.toStdString();
  const QJsonObject out = QJsonDocument::fromJson(reply->readAll()).object();
  reply->deleteLater();
  return out;
}

}  // namespace

bool waitUntil(const std::function<bool()>& done, int ms) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(20);
  }
  return true;
}

void pause(int ms) {
  waitUntil([] { return false; }, ms);
}

// ---- Real input ----

void move(QPoint at) {
  XTestFakeMotionEvent(display(), -1, at.x(), at.y(), 0);
  XFlush(display());
}

void press(QPoint at, int button) {
  move(at);
  pause(60);
  XTestFakeButtonEvent(display(), static_cast<unsigned int>(button), True, 0);
  XFlush(display());
}

void release(QPoint at, int button) {
  move(at);
  XTestFakeButtonEvent(display(), static_cast<unsigned int>(button), False, 0);
  XFlush(display());
}

void click(QPoint at, int button) {
  move(at);
  pause(60);
  XTestFakeButtonEvent(display(), static_cast<unsigned int>(button), True, 0);
  XTestFakeButtonEvent(display(), static_cast<unsigned int>(button), False, 0);
  XFlush(display());
  pause(120);
}

void keyWith(XKeySym sym, const std::vector<XKeySym>& modifiers) {
  for (XKeySym m : modifiers) XTestFakeKeyEvent(display(), XKeysymToKeycode(display(), m), True, 0);
  const KeyCode code = XKeysymToKeycode(display(), sym);
  XTestFakeKeyEvent(display(), code, True, 0);
  XTestFakeKeyEvent(display(), code, False, 0);
  for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it)
    XTestFakeKeyEvent(display(), XKeysymToKeycode(display(), *it), False, 0);
  XFlush(display());
  pause(30);
}

void keyModifiersFirst(XKeySym sym, const std::vector<XKeySym>& modifiers) {
  for (XKeySym m : modifiers) XTestFakeKeyEvent(display(), XKeysymToKeycode(display(), m), True, 0);
  const KeyCode code = XKeysymToKeycode(display(), sym);
  XTestFakeKeyEvent(display(), code, True, 0);
  XFlush(display());
  pause(30);
  for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it)
    XTestFakeKeyEvent(display(), XKeysymToKeycode(display(), *it), False, 0);
  XFlush(display());
  pause(30);
  XTestFakeKeyEvent(display(), code, False, 0);
  XFlush(display());
  pause(30);
}

void typeText(const QString& text) {
  for (const QChar c : text) {
    const KeySym sym = c == QLatin1Char('@')   ? XK_at
                       : c == QLatin1Char('.') ? XK_period
                       : c == QLatin1Char(' ') ? XK_space
                                               : XStringToKeysym(QString(c).toLatin1().constData());
    ASSERT_NE(sym, static_cast<KeySym>(NoSymbol)) << QString(c).toStdString();
    const KeyCode code = XKeysymToKeycode(display(), sym);
    const bool shifted = XkbKeycodeToKeysym(display(), code, 0, 0) != sym;
    keyWith(sym, shifted ? std::vector<XKeySym>{XK_Shift_L} : std::vector<XKeySym>{});
  }
}

void typeAscii(const QString& text) {
  for (const QChar c : text) {
    ASSERT_TRUE(c.unicode() >= 0x20 && c.unicode() < 0x7F) << "not printable ASCII: " << int(c.unicode());
    const KeySym sym = c.unicode();
    const KeyCode code = XKeysymToKeycode(display(), sym);
    ASSERT_NE(code, 0) << QString(c).toStdString();
    const bool shifted = XkbKeycodeToKeysym(display(), code, 0, 0) != sym;
    keyWith(sym, shifted ? std::vector<XKeySym>{XK_Shift_L} : std::vector<XKeySym>{});
  }
}

// ---- Windows of another process ----

std::vector<Shown> windowsOf(qint64 pid) {
  Window root = DefaultRootWindow(display()), parent = 0, *children = nullptr;
  unsigned int n = 0;
  std::vector<Shown> out;
  if (!XQueryTree(display(), root, &root, &parent, &children, &n)) return out;
  for (unsigned int i = 0; i < n; ++i) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(display(), children[i], &a) || a.map_state != IsViewable) continue;
    if (pidOf(children[i]) != pid) continue;
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display(), children[i], root, 0, 0, &x, &y, &child);
    out.push_back(Shown{children[i], QRect(x, y, a.width, a.height)});
  }
  if (children) XFree(children);
  return out;
}

std::optional<Shown> windowOf(qint64 pid) {
  std::optional<Shown> best;
  for (const Shown& s : windowsOf(pid))
    if (!best || s.rect.width() * s.rect.height() > best->rect.width() * best->rect.height()) best = s;
  return best;
}

QRect WindowState::shown() const {
  if (!mapped) return {};
  const QRect whole(QPoint(0, 0), geometry.size());
  return shaped ? whole & shapeExtents : whole;
}

std::string describe(const WindowState& s) {
  const QRect& g = s.geometry;
  std::string out = std::to_string(g.width()) + "x" + std::to_string(g.height()) + "+" +
                    std::to_string(g.x()) + "+" + std::to_string(g.y());
  if (!s.mapped) return out + " unmapped";
  if (!s.shaped) return out + " unshaped";
  const QRect& e = s.shapeExtents;
  return out + " shape " + std::to_string(e.width()) + "x" + std::to_string(e.height()) + "+" +
         std::to_string(e.x()) + "+" + std::to_string(e.y());
}

struct WindowStateRecorder::Connection {
  Display* display = nullptr;
  Window window = 0;
  int shapeEvent = 0;
  WindowState now;
};

WindowStateRecorder::WindowStateRecorder(XWindow w) : x_(std::make_unique<Connection>()) {
  x_->display = XOpenDisplay(nullptr);
  x_->window = w;
  if (!x_->display) {
    ADD_FAILURE() << "no second connection to the display";
    return;
  }
  int shapeError = 0;
  if (!XShapeQueryExtension(x_->display, &x_->shapeEvent, &shapeError)) {
    ADD_FAILURE() << "the display has no shape extension";
    return;
  }
  XSelectInput(x_->display, w, StructureNotifyMask);
  XShapeSelectInput(x_->display, w, ShapeNotifyMask);
  // Selected before it is looked at: no change falls between the two.
  XSync(x_->display, False);
  XWindowAttributes a;
  if (XGetWindowAttributes(x_->display, w, &a)) {
    x_->now.geometry = QRect(a.x, a.y, a.width, a.height);
    x_->now.mapped = a.map_state != IsUnmapped;
  }
  Bool bounding = False, clip = False;
  int bx = 0, by = 0, cx = 0, cy = 0;
  unsigned int bw = 0, bh = 0, cw = 0, ch = 0;
  if (XShapeQueryExtents(x_->display, w, &bounding, &bx, &by, &bw, &bh, &clip, &cx, &cy, &cw, &ch)) {
    x_->now.shaped = bounding;
    x_->now.shapeExtents = QRect(bx, by, static_cast<int>(bw), static_cast<int>(bh));
  }
  states_.push_back(x_->now);
}

WindowStateRecorder::~WindowStateRecorder() {
  if (x_->display) XCloseDisplay(x_->display);
}

void WindowStateRecorder::clear() { states_.assign(1, x_->now); }

const std::vector<WindowState>& WindowStateRecorder::states() {
  if (!x_->display) return states_;
  XSync(x_->display, False);
  while (XPending(x_->display)) {
    XEvent e;
    XNextEvent(x_->display, &e);
    if (e.xany.window != x_->window) continue;
    WindowState& now = x_->now;
    if (e.type == ConfigureNotify) {
      now.geometry = QRect(e.xconfigure.x, e.xconfigure.y, e.xconfigure.width, e.xconfigure.height);
    } else if (e.type == MapNotify || e.type == UnmapNotify) {
      now.mapped = e.type == MapNotify;
    } else if (e.type == x_->shapeEvent + ShapeNotify) {
      const auto& s = reinterpret_cast<const XShapeEvent&>(e);
      if (s.kind != ShapeBounding) continue;
      now.shaped = s.shaped;
      now.shapeExtents = QRect(s.x, s.y, static_cast<int>(s.width), static_cast<int>(s.height));
    } else {
      continue;
    }
    states_.push_back(now);
  }
  return states_;
}

bool hasWindowManager() {
  const Atom check = XInternAtom(display(), "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const bool found = XGetWindowProperty(display(), DefaultRootWindow(display()), check, 0, 1, False,
                                        XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
                     data && count > 0;
  if (data) XFree(data);
  return found;
}

QString windowTitle(XWindow w) {
  const Atom name = XInternAtom(display(), "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(display(), "UTF8_STRING", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  QString out;
  if (XGetWindowProperty(display(), w, name, 0, 1024, False, utf8, &type, &format, &count, &after, &data) ==
          Success &&
      data) {
    out = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(count));
  }
  if (data) XFree(data);
  return out;
}

void focusWindow(XWindow w) {
  XSetInputFocus(display(), w, RevertToParent, CurrentTime);
  XFlush(display());
  pause(60);
}

void announceActiveWindow(XWindow w) {
  const Atom active = XInternAtom(display(), "_NET_ACTIVE_WINDOW", False);
  const Window window = static_cast<Window>(w);
  XChangeProperty(display(), DefaultRootWindow(display()), active, XA_WINDOW, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&window), 1);
  XFlush(display());
}

void setWorkArea(const QRect& area) {
  const Atom workArea = XInternAtom(display(), "_NET_WORKAREA", False);
  if (area.isEmpty()) {
    XDeleteProperty(display(), DefaultRootWindow(display()), workArea);
    XSync(display(), False);
    return;
  }
  const long value[4] = {area.x(), area.y(), area.width(), area.height()};
  XChangeProperty(display(), DefaultRootWindow(display()), workArea, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(value), 4);
  XSync(display(), False);
}

void requestClose(XWindow w) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(display(), "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(display(), "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(display(), w, False, NoEventMask, &e);
  XFlush(display());
}

namespace {

// The viewable windows of `pid` at or below `w` (a manager's frame holds the program's window a
// level or two down), in screen coordinates.
void collectClients(Window w, qint64 pid, int depth, std::vector<Shown>& out) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(display(), w, &a) || a.map_state != IsViewable) return;
  if (pidOf(w) == pid) {
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display(), w, DefaultRootWindow(display()), 0, 0, &x, &y, &child);
    out.push_back(Shown{w, QRect(x, y, a.width, a.height)});
    return;
  }
  if (depth == 0) return;
  Window root = 0, parent = 0, *children = nullptr;
  unsigned int n = 0;
  if (!XQueryTree(display(), w, &root, &parent, &children, &n)) return;
  for (unsigned int i = 0; i < n; ++i) collectClients(children[i], pid, depth - 1, out);
  if (children) XFree(children);
}

}  // namespace

std::vector<Shown> clientWindowsOf(qint64 pid) {
  Window root = DefaultRootWindow(display()), parent = 0, *children = nullptr;
  unsigned int n = 0;
  std::vector<Shown> out;
  if (!XQueryTree(display(), root, &root, &parent, &children, &n)) return out;
  for (unsigned int i = 0; i < n; ++i) collectClients(children[i], pid, 3, out);
  if (children) XFree(children);
  return out;
}

std::optional<Shown> clientWindowOf(qint64 pid) {
  std::optional<Shown> best;
  for (const Shown& s : clientWindowsOf(pid))
    if (!best || s.rect.width() * s.rect.height() > best->rect.width() * best->rect.height()) best = s;
  return best;
}

std::string describe(const std::vector<Shown>& windows) {
  std::string out;
  for (const Shown& s : windows)
    out += " " + std::to_string(s.rect.width()) + "x" + std::to_string(s.rect.height()) + "+" +
           std::to_string(s.rect.x()) + "+" + std::to_string(s.rect.y());
  return out.empty() ? " none" : out;
}

// ---- Pixels ----

qint64 windowThreadTicks(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/task/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return -1;
  const QByteArray line = stat.readAll();
  // The fields after the command's closing parenthesis: state is the first, utime the 12th.
  const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
  return fields.size() > 12 ? fields[11].toLongLong() + fields[12].toLongLong() : -1;
}

QImage shot(const QRect& r) {
  return QGuiApplication::primaryScreen()->grabWindow(0, r.x(), r.y(), r.width(), r.height()).toImage();
}

bool drawn(const QImage& image) {
  QSet<QRgb> colours;
  for (int y = 0; y < image.height(); y += 3)
    for (int x = 0; x < image.width(); x += 3) colours.insert(image.pixel(x, y));
  return colours.size() >= 24;
}

double changedShare(const QImage& a, const QImage& b) {
  if (a.size() != b.size() || a.isNull()) return 1.0;
  long changed = 0, all = 0;
  for (int y = 0; y < a.height(); y += 2)
    for (int x = 0; x < a.width(); x += 2, ++all)
      if (!near(a.pixel(x, y), b.pixel(x, y), 24)) ++changed;
  return all ? static_cast<double>(changed) / static_cast<double>(all) : 0.0;
}

bool near(QRgb p, QRgb want, int tolerance) {
  return std::abs(qRed(p) - qRed(want)) <= tolerance && std::abs(qGreen(p) - qGreen(want)) <= tolerance &&
         std::abs(qBlue(p) - qBlue(want)) <= tolerance;
}

std::optional<QPoint> widestBand(const QImage& image, const std::function<bool(QRgb)>& in) {
  int bestTop = -1, bestRows = 0, top = -1;
  long sumX = 0, countX = 0, bestSumX = 0, bestCountX = 0;
  for (int y = 0; y <= image.height(); ++y) {
    int n = 0;
    long sx = 0;
    if (y < image.height()) {
      for (int x = 0; x < image.width(); ++x)
        if (in(image.pixel(x, y))) {
          ++n;
          sx += x;
        }
    }
    if (n >= 120) {
      if (top < 0) top = y, sumX = 0, countX = 0;
      sumX += sx;
      countX += n;
    } else if (top >= 0) {
      if (y - top > bestRows) bestRows = y - top, bestTop = top, bestSumX = sumX, bestCountX = countX;
      top = -1;
    }
  }
  if (bestRows < 12) return std::nullopt;
  return QPoint(static_cast<int>(bestSumX / bestCountX), bestTop + bestRows / 2);
}

std::optional<QPoint> mainButton(const QImage& image) {
  return widestBand(image, [](QRgb p) { return near(p, qRgb(0xD9, 0xA4, 0x41)); });
}

std::optional<QPoint> glowButton(const QImage& image) {
  return widestBand(image, [](QRgb p) {
    const QColor c = QColor::fromRgb(p);
    return c.hsvHue() >= 25 && c.hsvHue() <= 45 && c.hsvSaturation() >= 90 && c.value() >= 120 &&
           c.value() <= 215;
  });
}

std::vector<QPoint> whiteCards(const QImage& image, int x) {
  std::vector<QPoint> out;
  int top = -1;
  for (int y = 0; y <= image.height(); ++y) {
    const bool white = y < image.height() && image.pixel(x, y) == qRgb(255, 255, 255);
    if (white && top < 0) top = y;
    if (!white && top >= 0) {
      if (y - top >= 40) out.push_back(QPoint(x, (top + y) / 2));
      top = -1;
    }
  }
  return out;
}

std::optional<QPoint> redSeal(const QImage& image) {
  long sx = 0, sy = 0, n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      if (qRed(p) > 150 && qGreen(p) < 90 && qBlue(p) < 90) sx += x, sy += y, ++n;
    }
  if (n < 20) return std::nullopt;
  return QPoint(static_cast<int>(sx / n), static_cast<int>(sy / n));
}

std::vector<QPoint> fieldsAbove(const QImage& image, QPoint button) {
  const QRgb fill = qRgb(242, 239, 231);
  std::vector<QPoint> out;
  const int x = button.x() + 60;
  int bottom = -1;
  for (int y = button.y(); y >= 0 && out.size() < 2; --y) {
    const bool in = near(image.pixel(x, y), fill, 6);
    if (in && bottom < 0) bottom = y;
    if (!in && bottom >= 0) {
      if (bottom - y >= 20) out.push_back(QPoint(button.x(), (bottom + y) / 2));
      bottom = -1;
    }
  }
  return out;
}

// ---- The fixture ----

void DeskEndToEnd::SetUp() {
  ASSERT_TRUE(home.isValid());
  for (const char* sub : {".config", ".local/share", "run", "cache"})
    QDir(home.path()).mkpath(QString::fromLatin1(sub));
  QFile::setPermissions(home.filePath(QStringLiteral("run")),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  startStandin();
}

void DeskEndToEnd::TearDown() {
  for (QProcess* p : {desk.get(), second.get(), standin.get()}) {
    if (!p || p->state() == QProcess::NotRunning) continue;
    p->terminate();
    if (!p->waitForFinished(5000)) {
      p->kill();
      p->waitForFinished(5000);
    }
  }
  endWindowManager();
}

QProcessEnvironment DeskEndToEnd::environment() const {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("HOME"), home.path());
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
  env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local/share")));
  env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("run")));
  env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
  env.remove(QStringLiteral("QT_QPA_PLATFORM"));
  env.insert(QStringLiteral("HALVO_API_BASE"), baseUrl);
  // Every mode request and switch with the event behind it, and what the host did to its window,
  // on the program's standard error (forwarded to the test's): a window that turns into
  // something nobody asked for says why.
  env.insert(QStringLiteral("QT_LOGGING_RULES"),
             QStringLiteral("halvo.desktop.mode.debug=true;halvo.host.window.debug=true"));
  return env;
}

void DeskEndToEnd::startStandin() {
  standin = std::make_unique<QProcess>();
  standin->setProcessChannelMode(QProcess::MergedChannels);
  standin->start(QStringLiteral(HALVO_STANDIN_PATH),
                 {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"),
                  home.filePath(QStringLiteral("standin.sqlite")), QStringLiteral("--log"), requestLog()});
  ASSERT_TRUE(standin->waitForStarted(5000));
  QString out;
  ASSERT_TRUE(waitUntil(
      [&] {
        out += QString::fromUtf8(standin->readAll());
        return out.contains(QStringLiteral("demo account"));
      },
      10000))
      << out.toStdString();
  baseUrl = QRegularExpression(QStringLiteral("listening on (http://\\S+)")).match(out).captured(1);
  const auto account =
      QRegularExpression(QStringLiteral("demo account (\\S+) / (\\S+) \\(user number (\\d+)\\)")).match(out);
  email = account.captured(1);
  password = account.captured(2);
  moruId = account.captured(3);
  ASSERT_FALSE(baseUrl.isEmpty());
  ASSERT_FALSE(email.isEmpty());
}

std::unique_ptr<QProcess> DeskEndToEnd::launch() { return launch(QStringList()); }

std::unique_ptr<QProcess> DeskEndToEnd::launch(const QStringList& arguments) {
  auto p = std::make_unique<QProcess>();
  p->setProcessEnvironment(environment());
  p->setWorkingDirectory(home.path());
  p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  p->setStandardOutputFile(QProcess::nullDevice());
  p->start(QStringLiteral(HALVO_DESK_PATH), arguments);
  EXPECT_TRUE(p->waitForStarted(5000));
  return p;
}

QString DeskEndToEnd::requestLog() const { return home.filePath(QStringLiteral("requests.jsonl")); }

QString DeskEndToEnd::crashLog() const {
  return home.filePath(QStringLiteral(".local/share/HalvoSpace/desktop_crash.log"));
}

QString DeskEndToEnd::read(const QString& path) const {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QStringList DeskEndToEnd::traces(qsizetype from) const {
  const QStringList lines = read(crashLog()).mid(from).split(QLatin1Char('\n'));
  QStringList out;
  for (int i = 0; i + 1 < lines.size(); ++i)
    if (lines[i].endsWith(QStringLiteral("] root build"))) out << lines[i + 1];
  return out;
}

bool DeskEndToEnd::lastTraceStarts(const QString& prefix, qsizetype from) const {
  const QStringList t = traces(from);
  return !t.isEmpty() && t.last().startsWith(prefix);
}

std::vector<QJsonObject> DeskEndToEnd::fieldsSentTo(const QString& path) const {
  std::vector<QJsonObject> out;
  for (const QString& line : read(requestLog()).split(QLatin1Char('\n'))) {
    const QJsonObject o = QJsonDocument::fromJson(line.toUtf8()).object();
    if (o.value(QStringLiteral("path")).toString() == path)
      out.push_back(o.value(QStringLiteral("fields")).toObject());
  }
  return out;
}

int DeskEndToEnd::requestsTo(const QString& path) const {
  return static_cast<int>(fieldsSentTo(path).size());
}

std::string DeskEndToEnd::programLogs(int lines) const {
  QString out;
  QDirIterator it(home.path(), {QStringLiteral("*.log")}, QDir::Files | QDir::Hidden,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    const QStringList all = read(path).split(QLatin1Char('\n'));
    out += QStringLiteral("==== ") + QDir(home.path()).relativeFilePath(path) + QLatin1Char('\n') +
           all.mid(std::max<qsizetype>(0, all.size() - lines)).join(QLatin1Char('\n')) + QLatin1Char('\n');
  }
  return out.toStdString();
}

std::string DeskEndToEnd::processReport(QProcess* p) const {
  std::string out = "the program ";
  if (!p) {
    out += "was not started";
  } else if (p->state() != QProcess::NotRunning) {
    out += "runs (pid " + std::to_string(p->processId()) + ")";
  } else {
    out += std::string("ended: ") + (p->exitStatus() == QProcess::CrashExit ? "crashed" : "exit code ") +
           std::to_string(p->exitCode());
  }
  const QString lock = read(home.filePath(
      QStringLiteral("run/") + QString::fromUtf8(host::kSingleInstanceKey) + QStringLiteral(".lock")));
  out += "; lock: " + (lock.isEmpty() ? std::string("none") : lock.simplified().toStdString());
  const qint64 holder = lock.section(QLatin1Char('\n'), 0, 0).toLongLong();
  if (holder > 0) {
    QString stat = read(QStringLiteral("/proc/%1/stat").arg(holder));
    out += "; its process: " + (stat.isEmpty() ? std::string("gone") : stat.left(60).toStdString()) +
           " exe " + QFileInfo(QStringLiteral("/proc/%1/exe").arg(holder)).symLinkTarget().toStdString();
  }
  return out;
}

std::optional<Shown> DeskEndToEnd::window(QProcess* p) const { return windowOf(p->processId()); }

std::optional<Shown> DeskEndToEnd::waitShown(QProcess* p, QSize size, int ms) {
  std::optional<Shown> found;
  waitUntil(
      [&] {
        found = window(p);
        return found && (size.isEmpty() || found->rect.size() == size) && drawn(shot(found->rect));
      },
      ms);
  return found;
}

std::optional<Shown> DeskEndToEnd::fullWindowFromTheNoteByTheBall(QProcess* p, std::string* failure) {
  keyWith(XK_q, {XK_Control_L, XK_Alt_L});
  if (!waitShown(p, kBall, 10000)) {
    *failure = "no ball: " + describe(windowsOf(p->processId()));
    return std::nullopt;
  }
  pause(600);
  keyWith(XK_j, {XK_Control_L, XK_Alt_L});
  std::optional<Shown> full = waitShown(p, kFull, 10000);
  if (!full || full->rect.size() != kFull) {
    *failure = "no full window: " + describe(windowsOf(p->processId()));
    return std::nullopt;
  }
  return full;
}

QImage DeskEndToEnd::keep(const QImage& image, const char* name) {
  image.save(QDir(halvo::test::screenshotDir()).filePath(QString::fromLatin1(name) + QStringLiteral(".png")));
  return image;
}

void DeskEndToEnd::expireSession() {
  QNetworkAccessManager net;
  QNetworkRequest request(QUrl(baseUrl + QStringLiteral("/_standin/sessions/expire")));
  request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
  QNetworkReply* reply =
      net.post(request, QJsonDocument(QJsonObject{{QStringLiteral("moru_id"), moruId}}).toJson());
  ASSERT_TRUE(waitUntil([&] { return reply->isFinished(); }, 5000));
  EXPECT_EQ(reply->error(), QNetworkReply::NoError);
  reply->deleteLater();
}

void DeskEndToEnd::seedSignedIn(const QJsonObject& extra) {
  const QString folder = home.filePath(QStringLiteral(".config/HalvoSpace/halvo_desk"));
  ASSERT_TRUE(QDir().mkpath(folder));
  QFile f(QDir(folder).filePath(QStringLiteral("preferences.json")));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  QJsonObject prefs{{QStringLiteral("privacy_policy_agreed"), true},
                    {QStringLiteral("moru_id"), moruId},
                    {QStringLiteral("desktop_appearance_chosen"), true},
                    {QStringLiteral("desktop_jianxia_onboarding_done"), true},
                    {QStringLiteral("desktop_guide_done"), true},
                    {QStringLiteral("desktop_auto_check_update"), false}};
  for (auto it = extra.begin(); it != extra.end(); ++it) prefs.insert(it.key(), it.value());
  f.write(QJsonDocument(prefs).toJson());
}

std::optional<Shown> DeskEndToEnd::startSignedIn(const QJsonObject& extra) {
  seedSignedIn(extra);
  desk = launch();
  std::optional<Shown> w = waitShown(desk.get(), kFull);
  EXPECT_TRUE(w) << "no window";
  EXPECT_TRUE(waitUntil([&] { return lastTraceStarts(QStringLiteral("agreed=true loggedIn=true")); }, 15000));
  return w;
}

void DeskEndToEnd::signInOnGate(const Shown& w, const char* shotName) {
  std::vector<QPoint> fields;
  std::optional<QPoint> signIn;
  ASSERT_TRUE(waitUntil(
      [&] {
        const QImage image = shot(w.rect);
        signIn = mainButton(image);
        if (signIn) fields = fieldsAbove(image, *signIn);
        return signIn && fields.size() == 2;
      },
      10000));
  if (shotName) keep(shot(w.rect), shotName);
  // The account field, the password field, Return.
  click(w.rect.topLeft() + fields[1]);
  typeText(email);
  click(w.rect.topLeft() + fields[0]);
  typeText(password);
  keyWith(XK_Return, {});
}

QJsonObject DeskEndToEnd::standinPost(const QString& path, const QJsonObject& body) {
  QNetworkAccessManager net;
  QNetworkRequest request(QUrl(baseUrl + path));
  request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
  return replyObject(net.post(request, QJsonDocument(body).toJson()), path);
}

QJsonObject DeskEndToEnd::standinGet(const QString& path) {
  QNetworkAccessManager net;
  return replyObject(net.get(QNetworkRequest(QUrl(baseUrl + path))), path);
}

QString DeskEndToEnd::registerAccount(const QString& accountEmail, const QString& accountPassword) {
  standinPost(QStringLiteral("/send_register_code"), QJsonObject{{QStringLiteral("email"), accountEmail}});
  const QString code = mailedCode(accountEmail, QStringLiteral("register"));
  EXPECT_FALSE(code.isEmpty()) << "no registration code was mailed to " << accountEmail.toStdString();
  const QJsonObject reply =
      standinPost(QStringLiteral("/register"), QJsonObject{{QStringLiteral("email"), accountEmail},
                                                           {QStringLiteral("password"), accountPassword},
                                                           {QStringLiteral("nickname"), QString()},
                                                           {QStringLiteral("code"), code}});
  return reply.value(QStringLiteral("data"))
      .toObject()
      .value(QStringLiteral("moru_id"))
      .toVariant()
      .toString();
}

void DeskEndToEnd::endProgram() {
  for (QProcess* p : {desk.get(), second.get()}) {
    if (!p || p->state() == QProcess::NotRunning) continue;
    p->terminate();
    if (!p->waitForFinished(10000)) {
      p->kill();
      p->waitForFinished(5000);
    }
  }
}

std::optional<Shown> DeskEndToEnd::startFocused(const QJsonObject& extra) {
  std::optional<Shown> w = startSignedIn(extra);
  if (!w) return w;
  second = launch();
  EXPECT_TRUE(second->waitForFinished(15000));
  pause(600);
  return w;
}

void DeskEndToEnd::openModule(const QString& id) {
  keyWith(XK_k, {XK_Control_L});
  pause(300);
  typeText(id);
  pause(200);
  keyWith(XK_Return, {});
  pause(800);
}

bool DeskEndToEnd::startWindowManager() {
  windowManager = std::make_unique<halvo::test::WindowManager>();
  return windowManager->start(home.path(), environment()) &&
         waitUntil([] { return hasWindowManager(); }, 10000);
}

void DeskEndToEnd::endWindowManager() { windowManager.reset(); }

std::optional<Shown> DeskEndToEnd::waitClientShown(QProcess* p, QSize size, int ms) {
  // A window manager may take a new window in at a place of its own and move it to the place
  // the program asked for a moment later: the window counts as shown once it has stayed put,
  // drawn, for a while (clicks aimed at it then land where the test means them to).
  std::optional<Shown> found;
  QRect settledAt;
  QElapsedTimer settled;
  waitUntil(
      [&] {
        found = clientWindowOf(p->processId());
        if (!found || (!size.isEmpty() && found->rect.size() != size) || !drawn(shot(found->rect))) {
          settledAt = QRect();
          return false;
        }
        if (found->rect != settledAt) {
          settledAt = found->rect;
          settled.start();
        }
        return settled.elapsed() >= 300;
      },
      ms);
  return found;
}

QJsonObject DeskEndToEnd::storedPreferences() const {
  return QJsonDocument::fromJson(
             read(home.filePath(QStringLiteral(".config/HalvoSpace/halvo_desk/preferences.json"))).toUtf8())
      .object();
}

QString DeskEndToEnd::mailedCode(const QString& to, const QString& purpose) const {
  QString code;
  for (const QString& line : read(requestLog()).split(QLatin1Char('\n'))) {
    const QJsonObject o = QJsonDocument::fromJson(line.toUtf8()).object();
    if (o.value(QStringLiteral("event")).toString() == QLatin1String("mail") &&
        o.value(QStringLiteral("to")).toString() == to &&
        o.value(QStringLiteral("purpose")).toString() == purpose)
      code = o.value(QStringLiteral("code")).toString();
  }
  return code;
}

std::vector<QJsonObject> DeskEndToEnd::repliesTo(const QString& path) const {
  std::vector<QJsonObject> out;
  for (const QString& line : read(requestLog()).split(QLatin1Char('\n'))) {
    const QJsonObject o = QJsonDocument::fromJson(line.toUtf8()).object();
    if (o.value(QStringLiteral("path")).toString() == path)
      out.push_back(QJsonObject{{QStringLiteral("code"), o.value(QStringLiteral("code"))},
                                {QStringLiteral("message"), o.value(QStringLiteral("message"))}});
  }
  return out;
}

}  // namespace halvo::e2e
