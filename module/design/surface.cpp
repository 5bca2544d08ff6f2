#include "design/surface.h"

#include "design/box_shadow_cover.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QGraphicsEffect>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSplitter>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace halvo::design {

namespace {
constexpr double kSharpScale = 0.02;

// The owner a ShadowsBeneath names (the UI thread's alone).
const QWidget* gBeneathOwner = nullptr;
int gPictures = 0;

bool movesOrShows(QEvent::Type type) {
  switch (type) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
      return true;
    default:
      return false;
  }
}

// Whether `w`, an ancestor or a child of it is painting now: Qt walks their lists of children
// while it paints them, so a layer is neither added nor restacked then.
bool paintingNear(const QWidget* w) {
  for (const QWidget* a = w; a; a = a->parentWidget())
    if (a->testAttribute(Qt::WA_WState_InPaintEvent)) return true;
  for (const QObject* o : w->children()) {
    const auto* c = qobject_cast<const QWidget*>(o);
    if (c && c->testAttribute(Qt::WA_WState_InPaintEvent)) return true;
  }
  return false;
}

// The child of `host` that holds `w` (or is it).
QWidget* branchOf(QWidget* host, QWidget* w) {
  QWidget* branch = w;
  while (branch && branch->parentWidget() != host) branch = branch->parentWidget();
  return branch;
}

// The part of `w` its ancestors up to its window leave shown, in its own coordinates (what
// lies over it is not taken out: an opaque child still shows what it covers).
QRect shownPart(const QWidget* w) {
  QRect part = w->rect();
  QPoint origin;  // of the ancestor reached, in w's coordinates
  for (const QWidget* a = w; a->parentWidget() && !a->isWindow(); a = a->parentWidget()) {
    origin -= a->pos();
    part &= QRect(origin, a->parentWidget()->size());
  }
  return part;
}

// Set on a surface whose widget paints its box opaque (setOpaqueBox).
constexpr const char* kOpaqueBox = "halvoOpaqueBox";

// What of the painter's area an opaque box paints over: its rect less its corners' width each
// side (there its top and bottom edges are straight) and a pixel in from those edges (drawn
// antialiased), shrunk to whole device pixels. A card's shadow lies further in than that on each
// side by its corner radius, so its whole middle is covered: no fill at all (Qt hands a fill of
// a hundred rows or more to its worker threads, however narrow). Empty when faded (what lies
// beneath shows through) or turned.
QRectF coveredBy(const QPainter& p, const QRectF& box, double radius) {
  if (p.opacity() < 1 || p.deviceTransform().type() > QTransform::TxScale) return {};
  const double r = std::clamp(radius, 0.0, std::min(box.width(), box.height()) / 2);
  const QRectF inner = box.adjusted(r, 1, -r, -1);
  if (inner.isEmpty()) return {};
  const QTransform t = p.deviceTransform();
  const QRectF d = t.mapRect(inner);
  const QRectF aligned(QPointF(std::ceil(d.left()), std::ceil(d.top())),
                       QPointF(std::floor(d.right()), std::floor(d.bottom())));
  if (aligned.isEmpty()) return {};
  return t.inverted().mapRect(aligned);
}

// Scale about the centre of the widget's rect and the lift, in the host's coordinates.
QTransform transformOf(const QRectF& widgetRect, double scale, double lift) {
  QTransform t;
  if (scale == 1 && lift == 0) return t;
  const QPointF c = widgetRect.center();
  t.translate(c.x(), c.y() - lift);
  t.scale(scale, scale);
  t.translate(-c.x(), -c.y());
  return t;
}
}  // namespace

// The content of a surface while it is scaled, lifted or faded: one picture of the widget and
// what it holds (children fade together, not one by one), drawn with the surface's transform and
// opacity. Qt files that picture in its pixmap cache and drops it there whenever the widget or
// anything inside it is marked for a repaint, is shown or hidden, but never reads it back for a
// widget: each paint would render the whole card again, on every frame of a hover's scale. The
// picture is kept here for as long as Qt keeps its own copy (while both hold it, it is shared;
// once Qt dropped its copy, the card has changed), at the same bounds and pixel ratio.
class SurfacePicture : public QGraphicsEffect {
public:
  explicit SurfacePicture(Surface* surface) : surface_(surface) { ++gPictures; }
  ~SurfacePicture() override { --gPictures; }

  void forget() { kept_ = QPixmap(); }
  // The transform or opacity changed.
  void changed() {
    updateBoundingRect();
    update();
  }

