#include "desktop/shell/desktop_shell.h"

#include <QPainter>
#include <QVBoxLayout>

#include <utility>

#include "core/platform/clock.h"
#include "core/platform/freed_memory.h"
#include "core/platform/resident_pages.h"
#include "core/provider.h"
#include "design/appearance_service.h"
#include "design/glass_dialog.h"
#include "design/overlay_owner.h"
#include "desktop/desktop_app.h"
#include "desktop/desktop_constants.h"
#include "desktop/desktop_controller.h"
#include "desktop/desktop_settings.h"
#include "desktop/panels/awareness_quick_panel.h"
#include "desktop/panels/quick_capture_panel.h"
#include "desktop/panels/screen_diary_panel.h"
#include "desktop/services/desktop_context_service.h"
#include "desktop/shell/desktop_full_shell.h"
#include "desktop/widgets/ball/floating_ball.h"
#include "desktop/widgets/coach/ball_coach_overlay.h"
#include "desktop/widgets/desktop_guide.h"

namespace halvo {

namespace {

Clock* clockAbove(const QWidget* w) {
  for (const QWidget* p = w; p; p = p->parentWidget()) {
    if (const auto* app = qobject_cast<const DesktopApp*>(p)) return app->clock();
  }
  return nullptr;
}

}  // namespace

DesktopShell::DesktopShell(QWidget* parent, Clock* clock) : QWidget(parent) {
  setObjectName(QStringLiteral("DesktopShell"));
  clock_ = clock ? clock : clockAbove(parent);
  if (!clock_) clock_ = Clock::system();
  controller_ = Provider::of<DesktopController>(parent);
  appearance_ = Provider::of<AppearanceService>(parent);
  guide_ = Provider::of<DesktopGuide>(parent);
  settings_ = Provider::of<DesktopSettings>(parent);
  context_ = Provider::of<DesktopContextService>(parent);
  if (controller_) connect(controller_, &DesktopController::changed, this, &DesktopShell::rebuild);
  if (appearance_) connect(appearance_, &AppearanceService::changed, this, &DesktopShell::rebuild);
  if (guide_) connect(guide_, &DesktopGuide::changed, this, &DesktopShell::rebuild);
  // Read inside the ball view only.
  if (settings_) connect(settings_, &DesktopSettings::changed, this, &DesktopShell::refreshBall);
  if (context_) connect(context_, &DesktopContextService::changed, this, &DesktopShell::refreshBall);
  rebuild();
}

int DesktopShell::ballStyleOf(int stored) { return stored >= 0 && stored <= 3 ? stored : 0; }

desktop::FloatingBall* DesktopShell::ball() const { return ball_; }

bool DesktopShell::paintsBackdrop() const {
  return shown_ == ShellMode::Ball || shown_ == ShellMode::Note || shown_ == ShellMode::Quick;
}

void DesktopShell::rebuild() {
  const ShellMode mode = controller_ ? controller_->mode() : ShellMode::Full;
  if (!built_ || mode != shown_) {
    built_ = true;
    shown_ = mode;
    // Put aside before the new panel takes the keyboard.
    if (mode != ShellMode::Full) holdWindowDialogs();
    // The old panel may be running the very gesture that brought us here: it goes later.
    if (panel_) {
      panel_->hide();
      if (qobject_cast<desktop::DesktopFullShell*>(panel_)) {
        // The full window's pages free far more than a ball needs again: once they are gone
        // (the queued call runs after the whole tree was deleted), the heap gives it back, and
        // the pages of the font files their texts brought in leave the program's memory (the
        // ball draws no text; a panel's texts map what they use again, from the system's file
        // cache, and so does the full window's return).
        connect(
            panel_, &QObject::destroyed, this,
            [] {
              returnFreedMemory();
              returnFontFilePages();
            },
            Qt::QueuedConnection);
      }
      panel_->deleteLater();
    }
    panel_ = buildPanel(mode);
    panel_->setParent(this);
    place();
    panel_->show();
    // Back over the new full window, with the keyboard.
    if (mode == ShellMode::Full) holdWindowDialogs();
    update();
  }
  refreshBall();
}

void DesktopShell::holdWindowDialogs() {
  if (shown_ == ShellMode::Full) {
    const QList<QPointer<QWidget>> held = std::exchange(heldDialogs_, {});
    for (const QPointer<QWidget>& dialog : held) {
      if (!dialog) continue;
      dialog->show();
      dialog->raise();
      dialog->setFocus(Qt::OtherFocusReason);
    }
    return;
  }
  for (auto* dialog : window()->findChildren<design::GlassDialog*>()) {
    const design::OverlayOwner* owner = design::OverlayOwner::of(dialog);
    const QWidget* context = owner ? owner->context() : nullptr;
    // A dialog of a page goes with its page (the full window's pages go as it does).
    if (!context || isAncestorOf(context) || !dialog->isVisible()) continue;
    dialog->hide();
    heldDialogs_.append(dialog);
  }
}

QWidget* DesktopShell::buildPanel(ShellMode mode) {
  switch (mode) {
    case ShellMode::Ball: {
      // A fresh ball (and so a fresh living state) at every entry into ball mode.
      auto* ball = new desktop::FloatingBall(ballConfig(), clock_);
      ball->setObjectName(QStringLiteral("FloatingBall"));
      ball_ = ball;
      ballCoach_ = new desktop::BallCoachOverlay(guide_, ball);
      ballCoach_->setGeometry(ball->rect());
      return ball;
    }
    case ShellMode::Note:
      return new desktop::QuickCapturePanel(desktop::PanelServices::fromTree(this, clock_));
    case ShellMode::Quick:
      return new desktop::AwarenessQuickPanel(desktop::PanelServices::fromTree(this, clock_));
    case ShellMode::Capture:
      return new desktop::ScreenDiaryPanel(desktop::PanelServices::fromTree(this, clock_));
    case ShellMode::Full:
      break;
  }
  // Built anew each time the window enters full mode.
  return new desktop::DesktopFullShell(desktop::FullShellServices::fromTree(this), nullptr, clock_);
}

desktop::FloatingBallConfig DesktopShell::ballConfig() {
  desktop::FloatingBallConfig c;
  c.style = settings_ ? ballStyleOf(settings_->ballStyle()) : 0;
  if (appearance_) {
    c.themeColor = appearance_->settings().primary();
    c.secondaryColor = appearance_->settings().secondary();
  }
  c.pending = controller_ && controller_->pendingFlag();
  c.auraOn = settings_ && (settings_->contextWatch() || settings_->contextPace());
  if (context_) {
    c.pulseCounter = context_->switchCount();
    const QString category = context_->currentCategory();
    if (!category.isEmpty()) c.categoryIcon = ContextApp::iconOf(category);
  }
  c.onTap = [this] {
    gesture("tap", [](DesktopController* ctl) {
      if (ctl->hasPending()) {
        ctl->openPending();
      } else {
        ctl->openCapture();
      }
    });
  };
  c.onDoubleTap = [this] { gesture("double tap", [](DesktopController* ctl) { ctl->startScreenDiary(); }); };
  c.onLongPress = [this] { gesture("long press", [](DesktopController* ctl) { ctl->toFullMorph(); }); };
  c.onRightClick = [this] { gesture("right click", [](DesktopController* ctl) { ctl->toggleQuick(); }); };
  c.onMiddleClick = [this] { gesture("middle click", [](DesktopController* ctl) { ctl->toFull(); }); };
  // A drag moves the window; it does not end the coach marks.
  c.onDragStart = [this] {
    if (controller_) controller_->bridge()->startDrag();
  };
  return c;
}

void DesktopShell::refreshBall() {
  if (!ball_) return;
  ball_->setConfig(ballConfig());
  const bool ballPhase = guide_ && guide_->active() && guide_->phase() == GuidePhase::Ball;
  ball_->setGuideScale(ballPhase ? kGuideBallScale : 1.0);
  if (ballCoach_) ballCoach_->refresh();
}

QRect DesktopShell::panelRect(ShellMode mode, QSize window) {
  switch (mode) {
    case ShellMode::Note:
      return QRect(0, 0, kNoteWidth, kNoteHeight);
    case ShellMode::Quick:
      return QRect(0, 0, kQuickWidth, kQuickHeight);
    case ShellMode::Ball:
      // The whole window, whatever size the host gave it for the screen: the ball draws itself
      // to that size, and the window is shaped by the ball's frames alone.
    case ShellMode::Capture:
    case ShellMode::Full:
      break;
  }
  return QRect(QPoint(0, 0), window);
}

void DesktopShell::place() {
  if (!panel_) return;
  panel_->setGeometry(panelRect(shown_, size()));
  if (ballCoach_ && shown_ == ShellMode::Ball) ballCoach_->setGeometry(panel_->rect());
}

void DesktopShell::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  place();
}

void DesktopShell::paintEvent(QPaintEvent*) {
  if (!paintsBackdrop()) return;
  QPainter p(this);
  p.fillRect(rect(), colourKey());
}

void DesktopShell::gesture(const char* name, void (*run)(DesktopController*)) {
  qCDebug(lcDesktopMode, "ball: %s", name);
  QPointer<DesktopController> controller = controller_;
  if (guide_ && guide_->active()) guide_->finishAndPersist();
  if (controller) run(controller);
}

}  // namespace halvo
