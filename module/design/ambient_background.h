// The living backdrop of the full window: the page colour, three large soft blobs drifting on
// a 42-second cycle, and a fixed film grain, with the window's content on top.
//
// Cost: the blobs are drawn at a quarter of the size and scaled up (they are soft gradients,
// so nothing is lost) into an image kept until the cycle moves on. A paint composes the page
// colour, the scaled blobs and the grain's dots straight into the picture it paints on (the
// window's), only where it is asked to paint, in one pass over those pixels (composeBackdrop's
// hand-made scaling: a quarter of the painter's price, dearer than a copy from a picture kept
// aside, which a fade's frames pay). The backdrop keeps no window-sized picture of its own,
// whose first use cost a page fault per 4 KiB (about a thousand at 1280 x 840, most of what
// the picture composed ahead of the first frame cost) and 4 MB. The first blobs of a
// backdrop sized before it is shown are painted on a thread of its own while the rest of the
// window is shown; that thread also brings the window's own new picture into memory, so the
// first frame does not take its page faults. A painter it cannot write into straight (scaled,
// with an opacity, a picture of another kind) gets the backdrop drawn by the painter instead;
// at a device pixel ratio the hand-made scaling does not take, a picture composed by the
// painter is kept and copied, as all paints did before.
// The blobs move a few pixels a second across gradients hundreds of pixels wide: a frame every
// two seconds changes no pixel by more than about half a colour level, so the cycle repaints
// on its own timer every two seconds, and only while the window is in front and on screen
// (not minimised, hidden or covered) and the user is about (motion::atRest): at rest the
// blobs stand still like the other decorative loops, and nothing above them is repainted.
#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QThread>
#include <QWidget>

#include <memory>

#include "design/motion.h"

namespace halvo::design {

struct AmbientPainter {
  static constexpr double kFirstAlpha = 0.18;
  static constexpr double kDarkGain = 1.5;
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
  // The alpha of the strongest blob's colour at its centre (the first, in colourA).
  static double strongestAlpha(bool dark) { return kFirstAlpha * (dark ? kDarkGain : 1.0); }
  void paint(QPainter& p, const QSizeF& size) const;
  bool shouldRepaint(const AmbientPainter& old) const {
    return t != old.t || dark != old.dark || colourA != old.colourA || colourB != old.colourB;
  }
};

// The backdrop's picture composed from its layers: the page colour, the blobs' image (painted
// at 1/AmbientBackground::kBlobScale of `size`, premultiplied) scaled up smoothly over it, the
// grain's dots on top. `picture` is opaque, `size` times its device pixel ratio, and every pixel
// of it is written. At a whole device pixel ratio of 1 or 2 the blobs are scaled by a hand-made
// pass (see ambient_background.cpp); at others they are drawn scaled by the painter, as before.
void composeBackdrop(QImage& picture, const QSize& size, const QColor& page, const QImage& blobs, bool dark);

struct NoisePainter {
  static constexpr quint32 kSeed = 20261004;
  static constexpr int kMaxDots = 900;
  bool dark = false;

  static int dotCount(const QSizeF& size);
  QColor dotColour() const;
  // The dots over `size`; with `within`, only those that may reach into it (the same dots, the
  // others left out).
  void paint(QPainter& p, const QSizeF& size, const QRectF& within = QRectF()) const;
  bool shouldRepaint(const NoisePainter& old) const { return dark != old.dark; }
};

class AmbientBackground : public QWidget {
  Q_OBJECT
public:
  static constexpr int kCycleMs = 42000;
  // A frame every two seconds: the blobs move a few pixels a second, under a colour level.
  static constexpr int kFrameMs = 2000;
  // The blobs are painted at this fraction of the view's size and scaled up.
  static constexpr int kBlobScale = 4;

  AmbientBackground(QWidget* child, bool dark, const QColor& colourA, const QColor& colourB,
                    QWidget* parent = nullptr);
  ~AmbientBackground() override;

