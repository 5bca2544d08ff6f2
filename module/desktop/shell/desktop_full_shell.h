// The view of the full window: an animated backdrop under the content area (one module host
// per opened module, each with its own page stack), the side navigation and, while a morph
// request plays, the ball-to-window morph. It takes the desktop bus's module, awareness and
// morph requests, tells the host when its first frame is on screen (opaque-ready, 80 ms after
// it) and keeps the host's title-bar colours in step with its own background. Ctrl+K opens the
// quick switcher, Ctrl+, the appearance page inside the module on screen, Ctrl+1..9 the first
// nine modules.
//
// The compact shell makes one each time the window enters full mode and deletes it when the
// window leaves it; every module host and page stack goes with it.
#pragma once

#include <QMap>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>

#include "app/reloadable_page.h"
#include "core/async/task.h"
#include "desktop/shell/desktop_full_shell_state.h"

class QGraphicsOpacityEffect;

namespace halvo {
class AppearanceService;
class AuthService;
class Clock;
class DesktopBridge;
class DesktopBus;
class DesktopController;
class DesktopGuide;
class DesktopSettings;
class DesktopUpdateService;
class Navigator;
class PeriodicTimer;
namespace design {
class AmbientBackground;
class AuraSpill;
class DQ;
}  // namespace design
}  // namespace halvo

namespace halvo::desktop {

class MorphEffect;
class FadeCover;
class SideNav;

// What the full shell reads. The start-up's objects, normally taken from the view tree.
struct FullShellServices {
  AppearanceService* appearance = nullptr;
  DesktopBus* bus = nullptr;
  DesktopSettings* settings = nullptr;
  DesktopController* controller = nullptr;  // also gives the bridge
  AuthService* auth = nullptr;              // the side navigation's account card
  DesktopUpdateService* update = nullptr;   // the side navigation's version chip; may be none
  DesktopGuide* guide = nullptr;            // the coach marks; may be none
  // Opens the awareness settings over the given view and completes when they close; none shows
  // our "not built yet" dialog in their place.
  std::function<Task<>(QWidget* over)> showAwarenessSettings;

  // Each service from the Provider above `widget` (none where nothing is provided).
  static FullShellServices fromTree(const QWidget* widget);
};

// Root pages that show diary, to-do, ledger or letter data reload in place (app/reloadable_page.h);
// other root pages are built anew.
using halvo::ReloadableModulePage;

// One module of the full window: a navigator whose first page is the module's root page. Pages
// the module opens through its nearest navigator stack up here and stay while the user visits
// other modules.
class ModuleHost : public QWidget {
  Q_OBJECT
public:
  ModuleHost(std::function<QWidget*()> rootPage, QString identity, QWidget* parent = nullptr,
             QSize size = {});
  ~ModuleHost() override;

  Navigator* navigator() const { return navigator_; }
  QWidget* rootPage() const;
  QString identity() const { return identity_; }
  // A new identity means the root page shows old data: a reloadable root page reloads in place;
  // any other is built anew once only the root page is on the stack (never under a page the
  // user has open), at once when that is so already. When the change comes from a write of a
  // page in this host (`writer`), the host only takes the identity: the page shows its own write,
  // and the pages under it read theirs again when it closes.
  void setIdentity(const QString& identity, const QObject* writer = nullptr);
  bool stale() const { return stale_; }
  int rootBuilds() const { return rootBuilds_; }
  // The shell shows or hides the module; showing it after it was away tells a reloadable root
  // page that the user came back.
  void setShown(bool shown);

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  void reloadWhenAtRoot();

  Navigator* navigator_;
  QString identity_;
  bool stale_ = false;
  bool away_ = false;
  int rootBuilds_ = 0;
};

class CoachOverlay;
class DesktopDock;

class DesktopFullShell : public QWidget {
  Q_OBJECT

public:
  static constexpr int kFadeMs = 380;
  static constexpr double kFadeFrom = 0.35;
  static constexpr int kMorphMs = 340;
  static constexpr double kMorphRadius = 26;
  static constexpr double kMorphScale = 0.88;
  static constexpr std::chrono::milliseconds kOpaqueReadyDelay{80};
  static constexpr int kQuickSwitcherWidth = 560;
  static constexpr const char* kAppearanceRoute = "/pages/appearance/appearance";
  // Layout around the content area.
  static constexpr int kContentGapLeft = 24;
  static constexpr int kContentTop = 8;
  static constexpr int kContentRight = 10;
  static constexpr int kContentBottom = 70;  // the dock's band
  static constexpr int kSideInset = 10;
  // What the switches leave behind goes once the user has rested this long after them.
  static constexpr std::chrono::milliseconds kTrimAfterRest{60000};
  // A switch that let a module go gives back the heap its pages freed once the window has been
  // still this long after it settled (a switch following sooner cancels it: a run of switches
  // reuses that memory instead of faulting it in again).
  static constexpr std::chrono::milliseconds kReturnAfterRelease{500};

  // `clock` drives the opaque-ready delay and the side navigation's long press (the system
  // clock when none is given).
  explicit DesktopFullShell(FullShellServices services, QWidget* parent = nullptr, Clock* clock = nullptr);
  ~DesktopFullShell() override;

  const FullShellServices& services() const { return services_; }
  const DesktopFullShellState& state() const { return state_; }
  const QList<PageSpec>& specs();
  Palette palette() const { return palette_; }

