#include "desktop/desktop_controller.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QStandardPaths>
#include <QUuid>

#include <algorithm>
#include <coroutine>

#include "app/app_ui.h"
#include "core/async/signal.h"
#include "core/network/api_exception.h"
#include "core/platform/clock.h"
#include "core/platform/one_shot.h"
#include "desktop/desktop_settings.h"
#include "desktop/services/desktop_bus.h"
#include "desktop/services/desktop_context_service.h"
#include "desktop/services/desktop_settle_service.h"
#include "desktop/services/desktop_topic_service.h"
#include "desktop/services/desktop_watch_service.h"
#include "desktop/services/screen_recognition_service.h"
#include "desktop/services/waiting_store.h"
#include "services/desktop_screen_service.h"
#include "widgets/screen_shots.h"

namespace halvo {

Q_LOGGING_CATEGORY(lcDesktopMode, "halvo.desktop.mode", QtInfoMsg)

namespace {

// clamp that yields `lo` when `hi` is below it (a work area smaller than the window puts the
// window at the work area's left or top edge).
double clampTo(double v, double lo, double hi) {
  if (hi < lo) return lo;
  return std::clamp(v, lo, hi);
}

// Where the host writes its capture log: the captures folder under the user's local data.
QString captureLogLocation() {
#ifdef Q_OS_WIN
  return QString::fromUtf8("%LOCALAPPDATA%\\HalvoSpace\\captures\\capture.log");
#else
  QString base = qEnvironmentVariable("XDG_DATA_HOME");
  if (base.isEmpty()) base = QDir::homePath() + QString::fromUtf8("/.local/share");
  return QDir::toNativeSeparators(base + QString::fromUtf8("/HalvoSpace/captures/capture.log"));
#endif
}

// Resumed once, by whichever comes first: the work or the time limit.
struct Latch {
  struct State {
    bool released = false;
    std::coroutine_handle<> waiting;
  };
  std::shared_ptr<State> state = std::make_shared<State>();

  void release() const {
    if (state->released) return;
    state->released = true;
    if (auto w = std::exchange(state->waiting, {})) w.resume();
  }
  bool await_ready() const noexcept { return state->released; }
  void await_suspend(std::coroutine_handle<> h) const noexcept { state->waiting = h; }
  void await_resume() const noexcept {}
};

const QString kTagAuto = QStringLiteral("自动记录");

QJsonObject pendingJson(const PendingCapture& item) {
  QJsonObject o{{QStringLiteral("key"), item.key},
                {QStringLiteral("kind"),
                 item.kind == PendingKind::Image ? QStringLiteral("image") : QStringLiteral("text")},
                {QStringLiteral("createdAt"), item.createdAt.toMSecsSinceEpoch()},
                {QStringLiteral("ready"), item.state == PendingState::Ready},
                {QStringLiteral("title"), item.title},
                {QStringLiteral("content"), item.content},
                {QStringLiteral("mood"), item.mood},
                {QStringLiteral("tags"), item.tags},
                {QStringLiteral("draftId"), item.draftId},
                {QStringLiteral("imageUrl"), item.imageUrl}};
  if (item.kind == PendingKind::Image) {
    o.insert(QStringLiteral("imagePath"), item.imagePath);
  } else {
    o.insert(QStringLiteral("text"), item.text);
  }
  if (item.maybeSaved) o.insert(QStringLiteral("maybeSaved"), true);
  return o;
}

// A stored item, or none when it cannot be one (no key, no text, a picture that is gone or is
// not one of our captures).
std::optional<PendingCapture> pendingOf(const QJsonValue& value) {
  const QJsonObject o = value.toObject();
  PendingCapture item;
  item.key = o.value(QStringLiteral("key")).toString();
  if (item.key.isEmpty()) return std::nullopt;
  const double created = o.value(QStringLiteral("createdAt")).toDouble(-1);
  if (!(created >= 0 && created < 1e15)) return std::nullopt;
  item.createdAt = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(created));
  item.title = o.value(QStringLiteral("title")).toString();
  item.content = o.value(QStringLiteral("content")).toString();
  item.mood = o.value(QStringLiteral("mood")).toString();
  item.tags = o.value(QStringLiteral("tags")).toString();
  item.draftId = o.value(QStringLiteral("draftId")).toString();
  item.imageUrl = o.value(QStringLiteral("imageUrl")).toString();
  item.maybeSaved = o.value(QStringLiteral("maybeSaved")).toBool();
  if (o.value(QStringLiteral("kind")).toString() == QLatin1String("image")) {
    item.kind = PendingKind::Image;
    // The file is outside input like any other: only our own capture inside the captures folder
    // (links and ".." resolved) is taken up, so a waiting file cannot send any other file of the
    // user's to recognition.
    const QString path = o.value(QStringLiteral("imagePath")).toString();
    if (path.isEmpty() || !diary::isSystemCapture(path)) return std::nullopt;
    item.imagePath = QFileInfo(path).canonicalFilePath();
    item.state = o.value(QStringLiteral("ready")).toBool() ? PendingState::Ready : PendingState::Recognizing;
  } else {
    item.kind = PendingKind::Text;
    item.text = o.value(QStringLiteral("text")).toString();
    if (item.text.trimmed().isEmpty()) return std::nullopt;
    if (item.content.isEmpty()) item.content = item.text;
    item.state = PendingState::Ready;
  }
  return item;
}

}  // namespace

DesktopController::DesktopController(DesktopBridge* bridge, DesktopSettings* settings, Clock* clock,
                                     QObject* parent)
    : QObject(parent), bridge_(bridge), settings_(settings), clock_(clock ? clock : Clock::system()) {}

DesktopController::~DesktopController() = default;

DesktopContextService* DesktopController::context() const { return context_; }
DesktopScreenService* DesktopController::screen() const { return screen_; }
DesktopTopicService* DesktopController::topic() const { return topic_; }
DesktopWatchService* DesktopController::watch() const { return watch_; }
DesktopSettleService* DesktopController::settle() const { return settle_; }
DesktopBus* DesktopController::bus() const { return bus_; }
void DesktopController::setContext(DesktopContextService* service) { context_ = service; }
void DesktopController::setScreen(DesktopScreenService* service) { screen_ = service; }
void DesktopController::setTopic(DesktopTopicService* service) { topic_ = service; }
void DesktopController::setWatch(DesktopWatchService* service) { watch_ = service; }
void DesktopController::setSettle(DesktopSettleService* service) {
  settle_ = service;
  if (!service) return;
  QPointer<DesktopController> self(this);
  service->onUnanswered = [self](SettleDraft draft) {
    if (self) self->keepUnanswered(draft);
  };
}
void DesktopController::setBus(DesktopBus* bus) { bus_ = bus; }

