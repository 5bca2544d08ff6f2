#include "desktop/shell/desktop_full_shell.h"

#include <QApplication>
#include <QGraphicsEffect>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QTimer>
#include <QVBoxLayout>

#include "app/app_routes.h"
#include "app/navigator.h"
#include "core/platform/clock.h"
#include "core/platform/freed_memory.h"
#include "core/platform/one_shot.h"
#include "core/provider.h"
#include "design/ambient_background.h"
#include "design/appearance_service.h"
#include "design/aura_background.h"
#include "design/dq.h"
#include "design/field_drafts.h"
#include "design/glass_dialog.h"
#include "design/motion.h"
#include "design/paper_field.h"
#include "design/surface.h"
#include "desktop/desktop_bridge.h"
#include "desktop/desktop_controller.h"
#include "desktop/desktop_settings.h"
#include "desktop/panels/awareness_settings.h"
#include "desktop/services/desktop_bus.h"
#include "desktop/services/desktop_update_service.h"
#include "desktop/shell/quick_switcher.h"
#include "desktop/shell/side_nav.h"
#include "desktop/widgets/coach/coach_overlay.h"
#include "desktop/widgets/coach/guide_keys.h"
#include "desktop/widgets/desktop_guide.h"
#include "desktop/widgets/dock/desktop_dock.h"
#include "routes/placeholder_page.h"
#include "services/auth_service.h"

