#include "design/aura_background.h"

#include <QEvent>
#include <QPainter>
#include <QRadialGradient>

#include <QSet>

#include <cmath>

#include "core/provider.h"
#include "design/dq.h"
#include "design/palette.h"

namespace halvo::design {

namespace {

// The still-layer images last painted, newest first: a wash shown again, or a page of another
// module at the same place, takes its image from here instead of painting it again. It keeps
// the images washes on screen hold and, of those no wash holds, the newest one only (the page
// the user left, for the way back).
struct StillEntry {
  QString key;
  QImage image;
};

// Never destroyed: a wash may outlive the statics of this file at exit. Empty whenever no wash
// lives.
QList<StillEntry>& stillCache() {
  static auto* cache = new QList<StillEntry>;
  return *cache;
}

void pruneStillCache() {
  QList<StillEntry>& cache = stillCache();
  bool spareKept = false;
  for (qsizetype i = 0; i < cache.size();) {
    // Held by the cache alone: no wash paints it now.
    if (cache[i].image.isDetached()) {
      if (spareKept) {
        cache.removeAt(i);
        continue;
      }
      spareKept = true;
    }
    ++i;
  }
}

QSet<const AuraBackground*>& liveWashes() {
  static auto* washes = new QSet<const AuraBackground*>;
  return *washes;
}

// The still layers of a wash over `area` of `view`, in the palette `pal` and the colour `c`,
// placed by the window `view` is in; `cache` and `cacheKey` are the caller's own.
QImage stillImage(const QWidget* view, const QRect& area, qreal dpr, const DPalette& pal, const QColor& c,
                  QImage& cache, QString& cacheKey) {
  const QSize size = area.size();
  if (size.isEmpty()) return {};
  const QWidget* win = view->window();
  const QSizeF W = win ? QSizeF(win->size()) : QSizeF(size);
  const QPointF origin = (win ? QPointF(view->mapFrom(win, QPoint(0, 0))) : QPointF()) - QPointF(area.topLeft());
  const QString key = QStringLiteral("%1x%2@%3|%4x%5|%6,%7|%8|%9|%10")
                          .arg(size.width())
                          .arg(size.height())
                          .arg(dpr)
                          .arg(W.width())
                          .arg(W.height())
                          .arg(origin.x())
                          .arg(origin.y())
                          .arg(pal.dark)
                          .arg(pal.accent.rgba())
                          .arg(c.rgba());
  if (!cache.isNull() && key == cacheKey) return cache;
  QList<StillEntry>& shared = stillCache();
  for (qsizetype i = 0; i < shared.size(); ++i) {
    if (shared[i].key != key) continue;
    shared.move(i, 0);
    cache = shared.front().image;
    cacheKey = key;
    return cache;
  }
  // Two soft blobs and a soft band: nothing in them is sharper than a few pixels, so they are
  // painted at a quarter of the page's pixels each way and drawn scaled up. A full-size picture
  // cost a page its first paint (a column-sized picture is 3 MB, most of its cost the fresh
  // memory's page faults: about 40 ms of a module's first open on the shared machine).
  const QSize pixels = ((QSizeF(size) * dpr) / AuraBackground::kStillScale).toSize().expandedTo(QSize(1, 1));
  QImage img(pixels, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(qreal(pixels.width()) / size.width(), qreal(pixels.height()) / size.height());
  p.translate(origin);  // positions are fractions of the window, not of this view
  p.setPen(Qt::NoPen);
  auto blob = [&](const QPointF& topLeft, double d, const QColor& colour, const QString& alpha) {
    QRadialGradient g(topLeft + QPointF(d / 2, d / 2), d / 2);
    g.setColorAt(0, withAlpha(colour, alpha));
    g.setColorAt(1, withAlpha(colour, QStringLiteral("00")));
    p.setBrush(g);
    p.drawEllipse(QRectF(topLeft, QSizeF(d, d)));
  };
  // Blob 1 always takes the accent, whatever colour the page asked for. Text is made readable on
  // its strongest (textGrounds in readable_ink.h).
  blob(QPointF(-70, -80), 240, pal.accent, pal.dark ? QStringLiteral("2E") : QStringLiteral("24"));
  blob(QPointF(0.58 * W.width(), 0.55 * W.height()), 220, c,
       pal.dark ? QStringLiteral("24") : QStringLiteral("1A"));
  const QRectF band(-0.45 * W.width(), 0.28 * W.height(), 1.9 * W.width(), 210);
  p.save();
  p.translate(band.center());
  p.rotate(-22);
  p.translate(-band.center());
  QLinearGradient g(band.topLeft(), band.bottomLeft());
  g.setColorAt(0, withAlpha(kit::lightGold, QStringLiteral("00")));
  g.setColorAt(0.38, withAlpha(kit::lightGold, pal.dark ? QStringLiteral("12") : QStringLiteral("0D")));
  g.setColorAt(0.6, withAlpha(kit::teal, pal.dark ? QStringLiteral("10") : QStringLiteral("0B")));
  g.setColorAt(1, withAlpha(kit::teal, QStringLiteral("00")));
  p.fillRect(band, g);
  p.restore();
  p.end();
  cache = img;
  cacheKey = key;
  shared.prepend(StillEntry{key, img});
  pruneStillCache();
  return cache;
}

}  // namespace

const DustPainter::Dot DustPainter::kDots[20] = {
    {0.08, 0.06, 2.5}, {0.22, 0.16, 2.0}, {0.41, 0.1, 2.5},  {0.63, 0.21, 2.0}, {0.82, 0.12, 2.5},
    {0.13, 0.42, 2.0}, {0.36, 0.55, 2.5}, {0.58, 0.38, 2.0}, {0.76, 0.62, 2.5}, {0.9, 0.46, 2.0},
    {0.05, 0.72, 2.5}, {0.28, 0.86, 2.0}, {0.52, 0.78, 2.5}, {0.71, 0.9, 2.0},  {0.88, 0.78, 2.5},
    {0.17, 0.62, 2.0}, {0.46, 0.3, 2.5},  {0.67, 0.52, 2.0}, {0.34, 0.22, 2.5}, {0.93, 0.34, 2.0}};

double DustPainter::opacityOf(int i) const {
  const double phase = std::fmod(i * 0.17 + t, 1.0) * 2 - 0.5;
  const double s = std::sin(phase * M_PI);
  return dark ? (0.5 * s + 0.5) * 0.36 + 0.10 : (0.5 * s + 0.5) * 0.42 + 0.14;
}

QColor DustPainter::colourOf(int i) const {
  switch (i % 3) {
    case 0:
      return gold;
    case 1:
      return accent;
    default:
      return Qt::white;
  }
}

QRegion DustPainter::dirtyRegion(const QSize& size) {
  QRegion r;
  for (const Dot& d : kDots) {
    const int x = static_cast<int>(std::floor(d.x * size.width() - d.r - 1));
    const int y = static_cast<int>(std::floor(d.y * size.height() - d.r - 1));
    const int side = static_cast<int>(std::ceil(2 * d.r + 3));
    r += QRect(x, y, side, side);
  }
  return r;
}

void DustPainter::paint(QPainter& p, const QSizeF& size) const {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  for (int i = 0; i < 20; ++i) {
    QColor c = colourOf(i);
    c.setAlphaF(static_cast<float>(c.alphaF() * opacityOf(i)));
    p.setBrush(c);
    p.drawEllipse(QPointF(kDots[i].x * size.width(), kDots[i].y * size.height()), kDots[i].r, kDots[i].r);
  }
  p.restore();
}

AuraBackground::AuraBackground(std::optional<QColor> colour, bool animated, QWidget* parent)
    : QWidget(parent), colour_(colour), animated_(animated) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  liveWashes().insert(this);
}

AuraBackground::~AuraBackground() {
  if (spill_) spill_->hidden(this);
  liveWashes().remove(this);
  // With no wash left (the full window closed for the ball) no image is kept for later.
  if (liveWashes().isEmpty()) stillCache().clear();
}

qint64 AuraBackground::stillBytesHeld() {
  QSet<qint64> seen;
  qint64 bytes = 0;
  auto count = [&](const QImage& image) {
    if (image.isNull() || seen.contains(image.cacheKey())) return;
    seen.insert(image.cacheKey());
    bytes += image.sizeInBytes();
  };
  for (const StillEntry& e : stillCache()) count(e.image);
  for (const AuraBackground* wash : liveWashes()) count(wash->cache_);
  return bytes;
}

void AuraBackground::setAnimated(bool animated) {
  animated_ = animated;
  // Once started the controller keeps running; turning animation off only hides the dust.
  if (animated_ && isVisible()) ensureController();
  update();
}

void AuraBackground::ensureController() {
  if (c_) return;
  c_ = new LoopController(kPeriodMs, this, LoopController::Pace::Decor);
  connect(c_, &LoopController::tick, this, [this] {
    const DustPainter next{c_->value(), DQ::read(this).dark, DQ::read(this).accent, kit::gold};
    // Only the dots change between ticks: repaint their small squares, not the page.
    if (animated_ && next.shouldRepaint(lastDust_)) update(DustPainter::dirtyRegion(size()));
  });
  c_->start();
}

void AuraBackground::showEvent(QShowEvent* e) {
  if (animated_) ensureController();
  // In a view that runs the washes on past its pages, this one is now in front.
  spill_ = Provider::of<AuraSpill>(this);
  if (spill_) spill_->shown(this);
  QWidget::showEvent(e);
}

void AuraBackground::hideEvent(QHideEvent* e) {
  // A hidden page (a module the user left, a page under the top of its stack) holds no picture:
  // it takes one from the shared cache, or paints it again, when it is shown.
  cache_ = QImage();
  pruneStillCache();
  if (spill_) spill_->hidden(this);
  QWidget::hideEvent(e);
}

bool AuraBackground::event(QEvent* e) {
  if (e->type() == DQ::changeEventType()) {
    cache_ = QImage();
    pruneStillCache();
    if (spill_) spill_->refresh();
  }
  return QWidget::event(e);
}

QColor AuraBackground::colour() const { return colour_.value_or(DQ::read(this).accent); }

QImage AuraBackground::stillLayers(const QSize& size, qreal dpr) {
  return stillImage(this, QRect(QPoint(0, 0), size), dpr, DQ::of(this), colour(), cache_, cacheKey_);
}

void AuraBackground::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(QRectF(rect()), stillLayers(size(), devicePixelRatioF()));
  if (animated_) {
    const DPalette pal = DQ::read(this);
    lastDust_ = DustPainter{c_ ? c_->value() : 0.0, pal.dark, pal.accent, kit::gold};
    lastDust_.paint(p, size());
  }
}

