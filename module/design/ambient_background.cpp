#include "design/ambient_background.h"

#include <QBackingStore>
#include <QEvent>
#include <QPaintEngine>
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
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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

void NoisePainter::paint(QPainter& p, const QSizeF& size, const QRectF& within) const {
  const int n = dotCount(size);
  QRandomGenerator rng(kSeed);
  const QColor c = dotColour();
  // A dot's pixels lie within a pixel of its rectangle.
  const QRectF reach = within.isNull() ? QRectF() : within.adjusted(-1, -1, 1, 1);
  for (int i = 0; i < n; ++i) {
    const double x = rng.generateDouble() * size.width();
    const double y = rng.generateDouble() * size.height();
    const QRectF dot(x, y, 1, 1);
    if (reach.isNull() || reach.intersects(dot)) p.fillRect(dot, c);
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

// The page colour under a premultiplied pixel of the blobs: an opaque pixel, each channel rounded.
inline quint32 overPage(QRgb blob, QRgb page) {
  const int rest = 255 - qAlpha(blob);
  auto channel = [rest](int c, int p) { return c + (p * rest + 127) / 255; };
  return qRgb(channel(qRed(blob), qRed(page)), channel(qGreen(blob), qGreen(page)),
              channel(qBlue(blob), qBlue(page)));
}

// The blobs' image scaled up `F` times over the page colour: the pixels of `part` (in the
// backdrop's device pixels, inside the scaled image) written to `out` (the part's first pixel,
// rows `stride` bytes apart), each once, a row at a time, on this thread. It samples as a smooth
// scaling does (bilinear, at pixel centres, the edges held): device pixel x lies at
// (x + 1/2) / F - 1/2 in the small image, between two of its pixels at an odd multiple of
// 1/(2F), so the weights are whole steps of 1/(2F) and the arithmetic is exact in integers,
// rounded once at the end. Laying a premultiplied pixel over the page is linear in its
// channels, so the small image is laid over the page first (a sixteenth of the pixels at
// F = 4) and the scaling works on opaque pixels. Each small row the part needs is stretched
// across once into 16-bit lanes (times 2F, in the pixels' byte order); each row of the part is
// the weighted sum of the two stretched rows around it (times (2F)^2: at most 255 x 256, so 16
// bits hold it), shifted back to 8 bits.
template <int F>
void scaleOverPage(const QImage& blobs, QRgb page, const QRect& part, uchar* out, qsizetype stride) {
  static_assert(F == 4 || F == 8, "the sums must fit 16 bits and (2F)^2 be a power of two");
  constexpr int kSteps = 2 * F;
  constexpr int kShift = F == 4 ? 6 : 8;  // log2(kSteps * kSteps)
  constexpr int kHalf = 1 << (kShift - 1);
  const int sw = blobs.width(), sh = blobs.height();
  // Device pixel x is pixel j of group g = (x + F/2) / F, between the small pixels g - 1 and g
  // (the edges held), weighing the second 2j + 1 steps. A stretched row holds the part's groups.
  const int firstGroup = (part.left() + F / 2) / F, lastGroup = (part.right() + F / 2) / F;
  const size_t lanes = 4 * size_t(lastGroup - firstGroup + 1) * F;
  const int skip = 4 * (part.left() + F / 2 - F * firstGroup);  // lanes before the part's first pixel
  std::vector<quint32> opaque(sw);
  std::vector<quint16> stretched[2] = {std::vector<quint16>(lanes), std::vector<quint16>(lanes)};
  int stretchedRow[2] = {-1, -1};
  auto stretch = [&](int row, quint16* to) {
    const auto* src = reinterpret_cast<const QRgb*>(blobs.constScanLine(row));
    const int from = std::max(firstGroup - 1, 0), upTo = std::min(lastGroup, sw - 1);
    for (int i = from; i <= upTo; ++i) opaque[i] = overPage(src[i], page);
    for (int g = firstGroup; g <= lastGroup; ++g, to += 4 * F) {
      const quint32 first = opaque[std::max(g - 1, 0)], second = opaque[std::min(g, sw - 1)];
#ifdef __SSE2__
      const __m128i zero = _mm_setzero_si128();
      __m128i p = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(first)), zero);
      __m128i q = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(second)), zero);
      p = _mm_unpacklo_epi64(p, p);
      q = _mm_unpacklo_epi64(q, q);
      for (int j = 0; j < F; j += 2) {
        const short a = short(2 * j + 1), b = short(2 * j + 3);
        const __m128i wq = _mm_setr_epi16(a, a, a, a, b, b, b, b);
        const __m128i wp = _mm_sub_epi16(_mm_set1_epi16(kSteps), wq);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 4 * j),
                         _mm_add_epi16(_mm_mullo_epi16(p, wp), _mm_mullo_epi16(q, wq)));
      }