namespace halvo::desktop {

// The ball-to-window morph: while it plays, the window's colour covers the backdrop and the
// layers are drawn scaled up from 0.88 inside corners that round off from 26 to 0.
class MorphEffect : public QGraphicsEffect {
public:
  // A passing transition: what it draws while enabled is a frame on the way, scaled through a
  // picture, and says so to whatever measures the window's texts.
  explicit MorphEffect(QObject* parent) : QGraphicsEffect(parent) { setProperty("transition", true); }
  void set(double t, const QColor& bg) {
    t_ = t;
    bg_ = bg;
    setEnabled(t_ < 1);
    update();
  }

protected:
  void draw(QPainter* painter) override {
    QPoint offset;
    const QPixmap source = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    const QRectF area = boundingRect();
    painter->save();
    painter->fillRect(area, bg_);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    const double r = (1 - t_) * DesktopFullShell::kMorphRadius;
    clip.addRoundedRect(area, r, r);
    painter->setClipPath(clip);
    const double s = DesktopFullShell::kMorphScale + (1 - DesktopFullShell::kMorphScale) * t_;
    const QPointF c = area.center();
    painter->translate(c);
    painter->scale(s, s);
    painter->translate(-c);
    painter->drawPixmap(offset, source);
    painter->restore();
  }

private:
  double t_ = 1;
  QColor bg_;
};

// The new module fading in: one picture of it, taken when it is shown, drawn over the backdrop at
// the fade's opacity, so the fade's frames blend two pictures instead of painting the module's
// widgets again on every frame. It lets every click through to the module under it. The picture
// is taken into one buffer kept from switch to switch (a window-sized allocation and its page
// faults on every switch cost more than the picture itself), let go when the window rests.
class FadeCover : public QWidget {
public:
  FadeCover(design::AmbientBackground* backdrop, QWidget* parent) : QWidget(parent), backdrop_(backdrop) {
    setObjectName(QStringLiteral("fadeCover"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    hide();
  }

  // Takes the picture of `module` (its host alone, on a transparent ground without the window
  // colour) into the kept buffer, drawn at `at` inside the content area `area`. `content` is the
  // content area: what lies between it and the cover (the shadows its pages cast past its edges)
  // goes into the picture too, where it falls on the module.
  void cover(const QRect& area, QWidget* content, QWidget* module, const QPoint& at, double opacity) {
    const qreal dpr = module->devicePixelRatioF();
    // The buffer has the content area's size, which holds a module of any width: narrow and wide
    // modules take their pictures into its corner.
    const QSize need = area.size().expandedTo(module->size()) * dpr;
    if (shot_.isNull() || shot_.devicePixelRatio() != dpr || shot_.width() < need.width() ||
        shot_.height() < need.height()) {
      shot_ = QPixmap(need);
      shot_.setDevicePixelRatio(dpr);
      shot_.fill(Qt::transparent);  // a pixmap with an alpha channel (a new one is opaque)
      ++buffers_;
    } else {
      QPainter clear(&shot_);
      clear.setCompositionMode(QPainter::CompositionMode_Source);
      clear.fillRect(QRect(QPoint(0, 0), module->size()), Qt::transparent);
    }
    used_ = QRect(QPoint(0, 0), module->size() * dpr);
    module->render(&shot_, QPoint(), QRegion(), QWidget::DrawChildren);
    if (QWidget* layers = parentWidget(); layers && content && content->parentWidget() == layers) {
      const QObjectList& kids = layers->children();
      const QRect onModule(area.topLeft() + at, module->size());
      QPainter p(&shot_);
      p.setClipRect(QRect(QPoint(0, 0), module->size()));
      for (qsizetype i = kids.indexOf(content) + 1; i < kids.size() && kids.at(i) != this; ++i) {
        auto* between = qobject_cast<QWidget*>(kids.at(i));
        if (!between || between->isHidden() || !between->geometry().intersects(onModule)) continue;
        between->render(&p, between->pos() - onModule.topLeft(), QRegion(), QWidget::DrawChildren);
      }
    }
    at_ = at;
    opacity_ = opacity;
    setGeometry(area);
    show();
  }
  void setOpacity(double opacity) {
    if (opacity >= 1) {
      hide();
      return;
    }
    if (opacity == opacity_ || isHidden()) return;
    opacity_ = opacity;
    update();
  }
  // Lets go of the buffer (the window at rest, or no switch running).
  void release() {
    if (isHidden()) shot_ = QPixmap();
  }
  int paints() const { return paints_; }
  int buffers() const { return buffers_; }

protected:
  void paintEvent(QPaintEvent*) override {
    ++paints_;
    QPainter p(this);
    backdrop_->paintBackdrop(p, QRect(mapTo(backdrop_, QPoint(0, 0)), size()));
    p.setOpacity(opacity_);
    p.drawPixmap(QPointF(at_), shot_, QRectF(used_));
  }

private:
  design::AmbientBackground* backdrop_;
  QPixmap shot_;
  QRect used_;  // the module's picture in the buffer, in its pixels
  QPoint at_;
  double opacity_ = 1;
  int paints_ = 0;
  int buffers_ = 0;
};

namespace {

// The layer widget lays its children out whenever it is resized, and paints beneath them the wash
// of the page in front where the pages leave the backdrop bare.
class Layers : public QWidget {
public:
  Layers(std::function<void()> onResize, QWidget* parent)
      : QWidget(parent), spill(new design::AuraSpill(this)), onResize_(std::move(onResize)) {}

  design::AuraSpill* const spill;

protected:
  void resizeEvent(QResizeEvent*) override { onResize_(); }
  void paintEvent(QPaintEvent* event) override {
    if (!spill->showsWash()) return;
    QPainter p(this);
    spill->paint(p, event->region());
  }

private:
  std::function<void()> onResize_;
};

// A page's colours with a see-through page colour, so the backdrop shows through every page.
design::DPalette transparentPage(bool dark, const QColor& accent) {
  design::DPalette palette(dark, accent);
  palette.page = Qt::transparent;
  return palette;
}

}  // namespace

void showWhatLayoutsAdded(QWidget* root) {
  // A queued call may delete widgets of the list: each is checked as it comes.
  QList<QPointer<QWidget>> widgets;
  for (QWidget* w : root->findChildren<QWidget*>()) widgets.append(w);
  for (const QPointer<QWidget>& w : widgets)
    if (w && w->isHidden() && !w->isWindow() && !w->testAttribute(Qt::WA_WState_ExplicitShowHide))
      QCoreApplication::sendPostedEvents(w, QEvent::MetaCall);
}

// ---- FullShellServices ----

FullShellServices FullShellServices::fromTree(const QWidget* widget) {
  FullShellServices s;
  s.appearance = appearanceServiceOf(widget);
  if (!s.appearance) s.appearance = Provider::of<AppearanceService>(widget);
  s.bus = Provider::of<DesktopBus>(widget);
  s.settings = Provider::of<DesktopSettings>(widget);
  s.controller = Provider::of<DesktopController>(widget);
  s.auth = Provider::of<AuthService>(widget);
  s.update = Provider::of<DesktopUpdateService>(widget);
  s.guide = Provider::of<DesktopGuide>(widget);
  s.showAwarenessSettings = [](QWidget* over) { return desktop::showAwarenessSettings(over); };
  return s;
}

// ---- ModuleHost ----

ModuleHost::ModuleHost(std::function<QWidget*()> rootPage, QString identity, QWidget* parent, QSize size)
    : QWidget(parent), navigator_(new Navigator(this)), identity_(std::move(identity)) {
  // The root page is built at the size it is shown at.
  if (!size.isEmpty()) {
    resize(size);
    navigator_->setGeometry(rect());
  }
  navigator_->setRouteGenerator(routesWithRootPage([this, rootPage = std::move(rootPage)]() -> QWidget* {
    ++rootBuilds_;
    QWidget* page = rootPage ? rootPage() : nullptr;
    return page ? page : new PlaceholderPage(QStringLiteral("ModulePage"), QString(), {});
  }));
  navigator_->pushNamed(QStringLiteral("/"));
  connect(navigator_, &Navigator::stackChanged, this, [this] {
    if (stale_ && navigator_->depth() == 1) {
      // Not inside the pop that brought the stack back to its root.
      QMetaObject::invokeMethod(this, &ModuleHost::reloadWhenAtRoot, Qt::QueuedConnection);
    }
  });
}

ModuleHost::~ModuleHost() {
  // The navigator ends its routes as it goes, after this host's own part is gone.
  disconnect(navigator_, nullptr, this, nullptr);
}

QWidget* ModuleHost::rootPage() const { return navigator_->pageAt(0); }

void ModuleHost::setIdentity(const QString& identity, const QObject* writer) {
  if (identity == identity_) return;
  identity_ = identity;
  auto* page = qobject_cast<const QWidget*>(writer);
  if (page && isAncestorOf(page)) return;
  if (auto* reloadable = dynamic_cast<ReloadableModulePage*>(rootPage())) {
    reloadable->reloadModule();
    return;
  }
  stale_ = true;
  reloadWhenAtRoot();
}

void ModuleHost::setShown(bool shown) {
  setVisible(shown);
  if (!shown) {
    away_ = true;
    return;
  }
  if (!away_) return;
  away_ = false;
  if (auto* reloadable = dynamic_cast<ReloadableModulePage*>(rootPage())) reloadable->moduleReturned();
}

void ModuleHost::reloadWhenAtRoot() {
  if (!stale_ || navigator_->depth() != 1) return;
  stale_ = false;
  navigator_->pushNamedAndRemoveAll(QStringLiteral("/"));
}

void ModuleHost::resizeEvent(QResizeEvent*) { navigator_->setGeometry(rect()); }

// ---- DesktopFullShell ----

DesktopFullShell::DesktopFullShell(FullShellServices services, QWidget* parent, Clock* clock)
    : QWidget(parent), services_(std::move(services)), clock_(clock ? clock : Clock::system()) {
  setObjectName(QStringLiteral("DesktopFullShell"));
  setFocusPolicy(Qt::StrongFocus);
  user_ = user();
  state_.openModule = [this](const QString& id) { openModuleById(id); };

  auto* layers = new Layers([this] { layoutLayers(); }, nullptr);
  layers_ = layers;
  spill_ = layers->spill;
  backdrop_ = new design::AmbientBackground(layers_, false, QColor(), QColor(), this);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(backdrop_);
  backdrop_->installEventFilter(this);
  morphEffect_ = new MorphEffect(layers_);
  morphEffect_->setEnabled(false);
  layers_->setGraphicsEffect(morphEffect_);

  // Beneath the content area: the wash of the page in front runs on from the page's edges to the
  // side column's glass, under the dock and to the window's edges, as one wash over the window.
  Provider::on(this)->provide<design::AuraSpill>(spill_);
  contentArea_ = new QWidget(layers_);
  contentArea_->setObjectName(QStringLiteral("contentArea"));
  contentPalette_ = new design::DQ(transparentPage(false, QColor()), contentArea_);
  column_ = new QWidget(contentArea_);
  column_->setObjectName(QStringLiteral("contentColumn"));

  fadeCover_ = new FadeCover(backdrop_, layers_);
  SideNavServices navServices{services_.auth, services_.settings, services_.controller, services_.update};
  sideNav_ = new SideNav(navServices, clock_, layers_);

  // The dock over the bottom band of the content area, and the coach marks over everything.
  dock_ = new DesktopDock(
      [this] {
        if (DesktopFullShellState::indexOf(specs(), QStringLiteral("tipcase")) >= 0)
          openModuleById(QStringLiteral("tipcase"));
      },
      [this] { openQuickSwitcher(); }, [this] { pushInModule(); }, clock_, layers_);
  dock_->setServices(services_.appearance, services_.controller);
  if (DesktopGuide* guide = services_.guide) {
    QPointer<DesktopFullShell> self(this);
    coach_ = new CoachOverlay(
        guide, [self](int index) { onCoachTarget(self, index); }, clock_, layers_);
    coach_->setPageShown([this](const QString& page) { return pageInFront(page); });
  }

  fade_.setStartValue(0.0);
  fade_.setEndValue(1.0);
  fade_.setDuration(kFadeMs);
  connect(&fade_, &QVariantAnimation::valueChanged, this, [this] { applyFade(); });
  connect(&fade_, &QVariantAnimation::finished, this, [this] { applyFade(); });
  morph_.setStartValue(0.0);
  morph_.setEndValue(1.0);
  morph_.setDuration(kMorphMs);
  morph_.setEasingCurve(design::motion::cubic(0.215, 0.61, 0.355, 1.0));
  connect(&morph_, &QVariantAnimation::valueChanged, this, [this] { applyMorph(); });
  connect(&morph_, &QVariantAnimation::finished, this, [this] { applyMorph(); });
  // Both controllers rest at their end.
  fade_.setCurrentTime(kFadeMs);
  restWatch_ = design::motion::watchRest([this] { restChanged(); });
  morph_.setCurrentTime(kMorphMs);

  if (services_.appearance)
    connect(services_.appearance, &AppearanceService::changed, this, &DesktopFullShell::rebuild);
  if (services_.bus) {
    connect(services_.bus, &DesktopBus::changed, this, &DesktopFullShell::rebuild);
    // The module pages tell their writes to the bus, which reloads the other modules showing them.
    Provider::on(this)->provide<RecordsWritten>(services_.bus);
  }
  if (services_.settings)
    connect(services_.settings, &DesktopSettings::changed, this, &DesktopFullShell::rebuild);

  connect(&desktopModuleRequest(), &DesktopRequestSignals::changed, this, &DesktopFullShell::onModuleRequest);
  connect(&desktopAwarenessRequest(), &DesktopRequestSignals::changed, this,
          &DesktopFullShell::onAwarenessRequest);
  connect(&desktopMorphRequest(), &DesktopRequestSignals::changed, this, &DesktopFullShell::onMorphRequest);

  // Requests published before the shell existed (the letters hotkey's module, the ball's
  // morph) are served once the first frame is on screen; 80 ms later the host may end its
  // switch to an opaque window.
  afterNextFrame([this] {
    onModuleRequest();
    onAwarenessRequest();
    onMorphRequest();
    QPointer<DesktopFullShell> self(this);
    opaqueTimer_ = startOneShot(*clock_, kOpaqueReadyDelay, [self] {
      if (!self) return;
      self->bridge()->opaqueReady();
    });
  });

  // The window comes back on the module the user left it on (a module request, served after the
  // first frame, still wins).
  if (services_.bus) {
    const int shown = DesktopFullShellState::indexOf(specs(), services_.bus->shownModule(user_));
    if (shown > 0) state_.select(shown, nullptr);
  }
  rebuild();
}

DesktopFullShell::~DesktopFullShell() {
  // The coach marks ask this shell which page is in front: they go before what answers it.
  delete coach_;
  coach_ = nullptr;
  keepDrafts();
  keepShownModule();
  // The controllers go before the widgets they drive; nothing they announce on the way may
  // reach this half-destroyed shell.
  disconnect(&fade_, nullptr, this, nullptr);
  disconnect(&morph_, nullptr, this, nullptr);
}

void DesktopFullShell::keepShownModule() {
  // Kept at every switch, not only when the window goes: a window that goes with a sign-out no
  // longer knows whose it was, and the next window of the same user would open on a module shown
  // before.
  if (!services_.bus) return;
  const QList<PageSpec>& all = specs();
  const int shown = state_.selected();
  if (!user_.isEmpty() && user() == user_ && shown >= 0 && shown < all.size())
    services_.bus->keepShownModule(user_, all[shown].id);
}

QString DesktopFullShell::user() const { return services_.auth ? services_.auth->moruId() : QString(); }

void DesktopFullShell::keepDrafts() {
  if (!services_.bus) return;
  if (user_.isEmpty() || user() != user_) {
    services_.bus->forgetFieldDrafts();
    return;
  }
  // Every page of every module's stack, not only the root: what the user typed and did not send
  // is kept by its page's place. The drafts of modules and fields the user did not touch this
  // time stay as they are (a module's page that was built and never shown has not taken its
  // drafts back yet), until they are sent or the user changes.
  const QList<PageSpec>& all = specs();
  for (auto it = hosts_.cbegin(); it != hosts_.cend(); ++it) {
    if (it.key() < 0 || it.key() >= all.size()) continue;
    services_.bus->fieldDrafts(user_, all[it.key()].id)->keepFrom(it.value());
  }
}

void DesktopFullShell::releaseLeftModules() {
  const QList<PageSpec>& all = specs();
  const bool sameUser = !user_.isEmpty() && user() == user_;
  for (int index : state_.takeReleased()) {
    ModuleHost* host = hosts_.take(index);
    if (!host) continue;
    // What the user typed there and did not send comes back when the module is opened again, as
    // after the full window was closed and opened.
    if (services_.bus && sameUser && index >= 0 && index < all.size())
      services_.bus->fieldDrafts(user_, all[index].id)->keepFrom(host);
    host->hide();
    host->deleteLater();
    ++releasedHosts_;
    returnDue_ = true;
  }
}

const QList<PageSpec>& DesktopFullShell::specs() { return state_.allSpecs(services_.bus); }

DesktopBridge* DesktopFullShell::bridge() const {
  return services_.controller ? services_.controller->bridge() : &DesktopBridge::instance();
}

bool DesktopFullShell::expanded() const { return DesktopFullShellState::expandedFor(layers_->width()); }

void DesktopFullShell::rebuild() {
  const QList<PageSpec>& all = specs();
  state_.clampSelection(static_cast<int>(all.size()));
  const AppearanceSettings appearance =
      services_.appearance ? services_.appearance->settings() : AppearanceSettings();
  const bool dark = services_.appearance && services_.appearance->isDark();
  palette_ = Palette::of(appearance, dark);
  const bool compact = services_.settings && services_.settings->compactContent();
  contentWidth_ = DesktopFullShellState::contentWidthFor(all[state_.selected()], compact);
  syncTitlebar(dark, palette_.bg);
  backdrop_->setParams(dark, palette_.theme, palette_.secondary);
  contentPalette_->setPalette(transparentPage(dark, palette_.theme));

  const QStringList homeWidgets = services_.settings ? services_.settings->homeWidgets() : QStringList();
  SideNavModel m;
  m.palette = palette_;
  m.groups = DesktopFullShellState::navGroups(all);
  m.pinned = DesktopFullShellState::pinnedEntries(all, homeWidgets);
  m.homeIndex = DesktopFullShellState::indexOf(all, QStringLiteral("home"));
  m.fixedEntry = DesktopFullShellState::entryOf(all, QStringLiteral("feedback"));
  m.selected = state_.selected();
  m.expanded = expanded();
  m.editing = state_.editingShortcuts();
  m.addable = DesktopFullShellState::addableEntries(all, homeWidgets);
  m.onSelect = [this](int index) { select(index); };
  m.onQuickSwitcher = [this] { openQuickSwitcher(); };
  m.onToggleEditing = [this] { toggleEditingShortcuts(); };
  m.onRemoveShortcut = [this](const QString& id) { removeShortcut(id); };
  m.onAddShortcut = [this](const QString& id) { addShortcut(id); };
  m.onReorderShortcut = [this](int from, int to) { reorderShortcut(from, to); };
  // Before the shell has its size the column's form is not known yet: it is built once, by the
  // first layout at the final width.
  sideNav_->setModel(std::move(m), sizeKnown());
  pointGuideAtAllRow();
  // The column takes the module's width first, so a module's page is built and shown at its
  // final size.
  layoutLayers();
  syncHosts();
  if (coach_) coach_->follow();
  emit rebuilt();
}

void DesktopFullShell::syncHosts() {
  const QList<PageSpec>& all = specs();
  releaseLeftModules();
  for (int index : state_.visited()) {
    if (index < 0 || index >= all.size()) continue;
    const PageSpec& spec = all[index];
    const QString identity = services_.bus ? DesktopFullShellState::hostIdentity(spec, *services_.bus)
                                           : spec.id + QStringLiteral("-0");
    ModuleHost* host = hosts_.value(index);
    if (!host) {
      host = new ModuleHost(spec.builder, identity, column_, column_->rect().size());
      host->setObjectName(QStringLiteral("host_") + spec.id);
      // A page pushed over a module's root, or popped back to it, changes what the coach marks
      // may point at.
      connect(host->navigator(), &Navigator::stackChanged, this, [this] {
        if (coach_) coach_->follow();
      });
      // Its fields take back what the last full window's page of this module held (on their
      // first show, which comes after this).
      if (services_.bus)
        Provider::on(host)->provide<design::FieldDrafts>(services_.bus->fieldDrafts(user_, spec.id));
      hosts_.insert(index, host);
    } else {
      host->setIdentity(identity, services_.bus ? services_.bus->writer() : nullptr);
    }
  }
  for (auto it = hosts_.begin(); it != hosts_.end(); ++it) {
    ModuleHost* host = it.value();
    // Only the module on screen is shown, painted and takes input; the others keep their stacks
    // and their size until they are shown again (a hidden page is not laid out for nothing).
    const bool shown = it.key() == state_.selected();
    if (shown) host->setGeometry(column_->rect());
    host->setShown(shown);
  }
}

bool DesktopFullShell::pageInFront(const QString& page) {
  if (page.isEmpty()) return true;  // the side navigation and the dock show over every page
  const int index = state_.selected();
  const QList<PageSpec>& all = specs();
  if (index < 0 || index >= all.size() || all[index].id != page) return false;
  // The module's own root page, with nothing pushed over it.
  const ModuleHost* host = hosts_.value(index);
  return host && host->navigator()->depth() == 1;
}

bool DesktopFullShell::sizeKnown() const { return testAttribute(Qt::WA_Resized) || isVisible(); }

void DesktopFullShell::pointGuideAtAllRow() {
  // The coach marks' step 3 points at the side navigation's "全部功能" row (the newest one: the
  // rows of the previous build go later).
  const QList<QWidget*> allRows = sideNav_->findChildren<QWidget*>(QStringLiteral("nav_all"));
  if (!allRows.isEmpty()) setGuideTarget(guideAllFeaturesKey, allRows.last());
}

void DesktopFullShell::layoutLayers() {
  const int w = layers_->width();
  const int h = layers_->height();
  const bool open = DesktopFullShellState::expandedFor(w);
  const int side = DesktopFullShellState::sideWidthFor(open);
  // The column is sized before it is built: it fits its list to the height it has.
  sideNav_->setGeometry(kSideInset, kSideInset, side, std::max(0, h - 2 * kSideInset));
  if (sizeKnown() && (!sideNav_->built() || sideNav_->model().expanded != open)) {
    // The first layout at a known size builds the column; crossing the width threshold later
    // changes its form.
    SideNavModel m = sideNav_->model();
    m.expanded = open;
    sideNav_->setModel(std::move(m));
    pointGuideAtAllRow();
  }
  spill_->setArea(QRect(kSideInset + side, 0, std::max(0, w - kSideInset - side), h));
  const QRect area(side + kContentGapLeft, kContentTop,
                   std::max(0, w - side - kContentGapLeft - kContentRight),
                   std::max(0, h - kContentTop - kContentBottom));
  contentArea_->setGeometry(area);
  fadeCover_->setGeometry(area);
  const int columnWidth = std::min(contentWidth_, area.width());
  column_->setGeometry((area.width() - columnWidth) / 2, 0, columnWidth, area.height());
  if (ModuleHost* shown = hosts_.value(state_.selected())) shown->setGeometry(column_->rect());
  const QSize dockSize = dock_->sizeHint();
  dock_->setGeometry(area.left() + (area.width() - dockSize.width()) / 2, h - kContentBottom + 8,
                     dockSize.width(), dockSize.height());
  dock_->raise();
  if (coach_) {
    coach_->setGeometry(0, 0, w, h);
    coach_->raise();
  }
}

void DesktopFullShell::select(int index) {
  bool changed = false;
  if (!state_.select(index, &changed)) return;
  if (changed) {
    keepShownModule();
    settlePending_ = true;
    // The wash beside the page changes with the switch's end, not under each frame of its fade.
    spill_->hold();
    returnTimer_.reset();
    // The new module fades in from about three quarters of its opacity.
    fade_.stop();
    fade_.start();
    fade_.setCurrentTime(static_cast<int>(kFadeMs * kFadeFrom));
  }
  rebuild();
  ModuleHost* host = hosts_.value(state_.selected());
  if (changed && host && contentArea_->isVisible() && !host->size().isEmpty()) {
    // The module as it first shows, laid out, is the one picture the fade blends. The content
    // area and its column paint nothing of their own: the module's host is the whole picture
    // (and the hidden modules beside it are not walked to take it).
    showWhatLayoutsAdded(host);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    fadeCover_->cover(contentArea_->geometry(), contentArea_, host, column_->pos() + host->pos(),
                      contentOpacity());
  }
  if (changed) frostAgain();
  applyFade();
}

void DesktopFullShell::frostAgain() {
  // A dialog of the window (the first-run colour choice over the letters page that Ctrl+Alt+J
  // opened behind it) frosts a picture of the window taken when it showed: the module switched in
  // under it goes into that picture as it fades in and once it has settled.
  for (design::GlassDialog* dialog : window()->findChildren<design::GlassDialog*>())
    if (dialog->isVisible()) dialog->backdropChanged();
}

void DesktopFullShell::openModuleById(const QString& id) {
  select(DesktopFullShellState::indexOf(specs(), id));
}

Task<> DesktopFullShell::openQuickSwitcher() {
  QPointer<DesktopFullShell> self(this);
  const QList<PageSpec> list = specs();
  const int current = state_.selected();
  const bool dark = palette_.dark;
  const QColor theme = palette_.theme;
  design::GlassDialog::Builder builder = [list, current, dark,
                                          theme](design::GlassDialog* dialog) -> QWidget* {
    QPointer<design::GlassDialog> d(dialog);
    return new QuickSwitcher(list, current, dark, theme, [d](int index) {
      if (!d) return;
      if (index < 0) {
        d->close(std::nullopt);
      } else {
        d->close(QVariant(index));
      }
    });
  };
  const std::optional<QVariant> result = co_await design::showGlassDialog(this, builder, kQuickSwitcherWidth);
  if (!self) co_return;
  if (result && result->isValid()) self->select(result->toInt());
  // The closing switcher still holds the focus, and the page it had come from may be hidden
  // now: an already-open module puts nothing in focus, and the next Ctrl+K would go nowhere.
  const QWidget* focus = QApplication::focusWidget();
  if (!focus || !self->isAncestorOf(focus) || !focus->isVisible()) self->setFocus(Qt::OtherFocusReason);
}

void DesktopFullShell::pushInModule() {
  Navigator* navigator = navKeyFor(state_.selected());
  if (!navigator) return;
  navigator->pushNamed(QString::fromLatin1(kAppearanceRoute));
}

void DesktopFullShell::toggleEditingShortcuts() {
  state_.setEditingShortcuts(!state_.editingShortcuts());
  rebuild();
}

void DesktopFullShell::removeShortcut(const QString& id) {
  if (services_.settings) services_.settings->toggleHomeWidget(id);
}

void DesktopFullShell::addShortcut(const QString& id) {
  if (services_.settings) services_.settings->toggleHomeWidget(id);
}

void DesktopFullShell::reorderShortcut(int from, int to) {
  if (!services_.settings) return;
  const std::optional<QStringList> next =
      DesktopFullShellState::reorderedShortcuts(specs(), services_.settings->homeWidgets(), from, to);
  if (next) services_.settings->setHomeWidgets(*next);
}

void DesktopFullShell::onModuleRequest() {
  const std::optional<QString> id = desktopModuleRequest().value();
  if (!id) return;
  desktopModuleRequest().set(std::nullopt);  // tells this listener once more; it then finds none
  openModuleById(*id);
}

void DesktopFullShell::onAwarenessRequest() {
  if (!takeDesktopAwareness()) return;
  QPointer<DesktopFullShell> self(this);
  afterNextFrame([self] {
    if (self) openAwareness(self);
  });
}

Task<> DesktopFullShell::openAwareness(QPointer<DesktopFullShell> self) {
  if (self->services_.showAwarenessSettings) {
    std::function<Task<>(QWidget*)> show = self->services_.showAwarenessSettings;
    co_await show(self);
    co_return;
  }
  // The awareness settings are not built yet: say so in their place.
  design::GlassDialog::Builder builder = [](design::GlassDialog*) -> QWidget* {
    auto* page = new PlaceholderPage(QStringLiteral("AwarenessSettingsDialog"), QString(), {});
    page->setMinimumHeight(320);
    return page;
  };
  co_await design::showGlassDialog(self, builder, 480);
}

Task<> DesktopFullShell::onCoachTarget(QPointer<DesktopFullShell> self, int index) {
  if (!self) co_return;
  QPointer<DesktopGuide> guide = self->services_.guide;
  if (!guide) co_return;
  switch (index) {
    case 1:
      co_await openAwareness(self);
      break;
    case 3:
      if (self) self->openModuleById(QStringLiteral("all"));
      break;
    case 4:
      guide->toBallPhase();
      if (self && self->services_.controller) self->services_.controller->toBall();
      co_return;
    default:
      break;
  }
  if (guide) co_await guide->next();
}

void DesktopFullShell::onMorphRequest() {
  if (!takeDesktopMorph()) return;
  ++morphsPlayed_;
  morph_.stop();
  morph_.start();
  applyMorph();
}

void DesktopFullShell::syncTitlebar(bool dark, const QColor& bg) {
  if (!state_.takeTitlebarKey(DesktopFullShellState::titlebarKey(dark, bg))) return;
  const int rgb = static_cast<int>(bg.rgb() & 0xFFFFFF);
  QPointer<DesktopFullShell> self(this);
  afterNextFrame([self, dark, rgb] {
    if (self) self->bridge()->setTitlebarTheme(dark, rgb);
  });
}

ModuleHost* DesktopFullShell::hostAt(int index) const { return hosts_.value(index); }

Navigator* DesktopFullShell::navKeyFor(int index) const {
  ModuleHost* host = hosts_.value(index);
  return host ? host->navigator() : nullptr;
}

double DesktopFullShell::contentOpacity() const {
  return design::motion::standardEasing().valueForProgress(fade_.currentValue().toDouble());
}

double DesktopFullShell::morphT() const { return morph_.currentValue().toDouble(); }

void DesktopFullShell::applyFade() {
  const double opacity = contentOpacity();
  fadeCover_->setOpacity(opacity);
  if (opacity < 1 || !settlePending_) return;
  settlePending_ = false;
  spill_->letGo();
  frostAgain();
  // The switch has settled. What the modules left behind (the pictures Qt filed in its pixmap
  // cache for their card effects, freed heap) is kept for the next switch, which would fault
  // it all in again, and let go once the user rests (trimAtRest), or when the window goes.
  trimDue_ = true;
  // A module let go of freed its pages' heap (widgets, style rules, laid-out texts, pictures)
  // between blocks still in use, where the C library keeps it: it goes back to the system in a
  // still moment after the switch, outside its frames.
  if (returnDue_) returnTimer_ = startOneShot(*clock_, kReturnAfterRelease, [this] { returnAfterRelease(); });
}

void DesktopFullShell::returnAfterRelease() {
  if (!returnDue_ || !settledNow()) return;
  returnDue_ = false;
  returnFreedMemory();
  ++releaseReturns_;
}

void DesktopFullShell::restChanged() {
  // A long rest, not the first moment of one: the user who stops for a few seconds between two
  // switches finds the next one as quick as the last.
  trimTimer_.reset();
  if (!trimDue_ || !design::motion::atRest()) return;
  trimTimer_ = startOneShot(*clock_, kTrimAfterRest, [this] { trimAtRest(); });
}

void DesktopFullShell::trimAtRest() {
  if (!trimDue_ || !design::motion::atRest() || !settledNow()) return;
  trimDue_ = false;
  // Qt files the picture a widget's effect was drawn from in its pixmap cache but never reads it
  // back for a widget, so every card faded, scaled or holding cards in the modules visited kept
  // one there (up to the cache's 10 MB); the shown module's are filed again as they paint. The
  // fade's buffer and the pictures of the pages now hidden are freed: the heap gives that back.
  fadeCover_->release();
  QPixmapCache::clear();
  returnFreedMemory();
  ++trims_;
}

bool DesktopFullShell::settledNow() const {
  return fade_.state() == QAbstractAnimation::Stopped && isVisible();
}

int DesktopFullShell::fadePaints() const { return fadeCover_->paints(); }

int DesktopFullShell::fadeBuffers() const { return fadeCover_->buffers(); }

void DesktopFullShell::applyMorph() { morphEffect_->set(morphT(), palette_.bg); }

void DesktopFullShell::afterNextFrame(std::function<void()> work) {
  afterFrame_.push_back(std::move(work));
  // The backdrop covers the whole shell and paints every frame (the shell itself, hidden under
  // opaque children, is not painted).
  backdrop_->update();
}

bool DesktopFullShell::eventFilter(QObject* watched, QEvent* event) {
  if (watched == backdrop_ && event->type() == QEvent::Paint) frameStarted();
  return QWidget::eventFilter(watched, event);
}

void DesktopFullShell::frameStarted() {
  if (afterFrame_.empty()) return;
  // The frame being painted is on screen once this paint has been flushed: run the work from
  // the event loop after it.
  auto work = std::make_shared<std::vector<std::function<void()>>>(std::move(afterFrame_));
  afterFrame_.clear();
  QPointer<DesktopFullShell> self(this);
  QTimer::singleShot(0, this, [self, work] {
    if (!self) return;
    self->firstFrameDone_ = true;
    for (auto& w : *work) w();
  });
}

void DesktopFullShell::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!sideNav_->built()) layoutLayers();
  // The key bindings work without a click: the shell takes the focus when it is shown.
  if (!isAncestorOf(QApplication::focusWidget())) setFocus(Qt::OtherFocusReason);
}

void DesktopFullShell::keyPressEvent(QKeyEvent* event) {
  // With the focus on the shell itself the module's pages never see the keys: Esc and
  // Alt+Left leave a page pushed inside the module from here too.
  if (Navigator* navigator = navKeyFor(state_.selected()); navigator && navigator->backKey(event)) {
    event->accept();
    return;
  }
  const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
  const bool ctrlAlone = mods == Qt::ControlModifier;
  if (!ctrlAlone) {
    QWidget::keyPressEvent(event);
    return;
  }
  const int key = event->key();
  if (key == Qt::Key_K) {
    openQuickSwitcher();
  } else if (key == Qt::Key_Comma) {
    pushInModule();
  } else if (key >= Qt::Key_1 && key <= Qt::Key_9 && !(event->modifiers() & Qt::KeypadModifier)) {
    const int index = key - Qt::Key_1;
    if (index < specs().size()) select(index);
  } else {
    QWidget::keyPressEvent(event);
    return;
  }
  event->accept();
}

}  // namespace halvo::desktop