  QRectF boundingRectFor(const QRectF& rect) const override {
    if (!surface_) return rect;
    const double grow =
        std::max(0.0, (surface_->scale() - 1) * std::max(rect.width(), rect.height()) / 2) + 1;
    return rect.adjusted(-grow, -grow - std::max(0.0, surface_->lift()), grow, grow);
  }

protected:
  void draw(QPainter* painter) override {
    const QRectF bounds = sourceBoundingRect(Qt::LogicalCoordinates);
    // A surface with no area shows nothing, and its picture would be a pixmap no painter opens.
    if (bounds.isEmpty() || !surface_) return;
    const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    auto* widget = qobject_cast<QWidget*>(surface_->parent());
    // Updates of a widget not shown are dropped without a word to the source: a picture kept then
    // could show what it no longer is.
    const bool keep = widget && widget->isVisible();
    painter->save();
    painter->setOpacity(painter->opacity() * surface_->opacity());
    painter->setWorldTransform(transformOf(bounds, surface_->scale(), surface_->lift()), true);
    // A surface held a little grown (a hovered card: 1.006) keeps its picture's pixels: filtering
    // a scale that close to 1 only blurs the text for as long as the pointer rests.
    painter->setRenderHint(QPainter::SmoothPixmapTransform, std::abs(surface_->scale() - 1) >= kSharpScale);
    // A surface far larger than what is seen of it (a card holding a long text in a scrolling
    // page) goes through a picture of the part that shows, with an eighth more on each side for a
    // press's scale, made for each paint: a picture of the whole of it (a diary entry of 2,500
    // lines: 900 x 90,000 pixels) took the window's thread seconds as the page faded in.
    if (keep) {
      const QRect whole = widget->rect();
      QRect seen = shownPart(widget);
      if (!seen.isEmpty() &&
          qint64(seen.width()) * seen.height() * 2 < qint64(whole.width()) * whole.height()) {
        seen =
            seen.adjusted(-seen.width() / 8, -seen.height() / 8, seen.width() / 8, seen.height() / 8) & whole;
        QPixmap part(seen.size() * dpr);
        part.setDevicePixelRatio(dpr);
        part.fill(Qt::transparent);
        // Qt paints the widget without this effect while the effect draws it.
        widget->render(&part, QPoint(), QRegion(seen), QWidget::DrawChildren);
        ++surface_->picturesTaken_;
        surface_->picturePixels_ += qint64(seen.width()) * seen.height();
        kept_ = QPixmap();
        painter->drawPixmap(seen.topLeft(), part);
        painter->restore();
        return;
      }
    }
    const bool current =
        keep && !kept_.isNull() && !kept_.isDetached() && keptBounds_ == bounds && keptDpr_ == dpr;
    QPoint offset = keptOffset_;
    QPixmap pm = kept_;
    if (!current) {
      pm = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
      ++surface_->picturesTaken_;
      surface_->picturePixels_ +=
          qint64(pm.deviceIndependentSize().width()) * qint64(pm.deviceIndependentSize().height());
      if (keep) {
        kept_ = pm;
        keptOffset_ = offset;
        keptBounds_ = bounds;
        keptDpr_ = dpr;
      } else {
        kept_ = QPixmap();
      }
    }
    painter->drawPixmap(offset, pm);
    painter->restore();
  }
  void sourceChanged(ChangeFlags flags) override {
    kept_ = QPixmap();
    QGraphicsEffect::sourceChanged(flags);
  }

private:
  QPointer<Surface> surface_;
  QPixmap kept_;
  QPoint keptOffset_;
  QRectF keptBounds_;
  qreal keptDpr_ = 0;
};

