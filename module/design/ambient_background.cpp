#include "design/ambient_background.h"

#include <QBackingStore>
#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <utility>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

#include "core/platform/clock.h"

namespace halvo::design {

QList<AmbientPainter::Blob> AmbientPainter::blobs(const QSizeF& size) const {
  const double W = size.width(), H = size.height();
  if (W <= 0 || H <= 0) return {};
  const double k = dark ? kDarkGain : 1.0;
  const double th = t * 2 * std::numbers::pi;
  const double s = 0.05 * std::sin(th), q = 0.05 * std::cos(th);
  const double th2 = th + 1.7;
  struct Spec {
    double x, y, f;
    QColor c;
    double a;
  };
  const Spec specs[] = {
      {0.1 + s, 0.3 + q, 0.52, colourA, kFirstAlpha},
      {0.9 - q, 0.2 + s, 0.46, colourB, 0.11},
      {0.56 + 0.06 * std::sin(th2), 0.94 - 0.05 * std::cos(th2), 0.58, colourA, 0.10},
  };
  QList<Blob> out;
  for (const Spec& b : specs) {
    QColor c = b.c;
    c.setAlphaF(float(std::clamp(b.a * k, 0.0, 1.0)));
    out << Blob{QPointF(b.x * W, b.y * H), b.f * std::max(W, H), c};
  }
  return out;
}

void AmbientPainter::paint(QPainter& p, const QSizeF& size) const {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  for (const Blob& b : blobs(size)) {
    QRadialGradient g(b.centre, b.radius);
    QColor rim = b.colour;
    rim.setAlphaF(0);
    g.setColorAt(0, b.colour);
    g.setColorAt(1, rim);
    p.setBrush(g);
    p.drawEllipse(b.centre, b.radius, b.radius);
  }
  p.restore();
}

int NoisePainter::dotCount(const QSizeF& size) {
  if (size.width() <= 0 || size.height() <= 0) return 0;
  return static_cast<int>(std::clamp(size.width() * size.height() / 2600, 0.0, double(kMaxDots)));
}

QColor NoisePainter::dotColour() const {
  QColor c = dark ? QColor(Qt::white) : QColor(Qt::black);
  c.setAlphaF(dark ? 0.03f : 0.018f);
  return c;
}

void NoisePainter::paint(QPainter& p, const QSizeF& size) const {
  const int n = dotCount(size);
  QRandomGenerator rng(kSeed);
  const QColor c = dotColour();
  for (int i = 0; i < n; ++i) {
    const double x = rng.generateDouble() * size.width();
    const double y = rng.generateDouble() * size.height();
    p.fillRect(QRectF(x, y, 1, 1), c);
  }
}

AmbientBackground::AmbientBackground(QWidget* child, bool dark, const QColor& colourA, const QColor& colourB,
                                     QWidget* parent)
    : QWidget(parent), child_(child), dark_(dark), colourA_(colourA), colourB_(colourB) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  if (child_) l->addWidget(child_);
  watch_ = new ScreenWatch(this, [this] { updateRunning(); });
  rest_ = motion::watchRest([this] { updateRunning(); });
}

AmbientBackground::~AmbientBackground() { waitForAhead(); }

void AmbientBackground::setParams(bool dark, const QColor& colourA, const QColor& colourB) {
  if (dark == dark_ && colourA == colourA_ && colourB == colourB_) return;
  dark_ = dark;
  colourA_ = colourA;
  colourB_ = colourB;
  updateRunning();
  update();
}

QColor AmbientBackground::pageColour() const {
  return dark_ ? QColor(0x17, 0x15, 0x13) : QColor(0xFA, 0xF9, 0xF4);
}

double AmbientBackground::t() const {
  const qint64 leg = cycleMs_ % (2 * kCycleMs);
  return leg <= kCycleMs ? double(leg) / kCycleMs : double(2 * kCycleMs - leg) / kCycleMs;
}

