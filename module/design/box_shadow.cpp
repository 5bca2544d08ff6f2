#include "design/box_shadow.h"
#include "design/box_shadow_cover.h"

#include <QCache>
#include <QCoreApplication>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QMutexLocker>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QString>
#include <QThreadPool>
#include <QTransform>
#include <QWaitCondition>

#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>
#include <utility>

#include "design/image_blur.h"

namespace halvo::design {

namespace {

int g_misses = 0;
int g_madeWhilePainting = 0;
qint64 g_middlePixels = 0;
qint64 g_strips = 0;

struct Slice {
  QImage image;   // device pixels
  int corner;     // device pixels of each corner piece (radius + blur margin)
  QColor middle;  // the flat colour inside the blurred shape
};

QCache<QString, Slice>& cache() {
  // Each slice is small (a corner-sized square); 200 of them cover every shadow in use.
  static QCache<QString, Slice> c(200);
  return c;
}

QString keyFor(const QColor& colour, double sigma, double radius, double dpr) {
  return QStringLiteral("%1|%2|%3|%4")
      .arg(QString::number(colour.rgba64(), 16))
      .arg(sigma, 0, 'f', 2)
      .arg(radius, 0, 'f', 2)
      .arg(dpr, 0, 'f', 2);
}

// Rows of the device a piece is painted in at a time. Qt's raster engine splits a blend of 96
// spans or more over the global thread pool and waits for the pool's threads; an antialiased
// rectangle makes up to three spans a row (its two partial edge pixels and the run between).
constexpr int kRowsAPart = 30;

// Rows of a piece's rounded shape painted at a time while it is made: the rows of an antialiased
// curve's flat stretch hold many partial pixels each.
constexpr int kRowsAShapePart = 4;

// Calls `paint` once for each strip of `rows` whole device rows that `area` covers, clipped to
// the strip, so that none of its fills or stretched pictures is large enough for the toolkit to
// hand to its pool: the painting thread does not wait for the pool's threads (on two busy cores,
// the first frame's shadows waited for them). The clip leaves what each pixel gets as it was.
template <typename Paint>
void inStrips(QPainter& p, const QRectF& area, Paint paint, int rows = kRowsAPart) {
  const QTransform toDevice = p.deviceTransform();
  QRectF device = toDevice.mapRect(area);
  if (toDevice.type() > QTransform::TxScale) {
    paint();
    return;
  }
  // Only the rows that can take paint: a shadow around a very tall box (a long post's card in a
  // scrolled list) is painted through the few rows its window shows, not strip by strip down
  // all of its height.
  if (p.hasClipping()) device &= toDevice.mapRect(p.clipBoundingRect()).adjusted(0, -1, 0, 1);
  if (const QPaintEngine* engine = p.paintEngine(); engine && !engine->systemClip().isEmpty())
    device &= QRectF(engine->systemClip().boundingRect()).adjusted(0, -1, 0, 1);
  if (device.isEmpty()) return;
  if (device.height() <= rows) {
    ++g_strips;
    paint();
    return;
  }
  const QTransform fromDevice = toDevice.inverted();
  const double left = std::floor(device.left()) - 1;
  const double right = std::ceil(device.right()) + 1;
  // A hair inside the rows' edges: however the clip is rounded to device pixels, it keeps to them.
  constexpr double kHair = 1e-4;
  for (double top = std::floor(device.top()); top < device.bottom(); top += rows) {
    ++g_strips;
    p.save();
    const QRectF strip(QPointF(left, top + kHair), QPointF(right, top + rows - kHair));
    p.setClipRect(fromDevice.mapRect(strip), Qt::IntersectClip);
    paint();
    p.restore();
  }
}

// Touches nothing shared: runs on any thread (a QImage and its painter are fine off the GUI
// thread).
Slice makeSlice(const QColor& colour, double sigma, double radius, double dpr) {
  const int margin = static_cast<int>(std::ceil(3 * sigma * dpr));
  const int r = static_cast<int>(std::ceil(radius * dpr));
  const int corner = r + margin;
  const int side = 2 * corner + 2;  // two pixels of flat middle to stretch
  QImage img(side, side, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  {
    QPainter ip(&img);
    ip.setRenderHint(QPainter::Antialiasing);
    ip.setPen(Qt::NoPen);
    ip.setBrush(colour);
    const QRectF shape(margin, margin, side - 2 * margin, side - 2 * margin);
    inStrips(
        ip, shape, [&] { ip.drawRoundedRect(shape, radius * dpr, radius * dpr); }, kRowsAShapePart);
  }
  QImage blurred = blurImage(img, sigma * dpr);
  const QColor middle = blurred.pixelColor(side / 2, side / 2);
  return Slice{std::move(blurred), corner, middle};
}

// A slice asked for ahead of its first paint, handed over once the worker has made it.
struct Pending {
  QColor colour;
  double sigma = 0;
  double radius = 0;
  double dpr = 1;

  QMutex mutex;
  QWaitCondition done;
  bool ready = false;
  Slice slice;

  Slice take() {
    QMutexLocker lock(&mutex);
    while (!ready) done.wait(&mutex);
    return slice;
  }
};

// The slices asked for ahead, made one after another by a single worker with a pool of its own
// (a job on the global pool each took that pool's lock from the GUI thread, and the toolkit's
// pooled fills of the first frame queued there behind the blurs). The GUI thread starts the
// worker only when its queue was idle; the worker holds the queue's lock only to take the next
// slice. It is done before the application object goes (the toolkit's pool, which its painter
// may hand fills to, goes with it). (Not std::future: the Windows runtime's threading support it
// needs is not what the toolchain links.)
class SliceMaker {
public:
  SliceMaker() {
    pool_.setMaxThreadCount(1);
    pool_.setObjectName(QStringLiteral("shadow slices"));
  }

  static void finish();

  void add(std::shared_ptr<Pending> pending) {
    if (QCoreApplication* app = QCoreApplication::instance(); app && finishedWith_ != app) {
      finishedWith_ = app;
      qAddPostRoutine(&SliceMaker::finish);
    }
    bool start = false;
    {
      QMutexLocker lock(&mutex_);
      queue_.push_back(std::move(pending));
      start = !draining_;
      draining_ = true;
    }
    if (start) pool_.start([this] { drain(); });
  }

private:
  void drain() {
    for (;;) {
      std::shared_ptr<Pending> next;
      {
        QMutexLocker lock(&mutex_);
        if (queue_.empty()) {
          draining_ = false;
          return;
        }
        next = std::move(queue_.front());
        queue_.pop_front();
      }
      Slice made = makeSlice(next->colour, next->sigma, next->radius, next->dpr);
      QMutexLocker lock(&next->mutex);
      next->slice = std::move(made);
      next->ready = true;
      next->done.wakeAll();
    }
  }

  QThreadPool pool_;
  QPointer<QCoreApplication> finishedWith_;  // the application object whose end waits for the worker
  QMutex mutex_;
  std::deque<std::shared_ptr<Pending>> queue_;
  bool draining_ = false;
};

SliceMaker& maker() {
  static SliceMaker m;
  return m;
}

void SliceMaker::finish() { maker().pool_.waitForDone(); }

// Slices asked for ahead, by key (only the GUI thread reads or changes this).
QHash<QString, std::shared_ptr<Pending>>& ahead() {
  static QHash<QString, std::shared_ptr<Pending>> a;
  return a;
}

const Slice* sliceFor(const QColor& colour, double sigma, double radius, double dpr) {
  const QString key = keyFor(colour, sigma, radius, dpr);
  if (Slice* hit = cache().object(key)) return hit;
  Slice* slice = nullptr;
  if (const auto asked = ahead().constFind(key); asked != ahead().constEnd()) {
    // Asked for ahead: at most the rest of the worker's queue up to it is waited for.
    slice = new Slice((*asked)->take());
    ahead().remove(key);
  } else {
    ++g_misses;
    ++g_madeWhilePainting;
    slice = new Slice(makeSlice(colour, sigma, radius, dpr));
  }
  cache().insert(key, slice);
  return cache().object(key);
}

// Fills `dst` but for what `covered` takes of it: up to four bands around it (above, below, and
// either side between them).
void fillOutside(QPainter& p, const QRectF& dst, const QRectF& covered, const QColor& colour) {
  const QRectF c = covered.isEmpty() ? QRectF() : dst & covered;
  if (c.isEmpty()) {
    inStrips(p, dst, [&] { p.fillRect(dst, colour); });
    g_middlePixels += qint64(dst.width() * dst.height());
    return;
  }
  const QRectF bands[4] = {QRectF(QPointF(dst.left(), dst.top()), QPointF(dst.right(), c.top())),
                           QRectF(QPointF(dst.left(), c.bottom()), QPointF(dst.right(), dst.bottom())),
                           QRectF(QPointF(dst.left(), c.top()), QPointF(c.left(), c.bottom())),
                           QRectF(QPointF(c.right(), c.top()), QPointF(dst.right(), c.bottom()))};
  for (const QRectF& band : bands) {
    if (band.width() <= 0 || band.height() <= 0) continue;
    inStrips(p, band, [&] { p.fillRect(band, colour); });
    g_middlePixels += qint64(band.width() * band.height());
  }
}

// The corner radius a shadow's shape of this size is painted with: the box's own plus the
// spread, no more than half the shape's shorter side. Its slices are kept by it.
double shapeRadius(double radius, double spread, const QSizeF& shape) {
  return std::clamp(radius + spread, 0.0, std::min(shape.width(), shape.height()) / 2);
}

}  // namespace

void prepareBoxShadows(const BoxShadows& shadows, double radius, double dpr, const QSizeF& box) {
  for (const BoxShadow& s : shadows) {
    const double sigma = blurRadiusToSigma(s.blur);
    if (s.colour.alpha() == 0 || sigma <= 0) continue;
    // The radius a box of room enough gets, or this box's as paintBoxShadow clamps it.
    double r = std::max(0.0, radius + s.spread);
    if (!box.isEmpty()) {
      const QSizeF shape = box + QSizeF(2 * s.spread, 2 * s.spread);
      if (shape.width() <= 0 || shape.height() <= 0) continue;
      r = shapeRadius(radius, s.spread, shape);
    }
    const QString key = keyFor(s.colour, sigma, r, dpr);
    if (cache().contains(key) || ahead().contains(key)) continue;
    ++g_misses;
    auto pending = std::make_shared<Pending>();
    pending->colour = s.colour;
    pending->sigma = sigma;
    pending->radius = r;
    pending->dpr = dpr;
    ahead().insert(key, pending);
    maker().add(std::move(pending));
  }
}

namespace {
// A shadow, its flat middle filled outside `covered` (empty: all of it).
void paintShadowAround(QPainter& p, const QRectF& rect, double radius, const BoxShadow& s, const QRectF& covered) {
  if (s.colour.alpha() == 0) return;
  QRectF shape = rect.translated(s.offset).adjusted(-s.spread, -s.spread, s.spread, s.spread);
  if (shape.width() <= 0 || shape.height() <= 0) return;
  const double r = shapeRadius(radius, s.spread, shape.size());
  const double sigma = blurRadiusToSigma(s.blur);
  if (sigma <= 0) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(s.colour);
    p.drawRoundedRect(shape, r, r);
    p.restore();
    return;
  }
  const double dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
  const Slice* slice = sliceFor(s.colour, sigma, r, dpr);
  const double c = slice->corner / dpr;  // logical size of a corner piece
  const double margin = c - std::ceil(r * dpr) / dpr;
  const QRectF target = shape.adjusted(-margin, -margin, margin, margin);
  const int n = slice->image.width();
  const int k = slice->corner;
  // The corners are drawn at full size when the box allows it, scaled down otherwise.
  const double cx = std::min(c, target.width() / 2);
  const double cy = std::min(c, target.height() / 2);
  const double xs[4] = {target.left(), target.left() + cx, target.right() - cx, target.right()};
  const double ys[4] = {target.top(), target.top() + cy, target.bottom() - cy, target.bottom()};
  const int sx[4] = {0, k, n - k, n};
  const int sy[4] = {0, k, n - k, n};
  p.save();
  // The edge strips are constant along their length and the middle is one flat colour, so
  // nothing here needs smooth scaling: corners are blitted, edges stretched by nearest
  // sampling, the middle filled.
  p.setRenderHint(QPainter::SmoothPixmapTransform, false);
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      const QRectF dst(QPointF(xs[col], ys[row]), QPointF(xs[col + 1], ys[row + 1]));
      if (dst.width() <= 0 || dst.height() <= 0) continue;
      if (row == 1 && col == 1) {
        fillOutside(p, dst, covered, slice->middle);
        continue;
      }
      const QRectF src(QPointF(sx[col], sy[row]), QPointF(sx[col + 1], sy[row + 1]));
      inStrips(p, dst, [&] { p.drawImage(dst, slice->image, src); });
    }
  }
  p.restore();
}

}  // namespace