#else
      const auto* p = reinterpret_cast<const quint8*>(&first);
      const auto* q = reinterpret_cast<const quint8*>(&second);
      for (int j = 0; j < F; ++j)
        for (int c = 0; c < 4; ++c) to[4 * j + c] = quint16(p[c] * (kSteps - 2 * j - 1) + q[c] * (2 * j + 1));
#endif
    }
  };
  // The stretched row `row`, stretched now unless it is at hand; `keep` is a row still needed.
  auto stretchedFor = [&](int row, int keep) -> const quint16* {
    for (int i = 0; i < 2; ++i)
      if (stretchedRow[i] == row) return stretched[i].data() + skip;
    const int slot = stretchedRow[0] == keep ? 1 : 0;
    stretch(row, stretched[slot].data());
    stretchedRow[slot] = row;
    return stretched[slot].data() + skip;
  };
  const size_t rowLanes = 4 * size_t(part.width());
  // Rows go by groups too: device row y is row j of group g = (y + F/2) / F, between the small
  // rows g - 1 and g, weighing the second 2j + 1 steps. Down a group each row's sum is the last
  // one's plus twice the difference of the two stretched rows: in 16-bit lanes, whose wrapping
  // arithmetic lands on the true sums (all within 16 bits), a row costs one addition.
  const int firstRowGroup = (part.top() + F / 2) / F, lastRowGroup = (part.bottom() + F / 2) / F;
  for (int g = firstRowGroup; g <= lastRowGroup; ++g) {
    const int groupTop = F * g - F / 2;  // the device row of its row 0
    const int jFrom = std::max(0, part.top() - groupTop), jTo = std::min(F - 1, part.bottom() - groupTop);
    const int upper = std::clamp(g - 1, 0, sh - 1), lower = std::min(g, sh - 1);
    const quint16* top = stretchedFor(upper, lower);
    const quint16* bottom = stretchedFor(lower, upper);
    quint8* rows = out + qsizetype(groupTop + jFrom - part.top()) * stride;
    size_t i = 0;
#ifdef __SSE2__
    const __m128i vb = _mm_set1_epi16(short(2 * jFrom + 1)), vt = _mm_set1_epi16(short(kSteps - 2 * jFrom - 1));
    const __m128i half = _mm_set1_epi16(short(kHalf));
    for (; i + 16 <= rowLanes; i += 16) {
      __m128i sum[2], step[2];
      for (int h = 0; h < 2; ++h) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + i + 8 * h));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + i + 8 * h));
        sum[h] = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(a, vt), _mm_mullo_epi16(c, vb)), half);
        step[h] = _mm_slli_epi16(_mm_sub_epi16(c, a), 1);
      }
      quint8* o = rows + i;
      for (int j = jFrom; j <= jTo; ++j, o += stride) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o),
                         _mm_packus_epi16(_mm_srli_epi16(sum[0], kShift), _mm_srli_epi16(sum[1], kShift)));
        sum[0] = _mm_add_epi16(sum[0], step[0]);
        sum[1] = _mm_add_epi16(sum[1], step[1]);
      }
    }
#endif
    for (; i < rowLanes; ++i) {
      quint8* o = rows + i;
      for (int j = jFrom; j <= jTo; ++j, o += stride)
        *o = quint8((top[i] * (kSteps - 2 * j - 1) + bottom[i] * (2 * j + 1) + kHalf) >> kShift);
    }
  }
}

// The whole factor the hand-made scaling takes for a device pixel ratio (1 or 2), or 0.
int handScaleFactor(qreal dpr) {
  return dpr == 1 ? AmbientBackground::kBlobScale : dpr == 2 ? 2 * AmbientBackground::kBlobScale : 0;
}

