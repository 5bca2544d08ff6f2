// The window-mode state machine of the desktop program and the queue of pending captures.
//
// It owns the current ShellMode, places and sizes the one top-level window for each mode through
// the bridge, reacts to every host event (hotkeys, tray choices, close requests, clipboard, bounds
// and mode reports), builds the tray menu, shows balloons, starts screen captures and quits. The
// compact shell listens to `changed` to show the view of the current mode.
//
// Pending captures: copied texts and images and screenshots of watched applications wait in a
// queue (newest first) until the user confirms or discards them; images are recognised at once
// and recorded automatically 300 s after queuing when nobody confirmed them. With silent
// settling on, texts and recognised images go to the settle service instead.
//
// Mode requests (hotkeys, tray choices, the views' own) run one at a time: a request that comes
// while another one is switching waits for it, and of several waiting requests only the newest
// runs. A toggle (the note hotkey) toggles the mode the last request asked for, not the one the
// window shows at that moment.
//
// Every timer runs on the injected Clock. The services are set after construction by the
// start-up; every use tolerates their absence.
#pragma once

#include <QList>
#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QString>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "core/async/task.h"
#include "desktop/desktop_app_info.h"
#include "desktop/desktop_bridge.h"
#include "desktop/desktop_enums.h"
#include "desktop/desktop_watch_app.h"
#include "desktop/pending_capture.h"

namespace halvo {

// Why the window changes mode: each request, switch and the host's events behind them, at debug
// level (off unless QT_LOGGING_RULES turns "halvo.desktop.mode.debug" on).
Q_DECLARE_LOGGING_CATEGORY(lcDesktopMode)

class Clock;
class DesktopBus;
class DesktopContextService;
class DesktopScreenService;
class DesktopSettings;
class DesktopSettleService;
class DesktopTopicService;
class DesktopWatchService;
class PeriodicTimer;
class WaitingStore;
struct SettleDraft;

// Where a mode puts the window; only the given sides are sent to the host.
struct WindowPlacement {
  std::optional<double> x, y, width, height;
  bool operator==(const WindowPlacement&) const = default;
};

// Changes the user made in the screen-diary panel before confirming; none keeps the item's own.
struct PendingEdit {
  std::optional<QString> content, title, mood, tags;
};

class DesktopController : public QObject {
  Q_OBJECT

public:
  static constexpr double kBallSize = 72;
  static constexpr double kNarrowWindow = 120;        // narrower than this: the window is the ball
  static constexpr double kFullBoundsMinWidth = 300;  // a full window this wide or less is not kept
  static constexpr int kMaxClipboardText = 5000;
  static constexpr int kMinDiaryText = 10;
  static constexpr std::chrono::seconds kAutoRecordDelay{300};
  static constexpr std::chrono::seconds kQuitFlushLimit{3};
  // The queue keeps at most this many items; the oldest goes first.
  static constexpr int kMaxPending = 50;

  DesktopController(DesktopBridge* bridge, DesktopSettings* settings, Clock* clock = nullptr,
                    QObject* parent = nullptr);
  ~DesktopController() override;

  // ---- Wiring (set by the start-up) ----
  DesktopBridge* bridge() const { return bridge_; }
  DesktopSettings* settings() const { return settings_; }
  DesktopContextService* context() const;
  DesktopScreenService* screen() const;
  DesktopTopicService* topic() const;
  DesktopWatchService* watch() const;
  DesktopSettleService* settle() const;
  DesktopBus* bus() const;
  void setContext(DesktopContextService* service);
  void setScreen(DesktopScreenService* service);
  void setTopic(DesktopTopicService* service);
  void setWatch(DesktopWatchService* service);
  void setSettle(DesktopSettleService* service);
  void setBus(DesktopBus* bus);
  // Where the signed-in user's pending captures are kept as they change (none: in memory only),
  // taken up again at that user's next sign-in or start. Set before the first user is signed in;
  // the store outlives the controller.
  void setWaitingStore(WaitingStore* store) { store_ = store; }
  static constexpr const char* kStorePart = "pending";
  // The signed-in user's number ("" when signed out). Items are recorded only for the user who
  // queued them; call userChanged() when the session changes.
  std::function<QString()> currentUser;
  // The manual update check on the root navigator, wired by the start-up: it does nothing when
  // the navigator is not mounted, and reports "nothing newer" through the callback.
  std::function<Task<>(std::function<void(QString)> onNoUpdate)> manualUpdateCheck;

