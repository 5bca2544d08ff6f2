#include "host/linux/linux_host_window.h"

#include <QApplication>
#include <QBackingStore>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDynamicPropertyChangeEvent>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include "host/linux/colour_key_mask.h"
#include "host/linux/host_notice.h"
#include "host/linux/linux_clipboard.h"
#include "host/linux/linux_tray.h"
#include "host/linux/program_icon.h"
#include "host/linux/x11_context_watch.h"
#include "host/linux/x11_frame_presenter.h"
#include "host/linux/x11_hotkeys.h"
#include "host/linux/xdg_autostart.h"
// X11 headers last: their macros (None, Bool, ...) would break Qt's.
#include "host/linux/x11_connection.h"

#include <sys/mman.h>

#include <algorithm>

namespace halvo::host {

namespace {
// A user's move or resize has no "loop ended" message on X11: the bounds count as final once
// the window has been still this long.
constexpr int kBoundsSettleMs = 300;
// The product's name, as the Windows program's files carry it.
constexpr const char* kProgramTitle = "禾沃笺匣";
// Where the window is placed, re-created, resized and asked to close, at debug level (off unless
// QT_LOGGING_RULES turns "halvo.host.window.debug" on): what the window manager did to it and
// what the program asked for tell apart.
Q_LOGGING_CATEGORY(lcHostWindow, "halvo.host.window", QtInfoMsg)
// A shape that covers none of the window: nothing of it shows. (An empty region would lift the
// shape, and the whole rectangle would show.)
const QRegion kNoShape(-1, -1, 1, 1);
// Posted after a held window's placement, behind the paint pass that placement asked for.
const QEvent::Type kShapeHoldRelease = static_cast<QEvent::Type>(QEvent::registerEventType());

// The _NET_FRAME_EXTENTS atom, which tells a property change that announces a window's frame.
// Asked for without waiting when the first window is made and its answer taken when a property
// change first needs it: by then the answer is in. Taken at that change, the property changes
// of the window's own show (its title, its state), handled before its first frame, waited for
// the X server.
class FrameExtentsAtom {
public:
  void ask() {
    if (asked_) return;
    const X11Connection x = x11Connection();
    if (!x.connection) return;
    asked_ = true;
    static constexpr char kName[] = "_NET_FRAME_EXTENTS";
    cookie_ = xcb_intern_atom(x.connection, 0, sizeof kName - 1, kName);
    xcb_flush(x.connection);
  }
  xcb_atom_t atom() {
    if (!taken_) {
      ask();
      const X11Connection x = x11Connection();
      if (!asked_ || !x.connection) return 0;
      taken_ = true;
      xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(x.connection, cookie_, nullptr);
      atom_ = reply ? reply->atom : 0;
      free(reply);
    }
    return atom_;
  }

private:
  bool asked_ = false;
  bool taken_ = false;
  xcb_intern_atom_cookie_t cookie_{};
  xcb_atom_t atom_ = 0;
};
FrameExtentsAtom& frameExtentsAtom() {
  static FrameExtentsAtom atom;
  return atom;
}
}  // namespace

LinuxHostWindow::LinuxHostWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  clock_.start();
  // The first frame, before the view has painted, is the page's colour: the toolkit's own
  // background (a grey) would flash for as long as the view takes to draw. Its own fill, not
  // the palette's, which the view would inherit.
  const bool darkSystem = QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
  fill_ = QColor::fromRgb(darkSystem ? kDefaultPageRgbDark : kDefaultPageRgb);
  setAttribute(Qt::WA_OpaquePaintEvent);
  // The taskbar and the window list name the program by its title; an empty one shows the
  // executable's file name instead.
  setWindowTitle(QString::fromUtf8(kProgramTitle));
  // The window manager's title bar, the taskbar and the window switcher show the program's
  // icon (_NET_WM_ICON), the same pictures the tray shows.
  setWindowIcon(programWindowIcon());
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  holdLimit_.setSingleShot(true);
  connect(&holdLimit_, &QTimer::timeout, this, &LinuxHostWindow::releasePaints);
  boundsSettle_.setSingleShot(true);
  boundsSettle_.setInterval(kBoundsSettleMs);
  connect(&boundsSettle_, &QTimer::timeout, this, &LinuxHostWindow::boundsSettled);
  shapeHoldLimit_.setSingleShot(true);
  shapeHoldLimit_.setInterval(kShapeHoldLimitMs);
  connect(&shapeHoldLimit_, &QTimer::timeout, this, &LinuxHostWindow::releaseShapeHold);
  mapCheck_.setSingleShot(true);
  connect(&mapCheck_, &QTimer::timeout, this, &LinuxHostWindow::checkMapped);
  frameExtentsAtom().ask();
  // Until the first mode the window is the plain framed window the entry makes.
  place(toQt(initialWindowRect(windowScale())));
}

LinuxHostWindow::~LinuxHostWindow() { waitForPictureIn(); }

int LinuxHostWindow::framesShown() const { return frames_ ? frames_->shown() : 0; }
int LinuxHostWindow::frameUploads() const { return frames_ ? frames_->uploads() : 0; }
bool LinuxHostWindow::framesShowing() const { return frames_ && frames_->showing(); }

