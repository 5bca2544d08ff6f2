// A few pictures drawn once and kept, each under the key of what it shows: the floating ball's
// layers that repeat from frame to frame. The least recently used one goes when it is full.
#pragma once

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

namespace halvo::desktop {

template <typename Key>
class KeptPictures {
public:
  explicit KeptPictures(size_t capacity) : capacity_(capacity) {}

  // The picture for `key`: `logical` x `dpr` device pixels, transparent, drawn by `paint` (with
  // anti-aliasing on) when it is not kept yet.
  template <typename Paint>
  const QImage& get(const Key& key, QSizeF logical, qreal dpr, Paint&& paint) {
    auto hit = std::find_if(kept_.begin(), kept_.end(), [&](const auto& e) { return e.first == key; });
    if (hit != kept_.end()) {
      std::rotate(hit, hit + 1, kept_.end());  // most recently used last
      return kept_.back().second;
    }
    if (kept_.size() >= capacity_) kept_.erase(kept_.begin());
    QImage picture((logical * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(dpr);
    picture.fill(Qt::transparent);
    {
      QPainter q(&picture);
      q.setRenderHint(QPainter::Antialiasing);
      paint(q);
    }
    ++drawn_;
    kept_.emplace_back(key, std::move(picture));
    return kept_.back().second;
  }

  void clear() { kept_.clear(); }
  size_t size() const { return kept_.size(); }
  // The bytes of the pictures kept.
  qsizetype bytes() const {
    qsizetype sum = 0;
    for (const auto& e : kept_) sum += e.second.sizeInBytes();
    return sum;
  }
  // How many pictures were drawn so far (kept or since dropped).
  int drawn() const { return drawn_; }

private:
  size_t capacity_;
  std::vector<std::pair<Key, QImage>> kept_;  // most recently used last
  int drawn_ = 0;
};

// Whether `p` draws a picture pixel for pixel at its origin: its world transform only moves,
// and by whole device pixels.
inline bool drawsPixelAligned(const QPainter& p) {
  const QTransform w = p.worldTransform();
  if (w.type() > QTransform::TxTranslate) return false;
  const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
  const qreal x = w.dx() * dpr, y = w.dy() * dpr;
  return x == std::round(x) && y == std::round(y);
}

}  // namespace halvo::desktop