// The backdrop's `part` (its device pixels) composed by hand into memory at `out`.
void scaleOverPage(int factor, const QImage& blobs, QRgb page, const QRect& part, uchar* out, qsizetype stride) {
  if (factor == 4)
    scaleOverPage<4>(blobs, page, part, out, stride);
  else
    scaleOverPage<8>(blobs, page, part, out, stride);
}

bool isOpaqueDeviceFormat(QImage::Format format) {
  return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied ||
         format == QImage::Format_ARGB32;
}

// The page colour and the blobs scaled up as the painter draws them: a fill of the whole
// picture, then the image drawn smoothly scaled over it (which the painter hands to its thread
// pool in bands). For device pixel ratios the hand-made pass does not take.
void paintScaledOverPage(QImage& picture, const QSize& size, const QColor& page, const QImage& blobs) {
  QPainter pp(&picture);
  pp.fillRect(QRect(QPoint(0, 0), size), page);
  pp.setRenderHint(QPainter::SmoothPixmapTransform);
  const QSize small = blobs.size();
  pp.drawImage(QRectF(0, 0, small.width() * AmbientBackground::kBlobScale,
                      small.height() * AmbientBackground::kBlobScale),
               blobs);
}

}  // namespace

void composeBackdrop(QImage& picture, const QSize& size, const QColor& page, const QImage& blobs, bool dark) {
  const int factor = handScaleFactor(picture.devicePixelRatio());
  const bool byHand = factor > 0 && blobs.format() == QImage::Format_ARGB32_Premultiplied &&
                      isOpaqueDeviceFormat(picture.format()) && !blobs.isNull() && !picture.isNull() &&
                      blobs.width() * factor >= picture.width() && blobs.height() * factor >= picture.height();
  if (byHand)
    scaleOverPage(factor, blobs, page.rgb(), picture.rect(), picture.bits(), picture.bytesPerLine());
  else
    paintScaledOverPage(picture, size, page, blobs);
  QPainter pp(&picture);
  NoisePainter{dark}.paint(pp, QSizeF(size));
}