void LinuxHostWindow::setContent(QWidget* content) {
  if (content_) layout()->removeWidget(content_);
  content_ = content;
  if (!content) return;
  // The view is drawn through this window, never as a native child window of its own: Qt's X11
  // backend makes this window's X window anew when the stays-on-top flag changes (every trip to
  // the ball, the note or the capture panel), and the X server destroys the child windows of
  // the old one with it; Qt would go on drawing the view into a window that is gone. A view
  // handed over still unembedded gives up its native window here (the engine's embedding does
  // the same).
  if (content->parentWidget() != this) content->setAttribute(Qt::WA_NativeWindow, false);
  content->setParent(this);
  layout()->addWidget(content);
  content->show();
  watchPaints(content);
}

// --- The first page ---------------------------------------------------------------------------

void LinuxHostWindow::holdPaintsUntilFirstPage(int limitMs) {
  // Each picture the program sends before the page costs the start a paint and a flush of the
  // whole window (on the first expose, on the pointer entering it, on its activation), all
  // before the app can build its page.
  if (holding_ || destroyed_) return;
  holding_ = true;
  setUpdatesEnabled(false);
  applyServerBackground();
  holdLimit_.start(limitMs);
  holdPointer(true);
}

void LinuxHostWindow::firstPageOut() {
  holdPointer(false);
  emit firstPagePainted();
}

void LinuxHostWindow::holdPointer(bool hold) {
  // The entry is taken from the toolkit's window before its widgets see it: the window itself
  // still knows where the pointer is (its enter and leave events were handled), and nothing is
  // asked of the X server when it is let in.
  if (pointerWindow_) pointerWindow_->removeEventFilter(this);
  pointerWindow_ = nullptr;
  pointerHeld_ = hold;
  if (hold) {
    pointerWindow_ = windowHandle();
    if (pointerWindow_) pointerWindow_->installEventFilter(this);
    return;
  }
  if (!heldPointer_) return;
  const QPointF at = *heldPointer_;
  heldPointer_.reset();
  QWindow* handle = windowHandle();
  if (!handle || !isVisible() || destroyed_) return;
  // As the X server's own entry is delivered: the widget under the pointer and its parents get
  // their enter events, and its cursor goes on the window.
  QEnterEvent enter(at, at, heldPointerGlobal_);
  QCoreApplication::sendEvent(handle, &enter);
}

bool LinuxHostWindow::filterPointer(QEvent* event) {
  switch (event->type()) {
    case QEvent::Enter: {
      const auto* enter = static_cast<const QEnterEvent*>(event);
      heldPointer_ = enter->position();
      heldPointerGlobal_ = enter->globalPosition();
      return true;
    }
    case QEvent::Leave:
      if (!heldPointer_) return false;
      heldPointer_.reset();
      return true;
    case QEvent::MouseMove: {
      // Moves without a button only follow the pointer: no widget under it has been entered.
      const auto* move = static_cast<const QMouseEvent*>(event);
      if (!heldPointer_ || move->buttons() != Qt::NoButton) return false;
      heldPointer_ = move->position();
      heldPointerGlobal_ = move->globalPosition();
      return true;
    }
    default:
      return false;
  }
}

void LinuxHostWindow::releasePaints() {
  if (!holding_) return;
  waitForPictureIn();
  holding_ = false;
  holdLimit_.stop();
  applyServerBackground();
  setUpdatesEnabled(true);
}

void LinuxHostWindow::applyServerBackground() {
  if (!testAttribute(Qt::WA_WState_Created)) return;
  const X11Connection x = x11Connection();
  if (!x.connection) return;
  const auto window = static_cast<xcb_window_t>(winId());
  if (holding_ && !style_.colourKey) {
    // A window with an alpha channel takes the alpha in the pixel too.
    const QWindow* handle = windowHandle();
    const bool alpha = handle && handle->format().hasAlpha();
    const uint32_t pixel = (alpha ? 0xFF000000u : 0u) | (fill_.rgb() & 0xFFFFFFu);
    xcb_change_window_attributes(x.connection, window, XCB_CW_BACK_PIXEL, &pixel);
    // What is on the screen already takes the new colour too.
    xcb_clear_area(x.connection, 0, window, 0, 0, 0, 0);
  } else {
    const uint32_t none = XCB_BACK_PIXMAP_NONE;
    xcb_change_window_attributes(x.connection, window, XCB_CW_BACK_PIXMAP, &none);
  }
  xcb_flush(x.connection);
}

// --- Geometry ------------------------------------------------------------------------------

double LinuxHostWindow::windowScale() const {
  double ratio = devicePixelRatioF();
  return ratio > 0 ? ratio : 1.0;
}

QRect LinuxHostWindow::toQt(const Rect& r) const {
  double s = windowScale();
  return QRect(qRound(r.left / s), qRound(r.top / s), qRound(r.width() / s), qRound(r.height() / s));
}

Rect LinuxHostWindow::fromQt(const QRect& r) const {
  double s = windowScale();
  int left = qRound(r.x() * s), top = qRound(r.y() * s);
  return {left, top, left + qRound(r.width() * s), top + qRound(r.height() * s)};
}

std::optional<Rect> LinuxHostWindow::workArea() const {
  QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
  if (!s) return std::nullopt;
  return fromQt(s->availableGeometry());
}

std::optional<Rect> LinuxHostWindow::windowRect() const {
  if (destroyed_) return std::nullopt;
  // The client area: what the program draws in, the same whatever frame a window manager puts
  // around it (or none).
  if (isMaximized() && normalGeometry().isValid()) return fromQt(normalGeometry());
  return fromQt(geometry());
}

