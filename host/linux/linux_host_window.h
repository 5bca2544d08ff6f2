// The Linux stand-in for the host's top-level window: a Qt window that hosts the engine's view
// and does for the desktop host what the Win32 window does on Windows (window modes through
// window flags and an X shape mask for the colour key, work area from the screen, timers).
#pragma once

#include <QColor>

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <QWidget>
#include <QWindow>
#include <map>
#include <memory>
#include <optional>
#include <thread>

#include "host/core/desktop_host.h"
#include "host/core/host_platform.h"

namespace halvo::host {

class HostNotice;
class LinuxClipboard;
class LinuxTray;
class X11ContextWatch;
class X11FramePresenter;
class X11Hotkeys;

class LinuxHostWindow : public QWidget, public HostPlatform {
  Q_OBJECT
public:
  explicit LinuxHostWindow(QWidget* parent = nullptr);
  ~LinuxHostWindow() override;

  // The view that fills the window (the engine's, or a test's).
  void setContent(QWidget* content);
  QWidget* content() const { return content_; }
  // From now until a view inside the content is shown (the app's first page), the window paints
  // nothing itself: the X server fills it with the page colour, and the first picture the
  // program sends is the page. Without a page within `limitMs` it paints as usual (which looks
  // the same: the page colour).
  static constexpr int kFirstPageWaitMs = 2000;
  void holdPaintsUntilFirstPage(int limitMs = kFirstPageWaitMs);
  bool holdingPaints() const { return holding_; }
  // How many times the window's picture was sized and brought into memory on a thread of its
  // own while the window waited for its first page (see bringPictureInAhead).
  int picturesBroughtInAhead() const { return picturesBroughtIn_; }
  // Whether the pointer's entry into the window waits for the first page (see holdPointer).
  bool pointerHeld() const { return pointerHeld_; }
  // The host that gets this window's events; null before Attach and after Detach.
  void setHost(DesktopHost* host) { host_ = host; }
  // What the window is made of right now (the tests look at it).
  WindowStyle windowStyle() const { return style_; }
  bool topmost() const { return topmost_; }