// Paints, in its host, the shadows of the surfaces the host holds: a transparent widget over the
// host's whole rect, stacked just under the lowest branch whose shadows it paints, so the shadows
// lie over the host's own painting and under the surfaces (and over what the host stacks beneath
// them, as each surface's own painting did).
class ShadowLayer : public QWidget {
public:
  // `over`: the layer of one surface that reaches past its parent, stacked just above the branch
  // that holds it (over the backgrounds that branch lies on: a bar's band under a button) with
  // the surface's own box cut out.
  explicit ShadowLayer(QWidget* host, bool over = false) : QWidget(host), host_(host), over_(over) {
    setObjectName(QStringLiteral("shadowLayer"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(host->rect());
    host->installEventFilter(this);
    show();
  }

  static ShadowLayer* of(QWidget* host) {
    for (QObject* o : host->children())
      if (auto* layer = dynamic_cast<ShadowLayer*>(o); layer && !layer->over_) return layer;
    return nullptr;
  }

  void add(Surface* s) {
    surfaces_.removeAll(nullptr);
    if (!surfaces_.contains(s)) surfaces_.append(s);
  }
  void remove(Surface* s) {
    surfaces_.removeAll(s);
    surfaces_.removeAll(nullptr);
    if (!surfaces_.isEmpty()) return;
    // A layer left with nothing to paint goes, from the event loop (its host may be painting).
    QTimer::singleShot(0, this, [this] {
      surfaces_.removeAll(nullptr);
      if (surfaces_.isEmpty()) delete this;
    });
  }

  bool over() const { return over_; }

  // Beneath: just under the branch that holds `w`, unless already lower. Over: just above it,
  // under whatever the host lays over that branch (a floating bar over a scrolling body).
  void stackBy(QWidget* w) {
    QWidget* branch = branchOf(host_, w);
    if (!branch || branch == this) return;
    const QObjectList& kids = host_->children();
    const qsizetype at = kids.indexOf(branch);
    const qsizetype mine = kids.indexOf(this);
    if (!over_) {
      if (mine > at) stackUnder(branch);
      return;
    }
    QWidget* next = nullptr;
    for (qsizetype i = at + 1; i < kids.size() && !next; ++i) {
      auto* k = qobject_cast<QWidget*>(kids.at(i));
      if (k && k != this && !k->isWindow()) next = k;
    }
    if (next) {
      if (mine < at || kids.indexOf(next) < mine) stackUnder(next);
    } else if (mine < at) {
      raise();
    }
  }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == host_ && event->type() == QEvent::Resize) setGeometry(host_->rect());
    return QWidget::eventFilter(watched, event);
  }

  void paintEvent(QPaintEvent* e) override {
    const QRect dirty = e->rect();
    // Under a frosted backdrop's picture of what lies beneath its owner: the branch holding the
    // owner and what is stacked above it cast no shadow there.
    qsizetype beneathLink = -1;
    const QObjectList& kids = host_->children();
    if (gBeneathOwner && host_->isAncestorOf(gBeneathOwner))
      beneathLink = kids.indexOf(branchOf(host_, const_cast<QWidget*>(gBeneathOwner)));
    QPainter p(this);
    for (const QPointer<Surface>& s : std::as_const(surfaces_)) {
      if (!s || s->layer_ != this) continue;
      if (beneathLink >= 0 && kids.indexOf(branchOf(host_, s->widget())) >= beneathLink) continue;
      if (!s->shadowArea().intersects(dirty)) continue;
      s->paintShadows(p, host_, over_);
    }
  }

private:
  QWidget* host_;
  bool over_;
  QList<QPointer<Surface>> surfaces_;
};

Surface::Surface(QWidget* widget) : QObject(widget) {
  widget->installEventFilter(this);
  watched_ << widget;
}

Surface::~Surface() {
  if (picture_) picture_->forget();
  leaveLayer();
  unwatch();
}

QWidget* Surface::widget() const { return static_cast<QWidget*>(parent()); }

void Surface::setShadows(const BoxShadows& shadows, double radius) {
  if (caster_ && !shadows.isEmpty()) {
    surfaceOf(caster_)->setShadows(shadows, radius);
    return;
  }
  if (shadows == shadows_ && radius == radius_) return;
  shadows_ = shadows;
  radius_ = radius;
  // Shadows are mostly set while a page is built, well ahead of its first paint: their pieces
  // are blurred on a worker meanwhile.
  if (!shadows_.isEmpty()) prepareBoxShadows(shadows_, radius_, widget()->devicePixelRatioF());
  place();
}

void Surface::reachPastParent() {
  if (reach_) return;
  reach_ = true;
  place();
}

void Surface::castShadowsOn(QWidget* caster) {
  caster_ = caster;
  const BoxShadows mine = shadows_;
  const double radius = radius_;
  shadows_.clear();
  place();
  if (caster_ && !mine.isEmpty()) surfaceOf(caster_)->setShadows(mine, radius);
}

void Surface::restShadowsOn(QWidget* host) {
  if (!host || !host->isAncestorOf(widget()) || restHost_ == host) return;
  restHost_ = host;
  place();
}

void Surface::setBoxMargins(const QMarginsF& margins) {
  if (margins == boxMargins_) return;
  boxMargins_ = margins;
  refresh(true);
}

void Surface::setTransform(double scale, double lift) {
  if (scale == scale_ && lift == lift_) return;
  scale_ = scale;
  lift_ = lift;
  updatePicture();
  refresh(true);
}

void Surface::setOpacity(double opacity) {
  if (opacity == opacity_) return;
  opacity_ = opacity;
  updatePicture();
  refresh(true);
}