// --- Styles and placement -------------------------------------------------------------------

void LinuxHostWindow::setWindowStyle(const WindowStyle& style) {
  bool maskChanged = style.colourKey != style_.colourKey;
  style_ = style;
  // A mode change places the window right after its style, with its new stacking: the flags
  // are applied once there. Applied here as well, a change of both the frame and the stacking
  // (every trip between the full window and the ball or the note) hid and showed the native
  // window twice: twice the work for the window manager, and under one on a busy machine the
  // churn once left no window at all (see applyFlags). A style that no placement follows takes
  // effect on the next pass of the event loop.
  if (!flagsPending_) {
    flagsPending_ = true;
    QTimer::singleShot(0, this, [this] {
      if (flagsPending_ && !destroyed_) applyFlags(isVisible());
    });
  }
  // A colour-keyed window held before its first page shows nothing of its own, not the fill.
  if (holding_ && maskChanged) applyServerBackground();
  if (maskChanged) {
    if (style_.colourKey) {
      scheduleMaskUpdate();
    } else {
      shapeHeld_ = false;
      shapeHoldLimit_.stop();
      withdrawFrames();
      clearMask();
    }
  }
}

void LinuxHostWindow::applyFlags(bool show) {
  flagsPending_ = false;
  Qt::WindowFlags flags = style_.toolWindow ? Qt::Tool : Qt::Window;
  if (style_.frame == WindowFrame::Popup) flags |= Qt::FramelessWindowHint;
  if (topmost_) flags |= Qt::WindowStaysOnTopHint;
  // Only the bits set here count: Qt adds its own title-bar hints to a framed window when it is
  // shown, and a re-created window is shown again, so comparing all the flags would re-create
  // the native window on every placement. Under a window manager that churn can lose the map
  // request of the new window: the program runs and no window comes.
  const Qt::WindowFlags ours = Qt::WindowType_Mask | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
  if ((windowFlags() & ours) == flags) return;
  // Changing the flags re-creates the native window hidden; bring it back as it was, its client
  // area where it stood.
  const QRect at = geometry();
  qCDebug(lcHostWindow, "new native window (%s%s%s)", style_.toolWindow ? "tool" : "normal",
          style_.frame == WindowFrame::Popup ? ", frameless" : "", topmost_ ? ", on top" : "");
  setWindowFlags(flags);
  place(at);
  if (show) {
    showWithoutActivation();
    keepActivation();
  }
}

void LinuxHostWindow::keepActivation() {
  // A change of flags hides the shown window and makes its native window anew. The widgets let
  // go of the window's activation for it, but the toolkit still counts the window as the one
  // with the keyboard until the old native window's focus-out has run its course: when the new
  // window gets the focus before that (at once without a window manager, within a few hundred
  // milliseconds from a quick one), the toolkit sees no change and never activates the widgets
  // again. The keys still reached the field that had them, but it showed no caret and no focus
  // frame, and a click into another field focused nothing that showed (after Ctrl+Alt+J from the
  // ball, and on the sign-in gate after a sign-out from that window). So the widgets follow the
  // toolkit here; when the focus has really gone elsewhere, the toolkit's focus-out deactivates
  // both.
  if (destroyed_ || !isVisible() || isActiveWindow()) return;
  const QWindow* handle = windowHandle();
  if (handle && QGuiApplication::focusWindow() == handle) QApplication::setActiveWindow(this);
}

void LinuxHostWindow::placeWindow(const WindowPlacement& p) {
  if (destroyed_) return;
  if (isMaximized()) showNormal();
  topmost_ = p.topmost;
  // The minimum goes first: a Full minimum would keep the window from becoming a ball.
  Size minimum = host_ ? host_->MinimumTrackSize() : Size{1, 1};
  setMinimumSize(qMax(1, qRound(minimum.width / windowScale())),
                 qMax(1, qRound(minimum.height / windowScale())));
  // A new native window (new flags) is shown below once it stands where it goes: shown first, it
  // came up for a moment at the old mode's size (a full-window-sized frameless window on every
  // trip to the ball or the note) and then shrank.
  const bool wasShown = isVisible();
  applyFlags(false);
  QRect target =
      toQt({p.position.x, p.position.y, p.position.x + p.size.width, p.position.y + p.size.height});
  qCDebug(lcHostWindow, "place at %d,%d %dx%d%s%s", target.x(), target.y(), target.width(), target.height(),
          p.show ? ", shown" : "", p.activate ? ", active" : "");
  place(target, true);
  // A minimised window placed for a mode shows that mode, whether or not the mode changed.
  if (p.show && isMinimized()) showNormal();
  if (p.show && !isVisible()) {
    setAttribute(Qt::WA_ShowWithoutActivating, wasShown || !p.activate);
    show();
  }
  if (p.show && p.activate) {
    raise();
    activateWindow();
  }
  keepActivation();
  if (shapeHeld_) {
    // The window stands at its mode's place and size now; what the view draws there goes out
    // in the paint pass queued by now, and the shape follows it.
    holdPlaced_ = true;
    update();
    QCoreApplication::postEvent(this, new QEvent(kShapeHoldRelease), Qt::LowEventPriority);
  } else if (style_.colourKey) {
    scheduleMaskUpdate();
  }
}