// ---- AuraSpill ----

AuraSpill::AuraSpill(QWidget* view) : QObject(view), view_(view) {}

AuraSpill::~AuraSpill() {
  for (const QPointer<AuraBackground>& wash : std::as_const(shown_))
    if (wash && wash->spill_ == this) wash->spill_ = nullptr;
  cache_ = QImage();
  pruneStillCache();
}

void AuraSpill::setArea(const QRect& area) {
  if (area == area_) return;
  view_->update(area_);
  area_ = area;
  view_->update(area_);
}

AuraBackground* AuraSpill::front() const {
  for (qsizetype i = shown_.size() - 1; i >= 0; --i)
    if (shown_[i] && shown_[i]->isVisible()) return shown_[i];
  return nullptr;
}

void AuraSpill::hold() { held_ = true; }

void AuraSpill::letGo() {
  held_ = false;
  refresh();
}

AuraSpill::Look AuraSpill::lookNow() const {
  Look look;
  AuraBackground* wash = front();
  if (!wash) return look;
  look.present = true;
  look.palette = DQ::read(wash);
  look.colour = wash->colour();
  const QWidget* win = view_->window();
  const QPoint here = view_->mapTo(win, QPoint(0, 0));
  for (const QPointer<AuraBackground>& w : shown_) {
    if (!w || !w->isVisible() || w->window() != win) continue;
    QRect r(w->mapTo(win, QPoint(0, 0)), w->size());
    for (const QWidget* a = w->parentWidget(); a && a != win; a = a->parentWidget())
      r &= QRect(a->mapTo(win, QPoint(0, 0)), a->size());
    look.washes += r.translated(-here);
  }
  return look;
}

