// What the end-to-end runs share: the real halvo_desk with the real app module on a private Xvfb
// display, against the local stand-in of the service, driven by real input (XTest).
//
// DeskEndToEnd is the fixture: a private home folder, the stand-in started on a free port with its
// demo account, the program started into that home, the start-up trace of the crash log, the
// stand-in's request log, screenshots kept under the build tree. The free functions give real
// input, the windows of another process and a few pixel finders for the program's drawn buttons.
//
// This header leaves Xlib out (its macros None, Bool, Status clash with Qt's): key symbols and
// windows are plain numbers here. A test includes <X11/keysym.h> for the XK_ names it types.
#pragma once

#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QMimeData>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/window_manager.h"

namespace halvo::e2e {

using XKeySym = unsigned long;
using XWindow = unsigned long;

// Runs the event loop until `done` holds; false when `ms` passed first.
bool waitUntil(const std::function<bool()>& done, int ms);
// Runs the event loop for `ms` (for the settling of a drawn frame only, never to wait on state).
void pause(int ms);

// ---- Real input ----

void move(QPoint at);
void press(QPoint at, int button = 1);
void release(QPoint at, int button = 1);
void click(QPoint at, int button = 1);
// `sym` with `modifiers` held (XK_ names).
void keyWith(XKeySym sym, const std::vector<XKeySym>& modifiers);
// `sym` with `modifiers` held, the modifiers let go before the key, as many hands do.
void keyModifiersFirst(XKeySym sym, const std::vector<XKeySym>& modifiers);
// ASCII text as key presses, with Shift where the key's first level is another symbol.
void typeText(const QString& text);
// Any printable ASCII text (paths, punctuation): each character's keysym is its Latin-1 code.
void typeAscii(const QString& text);

// ---- Windows of another process ----

// A copied text that counts how often another program read it from the clipboard.
class ReadCountedText : public QMimeData {
public:
  ReadCountedText(const QString& text, int* reads) : reads_(reads) { setText(text); }

protected:
  QVariant retrieveData(const QString& mimeType, QMetaType type) const override {
    if (mimeType.startsWith(QLatin1String("text/plain"))) ++*reads_;
    return QMimeData::retrieveData(mimeType, type);
  }

private:
  int* reads_;
};

struct Shown {
  XWindow window = 0;
  QRect rect;
};
// The largest viewable top-level window of the process.
std::optional<Shown> windowOf(qint64 pid);
// Every viewable top-level window of the process, top of the stack last.
std::vector<Shown> windowsOf(qint64 pid);
// Whether a window manager runs on the display (the private Xvfb has none: window moves that
// the manager carries out, such as a system move, do not happen there).
bool hasWindowManager();
// Gives the window the keyboard focus, as a window manager does when the user clicks into it
// (there is none on the private display).
void focusWindow(XWindow w);
// Announces the window as the active one (the root's _NET_ACTIVE_WINDOW), as a window manager
// does when the user brings it to the front.
void announceActiveWindow(XWindow w);
// A close request as a window manager sends it when the user closes the window.
void requestClose(XWindow w);
// Sets the desktop's work area (the root window's _NET_WORKAREA, as a desktop's panel leaves it),
// which programs started afterwards read as their screen's available area; an empty one removes
// it (the whole screen is the work area again).
void setWorkArea(const QRect& area);
// Like windowsOf, but also finds windows that a window manager took into its frames: the
// rectangle is the program's own window (without the frame), in screen coordinates.
std::vector<Shown> clientWindowsOf(qint64 pid);
std::optional<Shown> clientWindowOf(qint64 pid);
// The window's title (_NET_WM_NAME, UTF-8; empty when it has none).
QString windowTitle(XWindow w);
// " WxH+X+Y" for each window (" none" for none), for a failure message.
std::string describe(const std::vector<Shown>& windows);

// What another client sees of one window, change by change in the X server's order: its place
// and size (every configure), whether it is mapped, and its bounding shape (every change).
struct WindowState {
  QRect geometry;  // in its parent's coordinates: the root's, where no window manager runs
  bool mapped = true;
  bool shaped = false;
  QRect shapeExtents;  // in the window's own coordinates
  // The part of the window that shows: empty when unmapped or shaped to nothing inside it.
  QRect shown() const;
};
std::string describe(const WindowState& state);

// Records a window's states on a connection of its own, so that nothing the test's own
// connection does (grabs, screenshots) reorders or drops what the server reported.
class WindowStateRecorder {
public:
  explicit WindowStateRecorder(XWindow w);
  ~WindowStateRecorder();
  WindowStateRecorder(const WindowStateRecorder&) = delete;
  WindowStateRecorder& operator=(const WindowStateRecorder&) = delete;
  // Every state so far, the one found when recording began first.
  const std::vector<WindowState>& states();
  void clear();

private:
  struct Connection;
  std::unique_ptr<Connection> x_;
  std::vector<WindowState> states_;
};

// ---- The program's processor time ----

// The processor time the program's window thread (its main thread) has used, in clock ticks: its
// own time, whatever the machine's load.
qint64 windowThreadTicks(qint64 pid);

// ---- Pixels ----

QImage shot(const QRect& r);
// Drawn content: many colours, not one flat fill.
bool drawn(const QImage& image);
// The share of pixels (0..1) that differ clearly between two pictures of the same size.
double changedShare(const QImage& a, const QImage& b);
bool near(QRgb p, QRgb want, int tolerance = 10);
// The centre of the widest band of rows that are mostly in colours `in` takes (at least 120 such
// pixels a row, at least 12 rows).
std::optional<QPoint> widestBand(const QImage& image, const std::function<bool(QRgb)>& in);
// The page's filled main button: the only large filled area in the theme colour on the consent
// page and the gate.
std::optional<QPoint> mainButton(const QImage& image);
// A glowing button of the letter pages: a gradient of the letters' gold.
std::optional<QPoint> glowButton(const QImage& image);
// The centres of the white cards crossing the column `x`, top to bottom (runs of at least 40 rows).
std::vector<QPoint> whiteCards(const QImage& image, int x);
// The centre of the reddish pixels: the letter page's pouch and its wax seal.
std::optional<QPoint> redSeal(const QImage& image);
// The fields above the gate's main button, nearest first: runs of rows in the fields' fill.
std::vector<QPoint> fieldsAbove(const QImage& image, QPoint button);

// The full window and the note window of the compact shell.
inline const QSize kFull(1280, 840);
inline const QSize kNote(400, 560);
// The floating ball's window.
inline const QSize kBall(72, 72);

class DeskEndToEnd : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  QProcessEnvironment environment() const;
  void startStandin();
  // Starts halvo_desk in the private home.
  std::unique_ptr<QProcess> launch();
  // Starts halvo_desk in the private home with entry arguments ("--mobile": the app module's
  // mobile branch).
  std::unique_ptr<QProcess> launch(const QStringList& arguments);

