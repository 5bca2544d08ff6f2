// The one effect every lifted surface uses: its box's soft shadows (from the cached
// nine-slices of box_shadow.h, drawn outside the widget's own rect), and a transform and
// opacity for hover, press and disabled looks. The content itself is drawn straight through
// when it is neither scaled nor faded, so an idle card costs one shadow blit. When it does go
// through a picture (scaled, faded, or holding surfaces of its own), the picture is kept until
// the card or something in it changes.
#pragma once

#include <QGraphicsEffect>
#include <QMarginsF>
#include <QPointer>

#include "design/box_shadow.h"

namespace halvo::design {

class ShadowRoom;

class SurfaceEffect : public QGraphicsEffect {
  Q_OBJECT
public:
  explicit SurfaceEffect(QObject* parent = nullptr);

  void setShadows(const BoxShadows& shadows, double radius);
  // Lets the shadows reach past a parent too tight for them (a button in a row of its own
  // height): Qt cuts a widget's effect at its parent's rect, so they are painted from the
  // nearest ancestor with room instead.
  void reachPastParent();
  // Hands this surface's shadows to `caster` (a wrapper that scales or lifts this widget):
  // a widget's shadow is cut at its parent's edge, so a wrapper the same size must cast it.
  void castShadowsOn(QWidget* caster);
  // Lets `host`, an ancestor, paint this surface's shadows while it rests (neither scaled,
  // lifted nor faded), beneath its children and cut where the effect's were (at the rects of
  // the ancestors up to the host): the effect then stands aside, and a surface that holds this
  // one is drawn straight instead of through a picture of its content. Scaled, lifted or faded,
  // the effect paints them itself again. The host calls paintRestingShadows from its paint.
  void restShadowsOn(QWidget* host);
  // Whether `host` paints this surface's shadows now.
  bool shadowsRestOnHost() const;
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

  QRectF boundingRectFor(const QRectF& rect) const override;
  // Pictures of the content taken so far (for tests: a kept picture takes none), and their
  // pixels (logical).
  int picturesTaken() const { return picturesTaken_; }
  qint64 picturePixels() const { return picturePixels_; }

protected:
  void draw(QPainter* painter) override;
  void sourceChanged(ChangeFlags flags) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  // Whether the content can be painted straight through instead of as one picture, and how.
  enum class Straight { No, Yes, InRenderedPicture };
  Straight straightness(const QPainter& painter) const;
  void updateEnabled();
  // The area of the host where it paints this surface's shadows (empty when it paints none).
  QRect restingShadowArea() const;
  friend void paintRestingShadows(QPainter& painter, QWidget* host);

  QPointer<QWidget> caster_;
  QPointer<QWidget> restHost_;
  QList<QPointer<QWidget>> restWatched_;
  BoxShadows shadows_;
  double radius_ = 0;
  QMarginsF boxMargins_;
  double scale_ = 1;
  double lift_ = 0;
  double opacity_ = 1;
  // The content's picture while it is still what the source shows (see draw).
  QPixmap kept_;
  QPoint keptOffset_;
  QRectF keptBounds_;
  qreal keptDpr_ = 0;
  bool watching_ = false;
  int picturesTaken_ = 0;
  qint64 picturePixels_ = 0;
};

// Paints, beneath the host's children, the shadows of the resting surfaces handed to `host`
// with restShadowsOn. Call it from the host's paintEvent, first.
void paintRestingShadows(QPainter& painter, QWidget* host);

// While one lives, `root->render(device)` (the device's own painter, untransformed, at the
// device's corner) draws the resting surfaces inside `root` straight into the picture instead of
// each through a picture of its own. QWidget::render opens a painter on the device and paints
// through it as a shared painter, and a source drawn straight by an effect under that painter
// lands offset by its place in `root` a second time (a grab does not, the window's own paint does
// not), so without a root named the effect cannot tell where it would land and takes a picture.
// Only one root at a time.
class StraightIntoPicture {
public:
  explicit StraightIntoPicture(const QWidget* root);
  ~StraightIntoPicture();
  StraightIntoPicture(const StraightIntoPicture&) = delete;
  StraightIntoPicture& operator=(const StraightIntoPicture&) = delete;

private:
  const QWidget* previous_;
};

// The effect of w, created on first use (a widget has at most one effect).
SurfaceEffect* surfaceOf(QWidget* w);
// When `child` already casts shadows, `wrapper` casts them from now on.
void adoptShadows(QWidget* wrapper, QWidget* child);

}  // namespace halvo::design