void Surface::updatePicture() {
  QWidget* w = widget();
  if (atRest()) {
    // Back at rest the widget paints as any other.
    if (picture_ && w->graphicsEffect() == picture_) w->setGraphicsEffect(nullptr);
    return;
  }
  if (picture_) {
    picture_->changed();
    return;
  }
  if (w->graphicsEffect()) return;  // one of another kind: the widget keeps it
  picture_ = new SurfacePicture(this);
  w->setGraphicsEffect(picture_);
}

QWidget* Surface::shadowHost() const { return layer_ ? layer_->parentWidget() : nullptr; }

bool Surface::shadowsRestOnHost() const {
  return restHost_ && layer_ && layer_->parentWidget() == restHost_ && !shadows_.isEmpty();
}

QWidget* Surface::hostFor(QWidget* w) const {
  QWidget* parent = w->parentWidget();
  if (!parent || w->isWindow()) return nullptr;
  auto usable = [](QWidget* a) { return !qobject_cast<QSplitter*>(a); };
  if (restHost_ && restHost_->isAncestorOf(w)) return restHost_;
  if (!reach_) {
    QWidget* a = parent;
    while (a && !usable(a)) a = a->parentWidget();
    return a;
  }
  // The nearest ancestor that holds what the window shows of the shadows, or where a shadow
  // stops anyway: a window, a surface of its own, a scrolling view's viewport.
  const double e = shadowExtent(shadows_) + 1;
  const QRectF bounds = QRectF(w->rect()).adjusted(-e, -e, e, e);
  const QWidget* window = w->window();
  const QRect seen = bounds.toAlignedRect() & QRect(w->mapFrom(window, QPoint(0, 0)), window->size());
  for (QWidget* a = parent;; a = a->parentWidget()) {
    const auto* area = a->parentWidget() ? qobject_cast<QAbstractScrollArea*>(a->parentWidget()) : nullptr;
    const Surface* own = a->findChild<Surface*>(QString(), Qt::FindDirectChildrenOnly);
    const bool stop = a->isWindow() || !a->parentWidget() ||
                      a->rect().contains(seen.translated(w->mapTo(a, QPoint(0, 0)))) ||
                      (own && !own->shadows().isEmpty()) ||
                      (a->graphicsEffect() && a->graphicsEffect()->isEnabled()) ||
                      (area && area->viewport() == a);
    if (stop && usable(a)) return a;
    if (!a->parentWidget()) return nullptr;
  }
}

void Surface::place() {
  if (placing_) return;
  QWidget* w = widget();
  if (paintingNear(w)) {
    // Shadows are often set while a widget paints (following the theme): placed right after.
    if (!placeQueued_) {
      placeQueued_ = true;
      QMetaObject::invokeMethod(
          this,
          [this] {
            placeQueued_ = false;
            place();
          },
          Qt::QueuedConnection);
    }
    return;
  }
  placing_ = true;
  QWidget* host = shadows_.isEmpty() ? nullptr : hostFor(w);
  // Past a parent too tight for them, over the branch with the box cut out; in the parent, as any.
  const bool over = reach_ && host && host != w->parentWidget();
  if (!host || !layer_ || layer_->parentWidget() != host || layer_->over() != over) {
    leaveLayer();
    if (host) {
      ShadowLayer* layer = over ? nullptr : ShadowLayer::of(host);
      if (!layer) layer = new ShadowLayer(host, over);
      layer_ = layer;
      layer->add(this);
    }
  }
  if (layer_) layer_->stackBy(w);
  watch(host ? host : w->parentWidget());
  placing_ = false;
  refresh(true);
}

void Surface::refresh(bool changed) {
  if (!layer_) return;
  const QRect now = shadowArea();
  if (now == area_ && (!changed || now.isEmpty())) return;
  layer_->update(area_ | now);
  area_ = now;
}

void Surface::leaveLayer() {
  if (!layer_) return;
  layer_->remove(this);
  if (!area_.isEmpty()) layer_->update(area_);
  layer_ = nullptr;
  area_ = QRect();
}

void Surface::watch(QWidget* upTo) {
  QList<QPointer<QWidget>> chain;
  chain << widget();
  for (QWidget* a = widget()->parentWidget(); a && a != upTo; a = a->parentWidget()) chain << a;
  if (chain == watched_) return;
  for (const QPointer<QWidget>& a : std::as_const(watched_))
    if (a && !chain.contains(a)) a->removeEventFilter(this);
  for (const QPointer<QWidget>& a : std::as_const(chain))
    if (!watched_.contains(a)) a->installEventFilter(this);
  watched_ = chain;
}

