// A lifted surface: soft shadows around its box and a transform and opacity for hover, press,
// entrance and disabled looks.
//
// The shadows are painted beneath the widget by an ancestor (its parent, unless told otherwise),
// from the cached nine-slices of box_shadow.h: the ancestor holds one transparent layer stacked
// just under the branches whose shadows it paints, and that layer paints every shadow it hosts,
// only where a repaint asks for it. At rest (neither scaled, lifted nor faded) the widget itself
// paints as any other widget: no graphics effect, no picture of its content, and a change inside
// it repaints only what changed (a graphics effect made Qt repaint the whole card, through a
// picture, for a tick in one of its rows). While it is scaled, lifted or faded, its content is
// drawn through a graphics effect of its own, which goes again once it is back at rest; its
// shadows follow the same transform from the ancestor, from the same cached pieces (an animation
// never blurs anything again).
#pragma once

#include <QList>
#include <QMarginsF>
#include <QObject>
#include <QPointer>
#include <QRect>

#include "design/box_shadow.h"

class QWidget;

namespace halvo::design {

class ShadowLayer;
class SurfacePicture;

class Surface : public QObject {
  Q_OBJECT
public:
  explicit Surface(QWidget* widget);
  ~Surface() override;

  QWidget* widget() const;

  void setShadows(const BoxShadows& shadows, double radius);
  // Lets the shadows reach past a parent too tight for them (a button in a row of its own
  // height): they are painted from the nearest ancestor with room instead of the parent (one
  // that holds what the window shows of them, or where a shadow stops anyway: a window, a
  // surface of its own, a scrolling view's viewport).
  void reachPastParent();
  // Hands this surface's shadows to `caster` (a wrapper that scales or lifts this widget).
  void castShadowsOn(QWidget* caster);
  // Lets `host`, an ancestor, paint this surface's shadows instead of its parent, cut where the
  // parent's would be (at the rects of the ancestors up to the host).
  void restShadowsOn(QWidget* host);
  // The box whose shadow is cast: the widget's rect shrunk by these margins.
  void setBoxMargins(const QMarginsF& margins);
  // Scale about the centre and a lift upward in logical pixels.
  void setTransform(double scale, double lift);
  void setOpacity(double opacity);

  double scale() const { return scale_; }
  double lift() const { return lift_; }
  double opacity() const { return opacity_; }
  const BoxShadows& shadows() const { return shadows_; }
  double radius() const { return radius_; }
  const QMarginsF& boxMargins() const { return boxMargins_; }
  bool atRest() const { return scale_ == 1 && lift_ == 0 && opacity_ == 1; }

  // The widget that paints this surface's shadows now (none without shadows).
  QWidget* shadowHost() const;
  // Whether the ancestor named by restShadowsOn paints the shadows.
  bool shadowsRestOnHost() const;
  // The host's area the shadows cover now, in the host's coordinates (empty while hidden).
  QRect shadowArea() const;
  // Pictures of the content taken so far while scaled, lifted or faded (for tests), and their
  // pixels (logical).
  int picturesTaken() const { return picturesTaken_; }
  qint64 picturePixels() const { return picturePixels_; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  friend class ShadowLayer;
  friend class SurfacePicture;

  // Finds the host, moves to its layer and repaints where the shadows were and are.
  void place();
  // Repaints where the shadows were and are now: when they moved, or always if they `changed`.
  void refresh(bool changed = false);
  void leaveLayer();
  void watch(QWidget* upTo);
  void unwatch();
  void updatePicture();
  QWidget* hostFor(QWidget* w) const;
  // The shadows' box in the host's coordinates, before the transform.
  QRectF boxIn(const QWidget* host) const;
  // Where the host cuts the shadows (its rect, or less: the rects of ancestors in between).
  QRect clipIn(const QWidget* host) const;
  void paintShadows(QPainter& p, const QWidget* host, bool cutBox) const;

  BoxShadows shadows_;
  double radius_ = 0;
  QMarginsF boxMargins_;
  double scale_ = 1;
  double lift_ = 0;
  double opacity_ = 1;
  bool reach_ = false;
  QPointer<QWidget> caster_;
  QPointer<QWidget> restHost_;
  QPointer<ShadowLayer> layer_;
  QRect area_;  // where the shadows were last painted, in the host's coordinates
  QList<QPointer<QWidget>> watched_;
  QPointer<SurfacePicture> picture_;
  int picturesTaken_ = 0;
  qint64 picturePixels_ = 0;
  bool placing_ = false;
  bool placeQueued_ = false;
};

// While one lives, a layer under `owner`'s branch (and under the branches of its ancestors)
// leaves out the shadows of that branch and of what is stacked above it: a frosted backdrop
// renders what lies beneath its owner, and the owner's own shadow is not beneath it.
class ShadowsBeneath {
public:
  explicit ShadowsBeneath(const QWidget* owner);
  ~ShadowsBeneath();
  ShadowsBeneath(const ShadowsBeneath&) = delete;
  ShadowsBeneath& operator=(const ShadowsBeneath&) = delete;

private:
  const QWidget* previous_;
};

// The surface of w, made on first use.
Surface* surfaceOf(QWidget* w);
// When `child` already casts shadows, `wrapper` casts them from now on.
void adoptShadows(QWidget* wrapper, QWidget* child);

// Widgets drawn through a surface's graphics effect now (scaled, lifted or faded), for tests.
int surfacesDrawnThroughPictures();

}  // namespace halvo::design
