// The program as a user meets it: the real halvo_desk with the real app module on a private Xvfb
// display, against the local stand-in of the service, driven by real input (XTest): first start →
// consent → sign-in with the stand-in's demo account → shell; Ctrl+Alt+Q turns it into the note
// window; a second start wakes the first (full window again); closing the note window quits;
// the next start is signed in at once; after the service ended the session, the next start
// returns to the sign-in gate. What the root shows is read from the start-up trace of the crash
// log; each step is kept as a screenshot under the build tree and checked for drawn content.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <functional>
#include <optional>

#include "support/screenshot.h"

#include <gtest/gtest.h>

// Xlib's macros (None, Bool, Status) last, after every C++ header that could meet them.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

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

Display* display() { return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->display(); }

// ---- Real input ----

void move(QPoint at) {
  XTestFakeMotionEvent(display(), -1, at.x(), at.y(), 0);
  XFlush(display());
}

void click(QPoint at) {
  move(at);
  pause(60);
  XTestFakeButtonEvent(display(), 1, True, 0);
  XTestFakeButtonEvent(display(), 1, False, 0);
  XFlush(display());
  pause(120);
}

void keyWith(KeySym sym, const std::vector<KeySym>& modifiers) {
  for (KeySym m : modifiers) XTestFakeKeyEvent(display(), XKeysymToKeycode(display(), m), True, 0);
  const KeyCode code = XKeysymToKeycode(display(), sym);
  XTestFakeKeyEvent(display(), code, True, 0);
  XTestFakeKeyEvent(display(), code, False, 0);
  for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it)
    XTestFakeKeyEvent(display(), XKeysymToKeycode(display(), *it), False, 0);
  XFlush(display());
  pause(30);
}

// ASCII text as key presses, with Shift where the key's first level is another symbol.
void typeText(const QString& text) {
  for (const QChar c : text) {
    const KeySym sym = c == QLatin1Char('@')   ? XK_at
                       : c == QLatin1Char('.') ? XK_period
                       : c == QLatin1Char(' ') ? XK_space
                                               : XStringToKeysym(QString(c).toLatin1().constData());
    ASSERT_NE(sym, static_cast<KeySym>(NoSymbol)) << QString(c).toStdString();
    const KeyCode code = XKeysymToKeycode(display(), sym);
    const bool shifted = XkbKeycodeToKeysym(display(), code, 0, 0) != sym;
    keyWith(sym, shifted ? std::vector<KeySym>{XK_Shift_L} : std::vector<KeySym>{});
  }
}

// ---- Windows of another process ----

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

struct Shown {
  Window window = 0;
  QRect rect;
};

// The largest viewable top-level window of the process.
std::optional<Shown> windowOf(qint64 pid) {
  Window root = DefaultRootWindow(display()), parent = 0, *children = nullptr;
  unsigned int n = 0;
  if (!XQueryTree(display(), root, &root, &parent, &children, &n)) return std::nullopt;
  std::optional<Shown> best;
  for (unsigned int i = 0; i < n; ++i) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(display(), children[i], &a) || a.map_state != IsViewable) continue;
    if (pidOf(children[i]) != pid) continue;
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display(), children[i], root, 0, 0, &x, &y, &child);
    const QRect r(x, y, a.width, a.height);
    if (!best || r.width() * r.height() > best->rect.width() * best->rect.height())
      best = Shown{children[i], r};
  }
  if (children) XFree(children);
  return best;
}