void LinuxHostWindow::moveResize(const Rect& rect) {
  if (destroyed_) return;
  if (isMaximized()) showNormal();
  const QRect target = toQt(rect);
  qCDebug(lcHostWindow, "move to %d,%d %dx%d", target.x(), target.y(), target.width(), target.height());
  // The app moves the window to the next mode's place before it draws that mode and asks for it
  // (the ball's window goes to where the note opens, at the ball's size, and the note is then
  // drawn into it; the full window goes to the ball's place at its own size). Shown on the way,
  // the ball stood at the note's place and the note was drawn clipped to the ball's shape, then
  // at its own size under the shape of its corner, each for a frame; the full window stood
  // whole at the ball's place, mostly off the screen. The window shows nothing from here until
  // it has been placed for its mode and painted there.
  if (isVisible() && target != geometry()) holdShape();
  // A new size for a framed window is a placement of its own (the full window's on a screen of
  // another size); a move alone goes where the next mode opens, which places it again.
  place(target, !frameless() && target.size() != geometry().size());
}

std::optional<QPoint> LinuxHostWindow::serverPosition() const {
  const QWindow* handle = windowHandle();
  const X11Connection x = x11Connection();
  if (!x.connection || !handle || !testAttribute(Qt::WA_WState_Created)) return std::nullopt;
  const auto window = static_cast<xcb_window_t>(handle->winId());
  auto* attributes =
      xcb_get_window_attributes_reply(x.connection, xcb_get_window_attributes(x.connection, window), nullptr);
  const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
  free(attributes);
  if (!viewable) return std::nullopt;
  auto* origin = xcb_translate_coordinates_reply(
      x.connection, xcb_translate_coordinates(x.connection, window, x.root, 0, 0), nullptr);
  if (!origin) return std::nullopt;
  const qreal ratio = handle->devicePixelRatio();
  const QPoint at(qRound(origin->dst_x / ratio), qRound(origin->dst_y / ratio));
  free(origin);
  return at;
}

void LinuxHostWindow::boundsSettled() {
  if (!host_ || destroyed_) return;
  // Only the user's moves are reported, as on Windows; our own placements are not. The
  // toolkit's idea of where the window stands can be wrong: a window hidden and placed again
  // while the manager was still letting go of its old frame (a mode switch while the capture's
  // picker is up) took the client's place inside its new frame, 0,0, for its place on the
  // screen, and that was reported and stored as the user's move. Where the X server has it
  // decides; a window it does not show has not been moved by anyone.
  if (!x11Connection().connection) {
    if (geometry() != lastPlaced_) host_->OnMoveSizeEnded();
    return;
  }
  const std::optional<QPoint> at = serverPosition();
  if (!at) return;
  if (*at != geometry().topLeft() && !isMaximized() && !isFullScreen()) {
    qCDebug(lcHostWindow, "the toolkit had the window at %d,%d, the server at %d,%d", geometry().x(),
            geometry().y(), at->x(), at->y());
    // Asked for where it already stands: nothing moves, and the widget's geometry is right.
    move(*at);
    boundsSettle_.stop();
  }
  if (geometry() != lastPlaced_) host_->OnMoveSizeEnded();
}

bool LinuxHostWindow::frameless() const { return windowFlags().testFlag(Qt::FramelessWindowHint); }

QRect LinuxHostWindow::outline() const {
  // Without a frame the outline is the window itself: the frame Qt may still keep from the
  // framed window it was re-created from is none of it (see placeClientOrFrame). With one, the
  // native window's frame is the one the manager last reported; the widget's own copy of it is
  // brought up to date only by some later events.
  if (frameless()) return geometry();
  if (const QWindow* handle = windowHandle()) return handle->frameGeometry();
  return frameGeometry();
}

void LinuxHostWindow::place(const QRect& client, bool fit) {
  // Rectangles are client areas. A window manager keeps a client area where it was asked (Qt
  // asks with static gravity for a geometry without its frame) and puts its frame around it,
  // so the window is placed once, before or after the manager has framed it, and a framed
  // window and a frameless one made from it stand on the same client rectangle. (Placing
  // framed windows by their outline needed the frame, which the manager reports only after
  // the first map: the window was placed again a moment later and the frame's pixels crept into
  // the stored size.)
  asked_ = client;
  askedFit_ = fit;
  setGeometry(fit ? fitted(client) : client);
  if (QWindow* handle = windowHandle()) handle->setGeometry(geometry());
  lastPlaced_ = geometry();
  refitWhenFramed();
}

QRect LinuxHostWindow::fitted(const QRect& client) {
  // The frame's title bar must be on the screen: a framed window asked for as large as the work
  // area is made smaller by its frame, and one asked for in the middle stays there, frame and all.
  fittedFrame_ = QMargins();
  if (frameless()) return client;
  const QWindow* handle = windowHandle();
  const QMargins frame = handle ? handle->frameMargins() : QMargins();
  if (!frame.isNull()) knownFrame_ = frame;
  // Not framed yet (a new native window): the frame the manager put round the last one.
  fittedFrame_ = frame.isNull() ? knownFrame_ : frame;
  const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
  if (!s || fittedFrame_.isNull()) return client;
  const QRect work = s->availableGeometry();
  const Rect r =
      fitFramed({client.left(), client.top(), client.left() + client.width(), client.top() + client.height()},
                {fittedFrame_.left(), fittedFrame_.top(), fittedFrame_.right(), fittedFrame_.bottom()},
                {work.left(), work.top(), work.left() + work.width(), work.top() + work.height()},
                {minimumWidth(), minimumHeight()});
  return QRect(r.left, r.top, r.width(), r.height());
}

