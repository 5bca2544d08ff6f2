// The soft colour wash behind paper pages: two blurred blobs and a tilted band placed by the
// window's size, plus, when animated, twinkling dust. The still layers are painted once into
// a cached image per size, place in the window and palette; each dust tick repaints twenty dots
// over it. Washes with the same key share one image (every module page of the full window sits
// in the same column), a hidden wash lets go of its image, and the last image no wash holds
// stays cached for the next wash shown while any wash lives.
#pragma once

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QWidget>

#include <optional>

#include "design/motion.h"
#include "design/palette.h"

namespace halvo::design {

struct DustPainter {
  double t = 0;
  bool dark = false;
  QColor accent;
  QColor gold;

  struct Dot {
    double x, y, r;
  };
  static const Dot kDots[20];
  // Opacity of dot i.
  double opacityOf(int i) const;
  QColor colourOf(int i) const;
  void paint(QPainter& p, const QSizeF& size) const;
  // The squares the dots cover on a canvas of `size`: all a tick needs repainted.
  static QRegion dirtyRegion(const QSize& size);
  // Only the tick and the brightness repaint it; an accent change alone does not.
  bool shouldRepaint(const DustPainter& old) const { return t != old.t || dark != old.dark; }
};

class AuraSpill;

class AuraBackground : public QWidget {
  Q_OBJECT
public:
  static constexpr int kPeriodMs = 2800;
  // The still layers (soft gradients only) are kept at this fraction of the page's pixels each
  // way and drawn smoothly scaled up: a page's first paint fills a sixteenth of the memory.
  static constexpr int kStillScale = 4;

  AuraBackground(std::optional<QColor> colour = {}, bool animated = true, QWidget* parent = nullptr);
  ~AuraBackground() override;

  void setAnimated(bool animated);
  bool animated() const { return animated_; }
  // Null until the first show with animation on; then it runs while the view lives.
  LoopController* controller() const { return c_; }
  bool hasDustLayer() const { return animated_; }
  // Bytes of the distinct still-layer images held now, by the washes and the shared cache.
  static qint64 stillBytesHeld();

protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool event(QEvent* event) override;

private:
  friend class AuraSpill;
  void ensureController();
  QImage stillLayers(const QSize& size, qreal dpr);
  QColor colour() const;

  std::optional<QColor> colour_;
  bool animated_;
  QPointer<AuraSpill> spill_;
  LoopController* c_ = nullptr;
  QImage cache_;
  QString cacheKey_;
  DustPainter lastDust_;
};

// Pages laid side by side with bare backdrop in one larger view (the full window's column beside
// its side column, above its dock): a page's wash, placed by the window, would end at the page's
// edge in a straight line while the backdrop runs on beside it. A view that provides an AuraSpill
// (Provider) and lies under its pages is told which washes are shown inside it; from its own paint
// event it has the spill paint the wash in front (the one shown last) over the spill's area
// wherever no shown wash lies, so the wash runs on past the page's edges as one. Without a shown
// wash it paints nothing.
class AuraSpill : public QObject {
  Q_OBJECT
public:
  // Paints on `view`, which calls paint() from its paint event.
  explicit AuraSpill(QWidget* view);
  ~AuraSpill() override;

  // Where the wash may run on, in the view's coordinates.
  void setArea(const QRect& area);
  QRect area() const { return area_; }
  void paint(QPainter& p, const QRegion& dirty);
  // The wash shown last and still shown, or null.
  AuraBackground* front() const;
  // Whether paint() draws anything now (the view need not start a painter otherwise).
  bool showsWash() const { return held_ ? look_.present : front() != nullptr; }
  // While held (a switch of pages fading in over it) the spill keeps what it shows; the change
  // comes in once, when it is let go, not under each frame of the fade.
  void hold();
  void letGo();
  // Paints so far (for tests).
  int paints() const { return paints_; }

private:
  friend class AuraBackground;
  // What the spill shows: the front wash's palette and colour, and where shown washes paint
  // themselves (left bare), in the view's coordinates.
  struct Look {
    bool present = false;
    DPalette palette;
    QColor colour;
    QRegion washes;
    friend bool operator==(const Look&, const Look&) = default;
  };
  Look lookNow() const;
  // Takes the look of the washes shown now and repaints when it changed (not while held).
  void refresh();
  void shown(AuraBackground* wash);
  void hidden(AuraBackground* wash);

  QWidget* view_;
  QRect area_;
  QList<QPointer<AuraBackground>> shown_;
  Look look_;
  bool held_ = false;
  int paints_ = 0;
  QImage cache_;
  QString cacheKey_;
};

}  // namespace halvo::design