QString DesktopController::user() const { return currentUser ? currentUser() : QString(); }

bool DesktopController::nobodySignedIn() const { return currentUser && currentUser().isEmpty(); }

void DesktopController::setLockToFull(bool locked) {
  if (lockToFull_ == locked) return;
  lockToFull_ = locked;
  qCDebug(lcDesktopMode, "locked to full: %s", locked ? "yes" : "no");
  emit changed();
}

// ---- Start ------------------------------------------------------------------------------------

Task<> DesktopController::bootstrap() {
  co_await bridge_->init();
  settings_->load();
  if (!subscribed_) {
    subscribed_ = true;
    connect(bridge_, &DesktopBridge::events, this, &DesktopController::onEvent);
  }
  if (bridge_->available()) {
    co_await bridge_->setAlwaysOnTop(settings_->alwaysOnTop());
    co_await bridge_->setClipboardWatch(settings_->clipboardWatch());
    const bool hostAutoStart = co_await bridge_->getAutoStart();
    if (hostAutoStart != settings_->autoStart()) co_await settings_->setAutoStart(hostAutoStart);
    captureKey_ = co_await bridge_->captureHotkeyKey();
    co_await syncTray();
  }
  mode_ = ShellMode::Full;
  syncOverlayGate();
  co_await applyGeometry(ShellMode::Full);
  co_await bridge_->setMode(ShellMode::Full);
}

// ---- Geometry ---------------------------------------------------------------------------------

WindowPlacement DesktopController::placementFor(ShellMode target, std::optional<QRectF> wa,
                                                std::optional<QRectF> ballBounds,
                                                std::optional<QRectF> current) {
  WindowPlacement p;
  switch (target) {
    case ShellMode::Full: {
      if (!wa) {
        p.width = 1280;
        p.height = 840;
        return p;
      }
      const double w = std::min(1280.0, std::max(960.0, wa->width()));
      const double h = std::min(840.0, std::max(640.0, wa->height()));
      p.x = clampTo(wa->left() + (wa->width() - w) / 2, wa->left(), std::max(wa->left(), wa->right() - w));
      p.y = clampTo(wa->top() + (wa->height() - h) / 2, wa->top(), std::max(wa->top(), wa->bottom() - h));
      p.width = w;
      p.height = h;
      return p;
    }
    case ShellMode::Ball: {
      QRectF rect = ballBounds ? *ballBounds
                    : wa       ? QRectF(wa->right() - 120, wa->top() + 160, kBallSize, kBallSize)
                               : QRectF(100, 100, kBallSize, kBallSize);
      p.x = rect.left();
      p.y = rect.top();
      if (wa) {
        p.x = clampTo(rect.left(), wa->left(), wa->right() - kBallSize);
        p.y = clampTo(rect.top(), wa->top(), wa->bottom() - kBallSize);
      }
      return p;
    }
    case ShellMode::Capture:
    case ShellMode::Note:
    case ShellMode::Quick: {
      const QRectF area = wa ? *wa : QRectF(0, 0, 1920, 1080);
      double w = 0, h = 0;
      if (target == ShellMode::Capture) {
        w = std::min(520.0, area.width() - 24);
        h = std::min(680.0, area.height() - 24);
      } else if (target == ShellMode::Note) {
        w = 400;
        h = 560;
      } else {
        w = 320;
        h = 430;
      }
      std::optional<QRectF> anchor;
      if (current && current->width() < kNarrowWindow) {
        anchor = current;
      } else if (ballBounds) {
        anchor = ballBounds;
      } else {
        anchor = current;
      }
      double x = 0, y = 0;
      if (!anchor) {
        x = area.right() - w - 24;
        y = area.bottom() - h - 24;
      } else {
        x = anchor->center().x() >= area.center().x() ? anchor->left() - w - 8 : anchor->right() + 8;
        y = anchor->top() + (anchor->height() - h) / 2;
      }
      p.x = clampTo(x, area.left(), area.right() - w);
      p.y = clampTo(y, area.top(), area.bottom() - h);
      if (target == ShellMode::Capture) {
        p.width = w;
        p.height = h;
      }
      return p;
    }
  }
  return p;
}

Task<> DesktopController::applyGeometry(ShellMode target) {
  const std::optional<QRectF> wa = co_await bridge_->screenWorkArea();
  std::optional<QRectF> current;
  if (target == ShellMode::Capture || target == ShellMode::Note || target == ShellMode::Quick) {
    current = co_await bridge_->getBounds();
  }
  const WindowPlacement p = placementFor(target, wa, settings_->ballBounds(), current);
  BoundsUpdate update;
  update.x = p.x;
  update.y = p.y;
  update.width = p.width;
  update.height = p.height;
  co_await bridge_->setBounds(update);
}

void DesktopController::syncOverlayGate() {
  const bool suppressed = !(mode_ == ShellMode::Full || mode_ == ShellMode::Capture);
  const bool was = AppUi::transientSuppressed();
  AppUi::setTransientSuppressed(suppressed);
  if (suppressed && !was) AppUi::dismissTransient();
}

// ---- Mode changes -----------------------------------------------------------------------------

Task<> DesktopController::switchMode(ShellMode target) {
  // The controller may go while a switch waits on the host or the preferences (at exit).
  QPointer<DesktopController> self(this);
  if (target != ShellMode::Ball) co_await bridge_->setVisible(true);
  if (!self) co_return;
  qCDebug(lcDesktopMode).noquote() << "switch to" << shellModeName(target);
  co_await applyGeometry(target);
  if (!self) co_return;
  mode_ = target;
  syncOverlayGate();
  emit changed();
  const ShellMode stored = target == ShellMode::Capture ? returnMode_
                           : target == ShellMode::Quick ? ShellMode::Ball
                                                        : target;
  // The preferences are written in the background: a switch never waits for the disk (a flush
  // on a busy one can take seconds, and the ball came that much later). The store writes in
  // order, and a quit flushes it.
  settings_->setLastMode(stored);
  co_await bridge_->setMode(target);
}

Task<> DesktopController::keepFullBoundsWhenLeaving() {
  if (mode_ != ShellMode::Full) co_return;
  const std::optional<QRectF> rect = co_await bridge_->getBounds();
  if (rect && rect->width() > kFullBoundsMinWidth)
    settings_->saveFullBounds(*rect);  // not awaited: see switchMode
}

struct DesktopController::ModeTurn {
  QPointer<DesktopController> owner;
  explicit ModeTurn(DesktopController* controller) : owner(controller) {}
  ModeTurn(const ModeTurn&) = delete;
  ModeTurn& operator=(const ModeTurn&) = delete;
  ~ModeTurn() {
    if (owner) owner->endModeTurn();
  }
};

