#include "design/surface_effect.h"

#include <QAbstractScrollArea>
#include <QBackingStore>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <utility>

namespace halvo::design {

namespace {
constexpr double kSharpScale = 0.02;

// The root a StraightIntoPicture names (the UI thread's alone).
const QWidget* gStraightRoot = nullptr;

// Whether the widget the event is for now stands elsewhere, at another size or shows otherwise:
// what a surface's shadows painted by another widget follow.
bool movesOrShows(QEvent::Type type) {
  switch (type) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ParentChange:
      return true;
    default:
      return false;
  }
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

// Paints the shadows of one surface from an ancestor that has room for them, with the
// surface's own rounded box cut out (it lies over the branch that holds the surface).
class ShadowLayer : public QWidget {
public:
  explicit ShadowLayer(SurfaceEffect* effect) : effect_(effect) {
    setObjectName(QStringLiteral("shadowLayer"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
  }

  // The surface's box in this layer's coordinates, before the effect's scale and lift.
  void setBox(const QRectF& box) {
    if (box == box_) return;
    box_ = box;
    update();
  }

protected:
  void paintEvent(QPaintEvent*) override {
    if (!effect_ || effect_->shadows().isEmpty() || box_.isEmpty()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(effect_->opacity());
    const QPointF c = box_.center();
    p.translate(c.x(), c.y() - effect_->lift());
    p.scale(effect_->scale(), effect_->scale());
    p.translate(-c.x(), -c.y());
    // What lies under the box is the surface's to show, not its shadow's.
    const double r = std::clamp(effect_->radius(), 0.0, std::min(box_.width(), box_.height()) / 2);
    QPainterPath outside;
    outside.addRect(p.transform().inverted().mapRect(QRectF(rect())).united(box_));
    QPainterPath inside;
    inside.addRoundedRect(box_, r, r);
    p.setClipPath(outside.subtracted(inside));
    paintBoxShadows(p, box_, effect_->radius(), effect_->shadows());
  }

private:
  QPointer<SurfaceEffect> effect_;
  QRectF box_;
};

}  // namespace

// Qt cuts every widget's painting, its effect's included, at its parent's rect: a round button
// in a row of its own height showed its shadow as a rectangle (the blur kept only in the corners
// beside the pill, cut off straight above, below and at the row's ends). For a surface that
// asked for it, this keeps a ShadowLayer in the nearest ancestor with room for the shadows,
// following the surface and every ancestor up to there as they move, resize, show, hide or
// change parents; the effect then paints no shadow of its own.
class ShadowRoom : public QObject {
public:
  explicit ShadowRoom(SurfaceEffect* effect) : QObject(effect), effect_(effect) {}
  ~ShadowRoom() override {
    unwatch();
    delete layer_.data();
  }

  // Whether the layer paints the shadows.
  bool escaped() const { return layer_ && !layer_->isHidden(); }

  void place() {
    if (placing_) return;
    placing_ = true;
    QWidget* w = source();
    QWidget* host = w && !effect_->shadows().isEmpty() && w->isVisible() ? hostFor(w) : nullptr;
    const bool was = escaped();
    if (!host) {
      if (layer_) layer_->hide();
      watch(w, w ? w->parentWidget() : nullptr);
    } else {
      if (!layer_) layer_ = new ShadowLayer(effect_);
      if (layer_->parentWidget() != host) layer_->setParent(host);
      const QPoint at = w->mapTo(host, QPoint(0, 0));
      const QRect area = effect_->boundingRectFor(w->rect()).translated(at).toAlignedRect() & host->rect();
      layer_->setGeometry(area);
      layer_->setBox(QRectF(w->rect()).marginsRemoved(effect_->boxMargins()).translated(at - area.topLeft()));
      stackAboveBranch(host, w);
      layer_->show();
      watch(w, host);
    }
    if (was != escaped()) effect_->update();
    placing_ = false;
  }
  void repaint() {
    if (escaped()) layer_->update();
  }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (movesOrShows(event->type()) || event->type() == QEvent::ZOrderChange) place();
    return QObject::eventFilter(watched, event);
  }

private:
  QWidget* source() const { return qobject_cast<QWidget*>(effect_->parent()); }

  // The nearest ancestor that holds the whole shadow, or where a shadow stops anyway: a window,
  // a surface of its own (it scales and fades what it holds) or a scrolling view's viewport.
  // None when that is the parent itself: the effect paints the shadows as for any surface.
  // What lies past the window's edge is never drawn, so an ancestor that holds the rest has room
  // enough: a button near the window's edge whose blur runs past it would otherwise be hosted by
  // the window itself, above everything the window lays over the branch (the full window's fade,
  // its dock and coach marks), and be painted again under each of their frames.
  static QWidget* hostFor(QWidget* w, const QRectF& bounds) {
    QWidget* parent = w->parentWidget();
    if (!parent) return nullptr;
    const QWidget* window = w->window();
    const QRect seen = bounds.toAlignedRect() &
                       QRect(window == w ? QPoint(0, 0) : w->mapFrom(window, QPoint(0, 0)), window->size());
    for (QWidget* a = parent;; a = a->parentWidget()) {
      const auto* area = a->parentWidget() ? qobject_cast<QAbstractScrollArea*>(a->parentWidget()) : nullptr;
      const bool stop = a->isWindow() || !a->parentWidget() ||
                        a->rect().contains(seen.translated(w->mapTo(a, QPoint(0, 0)))) ||
                        (a->graphicsEffect() && a->graphicsEffect()->isEnabled()) ||
                        (area && area->viewport() == a);
      if (stop) return a == parent ? nullptr : a;
    }
  }
  QWidget* hostFor(QWidget* w) const { return hostFor(w, effect_->boundingRectFor(w->rect())); }

  // Just above the host's child that holds the surface: over the backgrounds it lies on, under
  // whatever the host lays over that branch (a floating bar over a scrolling body).
  void stackAboveBranch(QWidget* host, QWidget* w) {
    QWidget* branch = w;
    while (branch->parentWidget() != host) branch = branch->parentWidget();
    const QObjectList& kids = host->children();
    const qsizetype at = kids.indexOf(branch);
    QWidget* next = nullptr;
    for (qsizetype i = at + 1; i < kids.size() && !next; ++i) {
      auto* k = qobject_cast<QWidget*>(kids.at(i));
      if (k && k != layer_ && !k->isWindow()) next = k;
    }
    const qsizetype mine = kids.indexOf(layer_.data());
    if (next) {
      if (mine < at || kids.indexOf(next) < mine) layer_->stackUnder(next);
    } else if (mine < at) {
      layer_->raise();
    }
  }

  void watch(QWidget* w, QWidget* upTo) {
    QList<QPointer<QWidget>> chain;
    if (w) chain << w;
    for (QWidget* a = w ? w->parentWidget() : nullptr; a && upTo; a = a->parentWidget()) {
      chain << a;
      if (a == upTo) break;
    }
    if (chain == watched_) return;
    unwatch();
    watched_ = chain;
    for (const QPointer<QWidget>& a : watched_) a->installEventFilter(this);
  }
  void unwatch() {
    for (const QPointer<QWidget>& a : watched_)
      if (a) a->removeEventFilter(this);
    watched_.clear();
  }

  SurfaceEffect* effect_;
  QPointer<ShadowLayer> layer_;
  QList<QPointer<QWidget>> watched_;
  bool placing_ = false;
};

namespace {
ShadowRoom* roomOf(const SurfaceEffect* e) {
  return e->findChild<ShadowRoom*>(QString(), Qt::FindDirectChildrenOnly);
}
}  // namespace

void SurfaceEffect::reachPastParent() {
  if (roomOf(this)) return;
  auto* room = new ShadowRoom(this);
  // Placed from the event loop: shadows are often set while a widget paints.
  QMetaObject::invokeMethod(
      room, [room] { room->place(); }, Qt::QueuedConnection);
}

SurfaceEffect::SurfaceEffect(QObject* parent) : QGraphicsEffect(parent) { updateEnabled(); }

void SurfaceEffect::castShadowsOn(QWidget* caster) {
  caster_ = caster;
  const BoxShadows mine = shadows_;
  setShadows({}, radius_);
  if (caster_) surfaceOf(caster_)->setShadows(mine, radius_);
}

void SurfaceEffect::setShadows(const BoxShadows& shadows, double radius) {
  if (caster_ && !shadows.isEmpty()) {
    surfaceOf(caster_)->setShadows(shadows, radius);
    return;
  }
  if (shadows == shadows_ && radius == radius_) return;
  const QRect before = restingShadowArea();
  shadows_ = shadows;
  radius_ = radius;
  // Shadows are mostly set while a page is built, well ahead of its first paint: their pieces
  // are blurred on a worker meanwhile.
  if (auto* w = qobject_cast<QWidget*>(parent()); w && !shadows_.isEmpty())
    prepareBoxShadows(shadows_, radius_, w->devicePixelRatioF());
  updateBoundingRect();
  update();
  updateEnabled();
  if (restHost_) restHost_->update(before | restingShadowArea());
  if (ShadowRoom* room = roomOf(this)) {
    // Set while painting, often: the layer follows from the event loop.
    QMetaObject::invokeMethod(
        room,
        [room] {
          room->place();
          room->repaint();
        },
        Qt::QueuedConnection);
  }
}

void SurfaceEffect::setBoxMargins(const QMarginsF& margins) {
  if (margins == boxMargins_) return;
  boxMargins_ = margins;
  update();
  if (ShadowRoom* room = roomOf(this)) room->place();
}

void SurfaceEffect::setTransform(double scale, double lift) {
  if (scale == scale_ && lift == lift_) return;
  scale_ = scale;
  lift_ = lift;
  updateBoundingRect();
  update();
  updateEnabled();
  if (ShadowRoom* room = roomOf(this)) {
    room->place();
    room->repaint();
  }
}

void SurfaceEffect::setOpacity(double opacity) {
  if (opacity == opacity_) return;
  opacity_ = opacity;
  update();
  updateEnabled();
  if (ShadowRoom* room = roomOf(this)) room->repaint();
}

QRectF SurfaceEffect::boundingRectFor(const QRectF& rect) const {
  const double grow = std::max(0.0, (scale_ - 1) * std::max(rect.width(), rect.height()) / 2) + 1;
  const double e = shadowExtent(shadows_) + grow;
  return rect.adjusted(-e, -e - std::max(0.0, lift_), e, e);
}

void SurfaceEffect::draw(QPainter* painter) {
  const QRectF bounds = sourceBoundingRect(Qt::LogicalCoordinates);
  // A surface with no area (a card laid out to nothing yet) shows nothing, and its picture
  // would be a pixmap no painter can open.
  if (bounds.isEmpty()) return;
  painter->save();
  painter->setOpacity(painter->opacity() * opacity_);
  if (scale_ != 1 || lift_ != 0) {
    const QPointF c = bounds.center();
    painter->translate(c.x(), c.y() - lift_);
    painter->scale(scale_, scale_);
    painter->translate(-c.x(), -c.y());
  }
  const ShadowRoom* room = roomOf(this);
  if (!shadows_.isEmpty() && !(room && room->escaped()))
    paintBoxShadows(*painter, bounds.marginsRemoved(boxMargins_), radius_, shadows_);
  if (const Straight straight = straightness(*painter); straight != Straight::No) {
    // Neither scaled nor faded: the content is painted where it stands, only the part that
    // needs it, as it would be without the effect (a picture of the whole card would be made
    // again whenever anything in it moves, or anything under it).
    painter->restore();
    if (straight == Straight::InRenderedPicture) {
      // Under render()'s painter the source would add its place in the root to the painter's
      // own (see StraightIntoPicture), or lay a picture Qt still holds of it: the widget is
      // rendered through the painter instead, which paints it where the painter stands (Qt
      // paints it without this effect while the effect draws it).
      static_cast<QWidget*>(parent())->render(painter, QPoint(), QRegion(), QWidget::DrawChildren);
      return;
    }
    drawSource(painter);
    return;
  }
  // Scaled or faded, through the source's pixmap: it is one layer (children fade together,
  // not one by one). Qt files that picture in its pixmap cache and drops it there whenever the
  // widget or anything inside it is marked for a repaint, is shown or hidden, but never reads it
  // back for a widget (only for a graphics item): each paint would render the whole card again,
  // on every frame of a hover's scale or of a repaint beside it. The picture is kept here for as
  // long as Qt keeps its own copy (while both hold it, it is shared; once Qt dropped its copy,
  // the card has changed), at the same bounds and pixel ratio, and the card was not shown anew.
  const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
  // Only while the widget is shown: updates of a widget not shown (a window rendered before it is
  // ever shown, a page hidden) are dropped without a word to the source, so a picture kept then
  // could show what it no longer is.
  auto* widget = qobject_cast<QWidget*>(parent());
  const bool keep = widget && widget->isVisible();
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
      ++picturesTaken_;
      picturePixels_ += qint64(seen.width()) * seen.height();
      kept_ = QPixmap();
      painter->setRenderHint(QPainter::SmoothPixmapTransform, std::abs(scale_ - 1) >= kSharpScale);
      painter->drawPixmap(seen.topLeft(), part);
      painter->restore();
      return;
    }
  }
  const bool current =
      keep && !kept_.isNull() && !kept_.isDetached() && keptBounds_ == bounds && keptDpr_ == dpr;
  if (!current) {
    kept_ = sourcePixmap(Qt::LogicalCoordinates, &keptOffset_, QGraphicsEffect::NoPad);
    keptBounds_ = bounds;
    keptDpr_ = dpr;
    ++picturesTaken_;
    picturePixels_ +=
        qint64(kept_.deviceIndependentSize().width()) * qint64(kept_.deviceIndependentSize().height());
    if (!keep) {
      const QPixmap once = kept_;
      kept_ = QPixmap();
      painter->setRenderHint(QPainter::SmoothPixmapTransform, std::abs(scale_ - 1) >= kSharpScale);
      painter->drawPixmap(keptOffset_, once);
      painter->restore();
      return;
    }
    if (!watching_ && parent()) {
      // Updates while the card is hidden are dropped without a word to the source: its picture
      // may be old once it shows again.
      parent()->installEventFilter(this);
      watching_ = true;
    }
  }
  const QPoint offset = keptOffset_;
  const QPixmap pm = kept_;
  // A surface held a little grown (a hovered card: 1.006) keeps its picture's pixels: filtering
  // a scale that close to 1 only blurs the text, for as long as the pointer rests. Larger
  // scales (presses, dialogs coming in) are filtered.
  painter->setRenderHint(QPainter::SmoothPixmapTransform, std::abs(scale_ - 1) >= kSharpScale);
  painter->drawPixmap(offset, pm);
  painter->restore();
}

void SurfaceEffect::sourceChanged(ChangeFlags flags) {
  kept_ = QPixmap();
  QGraphicsEffect::sourceChanged(flags);
}

bool SurfaceEffect::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parent() && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
    kept_ = QPixmap();
  if (restHost_ && movesOrShows(event->type()) && restWatched_.contains(qobject_cast<QWidget*>(watched)))
    // Where the shadows were and where they go (cheaper than keeping the old place).
    restHost_->update();
  return QGraphicsEffect::eventFilter(watched, event);
}

