#include "design/surface_effect.h"

#include <QEvent>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace halvo::design {

namespace {
constexpr double kSharpScale = 0.02;
}  // namespace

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
  shadows_ = shadows;
  radius_ = radius;
  updateBoundingRect();
  update();
  updateEnabled();
}

void SurfaceEffect::setBoxMargins(const QMarginsF& margins) {
  if (margins == boxMargins_) return;
  boxMargins_ = margins;
  update();
}

void SurfaceEffect::setTransform(double scale, double lift) {
  if (scale == scale_ && lift == lift_) return;
  scale_ = scale;
  lift_ = lift;
  updateBoundingRect();
  update();
  updateEnabled();
}

void SurfaceEffect::setOpacity(double opacity) {
  if (opacity == opacity_) return;
  opacity_ = opacity;
  update();
  updateEnabled();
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
  if (!shadows_.isEmpty()) paintBoxShadows(*painter, bounds.marginsRemoved(boxMargins_), radius_, shadows_);
  if (const Straight straight = straightness(*painter); straight != Straight::No) {
    // Neither scaled nor faded: the content is painted where it stands, only the part that
    // needs it, as it would be without the effect (a picture of the whole card would be made
    // again whenever anything in it moves, or anything under it).
    painter->restore();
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
  const auto* widget = qobject_cast<const QWidget*>(parent());
  const bool keep = widget && widget->isVisible();
  const bool current =
      keep && !kept_.isNull() && !kept_.isDetached() && keptBounds_ == bounds && keptDpr_ == dpr;
  if (!current) {
    kept_ = sourcePixmap(Qt::LogicalCoordinates, &keptOffset_, QGraphicsEffect::NoPad);
    keptBounds_ = bounds;
    keptDpr_ = dpr;
    ++picturesTaken_;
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
  return QGraphicsEffect::eventFilter(watched, event);
}

void SurfaceEffect::updateEnabled() {
  // With nothing to add the widget paints as if it had no effect, and a surface around it that
  // casts a shadow can still paint its content straight through (see drawsStraight).
  setEnabled(!shadows_.isEmpty() || scale_ != 1 || lift_ != 0 || opacity_ != 1);
}

SurfaceEffect::Straight SurfaceEffect::straightness(const QPainter& painter) const {
  if (scale_ != 1 || lift_ != 0 || opacity_ != 1 || painter.opacity() != 1) return Straight::No;
  const auto* widget = qobject_cast<const QWidget*>(parent());
  if (!widget) return Straight::No;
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
  return holdsSurfaces ? Straight::No : Straight::Yes;
}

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