  void setParams(bool dark, const QColor& colourA, const QColor& colourB);
  bool dark() const { return dark_; }
  QWidget* child() const { return child_; }

  // The controller value 0..1 (forward, then back, without end).
  double t() const;
  // Puts the cycle at `ms` from its start.
  void setTime(qint64 ms);
  // The cycle advances (the view is on screen in the window in front, the user not at rest);
  // the frames come from
  // the frame clock (motion::setFrameClock).
  bool running() const { return static_cast<bool>(frames_); }
  // How many times the blobs' image was painted (it is cached between).
  int blobPaints() const { return blobPaints_; }
  // How many of the backdrop's device pixels were composed straight into the pictures painted
  // on: a paint composes the part it is asked for, once.
  qint64 pixelsComposed() const { return pixelsComposed_; }
  // How many paints went to a painter it cannot write into straight, drawn by the painter.
  int paintsByThePainter() const { return paintsByThePainter_; }
  // How many times a picture of its own was composed, for a window at a device pixel ratio the
  // hand-made scaling does not take (1.25, 1.5: the painter's scaling at those is dear, so its
  // result is kept and copied until the blobs, the brightness or the size change).
  int picturesKept() const { return picturesKept_; }
  // How many blobs' images were painted on a thread of their own, ahead of the first paint
  // (see resizeEvent).
  int blobsPaintedAhead() const { return blobsAhead_; }
  // How many times the window's own picture was sized and brought into memory ahead of its
  // first frame with that thread (a window on screen whose paints are held back until its
  // first page: the first frame's backdrop then writes into memory already there).
  int windowPicturesPrepared() const { return windowPicturesPrepared_; }
  QColor pageColour() const;
  // Paints what the backdrop shows in `area` (in its own coordinates) with the area's top-left
  // corner at the painter's origin: for a cover that fades something in over the backdrop.
  void paintBackdrop(QPainter& p, const QRect& area);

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
  const QImage& blobs(const QSize& small);
  // The blobs' image's size: a quarter of the view's, rounded up.
  QSize blobSize() const;
  // What the blobs' image depends on, as one key.
  QString blobsKeyFor(double at, const QSize& small) const;
  void composeAhead();
  // Waits for the thread painting ahead, if any (it also reads the window's picture).
  void waitForAhead();
  void takeBlobsAhead();
  // Paints the backdrop's `area` (in its own coordinates) with `p`: composed straight into the
  // painter's picture where it can be, drawn by the painter otherwise.
  void paintArea(QPainter& p, const QRegion& area);
  bool composeStraight(QPainter& p, const QRegion& area, const QImage& blobImage);
  const QImage& keptPicture(qreal dpr);

  QWidget* child_;
  bool dark_;
  QColor colourA_;
  QColor colourB_;
  std::unique_ptr<PeriodicTimer> frames_;
  ScreenWatch* watch_ = nullptr;
  std::unique_ptr<PeriodicTimer> rest_;
  qint64 cycleMs_ = 0;
  qint64 lastTick_ = -1;
  qint64 paintedMs_ = -1;  // the cycle's time of the last requested repaint
  double shownT_ = 0;      // the cycle's value the blobs are drawn at
  QImage blobs_;
  QString blobsKey_;
  int blobPaints_ = 0;
  qint64 pixelsComposed_ = 0;
  int paintsByThePainter_ = 0;
  QImage picture_;
  int pictureBlobs_ = -1;
  bool pictureDark_ = false;
  int picturesKept_ = 0;
  // Blobs being painted on a thread of their own for a backdrop not shown yet.
  struct Ahead {
    QImage blobs;
    QString blobsKey;
  };
  std::unique_ptr<QThread> aheadThread_;
  std::shared_ptr<Ahead> ahead_;
  int blobsAhead_ = 0;
  int windowPicturesPrepared_ = 0;
  // The window whose picture the thread reads, watched until the thread is done.
  QPointer<QWidget> heldWindow_;
};

}  // namespace halvo::design