void Surface::unwatch() {
  for (const QPointer<QWidget>& a : std::as_const(watched_))
    if (a) a->removeEventFilter(this);
  watched_.clear();
}

bool Surface::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (watched == parent() && picture_ && (type == QEvent::Show || type == QEvent::Hide)) picture_->forget();
  if (type == QEvent::ParentChange) {
    place();
  } else if (movesOrShows(type) && layer_) {
    // A button that reaches past its parent may find room elsewhere at another size.
    if (reach_ && type == QEvent::Resize)
      place();
    else
      refresh();
  }
  return QObject::eventFilter(watched, event);
}

QRectF Surface::boxIn(const QWidget* host) const {
  const QWidget* w = widget();
  return QRectF(w->rect()).marginsRemoved(boxMargins_).translated(QPointF(w->mapTo(host, QPoint(0, 0))));
}

QRect Surface::clipIn(const QWidget* host) const {
  QRect clip = host->rect();
  if (restHost_ != host) return clip;
  // Cut where the parent would cut them: at each ancestor's rect up to the host.
  for (const QWidget* a = widget()->parentWidget(); a && a != host; a = a->parentWidget())
    clip &= QRect(a->mapTo(host, QPoint(0, 0)), a->size());
  return clip;
}

QRect Surface::shadowArea() const {
  const QWidget* host = shadowHost();
  const QWidget* w = widget();
  if (!host || shadows_.isEmpty() || w->size().isEmpty() || !w->isVisibleTo(host)) return {};
  const QRectF whole(QPointF(w->mapTo(host, QPoint(0, 0))), QSizeF(w->size()));
  const QRectF box = transformOf(whole, scale_, lift_).mapRect(boxIn(host));
  const double e = shadowExtent(shadows_) + 1;
  return box.adjusted(-e, -e, e, e).toAlignedRect() & clipIn(host);
}

void Surface::paintShadows(QPainter& p, const QWidget* host, bool cutBox) const {
  const QWidget* w = widget();
  const QRect clip = clipIn(host);
  if (clip.isEmpty()) return;
  p.save();
  if (clip != host->rect()) p.setClipRect(clip, Qt::IntersectClip);
  p.setOpacity(p.opacity() * opacity_);
  const QRectF whole(QPointF(w->mapTo(host, QPoint(0, 0))), QSizeF(w->size()));
  p.setWorldTransform(transformOf(whole, scale_, lift_), true);
  const QRectF box = boxIn(host);
  if (cutBox) {
    // What lies under the box is the surface's to show, not its shadow's.
    const double r = std::clamp(radius_, 0.0, std::min(box.width(), box.height()) / 2);
    QPainterPath outside;
    outside.addRect(p.transform().inverted().mapRect(QRectF(host->rect())).united(box));
    QPainterPath inside;
    inside.addRoundedRect(box, r, r);
    p.setClipPath(outside.subtracted(inside), Qt::IntersectClip);
  }
  // (Its own opacity is in the painter's now.)
  const QRectF covered = property(kOpaqueBox).toBool() ? coveredBy(p, box, radius_) : QRectF();
  paintBoxShadowsAround(p, box, radius_, shadows_, covered);
  p.restore();
}

ShadowsBeneath::ShadowsBeneath(const QWidget* owner) : previous_(gBeneathOwner) { gBeneathOwner = owner; }

ShadowsBeneath::~ShadowsBeneath() { gBeneathOwner = previous_; }

Surface* surfaceOf(QWidget* w) {
  if (auto* s = w->findChild<Surface*>(QString(), Qt::FindDirectChildrenOnly)) return s;
  return new Surface(w);
}

void adoptShadows(QWidget* wrapper, QWidget* child) {
  if (!child) return;
  auto* s = child->findChild<Surface*>(QString(), Qt::FindDirectChildrenOnly);
  if (s && !s->shadows().isEmpty()) s->castShadowsOn(wrapper);
}

int surfacesDrawnThroughPictures() { return gPictures; }

void setOpaqueBox(QWidget* w, bool opaque) {
  Surface* s = surfaceOf(w);
  if (s->property(kOpaqueBox).toBool() == opaque) return;
  s->setProperty(kOpaqueBox, opaque);
  // A box no longer opaque shows its shadows' middle through it.
  if (QWidget* host = s->shadowHost(); host && !opaque) host->update(s->shadowArea());
}

bool opaqueBox(const QWidget* w) {
  const auto* s = w->findChild<Surface*>(QString(), Qt::FindDirectChildrenOnly);
  return s && s->property(kOpaqueBox).toBool();
}

}  // namespace halvo::design