  // ---- Start ----
  Task<> bootstrap();

  // ---- State ----
  ShellMode mode() const { return mode_; }
  // Whether a mode request runs or waits; meanwhile the host's mode reports are not adopted.
  bool switchingMode() const { return modeBusy_ || modeWaiting_ > 0; }
  bool lockToFull() const { return lockToFull_; }
  // Set by the root view while consent or sign-in is missing: every mode change goes to full.
  void setLockToFull(bool locked);
  bool reviewPending() const { return reviewPending_; }
  std::optional<QString> captureImagePath() const { return captureImagePath_; }
  QString captureWindowTitle() const { return captureWindowTitle_; }
  QString captureAppName() const { return captureAppName_; }
  int captureSeq() const { return captureSeq_; }
  ShellMode returnMode() const { return returnMode_; }
  QString captureKey() const { return captureKey_; }
  bool capturing() const { return capturing_; }

  // ---- Mode changes ----
  Task<> toFull();
  // The full window brought to the front, shown again when it is minimised or hidden (the tray's
  // open).
  Task<> openFull();
  Task<> toNote();
  Task<> toBall();
  Task<> toQuick();
  Task<> toggleQuick();
  Task<> openCapture();
  Task<> openPending();
  Task<> startScreenDiary(std::optional<CaptureScope> scope = std::nullopt);
  Task<> closeScreenDiary();
  Task<> toFullMorph();
  Task<> toFullWithAwareness();
  Task<> openTipcase();
  // Saves what is waiting (the settle batch, recognised images) for at most kQuitFlushLimit,
  // then asks the host to quit.
  Task<> quit();
  Task<> persistWindowPosition();

  // ---- Switches ----
  Task<> setAlwaysOnTop(bool value);
  Task<> toggleAlwaysOnTop();
  Task<> setShowBall(bool value);
  Task<> setContextWatch(bool value);
  Task<> toggleContextWatch();
  Task<> setClipboardWatch(bool value);
  Task<> toggleClipboardWatch();
  Task<> toggleScreenAutoParse();
  Task<> setAutoStart(bool value);
  Task<> toggleAutoStart();
  Task<> setContextPace(bool value);
  Task<> setContextTitle(bool value);
  Task<> setWatchApps(DesktopWatchApps apps);
  Task<QList<DesktopAppInfo>> listApps();
  Task<> checkForUpdateFromTray();

  // ---- Pending captures ----
  QList<PendingCapture> pendingItems() const;
  bool hasPending() const { return !pending_.isEmpty(); }
  bool pendingFlag() const { return pendingFlag_; }
  int revision() const { return revision_; }
  Task<bool> confirmPending(PendingCapture item, PendingEdit edit = {});
  Task<int> confirmAllPending();
  Task<> discardPending(PendingCapture item);
  void clearPending();
  Task<> captureForWatch(QString app);
  // A watch screenshot is kept only when the host took it of the checked application (any case)
  // and that application is not on the block-list.
  bool watchShotAccepted(const QString& checked, const QString& shot) const;
  Task<> setSilentSettle(bool value);
  Task<> settleNow();
  int settleCount() const;
  // Drops every item that belongs to someone other than the signed-in user; a change of user also
  // empties today's trace (it was watched for the previous one) and sets the host's watches to the
  // new user's own switches.
  void userChanged();

  // ---- Rules, public for the views and tests ----
  static WindowPlacement placementFor(ShellMode target, std::optional<QRectF> workArea,
                                      std::optional<QRectF> ballBounds, std::optional<QRectF> current);
  static QString captureFailText(const QString& reason);
  static QString withDesktopTag(const QString& tags);
  QList<TrayItem> trayItems() const;

signals:
  void changed();
  // A mode request ended: the next waiting one may run.
  void modeTurnFreed();

private:
  using Item = std::shared_ptr<PendingCapture>;
  struct ModeTurn;

