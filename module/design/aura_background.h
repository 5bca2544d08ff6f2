// The soft colour wash behind paper pages: two blurred blobs and a tilted band placed by the
// window's size, plus, when animated, twinkling dust. The still layers are painted once into
// a cached image per size, place in the window and palette; each dust tick repaints twenty dots
// over it. Washes with the same key share one image (every module page of the full window sits
// in the same column), a hidden wash lets go of its image, and the last image no wash holds
// stays cached for the next wash shown while any wash lives.
#pragma once

#include <QColor>
#include <QImage>
#include <QRegion>
#include <QWidget>

#include <optional>

#include "design/motion.h"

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
  void ensureController();
  QImage stillLayers(const QSize& size, qreal dpr);

  std::optional<QColor> colour_;
  bool animated_;
  LoopController* c_ = nullptr;
  QImage cache_;
  QString cacheKey_;
  DustPainter lastDust_;
};

}  // namespace halvo::design