  // ---- Navigation ----
  // Shows the module at `index` (building its host the first time); a negative index does nothing.
  void select(int index);
  // Selects the first module with that id; nothing when none has it.
  void openModuleById(const QString& id);
  // The searchable list of every module; selects the chosen one.
  Task<> openQuickSwitcher();
  // Opens the appearance page inside the module on screen (nothing when its host is not built).
  void pushInModule();

  // ---- Shortcuts of the side navigation ----
  void toggleEditingShortcuts();
  void removeShortcut(const QString& id);
  void addShortcut(const QString& id);
  void reorderShortcut(int from, int to);

  // ---- Requests of the desktop bus ----
  void onModuleRequest();
  void onAwarenessRequest();
  void onMorphRequest();

  // Sends the title-bar colours after the next frame, when they differ from the last ones sent.
  void syncTitlebar(bool dark, const QColor& bg);

  // ---- What is on screen ----
  SideNav* sideNav() const { return sideNav_; }
  QWidget* contentArea() const { return contentArea_; }
  QWidget* contentColumn() const { return column_; }
  ModuleHost* hostAt(int index) const;
  // The navigator of a module's host; none before the module was first selected.
  Navigator* navKeyFor(int index) const;
  bool expanded() const;
  int contentWidth() const { return contentWidth_; }
  QVariantAnimation* fadeAnimation() { return &fade_; }
  QVariantAnimation* morphAnimation() { return &morph_; }
  double contentOpacity() const;
  // Frames the fade has painted over its picture of the module (for tests).
  int fadePaints() const;
  // Buffers the fade has taken its pictures into (one while the window's size holds).
  int fadeBuffers() const;
  // Times the shell let go of what the switches left behind (once the user rested after them).
  int trims() const { return trims_; }
  // Module hosts let go of because the user left other modules since (DesktopFullShellState::kKeptLeft).
  int releasedHosts() const { return releasedHosts_; }
  // Times the heap freed by modules let go of was given back (kReturnAfterRelease).
  int releaseReturns() const { return releaseReturns_; }
  double morphT() const;
  bool firstFrameDone() const { return firstFrameDone_; }
  int morphsPlayed() const { return morphsPlayed_; }

signals:
  // After every rebuild and selection.
  void rebuilt();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  void rebuild();
  void layoutLayers();
  // Whether the shell has been given its size (or is on screen): until then the side
  // navigation's form is not known and it is not built.
  bool sizeKnown() const;
  // Whether `page` (a module's id; empty: the window's own controls) is the page on screen: the
  // module shown, at its root.
  bool pageInFront(const QString& page);
  void pointGuideAtAllRow();
  void syncHosts();
  void releaseLeftModules();
  // The signed-in user's number ("" when none is known).
  QString user() const;
  // Keeps the module on screen as the one this window's user saw last (DesktopBus).
  void keepShownModule();
  // What the module pages' fields hold and did not send, kept in the bus for the next full
  // window (this one is built anew on every entry), whose hosts give it back to their fields.
  // Only while the user this window was built for is still the one signed in: a window that
  // goes with a sign-out (or another user) leaves nothing behind.
  void keepDrafts();
  void applyFade();
  // After switches, once the user rests: the pixmap cache emptied, the heap's freed pages and the
  // fade's buffer given back.
  void restChanged();
  void trimAtRest();
  void returnAfterRelease();
  bool settledNow() const;
  void applyMorph();
  DesktopBridge* bridge() const;
  // Runs `work` after the next frame of the shell, unless the shell is gone by then.
  void afterNextFrame(std::function<void()> work);
  // Dialogs over the window take their frosted picture of it again.
  void frostAgain();
  void frameStarted();
  static Task<> openAwareness(QPointer<DesktopFullShell> self);
  // A tap on the coach marks' current target (step `index` of the full phase).
  static Task<> onCoachTarget(QPointer<DesktopFullShell> self, int index);

  FullShellServices services_;
  QString user_;  // the user this window was built for
  Clock* clock_;
  DesktopFullShellState state_;
  Palette palette_;
  int contentWidth_ = DesktopFullShellState::kWideContent;

  design::AmbientBackground* backdrop_;
  QWidget* layers_;
  design::AuraSpill* spill_;
  MorphEffect* morphEffect_;
  QWidget* contentArea_;
  desktop::DesktopDock* dock_ = nullptr;
  desktop::CoachOverlay* coach_ = nullptr;
  design::DQ* contentPalette_;
  FadeCover* fadeCover_;
  QWidget* column_;
  SideNav* sideNav_;
  QMap<int, ModuleHost*> hosts_;

  QVariantAnimation fade_;
  QVariantAnimation morph_;
  std::vector<std::function<void()>> afterFrame_;
  bool firstFrameDone_ = false;
  int morphsPlayed_ = 0;
  // A module switch whose leftovers go once its fade has ended.
  bool settlePending_ = false;
  bool trimDue_ = false;
  int trims_ = 0;
  int releasedHosts_ = 0;
  // A module was let go of since the heap was last given back.
  bool returnDue_ = false;
  int releaseReturns_ = 0;
  std::unique_ptr<PeriodicTimer> returnTimer_;
  std::unique_ptr<PeriodicTimer> restWatch_;
  std::unique_ptr<PeriodicTimer> trimTimer_;
  std::unique_ptr<PeriodicTimer> opaqueTimer_;
};

// Shows now what `root`'s pages added to their layouts as they first showed (a page that builds
// its content in its show event): Qt shows such a widget from the event loop, after a fade's
// picture taken at once, which then has the page without its content (an empty column faded in
// and the page came in at once as the fade ended).
void showWhatLayoutsAdded(QWidget* root);

}  // namespace halvo::desktop