namespace {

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
  // rest of the window is still being built) has its first blobs painted meanwhile on a thread
  // of its own: the first frame only scales them. Painting into images off the main thread is
  // safe; every input is copied.
  if (isVisible() || aheadThread_ || width() <= 0 || height() <= 0) return;
  const QSize small = blobSize();
  const QString key = blobsKeyFor(shownT_, small);
  if (!blobs_.isNull() && blobsKey_ == key) return;
  const AmbientPainter painter{shownT_, dark_, colourA_, colourB_};
  const WindowPicture window = prepareWindowPicture(this);
  if (window.bits) {
    ++windowPicturesPrepared_;
    heldWindow_ = this->window();
    heldWindow_->installEventFilter(this);
  }
  auto out = std::make_shared<Ahead>();
  ahead_ = out;
  aheadThread_ = std::make_unique<WorkThread>([out, painter, key, small, window] {
    out->blobs = paintBlobs(small, painter);
    out->blobsKey = key;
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

void AmbientBackground::takeBlobsAhead() {
  if (!aheadThread_) return;
  // Waits for the thread if it is still at work (it started as the backdrop was sized).
  waitForAhead();
  aheadThread_.reset();
  Ahead ahead = std::move(*ahead_);
  ahead_.reset();
  // Meanwhile the size, the brightness, the colours or the cycle may have moved on (all in the
  // blobs' key): then they are not these.
  if (ahead.blobsKey != blobsKeyFor(shownT_, blobSize())) return;
  blobs_ = std::move(ahead.blobs);
  blobsKey_ = ahead.blobsKey;
  ++blobPaints_;
  ++blobsAhead_;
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
  takeBlobsAhead();
  // The frame's value, not the cycle's: a repaint of something above between two frames
  // reuses the blobs.
  const double at = shownT_;
  const QString key = blobsKeyFor(at, small);
  if (blobs_.isNull() || key != blobsKey_) {
    blobs_ = paintBlobs(small, AmbientPainter{at, dark_, colourA_, colourB_});
    blobsKey_ = key;
    ++blobPaints_;
  }
  return blobs_;
}

bool AmbientBackground::composeStraight(QPainter& p, const QRegion& area, const QImage& blobImage) {
  // The painter's own picture, when it is an opaque kind of 32-bit image that the painter
  // reaches by a whole-pixel shift and a scale of this backdrop's device pixel ratio, with
  // nothing blended: the backdrop's pixels are then written there as they are.
  QPaintEngine* engine = p.paintEngine();
  if (!engine || engine->type() != QPaintEngine::Raster || p.opacity() != 1 ||
      p.compositionMode() != QPainter::CompositionMode_SourceOver)
    return false;
  QPaintDevice* device = engine->paintDevice();
  if (!device || device->devType() != QInternal::Image) return false;
  auto* image = static_cast<QImage*>(device);
  if (!isOpaqueDeviceFormat(image->format())) return false;
  const QTransform t = p.deviceTransform();
  const qreal dpr = devicePixelRatioF();
  const int factor = handScaleFactor(dpr);
  if (factor == 0 || t.type() > QTransform::TxScale || t.m11() != dpr || t.m22() != dpr ||
      t.dx() != std::floor(t.dx()) || t.dy() != std::floor(t.dy()))
    return false;
  const QPoint shift(int(t.dx()), int(t.dy()));
  const int d = int(dpr);
  // The device pixels to write: the area's, inside the painter's clip, the system's (the part of
  // the window being painted) and the picture.
  QRegion pixels;
  for (const QRect& r : area) pixels += QRect(r.topLeft() * d + shift, r.size() * d);
  if (p.hasClipping()) pixels &= t.map(p.clipRegion());
  if (!engine->systemClip().isEmpty()) pixels &= engine->systemClip();
  pixels &= image->rect();
  // Written through the constant access, which never detaches: the memory is the picture's own.
  auto* bits = const_cast<uchar*>(std::as_const(*image).constBits());
  const qsizetype stride = image->bytesPerLine();
  const QRect own(QPoint(0, 0), QSize(width(), height()) * d);
  const QRgb page = pageColour().rgb();
  for (const QRect& r : pixels) {
    const QRect part = r.translated(-shift) & own;
    if (part.isEmpty()) continue;
    const QPoint at = part.topLeft() + shift;
    scaleOverPage(factor, blobImage, page, part, bits + at.y() * stride + at.x() * 4, stride);
    pixelsComposed_ += qint64(part.width()) * part.height();
  }
  return true;
}

void AmbientBackground::paintArea(QPainter& p, const QRegion& region) {
  const QRegion area = region & rect();
  if (area.isEmpty()) return;
  const QImage& blobImage = blobs(blobSize());
  p.save();
  p.setClipRegion(area, Qt::IntersectClip);
  if (!composeStraight(p, area, blobImage)) {
    const qreal dpr = devicePixelRatioF();
    const QTransform t = p.deviceTransform();
    if (handScaleFactor(dpr) == 0 && t.type() <= QTransform::TxScale && t.m11() == dpr && t.m22() == dpr) {
      // The window at a ratio the hand-made scaling does not take: the painter's scaling is
      // dear, so its picture (the grain in it) is kept and its part copied.
      p.drawImage(QPointF(0, 0), keptPicture(dpr));
      p.restore();
      return;
    }
    // Drawn by the painter: the page colour, the blobs smoothly scaled over it.
    ++paintsByThePainter_;
    p.fillRect(area.boundingRect(), pageColour());
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(QPointF(0, 0), QSizeF(blobImage.size() * kBlobScale)), blobImage);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
  }
  NoisePainter{dark_}.paint(p, QSizeF(size()), area.boundingRect());
  p.restore();
}

const QImage& AmbientBackground::keptPicture(qreal dpr) {
  const QSize px = (QSizeF(size()) * dpr).toSize();
  if (picture_.size() != px || picture_.devicePixelRatio() != dpr || pictureBlobs_ != blobPaints_ ||
      pictureDark_ != dark_) {
    // Painted over in place while the size holds.
    if (picture_.size() != px) picture_ = QImage(px, QImage::Format_RGB32);
    picture_.setDevicePixelRatio(dpr);
    composeBackdrop(picture_, size(), pageColour(), blobs_, dark_);
    pictureBlobs_ = blobPaints_;
    pictureDark_ = dark_;
    ++picturesKept_;
  }
  return picture_;
}

void AmbientBackground::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  if (width() <= 0 || height() <= 0) return;
  paintArea(p, event->region());
}

void AmbientBackground::paintBackdrop(QPainter& p, const QRect& area) {
  p.save();
  p.translate(-area.topLeft());
  paintArea(p, QRegion(area));
  p.restore();
}

}  // namespace halvo::design