void SurfaceEffect::updateEnabled() {
  // With nothing to add the widget paints as if it had no effect, and a surface around it that
  // casts a shadow can still paint its content straight through (see straightness). Resting
  // shadows a host paints are nothing to add either.
  const bool resting = scale_ == 1 && lift_ == 0 && opacity_ == 1;
  const bool enabled = (!shadows_.isEmpty() && !(resting && restHost_)) || !resting;
  if (enabled == isEnabled()) return;
  const QRect before = restingShadowArea();
  setEnabled(enabled);
  // The host takes the shadows over or hands them back.
  if (restHost_) restHost_->update(before | restingShadowArea());
}

namespace {
// The surfaces whose resting shadows a host paints, kept on the host.
class RestingShadows : public QObject {
public:
  explicit RestingShadows(QWidget* host) : QObject(host) { setObjectName(QStringLiteral("restingShadows")); }
  QList<QPointer<SurfaceEffect>> effects;
  static RestingShadows* of(const QWidget* host) {
    return host->findChild<RestingShadows*>(QStringLiteral("restingShadows"), Qt::FindDirectChildrenOnly);
  }
};
}  // namespace

void SurfaceEffect::restShadowsOn(QWidget* host) {
  auto* w = qobject_cast<QWidget*>(parent());
  if (!w || !host || !host->isAncestorOf(w) || restHost_ == host) return;
  restHost_ = host;
  RestingShadows* list = RestingShadows::of(host);
  if (!list) list = new RestingShadows(host);
  list->effects.removeAll(nullptr);
  list->effects.append(this);
  // Moving, resizing, showing or hiding the surface or anything between it and the host moves
  // the shadows on the host too.
  for (QWidget* a = w; a && a != host; a = a->parentWidget()) {
    restWatched_.append(a);
    a->installEventFilter(this);
  }
  updateEnabled();
  host->update(restingShadowArea());
}