void AmbientBackground::setTime(qint64 ms) {
  cycleMs_ = std::max<qint64>(0, ms);
  paintedMs_ = cycleMs_;
  shownT_ = t();
  update();
}

void AmbientBackground::tick() {
  if (!onScreen() || motion::atRest()) {
    updateRunning();
    return;
  }
  const qint64 now = motion::frameNow();
  // A stalled event loop does not make the blobs jump.
  if (lastTick_ >= 0) cycleMs_ += std::clamp<qint64>(now - lastTick_, 0, 4 * kFrameMs);
  lastTick_ = now;
  if (paintedMs_ < 0 || cycleMs_ - paintedMs_ >= kFrameMs / 2) {
    paintedMs_ = cycleMs_;
    shownT_ = t();
    update();
  }
}

bool AmbientBackground::onScreen() const { return motion::onScreen(this, true); }

void AmbientBackground::updateRunning() {
  // At rest the blobs stand where they are: the picture stays the one the user last saw, and
  // the next input moves them on from there.
  if (onScreen() && !motion::atRest()) {
    if (!frames_) {
      lastTick_ = motion::frameNow();
      frames_ = motion::subscribeFrames(kFrameMs, [this] { tick(); });
    }
  } else if (frames_) {
    frames_.reset();
    lastTick_ = -1;
  }
}

void AmbientBackground::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  updateRunning();
}

void AmbientBackground::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  updateRunning();
}

void AmbientBackground::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  updateRunning();
  composeAhead();
}