void LinuxHostWindow::refitWhenFramed() {
  const QWindow* handle = windowHandle();
  awaitingFrame_ = !frameless() && !(handle && !handle->frameMargins().isNull());
}

void LinuxHostWindow::lookAtFrame() {
  if (!awaitingFrame_) return;
  ++frameLooks_;
  const QWindow* handle = windowHandle();
  const QMargins frame = handle ? handle->frameMargins() : QMargins();
  if (frameless() || destroyed_) {
    awaitingFrame_ = false;
    return;
  }
  if (frame.isNull()) return;
  awaitingFrame_ = false;
  // Fitted again with the frame it has now. Nobody can have moved a window that had no frame
  // yet, but the manager may have moved it already as it framed it (under load its move can
  // come before its frame extents): where it stands now is not the user's choice.
  if (askedFit_ && frame != fittedFrame_) place(asked_, true);
}

bool LinuxHostWindow::nativeEvent(const QByteArray& eventType, void* message, qintptr* result) {
  if (awaitingFrame_ && eventType == "xcb_generic_event_t") {
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const uint8_t type = event->response_type & 0x7F;
    // Taken into the frame (reparented, then told its place), or the frame's size announced.
    bool framing = type == XCB_REPARENT_NOTIFY || type == XCB_CONFIGURE_NOTIFY;
    if (type == XCB_PROPERTY_NOTIFY) {
      const xcb_atom_t extents = frameExtentsAtom().atom();
      framing = extents && reinterpret_cast<const xcb_property_notify_event_t*>(event)->atom == extents;
    }
    // The toolkit reads the new frame as it handles this event, after this filter: looked at
    // once it has.
    if (framing) QMetaObject::invokeMethod(this, &LinuxHostWindow::lookAtFrame, Qt::QueuedConnection);
  }
  return QWidget::nativeEvent(eventType, message, result);
}

void LinuxHostWindow::setTopmost(bool topmost) {
  if (destroyed_ || topmost == topmost_) return;
  topmost_ = topmost;
  applyFlags(isVisible());
}

void LinuxHostWindow::applyTitlebar(const TitlebarLook& look) {
  // The window manager draws the title bar on X11 and takes no colour from the program. The
  // caption colour is the page's: what the window shows where no view has painted yet (the
  // class background brush on Windows).
  const QColor fill = QColor::fromRgb(look.captionRgb);
  if (fill == fill_) return;
  fill_ = fill;
  if (holding_) applyServerBackground();
  update();
}

void LinuxHostWindow::paintEvent(QPaintEvent* event) { QPainter(this).fillRect(event->rect(), fill_); }

void LinuxHostWindow::startDrag() {
  // The move runs in the window manager and this returns at once; onBoundsChanged follows
  // when the window has come to rest.
  if (QWindow* handle = windowHandle()) handle->startSystemMove();
}

void LinuxHostWindow::focusWindow() {
  // A minimised window is brought back: focusing it alone leaves it an icon.
  if (isMinimized()) showNormal();
  raise();
  activateWindow();
}

void LinuxHostWindow::minimize() { showMinimized(); }

void LinuxHostWindow::hideWindow() {
  // Shown again, the window must be exposed to the toolkit, not hidden under the frames' window.
  withdrawFrames();
  hide();
}

void LinuxHostWindow::showWithoutActivation() {
  setAttribute(Qt::WA_ShowWithoutActivating, true);
  show();
}

void LinuxHostWindow::restoreToFront() {
  if (isMinimized() || isMaximized()) showNormal();
  setAttribute(Qt::WA_ShowWithoutActivating, false);
  show();
  raise();
  activateWindow();
}

void LinuxHostWindow::checkMapped() {
  // A program started with the desktop session (the start with the system, at log-in) shows its
  // window the moment the window manager is coming up: the map request goes to the manager, which
  // may drop it, and the window stays unmapped while the toolkit counts it as shown. Plain
  // toolkit windows get mapped by the manager's scan of the windows already there; ours was
  // asked for too late for the scan and too early for the manager's loop. Mapped again, the
  // request reaches the manager that is there now. A window the user minimised (the manager's
  // iconic state) is left as it is.
  if (destroyed_ || !isVisible() || isMinimized() || (host_ && host_->hidden())) return;
  const X11Connection x = x11Connection();
  if (!x.connection) return;
  const auto window = static_cast<xcb_window_t>(winId());
  auto* attributes =
      xcb_get_window_attributes_reply(x.connection, xcb_get_window_attributes(x.connection, window), nullptr);
  const bool unmapped = attributes && attributes->map_state == XCB_MAP_STATE_UNMAPPED;
  free(attributes);
  if (!unmapped) return;
  xcb_intern_atom_reply_t* stateAtom =
      xcb_intern_atom_reply(x.connection, xcb_intern_atom(x.connection, 1, 8, "WM_STATE"), nullptr);
  bool iconic = false;
  if (stateAtom && stateAtom->atom != XCB_ATOM_NONE) {
    xcb_get_property_reply_t* state = xcb_get_property_reply(
        x.connection, xcb_get_property(x.connection, 0, window, stateAtom->atom, XCB_ATOM_ANY, 0, 1), nullptr);
    // WM_STATE's first field: 3 is IconicState.
    iconic = state && xcb_get_property_value_length(state) >= 4 &&
             *static_cast<const uint32_t*>(xcb_get_property_value(state)) == 3;
    free(state);
  }
  free(stateAtom);
  if (iconic) return;
  qCInfo(lcHostWindow, "shown but not mapped after %d checks: mapped again", mapChecks_ + 1);
  xcb_map_window(x.connection, window);
  xcb_flush(x.connection);
  if (++mapChecks_ < kMapChecks) mapCheck_.start(kMapCheckMs * (mapChecks_ + 1));
}