  QString requestLog() const;
  QString crashLog() const;
  QString read(const QString& path) const;
  // The root's trace lines written since `from` (a length of the crash log).
  QStringList traces(qsizetype from = 0) const;
  bool lastTraceStarts(const QString& prefix, qsizetype from = 0) const;
  // The requests to `path` the stand-in logged, and their fields (body or query, secrets masked).
  int requestsTo(const QString& path) const;
  std::vector<QJsonObject> fieldsSentTo(const QString& path) const;

  // The last lines of every log the program wrote under the private home (start-up trace,
  // capture log, ...), for a failure message.
  std::string programLogs(int lines = 40) const;
  // Whether `p` runs or how it ended, and the single-instance lock in the private runtime folder
  // with the state of the process it names, for a failure message.
  std::string processReport(QProcess* p) const;

  std::optional<Shown> window(QProcess* p) const;
  // Waits for the process's window at `size` (any size when empty) that shows drawn content.
  std::optional<Shown> waitShown(QProcess* p, QSize size = {}, int ms = 20000);
  // From the note: Ctrl+Alt+Q to the ball, then Ctrl+Alt+J from it. The full window as it shows,
  // or nothing when the ball or the full window did not show (`failure` then says which, with the
  // process's windows).
  std::optional<Shown> fullWindowFromTheNoteByTheBall(QProcess* p, std::string* failure);
  // Saves the image as <name>.png in the build tree's screenshots folder.
  QImage keep(const QImage& image, const char* name);

  void expireSession();
  // A user who agreed, signed in and saw the first-run steps before: the next start shows the
  // shell at once. `extra` adds (or overrides) preference keys.
  void seedSignedIn(const QJsonObject& extra = {});
  // Seeds a signed-in user, starts the program and waits for its signed-in full window.
  std::optional<Shown> startSignedIn(const QJsonObject& extra = {});
  // On the gate: waits for its fields and main button (keeping a screenshot as `shotName` when
  // given), fills the account and password fields with the demo account, then Return.
  void signInOnGate(const Shown& w, const char* shotName = nullptr);
  QJsonObject standinPost(const QString& path, const QJsonObject& body);
  QJsonObject standinGet(const QString& path);
  // Registers a further account on the stand-in (the e-mail code read from its outbox, the
  // request log) and answers its user number; empty when the stand-in refused.
  QString registerAccount(const QString& accountEmail, const QString& accountPassword);
  // Ends the running program (as the system does at sign-out or shutdown) and waits for it.
  void endProgram();
  // The signed-in full window with the keyboard focus: a second start brings it to the front
  // (there is no window manager here to give it the focus on a click).
  std::optional<Shown> startFocused(const QJsonObject& extra = {});
  // Opens a module of the full window with the quick switcher: Ctrl+K, the module's id, Return.
  void openModule(const QString& id);
  // The newest code the stand-in mailed to `to` for `purpose` ("register", "reset",
  // "change_email"), read from its request log; empty when none was mailed.
  QString mailedCode(const QString& to, const QString& purpose) const;
  // The replies the stand-in logged for `path`, in order: each with its "code" and "message".
  std::vector<QJsonObject> repliesTo(const QString& path) const;

  // A small window manager (openbox, no key bindings, no edge resistance) on the private
  // display, for the moves and focus only a manager gives; ended by TearDown. Windows it takes
  // into its frames are found by clientWindowOf / waitClientShown, not by window / waitShown.
  bool startWindowManager();
  void endWindowManager();
  // waitShown for a display where a window manager may run; the window has also stayed at one
  // place for a moment (the manager may take it in elsewhere and move it on).
  std::optional<Shown> waitClientShown(QProcess* p, QSize size = {}, int ms = 20000);
  // The program's stored preferences (the private home's preferences.json).
  QJsonObject storedPreferences() const;

  QTemporaryDir home;
  std::unique_ptr<QProcess> standin, desk, second;
  std::unique_ptr<halvo::test::WindowManager> windowManager;
  QString baseUrl, email, password, moruId;
};

}  // namespace halvo::e2e