Task<bool> DesktopController::takeModeTurn(ShellMode target) {
  const int ticket = ++modeTicket_;
  qCDebug(lcDesktopMode).noquote() << "request" << ticket << shellModeName(target);
  wantedMode_ = lockToFull_ ? ShellMode::Full : target;
  ++modeWaiting_;
  // The controller going away leaves the wait unresumed, so nothing after it runs then.
  while (modeBusy_ && ticket == modeTicket_) co_await awaitSignal(this, &DesktopController::modeTurnFreed);
  --modeWaiting_;
  if (ticket != modeTicket_) co_return false;
  modeBusy_ = true;
  co_return true;
}

void DesktopController::endModeTurn() {
  modeBusy_ = false;
  // From the event loop: the waiting request does not start inside the end of this one.
  QMetaObject::invokeMethod(this, &DesktopController::modeTurnFreed, Qt::QueuedConnection);
}

ShellMode DesktopController::intendedMode() const { return switchingMode() ? wantedMode_ : mode_; }

Task<bool> DesktopController::requestMode(ShellMode target) {
  if (!co_await takeModeTurn(target)) co_return false;
  ModeTurn turn(this);
  QPointer<DesktopController> self(this);
  co_await enterMode(target);
  co_return static_cast<bool>(self);
}

Task<> DesktopController::enterMode(ShellMode target) {
  QPointer<DesktopController> self(this);
  if (lockToFull_) target = ShellMode::Full;
  if (mode_ != target) {
    if (target == ShellMode::Note || target == ShellMode::Ball || target == ShellMode::Quick)
      co_await keepFullBoundsWhenLeaving();
    if (!self) co_return;
    if (target == ShellMode::Ball && !settings_->showBall()) co_await bridge_->setVisible(false);
    if (!self) co_return;
    co_await switchMode(target);
    if (!self) co_return;
    if (target == ShellMode::Quick) co_await bridge_->focusWindow();
    if (!self) co_return;
  }
  // Signed out (or the session ended) while the window was turning into something else: the
  // sign-in gate needs the full window.
  if (lockToFull_ && mode_ != ShellMode::Full) co_await switchMode(ShellMode::Full);
}

Task<> DesktopController::toFull() { co_await requestMode(ShellMode::Full); }

Task<> DesktopController::openFull() {
  QPointer<DesktopController> self(this);
  if (!co_await requestMode(ShellMode::Full) || !self) co_return;
  // Already the full window, nothing switched: it may be minimised or hidden, and the user asked
  // to see it.
  co_await bridge_->setVisible(true);
  if (self) co_await bridge_->focusWindow();
}

Task<> DesktopController::toNote() { co_await requestMode(ShellMode::Note); }

Task<> DesktopController::toBall() { co_await requestMode(ShellMode::Ball); }

Task<> DesktopController::toQuick() { co_await requestMode(ShellMode::Quick); }

Task<> DesktopController::toggleQuick() {
  if (intendedMode() == ShellMode::Quick) {
    co_await toBall();
  } else {
    co_await toQuick();
  }
}

Task<> DesktopController::openCapture() {
  if (co_await requestMode(ShellMode::Note)) co_await bridge_->focusWindow();
}

Task<> DesktopController::openPending() {
  if (!co_await takeModeTurn(ShellMode::Capture)) co_return;
  ModeTurn turn(this);
  if (lockToFull_) co_return co_await enterMode(ShellMode::Full);
  QPointer<DesktopController> self(this);
  if (mode_ != ShellMode::Capture) returnMode_ = mode_;
  reviewPending_ = true;
  captureImagePath_.reset();
  ++revision_;
  co_await switchMode(ShellMode::Capture);
  if (!self) co_return;
  co_await bridge_->focusWindow();
  // Locked meanwhile: the sign-in gate needs the full window.
  if (self && lockToFull_ && mode_ != ShellMode::Full) co_await switchMode(ShellMode::Full);
}

Task<> DesktopController::startScreenDiary(std::optional<CaptureScope> scope) {
  if (capturing_) co_return;
  if (lockToFull_) co_return co_await toFull();
  reviewPending_ = false;
  capturing_ = true;
  QPointer<DesktopController> self(this);
  try {
    if (scope) settings_->setCaptureScope(*scope);  // the capture does not wait for the disk either
    const CaptureScope used = scope ? *scope : settings_->captureScope();
    const ScreenCaptureResult result = co_await bridge_->captureScreen(captureScopeName(used));
    if (!self) co_return;
    if (!result.path.isEmpty()) {
      captureWindowTitle_ = result.windowTitle;
      captureAppName_ = result.appName;
      captureImagePath_ = result.path;
      ++captureSeq_;
      if (co_await takeModeTurn(ShellMode::Capture)) {
        ModeTurn turn(this);
        if (lockToFull_) {
          co_await enterMode(ShellMode::Full);
        } else {
          if (mode_ != ShellMode::Capture) returnMode_ = mode_;
          co_await switchMode(ShellMode::Capture);
          if (self) co_await bridge_->focusWindow();
          if (self && lockToFull_ && mode_ != ShellMode::Full) co_await switchMode(ShellMode::Full);
        }
      }
      if (!self) co_return;
    } else if (!result.reason.isEmpty() && result.reason != QLatin1String("cancelled")) {
      co_await bridge_->notify(QString::fromUtf8("截屏失败"), captureFailText(result.reason));
    }
  } catch (...) {
    if (self) capturing_ = false;
    throw;
  }
  if (self) capturing_ = false;
}

Task<> DesktopController::closeScreenDiary() {
  captureImagePath_.reset();
  reviewPending_ = false;
  pendingFlag_ = !pending_.isEmpty();
  emit changed();
  switch (returnMode_) {
    case ShellMode::Note:
      co_await toNote();
      break;
    case ShellMode::Full:
      co_await toFull();
      break;
    default:
      co_await toBall();
      break;
  }
}

Task<> DesktopController::toFullMorph() {
  requestDesktopMorph();
  co_await toFull();
}

Task<> DesktopController::toFullWithAwareness() {
  requestDesktopAwareness();
  co_await toFull();
}

Task<> DesktopController::openTipcase() {
  if (lockToFull_) co_return co_await toFull();
  if (!co_await requestMode(ShellMode::Full)) co_return;  // a newer request came first
  requestDesktopModule(QString::fromUtf8("tipcase"));
  co_await bridge_->focusWindow();
}