void paintBoxShadow(QPainter& p, const QRectF& rect, double radius, const BoxShadow& s) {
  paintShadowAround(p, rect, radius, s, QRectF());
}

void paintBoxShadows(QPainter& p, const QRectF& rect, double radius, const BoxShadows& shadows) {
  for (const BoxShadow& s : shadows) paintShadowAround(p, rect, radius, s, QRectF());
}

void paintBoxShadowsAround(QPainter& p, const QRectF& rect, double radius, const BoxShadows& shadows,
                           const QRectF& covered) {
  for (const BoxShadow& s : shadows) paintShadowAround(p, rect, radius, s, covered);
}

double shadowExtent(const BoxShadows& shadows) {
  double e = 0;
  for (const BoxShadow& s : shadows) {
    const double reach = 3 * blurRadiusToSigma(s.blur) + std::max(0.0, s.spread) +
                         std::max(std::abs(s.offset.x()), std::abs(s.offset.y()));
    e = std::max(e, reach);
  }
  return std::ceil(e);
}

void dropKeptBoxShadows() {
  for (const std::shared_ptr<Pending>& pending : std::as_const(ahead())) pending->take();
  ahead().clear();
  cache().clear();
}

int shadowCacheMisses() { return g_misses; }

int shadowSlicesMadeWhilePainting() { return g_madeWhilePainting; }

qint64 shadowMiddlePixelsFilled() { return g_middlePixels; }

qint64 shadowStripsPainted() { return g_strips; }

}  // namespace halvo::design