bool SurfaceEffect::shadowsRestOnHost() const { return restHost_ && !isEnabled() && !shadows_.isEmpty(); }

QRect SurfaceEffect::restingShadowArea() const {
  const auto* w = qobject_cast<const QWidget*>(parent());
  if (!shadowsRestOnHost() || !w || !w->isVisible()) return {};
  const QPoint at = w->mapTo(restHost_, QPoint(0, 0));
  return boundingRectFor(w->rect()).translated(at).toAlignedRect() & restHost_->rect();
}

void paintRestingShadows(QPainter& painter, QWidget* host) {
  RestingShadows* list = host ? RestingShadows::of(host) : nullptr;
  if (!list) return;
  for (const QPointer<SurfaceEffect>& e : std::as_const(list->effects)) {
    if (!e || e->restHost_ != host || !e->shadowsRestOnHost()) continue;
    const auto* w = qobject_cast<const QWidget*>(e->parent());
    if (!w || !w->isVisible()) continue;
    // Cut where the effect's shadows were cut: Qt clips a widget's painting at each ancestor's
    // rect.
    QRect clip = host->rect();
    for (const QWidget* a = w->parentWidget(); a && a != host; a = a->parentWidget())
      clip &= QRect(a->mapTo(host, QPoint(0, 0)), a->size());
    if (clip.isEmpty()) continue;
    const QPointF at = w->mapTo(host, QPoint(0, 0));
    painter.save();
    painter.setClipRect(clip, Qt::IntersectClip);
    paintBoxShadows(painter, QRectF(w->rect()).marginsRemoved(e->boxMargins_).translated(at), e->radius_,
                    e->shadows_);
    painter.restore();
  }
}