void LinuxHostWindow::destroyWindow() {
  if (destroyed_) return;
  destroyed_ = true;
  for (auto& [id, timer] : timers_) timer->stop();
  QWidget::hide();
  emit windowDestroyed();
}

// --- Events ---------------------------------------------------------------------------------

void LinuxHostWindow::closeEvent(QCloseEvent* event) {
  qCDebug(lcHostWindow, "close request");
  // The app decides what a close means; only a second request within the debounce closes.
  if (!destroyed_ && host_ && !host_->OnCloseRequest()) {
    event->ignore();
    return;
  }
  event->accept();
  destroyWindow();
}

void LinuxHostWindow::changeEvent(QEvent* event) {
  if (event->type() == QEvent::ActivationChange)
    qCDebug(lcHostWindow, "%s%s", isActiveWindow() ? "active" : "inactive",
            QGuiApplication::focusWindow() == windowHandle() ? " (the toolkit's focus window)" : "");
  if (event->type() == QEvent::ActivationChange && !isActiveWindow() && host_) host_->OnDeactivated();
  QWidget::changeEvent(event);
}

void LinuxHostWindow::moveEvent(QMoveEvent* event) {
  if (isVisible()) boundsSettle_.start();
  QWidget::moveEvent(event);
}

void LinuxHostWindow::resizeEvent(QResizeEvent* event) {
  qCDebug(lcHostWindow, "resized to %dx%d%s", event->size().width(), event->size().height(),
          isVisible() ? "" : " (hidden)");
  if (isVisible()) boundsSettle_.start();
  if (style_.colourKey) scheduleMaskUpdate();
  QWidget::resizeEvent(event);
}

// --- The colour key -------------------------------------------------------------------------

void LinuxHostWindow::childEvent(QChildEvent* event) {
  // Whatever is laid over the view straight on this window is looked at too.
  if (event->added() && event->child()->isWidgetType()) watchPaints(event->child());
  QWidget::childEvent(event);
}

namespace {
// Brings `bytes` of memory at `bits` in, a few pages at a time: asked for writing, and each page
// then read once from the calling thread, since under a hypervisor that keeps its own page
// tables the program's first access costs as much again as the kernel's fault. The kernel is
// asked in small steps: while it puts pages in, the process's memory map stays locked for
// reading, and the main thread's own requests for memory (its heap growing) would wait for the
// whole picture. Nothing is written.
void bringIntoMemory(const uchar* bits, qsizetype bytes) {
  if (!bits || bytes <= 0) return;
  constexpr quintptr kPage = 4096;
  const auto first = reinterpret_cast<quintptr>(bits);
  const quintptr begin = first / kPage * kPage;
  const quintptr end = first + static_cast<quintptr>(bytes);
#if defined(MADV_POPULATE_WRITE)
  constexpr quintptr kStep = 16 * kPage;
  for (quintptr from = begin; from < end; from += kStep)
    madvise(reinterpret_cast<void*>(from), std::min(kStep, end - from), MADV_POPULATE_WRITE);
#endif
  for (quintptr page = begin; page < end; page += kPage)
    (void)*reinterpret_cast<volatile const uchar*>(std::max(page, first));
}
}  // namespace

void LinuxHostWindow::bringPictureInAhead() {
  // The first frame writes into a backing store that is new: every page of it comes in on its
  // first use, a fault each (about a thousand for a 1280 x 840 window), on the main thread in
  // the middle of the first page's paint. The window waits for the app's first page for a good
  // while after it is shown (the app module is loaded, its services and page are built), so the
  // picture is sized now, at the size that paint will use, and its memory brought in meanwhile.
  if (pictureIn_ || !isVisible() || size().isEmpty()) return;
  QBackingStore* store = backingStore();
  if (!store) return;
  if (store->size() != size()) store->resize(size());
  QPaintDevice* device = store->paintDevice();
  if (!device || device->devType() != QInternal::Image) return;
  const auto* image = static_cast<const QImage*>(device);
  const uchar* bits = image->constBits();  // const: never detaches, the memory is the store's
  const qsizetype bytes = image->sizeInBytes();
  ++picturesBroughtIn_;
  pictureIn_ = std::make_unique<std::thread>([bits, bytes] { bringIntoMemory(bits, bytes); });
}

void LinuxHostWindow::waitForPictureIn() {
  if (!pictureIn_) return;
  pictureIn_->join();
  pictureIn_.reset();
}

void LinuxHostWindow::watchPaints(QObject* object) {
  object->installEventFilter(this);
  for (QObject* child : object->children()) {
    if (child->isWidgetType()) watchPaints(child);
  }
}