Task<> DesktopController::quit() {
  if (quitting_) co_return;
  quitting_ = true;
  Latch latch;
  auto work = [](DesktopController* self, Latch l) -> Task<> {
    try {
      co_await self->flushBeforeQuit();
    } catch (...) {
      qWarning("desktop: saving before quit failed");
    }
    l.release();
  };
  Task<> running = work(this, latch);
  std::unique_ptr<PeriodicTimer> limit = startOneShot(*clock_, kQuitFlushLimit, [latch] {
    qWarning("desktop: quitting before everything was saved (time limit)");
    latch.release();
  });
  co_await latch;
  limit.reset();
  // What waits is written by the store's own thread; it is all on disk before the host is asked
  // to end the program (a session's end may take the process with it right after).
  if (store_) store_->flush();
  co_await bridge_->quit();
}

Task<> DesktopController::flushBeforeQuit() {
  if (settle_) co_await settle_->flush();
  // Recognised images were promised to be recorded when nobody confirms them: keep that promise
  // now rather than losing them with the process.
  const QList<Item> items = pending_;
  for (const Item& item : items) {
    if (item->kind != PendingKind::Image || item->state != PendingState::Ready || item->maybeSaved) continue;
    if (item->content.trimmed().size() < kMinDiaryText || !find(item->id) || item->user != user()) continue;
    co_await recordAsRecognised(item);
  }
}

Task<> DesktopController::persistWindowPosition() {
  const ShellMode at = mode_;
  if (at != ShellMode::Ball && at != ShellMode::Full) co_return;
  const std::optional<QRectF> rect = co_await bridge_->getBounds();
  if (!rect) co_return;
  if (at == ShellMode::Ball) {
    co_await settings_->saveBallBounds(*rect);
  } else {
    co_await settings_->saveFullBounds(*rect);
  }
}

// ---- Events -----------------------------------------------------------------------------------

void DesktopController::onEvent(const DesktopEvent& event) {
  const QString& type = event.type;
  qCDebug(lcDesktopMode).noquote() << "host event" << type << event.mode.value_or(QString())
                                   << event.action.value_or(QString());
  // The operations run on their own; the handler does not wait for them.
  if (type == QLatin1String("hotkey")) {
    if (intendedMode() == ShellMode::Note) {
      toBall();
    } else {
      // The note opens ready for typing, as from the tray's "速记": the key was pressed in
      // another program, which keeps the keyboard unless the window asks for it.
      openCapture();
    }
  } else if (type == QLatin1String("captureHotkey")) {
    startScreenDiary();
  } else if (type == QLatin1String("tipcaseHotkey")) {
    openTipcase();
  } else if (type == QLatin1String("hotkeysRegistered")) {
    refreshCaptureKey();
  } else if (type == QLatin1String("clipboardImage")) {
    onClipboardImage(event.path.value_or(QString()));
  } else if (type == QLatin1String("tray")) {
    onTray(event.action.value_or(QString()));
  } else if (type == QLatin1String("clipboard")) {
    onClipboard(event.text.value_or(QString()));
  } else if (type == QLatin1String("secondInstance")) {
    [](DesktopController* self) -> Task<> {
      if (co_await self->requestMode(ShellMode::Full)) co_await self->bridge_->focusWindow();
    }(this);
  } else if (type == QLatin1String("modeChanged")) {
    // The host reports each mode it applied. While requests run, a report is the echo of one
    // that a newer switch has already overtaken: the running switch decides.
    const std::optional<ShellMode> reported = shellModeFromName(event.mode.value_or(QString()));
    if (reported && *reported != mode_ && !switchingMode()) {
      mode_ = *reported;
      syncOverlayGate();
      emit changed();
    }
  } else if (type == QLatin1String("boundsChanged")) {
    if (mode_ == ShellMode::Ball) persistWindowPosition();
  } else if (type == QLatin1String("sessionEnding")) {
    // The desktop session ends (a log-out, a shutdown, a termination signal): the same bounded
    // save as the program's own quit, whatever the window shows.
    quit();
  } else if (type == QLatin1String("closeRequested")) {
    // What the window is about to be: closing a window that a request is turning into the full
    // one hides it to the ball rather than quitting.
    switch (intendedMode()) {
      case ShellMode::Capture:
        closeScreenDiary();
        break;
      case ShellMode::Full:
      case ShellMode::Quick:
        toBall();
        break;
      case ShellMode::Ball:
      case ShellMode::Note:
        quit();
        break;
    }
  }
  // foreground, idle and session belong to the context service.
}

// ---- Tray -------------------------------------------------------------------------------------

QList<TrayItem> DesktopController::trayItems() const {
  const QString screenKey =
      captureKey_.isEmpty() ? QString::fromUtf8("双击悬浮球") : QString::fromUtf8("Ctrl+Alt+") + captureKey_;
  QList<TrayItem> items{
      TrayItem::action(QString::fromUtf8("open"), QString::fromUtf8("打开主界面")),
      TrayItem::action(QString::fromUtf8("tipcase"), QString::fromUtf8("江湖笺匣（Ctrl+Alt+J）")),
      TrayItem::action(QString::fromUtf8("capture"), QString::fromUtf8("速记（Ctrl+Alt+Q）")),
      TrayItem::action(QString::fromUtf8("screen"),
                       QString::fromUtf8("截屏记日记（") + screenKey + QString::fromUtf8("）")),
  };
  if (settings_->showBall())
    items.append(TrayItem::action(QString::fromUtf8("ball"), QString::fromUtf8("收起到悬浮球")));
  items.append(TrayItem::action(QString::fromUtf8("update"), QString::fromUtf8("检查更新…")));
  items.append(TrayItem::divider());
  items.append(TrayItem::check(QString::fromUtf8("context"), QString::fromUtf8("感知正在使用的软件"),
                               settings_->contextWatch()));
  items.append(TrayItem::check(QString::fromUtf8("screenAuto"), QString::fromUtf8("截屏后自动识别"),
                               settings_->screenAutoParse()));
  items.append(TrayItem::check(QString::fromUtf8("autoStart"), QString::fromUtf8("开机自动启动"),
                               settings_->autoStart()));
  items.append(TrayItem::check(QString::fromUtf8("clipboard"), QString::fromUtf8("监听剪贴板"),
                               settings_->clipboardWatch()));
  items.append(
      TrayItem::check(QString::fromUtf8("showBall"), QString::fromUtf8("显示悬浮球"), settings_->showBall()));
  items.append(TrayItem::check(QString::fromUtf8("alwaysOnTop"), QString::fromUtf8("悬浮球始终置顶"),
                               settings_->alwaysOnTop()));
  items.append(TrayItem::divider());
  items.append(TrayItem::action(QString::fromUtf8("quit"), QString::fromUtf8("完全退出")));
  return items;
}

Task<> DesktopController::refreshCaptureKey() {
  // The host takes its hotkeys after the first page; the key asked at the start may be none.
  QPointer<DesktopController> self(this);
  const QString key = co_await bridge_->captureHotkeyKey();
  if (!self || key == captureKey_) co_return;
  captureKey_ = key;
  emit changed();
  co_await syncTray();
}