  // Waits until no other mode request runs; false when a newer request came meanwhile (that one
  // runs instead). On true the caller holds the turn until its ModeTurn goes.
  Task<bool> takeModeTurn(ShellMode target);
  void endModeTurn();
  // Takes the turn and enters the mode; false when overtaken by a newer request.
  Task<bool> requestMode(ShellMode target);
  // Inside the turn: leaves the current mode the way the target needs; full while locked.
  Task<> enterMode(ShellMode target);
  // The mode the newest request asked for while requests run or wait, else the current one.
  ShellMode intendedMode() const;
  void keepUnanswered(const SettleDraft& draft);

  void onEvent(const DesktopEvent& event);
  Task<> onTray(QString action);
  Task<> switchMode(ShellMode target);
  Task<> applyGeometry(ShellMode target);
  Task<> keepFullBoundsWhenLeaving();
  void syncOverlayGate();
  Task<> syncTray();
  Task<> refreshCaptureKey();
  Task<> syncContext();
  // The host's clipboard and foreground watches, the watch screenshots and the tray, after the
  // switches were read for another user.
  Task<> followUserSwitches();
  bool balloonsAllowed() const;
  QString user() const;
  // A session is known (currentUser is wired) and nobody is signed in.
  bool nobodySignedIn() const;

  void onClipboard(const QString& text);
  void onClipboardImage(const QString& path);
  bool fromBlockedApp() const;
  QString currentApp() const;
  void enqueueText(const QString& text);
  void enqueueImage(const QString& path, bool quiet = false, const QString& app = {});
  void pushPending(const Item& item);
  Task<> recognize(Item item, QString app, bool silent);
  void armPendingTimer(const Item& item);
  Task<> autoRecord(Item item);
  // Confirms a ready item as recognised; true when saved. Throws what the service throws.
  Task<std::optional<QString>> recordAsRecognised(Item item);
  Task<> flushBeforeQuit();
  void removePending(int id);
  Item find(int id) const;
  // Writes the queue of the user whose file it mirrors.
  void persistPending();
  // Takes up what the store kept for the user signed in now.
  void restorePending();
  // A save of the item is about to go out (true) or got its answer (false).
  void markSending(const Item& item, bool sending);
  // The item was saved after its user left: it leaves their file.
  void forgetStored(const Item& item);

  DesktopBridge* bridge_;
  DesktopSettings* settings_;
  Clock* clock_;
  QPointer<DesktopContextService> context_;
  QPointer<DesktopScreenService> screen_;
  QPointer<DesktopTopicService> topic_;
  QPointer<DesktopWatchService> watch_;
  QPointer<DesktopSettleService> settle_;
  QPointer<DesktopBus> bus_;
  WaitingStore* store_ = nullptr;
  QString pendingOwner_;  // whose file the queue mirrors ("" for nobody)
  bool restoringPending_ = false;

  ShellMode mode_ = ShellMode::Full;
  QString lastClipboard_;
  std::optional<QString> sessionUser_;  // the user the day's trace was watched for
  bool pendingFlag_ = false;
  QList<Item> pending_;  // newest first
  std::map<int, std::unique_ptr<PeriodicTimer>> pendingTimers_;
  int lastPendingId_ = 0;
  int revision_ = 0;
  bool reviewPending_ = false;
  std::optional<QString> captureImagePath_;
  QString captureWindowTitle_;
  QString captureAppName_;
  int captureSeq_ = 0;
  ShellMode returnMode_ = ShellMode::Ball;
  QString captureKey_;
  bool capturing_ = false;
  QString lastWatchShotKey_;
  bool lockToFull_ = false;
  bool subscribed_ = false;
  bool quitting_ = false;
  // Items being saved right now: never saved twice, nor handed back as copies by a sign-in.
  QList<Item> confirming_;
  bool isConfirming(int id) const;
  int modeTicket_ = 0;     // the newest mode request
  bool modeBusy_ = false;  // a mode request is running
  int modeWaiting_ = 0;    // mode requests waiting for their turn
  ShellMode wantedMode_ = ShellMode::Full;
};

}  // namespace halvo
