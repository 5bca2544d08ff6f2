#include "design/backdrop_blur.h"

#include <QEvent>
#include <QPainter>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cmath>

#include "design/ambient_background.h"
#include "design/dq.h"
#include "design/image_blur.h"
#include "design/surface.h"

namespace halvo::design {

namespace {
int g_generation = 0;
}

BackdropBlur::BackdropBlur(QWidget* owner) : QObject(owner), owner_(owner) { watchAncestors(); }

BackdropBlur::~BackdropBlur() {
  for (const auto& w : watched_) {
    if (w) w->removeEventFilter(this);
  }
}

void BackdropBlur::watchAncestors() {
  for (const auto& w : watched_) {
    if (w) w->removeEventFilter(this);
  }
  watched_.clear();
  for (QWidget* w = owner_; w; w = w->parentWidget()) {
    w->installEventFilter(this);
    watched_.append(w);
  }
}

bool BackdropBlur::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
      invalidate();
      break;
    case QEvent::ParentChange:
      invalidate();
      if (watched == owner_) watchAncestors();
      break;
    default:
      if (event->type() == DQ::changeEventType()) invalidate();
      break;
  }
  return false;
}

void BackdropBlur::invalidate() { cached_ = QImage(); }

void BackdropBlur::invalidateAll() { ++g_generation; }

bool BackdropBlur::isCached() const { return !cached_.isNull() && cachedGeneration_ == g_generation; }

QImage BackdropBlur::grabBelow(QWidget* owner, const QRect& area, double scale) {
  QWidget* window = owner->window();
  // Rendered at full size onto the image itself, each piece at its own place, and reduced at the
  // end: a widget drawn through a picture of itself (a surface while it is scaled or faded), handed
  // a painter that is moved or scaled, is put at its offset twice by the toolkit: a second,
  // shifted copy of the page's cards showed in the frosted backdrop. The shadows of the owner (and
  // of what lies above it) are painted beneath it by its ancestors, and left out here.
  const ShadowsBeneath beneath(owner);
  QImage img(QSize(std::max(1, area.width()), std::max(1, area.height())),
             QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  const QPoint ownerInWindow = owner->mapTo(window, QPoint(0, 0));
  auto offsetOf = [&](QWidget* w) { return w->mapTo(window, QPoint(0, 0)) - ownerInWindow; };

  // The chain from the window down to the owner; each level paints itself, then the
  // siblings stacked below the next link (children() runs from bottom to top).
  QList<QWidget*> chain;
  for (QWidget* w = owner; w; w = w->parentWidget()) {
    chain.prepend(w);
    if (w == window) break;
  }
  for (int i = 0; i + 1 < chain.size(); ++i) {
    QWidget* level = chain[i];
    const QPoint off = offsetOf(level);
    // render() puts the region's top-left corner at the target offset, so the region is
    // kept inside the level and the offset given for that corner, not for the level's origin:
    // the padded area reaches past the window's edge, and the window would land shifted.
    const QRect inLevel = area.translated(-off) & level->rect();
    if (!inLevel.isEmpty())
      level->render(&img, off + inLevel.topLeft() - area.topLeft(), QRegion(inLevel),
                    level == window ? QWidget::DrawWindowBackground : QWidget::RenderFlags());
    for (QObject* o : level->children()) {
      if (o == chain[i + 1]) break;
      auto* sib = qobject_cast<QWidget*>(o);
      if (!sib || sib->isWindow() || !sib->isVisible()) continue;
      const QPoint so = offsetOf(sib);
      const QRect inSib = area.translated(-so) & sib->rect();
      if (inSib.isEmpty()) continue;
      sib->render(&img, so + inSib.topLeft() - area.topLeft(), QRegion(inSib), QWidget::DrawChildren);
    }
  }
  if (scale == 1.0) return img;
  return img.scaled(QSize(std::max(1, int(std::ceil(area.width() * scale))),
                          std::max(1, int(std::ceil(area.height() * scale)))),
                    Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage BackdropBlur::quickBelow(const QRect& area, double scale) const {
  AmbientBackground* ambient = nullptr;
  for (QWidget* w = owner_->parentWidget(); w && !ambient; w = w->parentWidget())
    ambient = qobject_cast<AmbientBackground*>(w);
  if (!ambient) return {};
  QImage img(QSize(std::max(1, int(std::ceil(area.width() * scale))),
                   std::max(1, int(std::ceil(area.height() * scale)))),
             QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.scale(scale, scale);
  ambient->paintBackdrop(p, QRect(owner_->mapTo(ambient, area.topLeft()), area.size()));
  return img;
}

void BackdropBlur::paint(QPainter& p, const QRectF& areaF, const QPainterPath& clip, double sigma) {
  if (sigma <= 0 || grabbing_) return;
  const QRect area = areaF.toAlignedRect();
  if (!isCached() || cachedArea_ != area || cachedSigma_ != sigma) {
    // Rendering the backdrop may paint a parent that repaints us; never recurse.
    grabbing_ = true;
    // Large blurs lose nothing when computed on a smaller image.
    const double down = std::clamp(std::floor(sigma / 4), 1.0, 8.0);
    const int pad = static_cast<int>(std::ceil(3 * sigma));
    const QRect grabArea = area.adjusted(-pad, -pad, pad, pad);
    // Only on a window that is on screen: a picture taken of a window never shown (render, grab)
    // gets the whole backdrop at once.
    const QWindow* handle = owner_->window()->windowHandle();
    QImage below;
    if (quickFirst_ && quickPictures_ == 0 && grabs_ == 0 && handle && handle->isExposed())
      below = quickBelow(grabArea, 1.0 / down);
    provisional_ = !below.isNull();
    if (provisional_) {
      ++quickPictures_;
      // The whole backdrop once this frame is out (a zero timer runs after the paint that is
      // going on now has been flushed).
      QTimer::singleShot(0, this, [this] {
        if (!provisional_) return;
        provisional_ = false;
        invalidate();
        owner_->update();
      });
    } else {
      below = grabBelow(owner_, grabArea, 1.0 / down);
      ++grabs_;
    }
    const QImage blurred = blurImage(below, sigma / down);
    const int cut = static_cast<int>(std::round(pad / down));
    cached_ = blurred.copy(QRect(cut, cut, std::max(1, int(std::ceil(area.width() / down))),
                                 std::max(1, int(std::ceil(area.height() / down)))));
    cachedArea_ = area;
    cachedSigma_ = sigma;
    cachedGeneration_ = g_generation;
    grabbing_ = false;
  }
  p.save();
  p.setClipPath(clip, Qt::IntersectClip);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(QRectF(area), cached_);
  p.restore();
}

}  // namespace halvo::design