// A close request as a window manager sends it when the user closes the window.
void requestClose(Window w) {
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

// ---- Pixels ----

QImage shot(const QRect& r) {
  return QGuiApplication::primaryScreen()->grabWindow(0, r.x(), r.y(), r.width(), r.height()).toImage();
}

// Drawn content: many colours, not one flat fill.
bool drawn(const QImage& image) {
  QSet<QRgb> colours;
  for (int y = 0; y < image.height(); y += 3)
    for (int x = 0; x < image.width(); x += 3) colours.insert(image.pixel(x, y));
  return colours.size() >= 24;
}

bool near(QRgb p, QRgb want, int tolerance = 10) {
  return std::abs(qRed(p) - qRed(want)) <= tolerance && std::abs(qGreen(p) - qGreen(want)) <= tolerance &&
         std::abs(qBlue(p) - qBlue(want)) <= tolerance;
}

// The centre of the widest band of rows that are mostly in colours `in` takes (at least 120
// such pixels a row, at least 12 rows).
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

// The page's filled main button: the only large filled area in the theme colour on the consent
// page and the gate.
std::optional<QPoint> mainButton(const QImage& image) {
  return widestBand(image, [](QRgb p) { return near(p, qRgb(0xD9, 0xA4, 0x41)); });
}

// A glowing button of the letter pages: a gradient of the letters' gold.
std::optional<QPoint> glowButton(const QImage& image) {
  return widestBand(image, [](QRgb p) {
    const QColor c = QColor::fromRgb(p);
    return c.hsvHue() >= 25 && c.hsvHue() <= 45 && c.hsvSaturation() >= 90 && c.value() >= 120 &&
           c.value() <= 215;
  });
}

// The centres of the white cards crossing the column `x`, top to bottom (runs of at least 40 rows).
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

// The centre of the reddish pixels: the letter page's pouch and its wax seal.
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

// The fields above the gate's main button, nearest first: runs of rows in the fields' fill.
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

class DesktopEndToEnd : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(home.isValid());
    for (const char* sub : {".config", ".local/share", "run", "cache"})
      QDir(home.path()).mkpath(QString::fromLatin1(sub));
    QFile::setPermissions(home.filePath(QStringLiteral("run")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    startStandin();
  }
  void TearDown() override {
    for (QProcess* p : {desk.get(), second.get(), standin.get()}) {
      if (!p || p->state() == QProcess::NotRunning) continue;
      p->terminate();
      if (!p->waitForFinished(5000)) {
        p->kill();
        p->waitForFinished(5000);
      }
    }
  }

  QProcessEnvironment environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local/share")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("run")));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.insert(QStringLiteral("HALVO_API_BASE"), baseUrl);
    return env;
  }

  void startStandin() {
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
        QRegularExpression(QStringLiteral("demo account (\\S+) / (\\S+) \\(user number (\\d+)\\)"))
            .match(out);
    email = account.captured(1);
    password = account.captured(2);
    moruId = account.captured(3);
    ASSERT_FALSE(baseUrl.isEmpty());
    ASSERT_FALSE(email.isEmpty());
  }

  std::unique_ptr<QProcess> launch() {
    auto p = std::make_unique<QProcess>();
    p->setProcessEnvironment(environment());
    p->setWorkingDirectory(home.path());
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->setStandardOutputFile(QProcess::nullDevice());
    p->start(QStringLiteral(HALVO_DESK_PATH), {});
    EXPECT_TRUE(p->waitForStarted(5000));
    return p;
  }

  QString requestLog() const { return home.filePath(QStringLiteral("requests.jsonl")); }
  QString crashLog() const {
    return home.filePath(QStringLiteral(".local/share/HalvoSpace/desktop_crash.log"));
  }
  QString read(const QString& path) const {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }
  // The root's trace lines written since `from` (a length of the crash log).
  QStringList traces(qsizetype from = 0) const {
    const QStringList lines = read(crashLog()).mid(from).split(QLatin1Char('\n'));
    QStringList out;
    for (int i = 0; i + 1 < lines.size(); ++i)
      if (lines[i].endsWith(QStringLiteral("] root build"))) out << lines[i + 1];
    return out;
  }
  bool lastTraceStarts(const QString& prefix, qsizetype from = 0) const {
    const QStringList t = traces(from);
    return !t.isEmpty() && t.last().startsWith(prefix);
  }
  int requestsTo(const QString& path) const {
    int n = 0;
    for (const QString& line : read(requestLog()).split(QLatin1Char('\n'))) {
      const QJsonObject o = QJsonDocument::fromJson(line.toUtf8()).object();
      n += o.value(QStringLiteral("path")).toString() == path;
    }
    return n;
  }

  std::optional<Shown> window(QProcess* p) const { return windowOf(p->processId()); }
  // Waits for the process's window at `size` (any size when empty) that shows drawn content.
  std::optional<Shown> waitShown(QProcess* p, QSize size = {}, int ms = 20000) {
    std::optional<Shown> found;
    waitUntil(
        [&] {
          found = window(p);
          return found && (size.isEmpty() || found->rect.size() == size) && drawn(shot(found->rect));
        },
        ms);
    return found;
  }
  QImage keep(const QImage& image, const char* name) {
    image.save(
        QDir(halvo::test::screenshotDir()).filePath(QString::fromLatin1(name) + QStringLiteral(".png")));
    return image;
  }
  void expireSession() {
    QNetworkAccessManager net;
    QNetworkRequest request(QUrl(baseUrl + QStringLiteral("/_standin/sessions/expire")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkReply* reply =
        net.post(request, QJsonDocument(QJsonObject{{QStringLiteral("moru_id"), moruId}}).toJson());
    ASSERT_TRUE(waitUntil([&] { return reply->isFinished(); }, 5000));
    EXPECT_EQ(reply->error(), QNetworkReply::NoError);
    reply->deleteLater();
  }

  // A user who agreed, signed in and saw the first-run steps before: the next start shows the
  // shell at once.
  void seedSignedIn() {
    const QString folder = home.filePath(QStringLiteral(".config/HalvoSpace/halvo_desk"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile f(QDir(folder).filePath(QStringLiteral("preferences.json")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QJsonDocument(QJsonObject{{QStringLiteral("privacy_policy_agreed"), true},
                                      {QStringLiteral("moru_id"), moruId},
                                      {QStringLiteral("desktop_appearance_chosen"), true},
                                      {QStringLiteral("desktop_jianxia_onboarding_done"), true},
                                      {QStringLiteral("desktop_guide_done"), true},
                                      {QStringLiteral("desktop_auto_check_update"), false}})
                .toJson());
  }
  QJsonObject standinPost(const QString& path, const QJsonObject& body) {
    QNetworkAccessManager net;
    QNetworkRequest request(QUrl(baseUrl + path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkReply* reply = net.post(request, QJsonDocument(body).toJson());
    EXPECT_TRUE(waitUntil([&] { return reply->isFinished(); }, 5000));
    EXPECT_EQ(reply->error(), QNetworkReply::NoError) << path.toStdString();
    const QJsonObject out = QJsonDocument::fromJson(reply->readAll()).object();
    reply->deleteLater();
    return out;
  }

  QTemporaryDir home;
  std::unique_ptr<QProcess> standin, desk, second;
  QString baseUrl, email, password, moruId;
};

const QSize kFull(1280, 840);
const QSize kNote(400, 560);

TEST_F(DesktopEndToEnd, FirstStartConsentSignInShellWakeRestartAndSessionEnd) {
  // First start: the consent page.
  desk = launch();
  std::optional<Shown> w = waitShown(desk.get(), kFull);
  ASSERT_TRUE(w) << "no window";
  ASSERT_TRUE(
      waitUntil([&] { return lastTraceStarts(QStringLiteral("agreed=false loggedIn=false")); }, 10000));
  std::optional<QPoint> agree;
  ASSERT_TRUE(waitUntil([&] { return (agree = mainButton(shot(w->rect))).has_value(); }, 10000));
  EXPECT_TRUE(drawn(keep(shot(w->rect), "e2e_1_consent")));

  // Agree: the sign-in gate.
  click(w->rect.topLeft() + *agree);
  ASSERT_TRUE(
      waitUntil([&] { return lastTraceStarts(QStringLiteral("agreed=true loggedIn=false")); }, 10000));
  std::vector<QPoint> fields;
  std::optional<QPoint> signIn;
  ASSERT_TRUE(waitUntil(
      [&] {
        const QImage image = shot(w->rect);
        signIn = mainButton(image);
        if (signIn) fields = fieldsAbove(image, *signIn);
        return signIn && fields.size() == 2;
      },
      10000));
  keep(shot(w->rect), "e2e_2_gate");

  // Sign in with the stand-in's account: account field, password field, Return.
  click(w->rect.topLeft() + fields[1]);
  typeText(email);
  click(w->rect.topLeft() + fields[0]);
  typeText(password);
  keyWith(XK_Return, {});
  ASSERT_TRUE(waitUntil([&] { return lastTraceStarts(QStringLiteral("agreed=true loggedIn=true")); }, 15000))
      << traces().join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(requestsTo(QStringLiteral("/login")), 1);
  pause(400);
  EXPECT_TRUE(drawn(keep(shot(w->rect), "e2e_3_shell")));

  // Ctrl+Alt+Q: the note window.
  keyWith(XK_q, {XK_Control_L, XK_Alt_L});
  w = waitShown(desk.get(), kNote, 10000);
  ASSERT_TRUE(w && w->rect.size() == kNote) << "no note window";
  keep(shot(w->rect), "e2e_4_note");

  // A second start wakes the first, which comes back as the full window, and ends itself.
  second = launch();
  ASSERT_TRUE(second->waitForFinished(15000));
  EXPECT_EQ(second->exitCode(), 0);
  w = waitShown(desk.get(), kFull, 10000);
  ASSERT_TRUE(w && w->rect.size() == kFull) << "the first program did not wake";
  keep(shot(w->rect), "e2e_5_woken");

  // Back to the note window, whose close request quits the program.
  keyWith(XK_q, {XK_Control_L, XK_Alt_L});
  w = waitShown(desk.get(), kNote, 10000);
  ASSERT_TRUE(w && w->rect.size() == kNote);
  requestClose(w->window);
  ASSERT_TRUE(desk->waitForFinished(15000)) << "the program did not quit";
  EXPECT_EQ(desk->exitCode(), 0);

  // The next start is signed in at once: no consent, no gate, no new sign-in.
  qsizetype mark = read(crashLog()).size();
  desk = launch();
  w = waitShown(desk.get(), kFull);
  ASSERT_TRUE(w);
  ASSERT_TRUE(waitUntil([&] { return !traces(mark).isEmpty(); }, 10000));
  EXPECT_TRUE(traces(mark).first().startsWith(QStringLiteral("agreed=true loggedIn=true")))
      << traces(mark).join(QLatin1Char('\n')).toStdString();
  pause(400);
  EXPECT_TRUE(drawn(keep(shot(w->rect), "e2e_6_restarted")));
  EXPECT_EQ(requestsTo(QStringLiteral("/login")), 1);
  keyWith(XK_q, {XK_Control_L, XK_Alt_L});
  w = waitShown(desk.get(), kNote, 10000);
  ASSERT_TRUE(w && w->rect.size() == kNote);
  requestClose(w->window);
  ASSERT_TRUE(desk->waitForFinished(15000));

  // The service ends the session: the next start finds it expired and returns to the gate.
  expireSession();
  mark = read(crashLog()).size();
  desk = launch();
  w = waitShown(desk.get(), kFull);
  ASSERT_TRUE(w);
  ASSERT_TRUE(
      waitUntil([&] { return lastTraceStarts(QStringLiteral("agreed=true loggedIn=false"), mark); }, 15000))
      << traces(mark).join(QLatin1Char('\n')).toStdString();
  // (The first-run appearance picker that the shell scheduled may lie over the gate by now.)
  pause(400);
  EXPECT_TRUE(drawn(keep(shot(w->rect), "e2e_7_gate_again")));
}

TEST_F(DesktopEndToEnd, AskForALetterWithCtrlAltJ) {
  seedSignedIn();
  desk = launch();
  std::optional<Shown> w = waitShown(desk.get(), kFull);
  ASSERT_TRUE(w) << "no window";
  ASSERT_TRUE(waitUntil([&] { return lastTraceStarts(QStringLiteral("agreed=true loggedIn=true")); }, 15000));
  // The stand-in asks one clarifying question and keeps the letter unwritten until told.
  standinPost(
      QStringLiteral("/_standin/tipcase/script"),
      QJsonObject{{QStringLiteral("polls_until_ready"), 1000},
                  {QStringLiteral("questions"),
                   QJsonArray{QJsonObject{{QStringLiteral("question"), QStringLiteral("Since when?")}}}}});
  pause(600);

  // Ctrl+Alt+J: the letter page in the window's content (right of the side navigation).
  keyWith(XK_j, {XK_Control_L, XK_Alt_L});
  const QRect content = w->rect.adjusted(220, 0, 0, 0);
  std::optional<QPoint> pouch;
  ASSERT_TRUE(waitUntil([&] { return (pouch = redSeal(shot(content))).has_value(); }, 15000))
      << "no letter page";
  ASSERT_TRUE(waitUntil([&] { return requestsTo(QStringLiteral("/life_system/tipcase/list")) > 0; }, 10000));
  keep(shot(w->rect), "e2e_letter_1_page");

  // The pouch opens the ask card; the question goes into its field, above its button.
  click(content.topLeft() + *pouch);
  std::optional<QPoint> button;
  std::vector<QPoint> field;
  auto findCard = [&] {
    const QImage image = shot(content);
    button = glowButton(image);
    if (button) field = fieldsAbove(image, *button);
    return button && !field.empty();
  };
  ASSERT_TRUE(waitUntil(findCard, 10000)) << "no ask card";
  click(content.topLeft() + field[0]);
  typeText(QStringLiteral("How do I stop putting things off"));
  keep(shot(w->rect), "e2e_letter_2_ask");
  click(content.topLeft() + *button);
  ASSERT_TRUE(waitUntil([&] { return requestsTo(QStringLiteral("/life_system/tipcase/ask")) == 1; }, 10000));

  // Its clarifying question: an answer, then "交给笺匣".
  const QPoint askButton = *button;
  ASSERT_TRUE(waitUntil([&] { return findCard() && *button != askButton; }, 10000)) << "no question card";
  click(content.topLeft() + field[0]);
  typeText(QStringLiteral("Since the spring"));
  keep(shot(w->rect), "e2e_letter_3_question");
  click(content.topLeft() + *button);
  ASSERT_TRUE(
      waitUntil([&] { return requestsTo(QStringLiteral("/life_system/tipcase/answer")) == 1; }, 10000));

  // The waiting view while the letter is written: the page polls its detail.
  ASSERT_TRUE(
      waitUntil([&] { return requestsTo(QStringLiteral("/life_system/tipcase/detail")) >= 1; }, 15000));
  EXPECT_TRUE(drawn(keep(shot(w->rect), "e2e_letter_4_waiting")));

  // The stand-in writes it at the next poll; the page lists it and opens it from its card.
  standinPost(QStringLiteral("/_standin/tipcase/advance"), {});
  const int lists = requestsTo(QStringLiteral("/life_system/tipcase/list"));
  ASSERT_TRUE(
      waitUntil([&] { return requestsTo(QStringLiteral("/life_system/tipcase/list")) > lists; }, 15000))
      << "the written letter was not listed";
  std::vector<QPoint> cards;
  // The hero, the note that it is written, and the letter's own card below them.
  ASSERT_TRUE(waitUntil([&] { return (cards = whiteCards(shot(content), 460)).size() >= 3; }, 10000));
  keep(shot(w->rect), "e2e_letter_5_written");
  click(content.topLeft() + cards.back());

  // The reading page: it reads the letter, which the stand-in then counts as opened.
  auto opened = [&] {
    const QJsonObject reply =
        standinPost(QStringLiteral("/life_system/tipcase/list"),
                    QJsonObject{{QStringLiteral("moru_id"), moruId},
                                {QStringLiteral("status"), QStringLiteral("completed")}});
    return reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("records")).toArray().size() ==
           1;
  };
  ASSERT_TRUE(waitUntil(opened, 15000)) << "the letter was not read";
  pause(800);
  EXPECT_TRUE(drawn(keep(shot(w->rect), "e2e_letter_6_reading")));
}

}  // namespace