bool LinuxHostWindow::event(QEvent* event) {
  // The thread bringing the picture in reads it: before the window paints (which may size the
  // picture anew) or may lose it (hidden, made again, closed, resized), the thread has finished.
  switch (event->type()) {
    case QEvent::UpdateRequest:
    case QEvent::Paint:
    case QEvent::Resize:
    case QEvent::Hide:
    case QEvent::Close:
    case QEvent::ParentAboutToChange:
    case QEvent::WinIdChange:
    case QEvent::ScreenChangeInternal:
      waitForPictureIn();
      break;
    default:
      break;
  }
  // A re-created native window (new flags) starts without the background it had.
  if (event->type() == QEvent::WinIdChange && holding_) applyServerBackground();
  if (event->type() == QEvent::WinIdChange && frames_) frames_->forgetWindow();
  if (event->type() == QEvent::Hide) {
    withdrawFrames();
    mapCheck_.stop();
    heldPointer_.reset();
  }
  // A native window made anew (new flags, or the first one at the show) has its entry held too.
  if ((event->type() == QEvent::WinIdChange || event->type() == QEvent::Show) && pointerHeld_ &&
      windowHandle() != pointerWindow_)
    holdPointer(true);
  if (event->type() == QEvent::Show) {
    mapChecks_ = 0;
    mapCheck_.start(kMapCheckMs);
  }
  if (event->type() == QEvent::Show && holding_) {
    const bool handled = QWidget::event(event);
    bringPictureInAhead();
    return handled;
  }
  if (event->type() == kShapeHoldRelease) {
    if (holdPlaced_) releaseShapeHold();
    return true;
  }
  return QWidget::event(event);
}