Task<> DesktopController::syncTray() {
  if (!bridge_->available()) co_return;
  // The host answers later; the controller may be gone by then (a sign-out tearing the shell down).
  QPointer<DesktopController> self(this);
  co_await bridge_->setTrayTip();
  if (!self) co_return;
  co_await bridge_->updateTrayMenu(trayItems());
}

Task<> DesktopController::onTray(QString action) {
  if (action == QLatin1String("open")) {
    co_await openFull();
  } else if (action == QLatin1String("tipcase")) {
    co_await openTipcase();
  } else if (action == QLatin1String("capture")) {
    co_await toNote();
  } else if (action == QLatin1String("screen")) {
    co_await startScreenDiary();
  } else if (action == QLatin1String("ball")) {
    co_await toBall();
  } else if (action == QLatin1String("autoStart")) {
    co_await toggleAutoStart();
  } else if ((action == QLatin1String("screenAuto") || action == QLatin1String("clipboard") ||
              action == QLatin1String("context")) &&
             nobodySignedIn()) {
    // These switches are an account's consent: with nobody signed in there is nobody to give
    // it. The menu's tick goes back and the window asks for a sign-in instead.
    co_await syncTray();
    co_await toFull();
  } else if (action == QLatin1String("screenAuto")) {
    co_await toggleScreenAutoParse();
  } else if (action == QLatin1String("clipboard")) {
    co_await toggleClipboardWatch();
  } else if (action == QLatin1String("context")) {
    co_await toggleContextWatch();
  } else if (action == QLatin1String("showBall")) {
    co_await setShowBall(!settings_->showBall());
  } else if (action == QLatin1String("alwaysOnTop")) {
    co_await toggleAlwaysOnTop();
  } else if (action == QLatin1String("update")) {
    co_await checkForUpdateFromTray();
  } else if (action == QLatin1String("quit")) {
    co_await quit();
  }
}

QString DesktopController::captureFailText(const QString& reason) {
  // The advice names the settings of the system the program runs on.
#ifdef Q_OS_WIN
  if (reason == QLatin1String("blank"))
    return QString::fromUtf8(
        "抓到的画面是纯黑的 —— "
        "通常是安全软件拦了屏幕读取，或显卡驱动的硬件加速不兼容。可试试把系统「显示设置-"
        "硬件加速GPU计划」关掉后重启应用。");
  if (reason == QLatin1String("no_dc"))
    return QString::fromUtf8(
        "拿不到屏幕画布（设备上下文创建失败）。远程桌面/虚拟机里比较常见，建议在本机屏幕上再试一次。");
  if (reason == QLatin1String("encode"))
    return QString::fromUtf8("图片编码失败 —— 多半是磁盘满了或没有写入权限（%LOCALAPPDATA%）。");
#else
  if (reason == QLatin1String("blank"))
    return QString::fromUtf8(
        "抓到的画面是纯黑的 —— "
        "通常是桌面会话不让程序直接读屏幕（Wayland 下常见），或显示服务器没有画面可读。可试试在登录界面改用"
        "「X11 / Xorg」会话，或关掉窗口合成器后重启应用。");
  if (reason == QLatin1String("no_dc"))
    return QString::fromUtf8(
        "拿不到屏幕画布（读不到显示服务器的画面）。远程桌面/虚拟机里比较常见，建议在本机屏幕上再试一次。");
  if (reason == QLatin1String("encode"))
    return QString::fromUtf8("图片编码失败 —— 多半是磁盘满了或没有写入权限（~/.local/share/HalvoSpace）。");
#endif
  if (reason == QLatin1String("no_hwnd")) return QString::fromUtf8("窗口还没准备好，稍等一秒再点一次。");
  if (reason == QLatin1String("too_small"))
    return QString::fromUtf8("选中的区域太小了，重新框一个大一点的。");
  if (reason == QLatin1String("no_bridge")) return QString::fromUtf8("原生模块没有加载，截屏能力不可用。");
  if (reason == QLatin1String("exception"))
    return QString::fromUtf8("调用原生截屏时出错，详情见 ") + captureLogLocation() + QString::fromUtf8("。");
  return QString::fromUtf8("没能截到图（原因：") + reason + QString::fromUtf8("）。日志见 ") +
         captureLogLocation() + QString::fromUtf8("。");
}

// ---- Switches ---------------------------------------------------------------------------------

Task<> DesktopController::syncContext() {
  if (context_) co_await context_->syncSwitch();
}

Task<> DesktopController::setAlwaysOnTop(bool value) {
  co_await bridge_->setAlwaysOnTop(value);
  co_await settings_->setAlwaysOnTop(value);
  co_await syncTray();
}

Task<> DesktopController::toggleAlwaysOnTop() { co_await setAlwaysOnTop(!settings_->alwaysOnTop()); }

Task<> DesktopController::setShowBall(bool value) {
  co_await settings_->setShowBall(value);
  if (mode_ == ShellMode::Ball) co_await bridge_->setVisible(value);
  co_await syncTray();
}

Task<> DesktopController::setContextWatch(bool value) {
  if (value && nobodySignedIn()) co_return;  // nobody to consent (DesktopSettings refuses it too)
  co_await settings_->setContextWatch(value);
  if (!value && context_) context_->clearToday();
  co_await syncContext();
  co_await syncTray();
}

Task<> DesktopController::toggleContextWatch() { co_await setContextWatch(!settings_->contextWatch()); }

Task<> DesktopController::setClipboardWatch(bool value) {
  // With nobody signed in the host is never told to watch: nobody has agreed to it.
  if (value && nobodySignedIn()) co_return;
  co_await bridge_->setClipboardWatch(value);
  co_await settings_->setClipboardWatch(value);
  if (!value) clearPending();
  co_await syncContext();
  co_await syncTray();
}

Task<> DesktopController::toggleClipboardWatch() { co_await setClipboardWatch(!settings_->clipboardWatch()); }

Task<> DesktopController::toggleScreenAutoParse() {
  co_await settings_->setScreenAutoParse(!settings_->screenAutoParse());
  co_await syncTray();
}

Task<> DesktopController::setAutoStart(bool value) {
  const bool ok = co_await bridge_->setAutoStart(value);
  const bool stored = ok ? value : !value;
  co_await settings_->setAutoStart(stored);
  co_await syncTray();
}

Task<> DesktopController::toggleAutoStart() { co_await setAutoStart(!settings_->autoStart()); }

Task<> DesktopController::setContextPace(bool value) {
  if (value && nobodySignedIn()) co_return;  // a watch nobody has agreed to
  co_await settings_->setContextPace(value);
  if (!value && context_) context_->clearPace();
  co_await syncContext();
}