SurfaceEffect::Straight SurfaceEffect::straightness(const QPainter& painter) const {
  if (scale_ != 1 || lift_ != 0 || opacity_ != 1 || painter.opacity() != 1) return Straight::No;
  const auto* widget = qobject_cast<const QWidget*>(parent());
  if (!widget) return Straight::No;
  // Straight only onto the window's own picture, or onto one of the whole window from its corner
  // (a grab of the window). Drawn by render() anywhere else (a frosted backdrop's grab of the
  // part of the page below it), the content landed shifted by the difference in the backdrop;
  // its picture is put where it belongs.
  Straight straight = Straight::Yes;
  QBackingStore* store = widget->window()->backingStore();
  if (!store || painter.device() != store->paintDevice()) {
    const QTransform& t = painter.worldTransform();
    if (t.type() > QTransform::TxTranslate) return Straight::No;
    const auto at = [&t](const QPoint& p) { return t.dx() == p.x() && t.dy() == p.y(); };
    if (gStraightRoot && gStraightRoot->isAncestorOf(widget) &&
        at(widget->mapTo(gStraightRoot, QPoint(0, 0))))
      straight = Straight::InRenderedPicture;
    else if (!at(widget->mapTo(widget->window(), QPoint(0, 0))))
      return Straight::No;
  }
  auto lifted = [](const QWidget* w) { return w->graphicsEffect() && w->graphicsEffect()->isEnabled(); };
  // A surface within a surface comes as a picture: drawn into its outer surface's picture it
  // would be painted at its offset twice.
  for (const QWidget* up = widget->parentWidget(); up; up = up->parentWidget()) {
    if (lifted(up)) return Straight::No;
  }
  const QList<QWidget*> inside = widget->findChildren<QWidget*>();
  const bool holdsSurfaces = std::any_of(inside.begin(), inside.end(),
                                         [&](const QWidget* w) { return lifted(w) && w->isVisible(); });
  // Surfaces inside open painters of their own on the device this effect's painter holds, so
  // this one comes as a picture. (Ending Qt's painter first and painting straight through left
  // such a surface unpainted on a real window after its first frames: glass dialogs with a
  // button in them, the letters page's ask card.)
  return holdsSurfaces ? Straight::No : straight;
}

StraightIntoPicture::StraightIntoPicture(const QWidget* root) : previous_(gStraightRoot) {
  gStraightRoot = root;
}

StraightIntoPicture::~StraightIntoPicture() { gStraightRoot = previous_; }

void adoptShadows(QWidget* wrapper, QWidget* child) {
  if (!child) return;
  auto* e = qobject_cast<SurfaceEffect*>(child->graphicsEffect());
  if (e && !e->shadows().isEmpty()) e->castShadowsOn(wrapper);
}

SurfaceEffect* surfaceOf(QWidget* w) {
  if (auto* e = qobject_cast<SurfaceEffect*>(w->graphicsEffect())) return e;
  auto* e = new SurfaceEffect(w);
  w->setGraphicsEffect(e);
  return e;
}

}  // namespace halvo::design