  // HostPlatform
  bool hasWindow() const override { return !destroyed_; }
  double windowScale() const override;
  std::optional<Rect> workArea() const override;
  std::optional<Rect> windowRect() const override;
  bool isLayered() const override { return style_.layered; }
  void setWindowStyle(const WindowStyle& style) override;
  void placeWindow(const WindowPlacement& placement) override;
  void moveResize(const Rect& rect) override;
  void setTopmost(bool topmost) override;
  void applyTitlebar(const TitlebarLook& look) override;
  void startDrag() override;
  void focusWindow() override;
  void minimize() override;
  void hideWindow() override;
  void showWithoutActivation() override;
  void restoreToFront() override;
  void destroyWindow() override;
  void startHostTimer(TimerId id, int milliseconds) override;
  void stopHostTimer(TimerId id) override;
  uint64_t tickCount() const override;
  // Capture, the application list and update apply (linux_host_window_capture.cpp).
  CaptureOutcome captureScreen(const std::string& mode) override;
  std::vector<AppEntry> listApps() override;
  bool applyUpdate(const std::string& zip, const std::string& dir, const std::string& exe,
                   const std::string& sha256) override;
  bool launchSilentInstaller(const std::string& exe, const std::string& sha256) override;
  std::string programPath() const override;
  std::optional<std::string> readAutoStartCommand() const override;
  bool writeAutoStartCommand(const std::string& programPath) override;
  bool removeAutoStartCommand() override;
  // Tray, hotkeys and watches (linux_host_window_services.cpp).
  bool addTrayIcon(const std::string& tip) override;
  void removeTrayIcon() override;
  void setTrayTip(const std::string& tip) override;
  void showBalloon(const std::string& title, const std::string& body) override;
  void showNotice(const std::string& title, const std::string& body) override;
  bool showTrayMenu(const std::vector<TrayMenuEntry>& menu) override;
  HotkeyAttempt registerHotkey(int id, char key) override;
  void unregisterHotkey(int id) override;
  bool setClipboardListener(bool on) override;
  ClipboardText readClipboardText() override;
  bool writeClipboardText(const std::string& text) override;
  std::string saveClipboardImage() override;
  bool startClipboardImageSave() override;
  void appendCaptureLog(const std::string& message) override;
  bool startContextWatch() override;
  void stopContextWatch() override;
  std::optional<ForegroundWindow> foregroundApp() override;
  std::optional<InputTicks> inputTicks() override;
  LinuxTray& tray();
  LinuxClipboard& clipboard();
  // The notice that stands in for the tray's balloon where there is no notification area.
  HostNotice* notice() const { return notice_.get(); }

signals:
  // The window is gone (quit, or a close the host let through); the program ends.
  void windowDestroyed();
  // The content's first paint once the window paints (after the first page, or after the wait
  // for it) has been sent to the X server: said once, after the event that painted it.
  void firstPagePainted();

protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;
  bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void childEvent(QChildEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

private:
  void applyFlags(bool show);
  // Brings the widgets' activation back in line with the toolkit's focus window after the
  // native window was made anew (see the definition).
  void keepActivation();
  bool frameless() const;
  // The window's outline on the screen: its frame, or itself when it has none.
  QRect outline() const;
  // Puts the window's client area at `client` (see the definition).
  // With `fit`, a framed window is fitted, frame and all, into the work area (a placement of its
  // own: its mode's, or a new size); without, it stands where it is asked (a move to where the
  // next mode opens, which places it again).
  void place(const QRect& client, bool fit = false);
  // `client` made to fit, with the frame the manager puts round it, in the work area.
  QRect fitted(const QRect& client);
  // After placing a framed window whose frame is not known yet: places it again once the
  // manager has told it (when the X server says the window was framed).
  void refitWhenFramed();
  // Looks at the frame after an X event that may have brought it.
  void lookAtFrame();
  void watchPaints(QObject* object);
  void releasePaints();
  // The content's first paint has gone to the X server: said, and the pointer let in.
  void firstPageOut();
  // The pointer's entry into the window, from the first page's hold until that page is out:
  // the widgets under it see it (their enter events, their cursor put on the window) once they
  // show. Entered before, every view shown in the meantime had the toolkit ask the X server
  // where the pointer is, and each cursor was put on the window, all before the first frame.
  void holdPointer(bool hold);
  bool filterPointer(QEvent* event);
  bool pointerHeld_ = false;
  QPointer<QWindow> pointerWindow_;
  // Where the pointer stands in the window while its entry is held (none: not in the window).
  std::optional<QPointF> heldPointer_;
  QPointF heldPointerGlobal_;
  // While the window waits for its first page: sizes its picture (the backing store) and brings
  // that memory in on a thread of its own, so the first frame does not take its page faults.
  void bringPictureInAhead();
  // Waits for that thread, if any: before anything may paint, resize or let go of the picture.
  void waitForPictureIn();
  std::unique_ptr<std::thread> pictureIn_;
  int picturesBroughtIn_ = 0;
  // The X window's own background: the fill while paints are held, none otherwise (the
  // toolkit's choice: nothing drawn by the server under what the program draws).
  void applyServerBackground();
  void scheduleMaskUpdate();
  void updateMask();
  void applyShape(QRegion region);
  // Shows the frame `view` handed over (kFrameProperty) when it fills the window alone.
  bool showFrame(QWidget* view);
  void withdrawFrames();
  std::unique_ptr<X11FramePresenter> frames_;
  // The drawn part of the window as the view filling it says it is (kDrawnRegionProperty),
  // when nothing else is shown over that view (that view in `filler`); otherwise the window
  // must be looked at.
  std::optional<QRegion> declaredShape(const QWidget** filler = nullptr) const;
  // The app's move of a shown window ahead of a mode change (see moveResize): the window
  // shows nothing from that move until it has been placed for its mode and painted there.
  void holdShape();
  void releaseShapeHold();
  bool shapeHeld_ = false;
  // The mode's placement came during the hold: its paint pass is queued ahead of the release.
  bool holdPlaced_ = false;
  QTimer shapeHoldLimit_;
  int grabs_ = 0;
  int shapeUpdates_ = 0;
  // The view whose declared region gave the window its shape last (none: it was looked at).
  QPointer<const QWidget> shapedBy_;
  // What shows where no view has painted: the page colour, then the app's caption colour.
  QColor fill_;

public:
  // A view that knows which of its pixels are not the key colour (the floating ball, whose art
  // turns many times a second) keeps that region, in its own coordinates, in this property after
  // each paint: the window's shape then comes from it instead of from a grab of the window,
  // which would paint the whole window a second time for every frame.
  static constexpr const char* kDrawnRegionProperty = "halvoDrawnRegion";
  // Such a view may also hand each frame it would otherwise paint to the window in this property
  // (a QImage of the window's size in device pixels, set after its region): where the window
  // shows it itself, without a paint (X11, see X11FramePresenter), it sets kFrameShownProperty
  // on the view to the picture's cacheKey() and the view asks for no paint. Any paint in the
  // window gives the window back to the toolkit's pixels.
  static constexpr const char* kFrameProperty = "halvoFrame";
  static constexpr const char* kFrameShownProperty = "halvoFrameShown";
  // Frames shown that way, and the pictures uploaded to the X server for them.
  int framesShown() const;
  int frameUploads() const;
  // Whether the last frame shown that way is what the window shows now.
  bool framesShowing() const;
  // How many times the window was grabbed to find its shape.
  int shapeGrabs() const { return grabs_; }
  // How many times the window looked whether its manager had framed it yet.
  int frameLooks() const { return frameLooks_; }
  // How many times the window's shape was worked out (from a view's region or a grab).
  int shapeUpdates() const { return shapeUpdates_; }
  // Whether the window shows nothing between the app's move and its mode's placement.
  bool shapeHeld() const { return shapeHeld_; }
  // A move that no mode change follows shows the window again after this long. Our app always
  // follows its move with the mode; the limit is above what building the next mode's page and
  // two calls over the channel take on a busy machine, where the window would show the mixed
  // frames again.
  static constexpr int kShapeHoldLimitMs = 2000;
  // A shown window that is still unmapped this long after (and after each further wait, a few
  // times) is mapped again: its map request went to a window manager that was coming up.
  static constexpr int kMapCheckMs = 1000;
  static constexpr int kMapChecks = 5;

private:
  QRect toQt(const Rect& rect) const;
  Rect fromQt(const QRect& rect) const;

  DesktopHost* host_ = nullptr;
  QPointer<QWidget> content_;
  WindowStyle style_;
  bool topmost_ = false;
  // A style is set whose flags are not applied yet (see setWindowStyle).
  bool flagsPending_ = false;
  bool destroyed_ = false;
  // After each show: whether the X window is mapped (see checkMapped).
  void checkMapped();
  QTimer mapCheck_;
  int mapChecks_ = 0;
  bool holding_ = false;
  bool firstPageSaid_ = false;
  QTimer holdLimit_;
  bool maskPending_ = false;
  bool grabbing_ = false;
  std::shared_ptr<class QtCaptureSource> captureSource_;
  std::shared_ptr<class ScreenCapture> screenCapture_;
  QRect lastPlaced_;
  // What the last placement asked for, and the frame it was fitted with.
  QRect asked_;
  bool askedFit_ = false;
  QMargins fittedFrame_;
  // The frame the manager last put round a framed window of ours: a new native window has none
  // until it is mapped and framed.
  QMargins knownFrame_;
  // A framed placement waits for the frame its manager puts round the window: the X events that
  // announce it (the window taken into the manager's frame, its _NET_FRAME_EXTENTS) say when to
  // look. Without a manager nothing comes and nothing runs.
  bool awaitingFrame_ = false;
  int frameLooks_ = 0;
  QTimer boundsSettle_;
  // The window at rest after a move or resize: reported to the host when the user moved it.
  void boundsSettled();
  // Where the X server has the client area's top-left corner on the screen; none while the
  // window is not viewable (hidden, re-made, not yet mapped) or without X11.
  std::optional<QPoint> serverPosition() const;
  std::map<TimerId, QTimer*> timers_;
  QElapsedTimer clock_;
  std::unique_ptr<LinuxTray> tray_;
  std::unique_ptr<HostNotice> notice_;
  std::unique_ptr<X11Hotkeys> hotkeys_;
  std::unique_ptr<LinuxClipboard> clipboard_;
  std::unique_ptr<X11ContextWatch> contextWatch_;
};

}  // namespace halvo::host