Task<> DesktopController::setContextTitle(bool value) {
  if (value && nobodySignedIn()) co_return;
  co_await settings_->setContextTitle(value);
  co_await syncContext();
}

Task<> DesktopController::setWatchApps(DesktopWatchApps apps) {
  co_await settings_->setWatchApps(std::move(apps));
  co_await syncContext();
  if (watch_) watch_->syncNow();
}

Task<QList<DesktopAppInfo>> DesktopController::listApps() { return bridge_->listApps(); }

Task<> DesktopController::checkForUpdateFromTray() {
  if (mode_ != ShellMode::Full) co_await toFull();
  if (!manualUpdateCheck) co_return;
  // Built outside the co_await: GCC 12 destroys a lambda temporary made inside one twice.
  QPointer<DesktopBridge> bridge(bridge_);
  std::function<void(QString)> onNoUpdate = [bridge](QString message) {
    if (bridge) bridge->notify(QString::fromUtf8("检查更新"), message);
  };
  Task<> check = manualUpdateCheck(onNoUpdate);
  co_await check;
}

// ---- Pending captures -------------------------------------------------------------------------

bool DesktopController::balloonsAllowed() const {
  return mode_ != ShellMode::Capture && mode_ != ShellMode::Ball && !lockToFull_;
}

QString DesktopController::currentApp() const { return context_ ? context_->currentApp() : QString(); }

bool DesktopController::fromBlockedApp() const {
  // The program in front, also while the context watch is off: the clipboard watch alone reports it.
  return context_ && settings_->isBlocked(context_->foregroundApp());
}

QList<PendingCapture> DesktopController::pendingItems() const {
  QList<PendingCapture> items;
  items.reserve(pending_.size());
  for (const Item& item : pending_) items.append(*item);
  return items;
}

DesktopController::Item DesktopController::find(int id) const {
  for (const Item& item : pending_) {
    if (item->id == id) return item;
  }
  return nullptr;
}

QString DesktopController::withDesktopTag(const QString& tags) {
  const QString trimmed = tags.trimmed();
  if (trimmed.isEmpty()) return kTagAuto;
  for (const QString& part : trimmed.split(QLatin1Char(','))) {
    if (part.trimmed() == kTagAuto) return trimmed;
  }
  return trimmed + QLatin1Char(',') + kTagAuto;
}

void DesktopController::onClipboard(const QString& raw) {
  // A report the host sent before it heard the watch go off (or from a host that kept watching)
  // is not ours to keep: the user has not agreed to it.
  if (!settings_->clipboardWatch()) return;
  const QString text = raw.trimmed();
  if (text.isEmpty() || text.size() > kMaxClipboardText || text == lastClipboard_) return;
  if (fromBlockedApp()) {
    qInfo("desktop: a copied text from a blocked application was dropped");
    return;
  }
  lastClipboard_ = text;
  if (topic_) topic_->ingest(currentApp(), text);
  enqueueText(text);
}

void DesktopController::onClipboardImage(const QString& path) {
  if (path.isEmpty()) return;
  if (!settings_->clipboardWatch() || fromBlockedApp()) {
    // The host has written the picture already: a dropped one must not stay behind in the
    // captures folder. Only our own capture there is removed, never a file elsewhere.
    if (diary::isSystemCapture(path)) QFile::remove(path);
    if (settings_->clipboardWatch()) qInfo("desktop: a copied image from a blocked application was dropped");
    return;
  }
  enqueueImage(path);
}

void DesktopController::pushPending(const Item& item) {
  if (item->key.isEmpty()) item->key = QUuid::createUuid().toString(QUuid::WithoutBraces);
  pending_.prepend(item);
  while (pending_.size() > kMaxPending) {
    const Item oldest = pending_.takeLast();
    pendingTimers_.erase(oldest->id);
    qInfo("desktop: the pending queue is full; dropped the oldest item (%d)", oldest->id);
  }
  pendingFlag_ = true;
  ++revision_;
  persistPending();
}

void DesktopController::persistPending() {
  if (!store_ || pendingOwner_.isEmpty() || restoringPending_) return;
  QJsonArray items;
  for (const Item& item : std::as_const(pending_))
    if (item->user == pendingOwner_) items.append(pendingJson(*item));
  QJsonObject content;
  if (!items.isEmpty()) content.insert(QStringLiteral("items"), items);
  if (!store_->save(pendingOwner_, QString::fromUtf8(kStorePart), content))
    qWarning("desktop: the pending captures could not be written to disk");
}

void DesktopController::restorePending() {
  if (!store_ || pendingOwner_.isEmpty()) return;
  const QJsonArray stored =
      store_->load(pendingOwner_, QString::fromUtf8(kStorePart)).value(QStringLiteral("items")).toArray();
  QList<Item> restored;
  restoringPending_ = true;  // the file is written once, whole, at the end
  // Stored newest first; pushed oldest first so that the queue keeps that order.
  for (qsizetype i = stored.size() - 1; i >= 0; --i) {
    std::optional<PendingCapture> kept = pendingOf(stored.at(i));
    if (!kept) continue;
    if (std::any_of(pending_.begin(), pending_.end(), [&](const Item& q) { return q->key == kept->key; }))
      continue;
    // One this process is saving right now (its user signed out and in again meanwhile) comes
    // back as itself, still on its way: its answer removes it or keeps it for another try. A copy
    // would be offered again after the save, or saved twice.
    const auto onItsWay = std::find_if(confirming_.begin(), confirming_.end(), [&](const Item& q) {
      return q->key == kept->key && q->user == pendingOwner_;
    });
    if (onItsWay != confirming_.end()) {
      pushPending(*onItsWay);
      continue;
    }
    auto item = std::make_shared<PendingCapture>(*kept);
    item->id = ++lastPendingId_;
    item->user = pendingOwner_;
    pushPending(item);
    restored.append(item);
  }
  restoringPending_ = false;
  persistPending();  // what could not be taken up leaves the file
  if (restored.isEmpty()) return;
  qInfo("desktop: took up %lld pending captures kept on disk", static_cast<long long>(restored.size()));
  emit changed();
  for (const Item& item : std::as_const(restored)) {
    if (item->kind != PendingKind::Image || item->maybeSaved) continue;
    if (item->state == PendingState::Recognizing) recognize(item, QString(), false);
    if (find(item->id)) armPendingTimer(item);
  }
}

bool DesktopController::isConfirming(int id) const {
  return std::any_of(confirming_.begin(), confirming_.end(), [id](const Item& q) { return q->id == id; });
}

void DesktopController::markSending(const Item& item, bool sending) {
  if (item->maybeSaved == sending) return;
  item->maybeSaved = sending;
  if (item->user == pendingOwner_ && find(item->id)) persistPending();
}