namespace {

// The picture as AmbientBackground::picture composes it: the page colour, the blobs' image
// scaled up smoothly, the grain's dots.
void composeInto(QImage& picture, const QSize& size, const QColor& page, const QImage& blobImage,
                 const QSize& small, bool dark) {
  QPainter pp(&picture);
  pp.fillRect(QRect(QPoint(0, 0), size), page);
  pp.setRenderHint(QPainter::SmoothPixmapTransform);
  pp.drawImage(QRectF(0, 0, small.width() * AmbientBackground::kBlobScale,
                      small.height() * AmbientBackground::kBlobScale),
               blobImage);
  pp.setRenderHint(QPainter::SmoothPixmapTransform, false);
  NoisePainter{dark}.paint(pp, QSizeF(size));
}

// A thread that runs one piece of work (QThread::create needs std::future, which the Windows
// toolchain's library lacks).
class WorkThread : public QThread {
public:
  explicit WorkThread(std::function<void()> work) : work_(std::move(work)) {}

protected:
  void run() override { work_(); }

private:
  std::function<void()> work_;
};

// The window's picture (its backing store) as the next frame will paint it: sized now (the
// frame would size it first thing), with the memory it will write and where. A window whose
// picture is at this size already has its memory in place, and the call below costs little.
struct WindowPicture {
  uchar* bits = nullptr;
  qsizetype bytes = 0;
};

WindowPicture prepareWindowPicture(QWidget* widget) {
  QWidget* top = widget->window();
  if (top == widget || !top->isVisible()) return {};
  QBackingStore* store = top->backingStore();
  if (!store || top->size().isEmpty()) return {};
  if (store->size() != top->size()) store->resize(top->size());
  QPaintDevice* device = store->paintDevice();
  if (!device || device->devType() != QInternal::Image) return {};
  auto* image = static_cast<QImage*>(device);
  // The const access never detaches: the memory is the backing store's own.
  return {const_cast<uchar*>(std::as_const(*image).constBits()), image->sizeInBytes()};
}

// Brings the picture's pages into memory ahead of the first frame: a new backing store's pages
// come in on their first use, a fault each (about a thousand for a 1280 x 840 window), which the
// first frame's copy of the backdrop otherwise took on the main thread. The kernel is asked to
// put them in for writing, and each page is then read once from this thread as well: under a
// hypervisor that keeps its own page tables the first access from the program costs as much
// again. Nothing is written; the window waits for this before it paints or lets go of the
// picture (see AmbientBackground::eventFilter). The kernel is asked a few pages at a time: while
// it puts pages in, the process's memory map stays locked for reading, and the main thread's
// next request for memory (its heap growing, a picture of its own) waited for the whole picture,
// about a thousand faults, with every other thread's next fault queued behind it.
void bringIntoMemory(const WindowPicture& picture) {
  if (!picture.bits || picture.bytes <= 0) return;
  constexpr quintptr kPage = 4096;
  const auto begin = reinterpret_cast<quintptr>(picture.bits) / kPage * kPage;
  const auto end = reinterpret_cast<quintptr>(picture.bits) + static_cast<quintptr>(picture.bytes);
#if defined(Q_OS_LINUX) && defined(MADV_POPULATE_WRITE)
  constexpr quintptr kStep = 16 * kPage;
  for (quintptr from = begin; from < end; from += kStep)
    madvise(reinterpret_cast<void*>(from), std::min(kStep, end - from), MADV_POPULATE_WRITE);
#endif
  // One byte of each page the picture reaches into, its own bytes only.
  const auto first = reinterpret_cast<quintptr>(picture.bits);
  for (quintptr page = begin; page < end; page += kPage)
    (void)*reinterpret_cast<volatile const uchar*>(std::max(page, first));
}

QImage paintBlobs(const QSize& small, const AmbientPainter& painter) {
  QImage image(small, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter bp(&image);
  painter.paint(bp, QSizeF(small));
  return image;
}

}  // namespace

void AmbientBackground::composeAhead() {
  // A backdrop sized before it is shown (the full window's, built at its final size while the
  // rest of the window is still being built) has its first picture composed meanwhile on a
  // thread of its own: the first frame only copies it. Painting into images off the main
  // thread is safe; every input is copied.
  if (isVisible() || aheadThread_ || width() <= 0 || height() <= 0) return;
  const qreal dpr = devicePixelRatioF();
  const QSize px = (QSizeF(size()) * dpr).toSize();
  if (picture_.size() == px) return;
  const QSize small = blobSize();
  const AmbientPainter painter{shownT_, dark_, colourA_, colourB_};
  const QString key = blobsKeyFor(shownT_, small);
  const QSize logical = size();
  const QColor page = pageColour();
  const bool dark = dark_;
  const WindowPicture window = prepareWindowPicture(this);
  if (window.bits) {
    ++windowPicturesPrepared_;
    heldWindow_ = this->window();
    heldWindow_->installEventFilter(this);
  }
  auto out = std::make_shared<Ahead>();
  ahead_ = out;
  aheadThread_ =
      std::make_unique<WorkThread>([out, painter, key, logical, small, px, dpr, page, dark, window] {
        out->blobs = paintBlobs(small, painter);
        out->blobsKey = key;
        out->picture = QImage(px, QImage::Format_RGB32);
        out->picture.setDevicePixelRatio(dpr);
        composeInto(out->picture, logical, page, out->blobs, small, dark);
        bringIntoMemory(window);
      });
  aheadThread_->start();
}

void AmbientBackground::waitForAhead() {
  if (heldWindow_) heldWindow_->removeEventFilter(this);
  heldWindow_ = nullptr;
  if (aheadThread_) aheadThread_->wait();
}

bool AmbientBackground::eventFilter(QObject* watched, QEvent* event) {
  // The thread reads the window's picture: before the window paints (which may size the picture
  // anew) or may lose it (hidden to be made again, closed), the thread has finished.
  if (watched == heldWindow_) {
    switch (event->type()) {
      case QEvent::UpdateRequest:
      case QEvent::Paint:
      case QEvent::Resize:
      case QEvent::Hide:
      case QEvent::Close:
      case QEvent::ParentAboutToChange:
      case QEvent::WinIdChange:
      case QEvent::ScreenChangeInternal:
        waitForAhead();
        break;
      default:
        break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void AmbientBackground::takeComposedAhead(qreal dpr) {
  if (!aheadThread_) return;
  // Waits for the thread if it is still at work (it started as the backdrop was sized).
  waitForAhead();
  aheadThread_.reset();
  Ahead ahead = std::move(*ahead_);
  ahead_.reset();
  const QSize px = (QSizeF(size()) * dpr).toSize();
  const QSize small = blobSize();
  // Meanwhile the size, the brightness, the colours or the cycle may have moved on (all in the
  // blobs' key but the pixel size): then it is not this one.
  if (ahead.picture.size() != px || ahead.picture.devicePixelRatio() != dpr ||
      ahead.blobsKey != blobsKeyFor(shownT_, small))
    return;
  blobs_ = std::move(ahead.blobs);
  blobsKey_ = ahead.blobsKey;
  ++blobPaints_;
  picture_ = std::move(ahead.picture);
  ++pictureAllocations_;
  pictureBlobs_ = blobPaints_;
  pictureDark_ = dark_;
  ++picturePaints_;
  ++composedAhead_;
}

QSize AmbientBackground::blobSize() const {
  return QSize((width() + kBlobScale - 1) / kBlobScale, (height() + kBlobScale - 1) / kBlobScale);
}

QString AmbientBackground::blobsKeyFor(double at, const QSize& small) const {
  return QStringLiteral("%1|%2x%3|%4|%5|%6")
      .arg(at, 0, 'g', 17)
      .arg(small.width())
      .arg(small.height())
      .arg(dark_)
      .arg(colourA_.rgba())
      .arg(colourB_.rgba());
}

const QImage& AmbientBackground::blobs(const QSize& small) {
  // The frame's value, not the cycle's: a repaint of something above between two frames
  // reuses the picture.
  const double at = shownT_;
  const QString key = blobsKeyFor(at, small);
  if (blobs_.isNull() || key != blobsKey_) {
    blobs_ = paintBlobs(small, AmbientPainter{at, dark_, colourA_, colourB_});
    blobsKey_ = key;
    ++blobPaints_;
  }
  return blobs_;
}

void AmbientBackground::paintLayers(QPainter& p) {
  if (width() <= 0 || height() <= 0) {
    p.fillRect(rect(), pageColour());
    return;
  }
  p.drawImage(QPointF(0, 0), picture(devicePixelRatioF()));
}

const QImage& AmbientBackground::picture(qreal dpr) {
  takeComposedAhead(dpr);
  // The blobs at a quarter of the size, scaled up smoothly.
  const QSize small = blobSize();
  const QImage& blobImage = blobs(small);
  const QSize px = (QSizeF(size()) * dpr).toSize();
  if (picture_.isNull() || picture_.size() != px || picture_.devicePixelRatio() != dpr ||
      pictureBlobs_ != blobPaints_ || pictureDark_ != dark_) {
    // Opaque: copied onto the window without blending. Painted over in place while the size
    // holds (a new window-sized image every drift step left the freed ones in the heap).
    if (picture_.size() != px) {
      picture_ = QImage(px, QImage::Format_RGB32);
      ++pictureAllocations_;
    }
    picture_.setDevicePixelRatio(dpr);
    composeInto(picture_, size(), pageColour(), blobImage, small, dark_);
    pictureBlobs_ = blobPaints_;
    pictureDark_ = dark_;
    ++picturePaints_;
  }
  return picture_;
}

void AmbientBackground::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  p.setClipRegion(event->region());
  paintLayers(p);
}

void AmbientBackground::paintBackdrop(QPainter& p, const QRect& area) {
  p.save();
  p.translate(-area.topLeft());
  p.setClipRect(area, Qt::IntersectClip);
  paintLayers(p);
  p.restore();
}

}  // namespace halvo::design
