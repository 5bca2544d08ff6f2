// The living backdrop of the full window: the page colour, three large soft blobs drifting on
// a 42-second cycle, and a fixed film grain, with the window's content on top.
//
// Cost: the blobs are drawn at a quarter of the size and scaled up (they are soft gradients,
// so nothing is lost); the grain is painted once per size and brightness into a cached image;
// the cycle advances at most about 15 times a second and only while the view is on screen.
#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QList>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace halvo::design {

struct AmbientPainter {
  double t = 0;
  bool dark = false;
  QColor colourA;
  QColor colourB;

  struct Blob {
    QPointF centre;
    double radius;
    QColor colour;  // at the centre; it fades to alpha 0 at the rim
  };
  QList<Blob> blobs(const QSizeF& size) const;
  void paint(QPainter& p, const QSizeF& size) const;
  bool shouldRepaint(const AmbientPainter& old) const {
    return t != old.t || dark != old.dark || colourA != old.colourA || colourB != old.colourB;
  }
};

struct NoisePainter {
  static constexpr quint32 kSeed = 20261004;
  static constexpr int kMaxDots = 900;
  bool dark = false;

  static int dotCount(const QSizeF& size);
  QColor dotColour() const;
  void paint(QPainter& p, const QSizeF& size) const;
  bool shouldRepaint(const NoisePainter& old) const { return dark != old.dark; }
};

class AmbientBackground : public QWidget {
  Q_OBJECT
public:
  static constexpr int kCycleMs = 42000;
  // About 15 frames a second: the blobs move under a pixel between frames at this pace.
  static constexpr int kFrameMs = 66;
  // The blobs are painted at this fraction of the view's size and scaled up.
  static constexpr int kBlobScale = 4;

  AmbientBackground(QWidget* child, bool dark, const QColor& colourA, const QColor& colourB,
                    QWidget* parent = nullptr);

  void setParams(bool dark, const QColor& colourA, const QColor& colourB);
  bool dark() const { return dark_; }
  QWidget* child() const { return child_; }

  // The controller value 0..1 (forward, then back, without end).
  double t() const;
  // Puts the cycle at `ms` from its start.
  void setTime(qint64 ms);
  bool running() const { return frames_.isActive(); }
  // Milliseconds since an arbitrary start; tests pass their own.
  void setClock(std::function<qint64()> clock) { clock_ = std::move(clock); }
  // How many times the grain image was painted (it is cached between).
  int grainPaints() const { return grainPaints_; }
  QColor pageColour() const;

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void tick();
  void updateRunning();
  bool onScreen() const;
  const QImage& grain(const QSize& size, qreal dpr);

  QWidget* child_;
  bool dark_;
  QColor colourA_;
  QColor colourB_;
  QTimer frames_;
  std::function<qint64()> clock_;
  QElapsedTimer wall_;
  qint64 cycleMs_ = 0;
  qint64 lastTick_ = -1;
  QImage grain_;
  bool grainDark_ = false;
  int grainPaints_ = 0;
  QObject* watchedWindow_ = nullptr;
};

}  // namespace halvo::design