void DesktopController::forgetStored(const Item& item) {
  if (!store_ || item->user.isEmpty() || item->user == pendingOwner_) return;
  store_->update(item->user, QString::fromUtf8(kStorePart), [&](QJsonObject& content) {
    QJsonArray items;
    for (const QJsonValue& v : content.value(QStringLiteral("items")).toArray())
      if (v.toObject().value(QStringLiteral("key")).toString() != item->key) items.append(v);
    if (items.isEmpty()) {
      content.remove(QStringLiteral("items"));
    } else {
      content.insert(QStringLiteral("items"), items);
    }
  });
}

void DesktopController::enqueueText(const QString& text) {
  if (settings_->silentSettle() && settle_) {
    if (settle_->offer(text, currentApp())) {
      ++revision_;
      emit changed();
    }
    return;
  }
  auto item = std::make_shared<PendingCapture>();
  item->id = ++lastPendingId_;
  item->kind = PendingKind::Text;
  item->createdAt = clock_->now();
  item->text = text;
  item->content = text;
  item->state = PendingState::Ready;
  item->user = user();
  pushPending(item);
  emit changed();
  if (balloonsAllowed())
    bridge_->notify(QString::fromUtf8("已收下一段复制的内容"),
                    QString::fromUtf8("点悬浮球决定要不要存成手记"));
}

void DesktopController::keepUnanswered(const SettleDraft& draft) {
  // A settled batch whose answer was lost may be in the diary already: the user sees it in the
  // queue and decides, instead of it being saved a second time behind their back. Only its owner
  // sees it: after a change of user it goes like the rest of that user's queue.
  if (draft.user != user()) {
    qInfo("desktop: an unanswered settle batch of a previous user was dropped");
    return;
  }
  auto item = std::make_shared<PendingCapture>();
  item->id = ++lastPendingId_;
  item->kind = PendingKind::Text;
  item->createdAt = clock_->now();
  item->text = draft.content;
  item->content = draft.content;
  item->title = draft.title;
  item->tags = draft.tags;
  item->state = PendingState::Ready;
  item->user = draft.user;
  pushPending(item);
  emit changed();
}

void DesktopController::enqueueImage(const QString& path, bool quiet, const QString& app) {
  auto item = std::make_shared<PendingCapture>();
  item->id = ++lastPendingId_;
  item->kind = PendingKind::Image;
  item->createdAt = clock_->now();
  item->imagePath = path;
  item->state = PendingState::Recognizing;
  item->user = user();
  const bool silent = settings_->silentSettle() && settle_;
  if (!silent) {
    pushPending(item);
    emit changed();
  }
  recognize(item, app, silent);
  if (!silent) {
    if (find(item->id)) armPendingTimer(item);  // recognition may already have given up on it
    if (!quiet && balloonsAllowed())
      bridge_->notify(QString::fromUtf8("截图已收好"),
                      QString::fromUtf8("点悬浮球逐条确认，不管它会自动记进日记"));
  }
}

Task<> DesktopController::recognize(Item item, QString app, bool silent) {
  QPointer<DesktopController> self(this);
  if (!screen_) {
    if (!silent) co_await discardPending(*item);
    co_return;
  }
  if (app.isEmpty()) app = currentApp();
  try {
    std::optional<ScreenDraft> draft = co_await screen_->createDraft(app, item->imagePath);
    if (!self) co_return;
    if (draft && draft->processing() && screen_) {
      std::optional<ScreenDraft> polled = co_await screen_->pollDraft(draft->draftId);
      if (!self) co_return;
      if (polled) draft = polled;
    }
    if (!silent && !find(item->id)) co_return;
    if (draft && !draft->draftId.isEmpty() && !draft->content.trimmed().isEmpty()) {
      item->draftId = draft->draftId;
      item->imageUrl = draft->firstImageUrl();
      item->title = draft->title;
      item->content = draft->content;
      item->mood = draft->mood;
      item->tags = draft->tags;
      if (silent) {
        // Settled under the user who copied it, never under the next one.
        if (settle_ && item->user == user()) settle_->offer(item->content, app);
        co_return;
      }
      item->state = PendingState::Ready;
      persistPending();
      emit changed();
      co_return;
    }
  } catch (...) {
    qInfo("desktop: recognising a pending image failed");
    if (!self) co_return;
  }
  if (!silent && find(item->id)) co_await discardPending(*item);
}

void DesktopController::armPendingTimer(const Item& item) {
  const int id = item->id;
  pendingTimers_[id] = startOneShot(*clock_, kAutoRecordDelay, [this, id] {
    Item it = find(id);
    pendingTimers_.erase(id);  // destroys this timer; nothing below touches it
    if (it) autoRecord(it);
  });
}

Task<std::optional<QString>> DesktopController::recordAsRecognised(Item item) {
  if (!screen_ || isConfirming(item->id)) co_return std::nullopt;
  confirming_.append(item);
  markSending(item, true);
  QPointer<DesktopController> self(this);
  QString diaryId;
  try {
    diaryId = co_await screen_->confirm(item->content, item->draftId, item->imageUrl, item->mood,
                                        withDesktopTag(item->tags), item->title);
  } catch (...) {
    if (self) {
      confirming_.removeAll(item);
      markSending(item, false);
    }
    throw;
  }
  if (!self) co_return std::nullopt;
  confirming_.removeAll(item);
  if (diaryId.isEmpty()) {
    markSending(item, false);
    co_return diaryId;
  }
  forgetStored(item);
  if (!item->draftId.isEmpty() && screen_) screen_->feedback(QString::fromUtf8("accept"), item->draftId);
  removePending(item->id);
  if (bus_) bus_->bumpDiary();
  co_return diaryId;
}

Task<> DesktopController::autoRecord(Item item) {
  if (!find(item->id) || !screen_) co_return;
  if (item->user != user()) {
    removePending(item->id);
    co_return;
  }
  if (isConfirming(item->id)) co_return;  // the user is saving it right now
  if (item->state == PendingState::Recognizing) {
    armPendingTimer(item);
    co_return;
  }
  if (item->state == PendingState::Ready && item->content.trimmed().size() >= kMinDiaryText) {
    QPointer<DesktopController> self(this);
    std::optional<QString> saved;
    try {
      saved = co_await recordAsRecognised(item);
    } catch (...) {
      // The item stays in the queue, where the user can still confirm or discard it.
      qInfo("desktop: recording a pending image automatically failed");
      co_return;
    }
    if (!self || !saved) co_return;
    if (saved->isEmpty()) {
      if (find(item->id)) armPendingTimer(item);
      co_return;
    }
    co_await bridge_->notify(QString::fromUtf8("已自动记进日记"),
                             QString::fromUtf8("这条没来得及确认，先按识别结果存下了"));
    co_return;
  }
  co_await discardPending(*item);
}