bool LinuxHostWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == pointerWindow_ && pointerHeld_)
    return filterPointer(event) || QWidget::eventFilter(watched, event);
  if (holding_ && event->type() == QEvent::Show && watched != content_ && content_ &&
      content_->isAncestorOf(static_cast<QWidget*>(watched))) {
    // The page is built and shown in one pass: paint once it is done, with the page in it.
    QTimer::singleShot(0, this, &LinuxHostWindow::releasePaints);
  }
  switch (event->type()) {
    case QEvent::Paint:
      if (!holding_ && !firstPageSaid_) {
        // Queued: the paint pass sends its picture to the X server before this runs.
        firstPageSaid_ = true;
        QMetaObject::invokeMethod(this, &LinuxHostWindow::firstPageOut, Qt::QueuedConnection);
      }
      // Whatever the view repaints may change where the key colour is; the view whose drawn
      // region shapes the window tells its changes itself (below).
      if (!grabbing_ && style_.colourKey && watched != shapedBy_) scheduleMaskUpdate();
      // What the toolkit paints is what shows from now on (a change of state, an overlay).
      if (!grabbing_) withdrawFrames();
      break;
    case QEvent::Move:
    case QEvent::Resize:
      // The region is the view's own: where the view stands in the window moves it.
      if (watched == shapedBy_ && style_.colourKey) scheduleMaskUpdate();
      break;
    case QEvent::Show:
    case QEvent::Hide:
      // Something shown over the view (or gone) decides whether its region is the shape, even
      // where it paints nothing inside the current shape.
      if (style_.colourKey) scheduleMaskUpdate();
      break;
    case QEvent::DynamicPropertyChange:
      if (static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == kFrameProperty) {
        auto* view = static_cast<QWidget*>(watched);
        if (!grabbing_ && showFrame(view))
          view->setProperty(kFrameShownProperty, view->property(kFrameProperty).value<QImage>().cacheKey());
        break;
      }
      // (While the window is grabbed to find its shape, the grab sees the new region's pixels.)
      if (!grabbing_ && style_.colourKey && !destroyed_ && !shapeHeld_ &&
          static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == kDrawnRegionProperty) {
        // The view tells its new region before it paints the frame that has it (the floating
        // ball, from its frame tick): the new shape goes to the X server ahead of those pixels,
        // not an event loop pass after them. Anything that must be looked at waits for its pass.
        const QWidget* filler = nullptr;
        if (const std::optional<QRegion> declared = declaredShape(&filler); declared && filler == watched) {
          ++shapeUpdates_;
          shapedBy_ = filler;
          applyShape(*declared);
        } else {
          scheduleMaskUpdate();
        }
      }
      break;
    case QEvent::ChildAdded:
      if (auto* added = static_cast<QChildEvent*>(event)->child(); added && added->isWidgetType()) {
        watchPaints(added);
      }
      break;
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

void LinuxHostWindow::holdShape() {
  holdPlaced_ = false;
  shapeHoldLimit_.start();
  if (shapeHeld_) return;
  shapeHeld_ = true;
  qCDebug(lcHostWindow, "shape held");
  // Before the move: the X server takes the shape ahead of the new place.
  withdrawFrames();
  setMask(kNoShape);
}

void LinuxHostWindow::releaseShapeHold() {
  if (!shapeHeld_) return;
  shapeHeld_ = false;
  holdPlaced_ = false;
  shapeHoldLimit_.stop();
  qCDebug(lcHostWindow, "shape released");
  // An opaque window shows whole again; a see-through one takes the shape of what it now draws.
  if (style_.colourKey)
    updateMask();
  else
    clearMask();
}

void LinuxHostWindow::scheduleMaskUpdate() {
  if (maskPending_) return;
  maskPending_ = true;
  // After the paint that asked for it has finished, and once for a burst of paints.
  QTimer::singleShot(0, this, [this] {
    maskPending_ = false;
    updateMask();
  });
}

void LinuxHostWindow::updateMask() {
  // A held window takes its shape once, when the hold ends.
  if (!style_.colourKey || destroyed_ || shapeHeld_) return;
  ++shapeUpdates_;
  const QWidget* filler = nullptr;
  if (const std::optional<QRegion> declared = declaredShape(&filler)) {
    shapedBy_ = filler;
    applyShape(*declared);
    return;
  }
  shapedBy_ = nullptr;
  grabbing_ = true;
  QImage image = grab().toImage();
  grabbing_ = false;
  ++grabs_;
  applyShape(opaqueRegion(image));
}

void LinuxHostWindow::applyShape(QRegion region) {
  // A view that is all key colour would get an empty mask, which X11 reads as "no mask";
  // keep one pixel so the window stays see-through rather than turning solid.
  if (region.isEmpty()) region = QRegion(0, 0, 1, 1);
  if (region != mask()) setMask(region);
}

bool LinuxHostWindow::showFrame(QWidget* view) {
  if (!style_.colourKey || destroyed_ || holding_ || shapeHeld_ || !isVisible()) return false;
  const QWindow* handle = windowHandle();
  if (!handle || !handle->isExposed() || !testAttribute(Qt::WA_WState_Created)) return false;
  // Only the view that fills the window alone and whose region is the window's shape already.
  const QWidget* filler = nullptr;
  const std::optional<QRegion> declared = declaredShape(&filler);
  if (!declared || filler != view || QRect(view->mapTo(this, QPoint(0, 0)), view->size()) != rect())
    return false;
  if (mask() != *declared && !(declared->isEmpty() && mask() == QRegion(0, 0, 1, 1))) return false;
  const QImage frame = view->property(kFrameProperty).value<QImage>();
  const qreal ratio = devicePixelRatioF();
  if (frame.size() != QSize(qRound(width() * ratio), qRound(height() * ratio))) return false;
  if (!frames_) frames_ = std::make_unique<X11FramePresenter>();
  // The native window's own id: the widget's copy of it can still name the X window that a
  // change of flags replaced.
  return frames_->show(static_cast<uint32_t>(handle->winId()), frame);
}

void LinuxHostWindow::withdrawFrames() {
  if (!frames_ || !frames_->showing()) return;
  frames_->withdraw();
  frames_->dropFrames();
}

std::optional<QRegion> LinuxHostWindow::declaredShape(const QWidget** fillerOut) const {
  // The deepest widget that fills the window and keeps its drawn region.
  const QWidget* filler = nullptr;
  for (const QWidget* w = childAt(rect().center()); w && w != this; w = w->parentWidget()) {
    if (w->property(kDrawnRegionProperty).isValid()) {
      filler = w;
      break;
    }
  }
  if (!filler || !QRect(filler->mapTo(this, QPoint(0, 0)), filler->size()).contains(rect()))
    return std::nullopt;
  // Nothing shown over it: no visible widget stacked above it or above any of its ancestors
  // (a coach mark, a pointer-transparent overlay) within the window.
  for (const QWidget* w = filler; w && w != this; w = w->parentWidget()) {
    const QWidget* parent = w->parentWidget();
    if (!parent) return std::nullopt;
    const QObjectList& siblings = parent->children();
    for (qsizetype i = siblings.indexOf(const_cast<QWidget*>(w)) + 1; i < siblings.size(); ++i) {
      const auto* above = qobject_cast<const QWidget*>(siblings[i]);
      if (above && above->isVisible() && !above->isWindow() &&
          QRect(above->mapTo(this, QPoint(0, 0)), above->size()).intersects(rect())) {
        return std::nullopt;
      }
    }
  }
  // Its own children would draw over it what its region does not know of.
  for (const QObject* child : filler->children()) {
    const auto* w = qobject_cast<const QWidget*>(child);
    if (w && w->isVisible() && !w->isWindow()) return std::nullopt;
  }
  const QRegion drawn = filler->property(kDrawnRegionProperty).value<QRegion>();
  if (fillerOut) *fillerOut = filler;
  return drawn.translated(filler->mapTo(this, QPoint(0, 0))) & rect();
}

// --- Time -----------------------------------------------------------------------------------

void LinuxHostWindow::startHostTimer(TimerId id, int milliseconds) {
  QTimer*& timer = timers_[id];
  if (!timer) {
    timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [this, id] {
      if (host_) host_->OnTimer(id);
    });
  }
  timer->start(milliseconds);
}

void LinuxHostWindow::stopHostTimer(TimerId id) {
  auto it = timers_.find(id);
  if (it != timers_.end()) it->second->stop();
}

uint64_t LinuxHostWindow::tickCount() const { return static_cast<uint64_t>(clock_.elapsed()); }

// --- Start with the session ------------------------------------------------------------------

std::string LinuxHostWindow::programPath() const {
  return QCoreApplication::applicationFilePath().toStdString();
}

std::optional<std::string> LinuxHostWindow::readAutoStartCommand() const { return readAutoStartEntry(); }

bool LinuxHostWindow::writeAutoStartCommand(const std::string& programPath) {
  return writeAutoStartEntry(programPath);
}

bool LinuxHostWindow::removeAutoStartCommand() { return removeAutoStartEntry(); }

}  // namespace halvo::host