void AuraSpill::refresh() {
  if (held_) return;
  Look now = lookNow();
  if (now == look_) return;
  look_ = std::move(now);
  if (!look_.present) {
    // Nothing to run on: the picture goes with the last wash.
    cache_ = QImage();
    pruneStillCache();
  }
  view_->update(area_);
}

void AuraSpill::shown(AuraBackground* wash) {
  shown_.removeIf([wash](const QPointer<AuraBackground>& w) { return !w || w == wash; });
  shown_.append(wash);
  refresh();
}

void AuraSpill::hidden(AuraBackground* wash) {
  const qsizetype before = shown_.size();
  shown_.removeIf([wash](const QPointer<AuraBackground>& w) { return !w || w == wash; });
  if (shown_.size() != before) refresh();
}

void AuraSpill::paint(QPainter& p, const QRegion& dirty) {
  // Pages laid out anew since (a resize) are found where they are now.
  if (!held_) look_ = lookNow();
  if (!look_.present) return;
  const QRegion bare = (dirty & area_) - look_.washes;
  if (bare.isEmpty()) return;
  ++paints_;
  p.save();
  p.setClipRegion(bare);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(QRectF(area_), stillImage(view_, area_, view_->devicePixelRatioF(), look_.palette, look_.colour,
                                        cache_, cacheKey_));
  p.restore();
}

}  // namespace halvo::design