void DesktopController::removePending(int id) {
  pendingTimers_.erase(id);
  const qsizetype before = pending_.size();
  pending_.removeIf([id](const Item& item) { return item->id == id; });
  if (pending_.size() == before) return;
  pendingFlag_ = !pending_.isEmpty();
  ++revision_;
  persistPending();
  emit changed();
}

Task<> DesktopController::discardPending(PendingCapture item) {
  const Item queued = find(item.id);
  if (!queued) co_return;
  if (screen_ && !queued->draftId.isEmpty()) screen_->feedback(QString::fromUtf8("discard"), queued->draftId);
  removePending(item.id);
}

Task<bool> DesktopController::confirmPending(PendingCapture given, PendingEdit edit) {
  const Item item = find(given.id);
  if (!screen_ || !item) co_return false;
  if (item->user != user()) {
    removePending(item->id);
    co_return false;
  }
  if (isConfirming(item->id)) co_return false;
  const QString content = edit.content.value_or(item->content).trimmed();
  const QString title = edit.title.value_or(item->title);
  const QString mood = edit.mood.value_or(item->mood);
  const QString tags = edit.tags.value_or(item->tags);
  if (content.size() < kMinDiaryText) co_return false;

  QPointer<DesktopController> self(this);
  confirming_.append(item);
  markSending(item, true);
  QString answer;
  bool submitPlainly = item->draftId.isEmpty();
  if (!item->draftId.isEmpty()) {
    try {
      answer = co_await screen_->confirm(content, item->draftId, item->imageUrl, mood, withDesktopTag(tags),
                                         title);
      submitPlainly = answer.isEmpty();
    } catch (const ApiException& error) {
      // Only a refusal by the service itself saved nothing for sure; after a time-out or a lost
      // connection the entry may exist, so it is not sent a second time another way.
      submitPlainly = ScreenRecognitionService::refusedByService(error);
    } catch (...) {
      submitPlainly = false;
    }
    if (!self) co_return false;
  }
  if (submitPlainly && screen_) {
    try {
      answer = co_await screen_->submitDirect(content, withDesktopTag(tags), title, item->imageUrl, mood);
    } catch (...) {
      answer.clear();
    }
    if (!self) co_return false;
  }
  confirming_.removeAll(item);
  if (answer.isEmpty()) {
    markSending(item, false);
    co_return false;
  }
  forgetStored(item);
  if (!item->draftId.isEmpty() && screen_) {
    const bool edited = content != item->content.trimmed() || title != item->title || mood != item->mood ||
                        tags != item->tags;
    if (edited) {
      co_await screen_->feedback(QString::fromUtf8("edit"), item->draftId, content);
    } else {
      co_await screen_->feedback(QString::fromUtf8("accept"), item->draftId);
    }
    if (!self) co_return true;
  }
  removePending(item->id);
  if (bus_) bus_->bumpDiary();
  co_return true;
}

Task<int> DesktopController::confirmAllPending() {
  const QList<Item> items = pending_;
  int saved = 0;
  QPointer<DesktopController> self(this);
  for (const Item& item : items) {
    if (item->state != PendingState::Ready) continue;
    if (co_await confirmPending(*item)) ++saved;
    if (!self) co_return saved;
  }
  co_return saved;
}

void DesktopController::clearPending() {
  pendingTimers_.clear();
  pending_.clear();
  pendingFlag_ = false;
  ++revision_;
  persistPending();
  emit changed();
}

void DesktopController::userChanged() {
  const QString now = user();
  const bool ownerChanged = now != pendingOwner_;
  // The previous user's items leave memory only: their own file keeps them for their next sign-in.
  if (ownerChanged) pendingOwner_.clear();
  const QList<Item> items = pending_;
  for (const Item& item : items) {
    if (item->user != now) removePending(item->id);
  }
  if (ownerChanged) {
    pendingOwner_ = now;
    restorePending();
  }
  // After the queue: a settle batch that was on its way comes back into it.
  if (settle_) settle_->userChanged();
  // Each account gave (or did not give) its own consent to being watched: the host's watches
  // follow the user signed in now, and stop at sign-out unless turned on while signed out.
  if (settings_->loadUser()) followUserSwitches();
  if (sessionUser_ == now) return;
  const bool first = !sessionUser_;
  sessionUser_ = now;
  if (first) return;
  // Another account (or none): the day watched so far and the last copy belong to the one before.
  lastClipboard_.clear();
  if (context_) context_->clearToday();
}

Task<> DesktopController::followUserSwitches() {
  QPointer<DesktopController> self(this);
  if (!settings_->contextWatch() && context_) context_->clearToday();
  if (!settings_->contextPace() && context_) context_->clearPace();
  if (!settings_->clipboardWatch()) clearPending();
  if (watch_) watch_->syncNow();
  if (bridge_->available()) co_await bridge_->setClipboardWatch(settings_->clipboardWatch());
  if (!self) co_return;
  co_await syncContext();
  if (!self) co_return;
  co_await syncTray();
}

bool DesktopController::watchShotAccepted(const QString& checked, const QString& shot) const {
  const QString app = shot.trimmed().toLower();
  if (app.isEmpty() || app != checked.trimmed().toLower()) return false;
  const QStringList blocked = settings_->effectiveBlocklist();
  return std::none_of(blocked.begin(), blocked.end(), [&](const QString& b) { return app.contains(b); });
}

Task<> DesktopController::captureForWatch(QString app) {
  if (capturing_) co_return;
  capturing_ = true;
  try {
    const QString title = context_ ? context_->currentTitle() : QString();
    const QString key = app + QLatin1Char('|') + title;
    if (title.isEmpty() || key != lastWatchShotKey_) {
      const ScreenCaptureResult result = co_await bridge_->captureScreen(QString::fromUtf8("active"));
      if (!result.path.isEmpty()) {
        if (!title.isEmpty()) lastWatchShotKey_ = key;
        // Another window may have come to the front between the check and the shot: a picture of
        // another program, or of a blocked one, is not kept.
        if (watchShotAccepted(app, result.appName)) {
          enqueueImage(result.path, true, app);
        } else {
          qInfo("desktop: a watch screenshot of another application was dropped");
        }
      }
    }
  } catch (...) {
    capturing_ = false;
    throw;
  }
  capturing_ = false;
}

Task<> DesktopController::setSilentSettle(bool value) {
  if (value == settings_->silentSettle()) co_return;
  if (!value && settle_) co_await settle_->flush();
  co_await settings_->setSilentSettle(value);
}

Task<> DesktopController::settleNow() {
  if (settle_) co_await settle_->flush();
}

int DesktopController::settleCount() const { return settle_ ? settle_->queueCount() : 0; }

}  // namespace halvo
