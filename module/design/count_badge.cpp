#include "design/count_badge.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

#include "design/dq.h"
#include "design/readable_ink.h"
#include "design/ui_scale.h"

namespace halvo::design {

CountBadge::CountBadge(int count, QWidget* parent) : QWidget(parent), count_(count) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setCount(count);
}

QString CountBadge::textOf(int count) {
  if (count < 1) return QString();
  return count >= 100 ? QStringLiteral("99+") : QString::number(count);
}

void CountBadge::setCount(int count) {
  count_ = count;
  const QSize s = sizeHint();
  setFixedSize(s);
  update();
}

QSize CountBadge::sizeHint() const {
  const QString t = textOf(count_);
  if (t.isEmpty()) return QSize(0, 0);
  const double w = QFontMetricsF(ts(Qt::white, 9).font()).horizontalAdvance(t) + 2 * kPadding;
  return QSize(static_cast<int>(std::ceil(std::max(kHeight, w))), static_cast<int>(kHeight));
}

QColor CountBadge::fill() {
  // The kit's red deepened just far enough for the white count to read on it (3.6:1 as it is).
  static const QColor deep = readableOn(kit::red, Qt::white);
  return deep;
}

void CountBadge::paintEvent(QPaintEvent*) {
  const QString t = textOf(count_);
  if (t.isEmpty()) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(fill());
  p.drawRoundedRect(QRectF(rect()), kHeight / 2, kHeight / 2);
  p.setFont(ts(Qt::white, 9).font());
  p.setPen(Qt::white);
  p.drawText(rect(), Qt::AlignCenter, t);
}

GlazeChip::GlazeChip(const QString& text, const QColor& colour, QWidget* parent)
    : QWidget(parent), text_(text), colour_(colour) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

double GlazeChip::textSize() const {
  bool emojiOnly = !text_.trimmed().isEmpty();
  for (const QChar c : text_)
    if (c.isLetterOrNumber() || c.isPunct() || (c.unicode() < 0x80 && !c.isSpace())) emojiOnly = false;
  return emojiOnly ? 16 : 11;
}

QSize GlazeChip::sizeHint() const {
  const QFontMetricsF fm(ts(colour_, textSize()).font());
  return QSize(static_cast<int>(std::ceil(fm.horizontalAdvance(text_) + 20)),
               static_cast<int>(std::ceil(fm.height() + 8)));
}

void GlazeChip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(withAlpha(colour_, QStringLiteral("1F")));
  p.drawRoundedRect(QRectF(rect()), 10, 10);
  p.setFont(ts(colour_, textSize()).font());
  // The colour as text on its own tint over the page or a card, moved toward the ink as far as it
  // must to read there.
  p.setPen(toneText(DQ::of(this), colour_, 0x1F / 255.0));
  p.drawText(rect(), Qt::AlignCenter, text_);
}

TubeBar::TubeBar(double percent, double height, const QColor& colour, QWidget* parent)
    : QWidget(parent), percent_(percent), height_(height), colour_(colour) {
  setFixedHeight(static_cast<int>(std::ceil(height)));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TubeBar::setPercent(double percent) {
  percent_ = percent;
  update();
}

QSize TubeBar::sizeHint() const { return QSize(160, static_cast<int>(std::ceil(height_))); }

void TubeBar::paintEvent(QPaintEvent*) {
  const DPalette pal = DQ::of(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF track(0, 0, width(), height_);
  const double r = height_ / 2;
  QPainterPath clip;
  clip.addRoundedRect(track, r, r);
  p.fillPath(clip, withAlpha(pal.inkStrong, QStringLiteral("1A")));
  p.save();
  p.setClipPath(clip);
  p.setPen(Qt::NoPen);
  for (const Tube& t : tubes()) {
    const double w = std::clamp(t.percent / 100.0, 0.0, 1.0) * track.width();
    const QRectF bar(0, 0, w, height_);
    QLinearGradient g(bar.topLeft(), bar.topRight());
    g.setColorAt(0, mixColor(t.colour, Qt::white, 0.32));
    g.setColorAt(1, t.colour);
    p.setBrush(g);
    p.drawRoundedRect(bar, std::min(r, w / 2), r);
  }
  p.restore();
  p.setPen(QPen(withAlpha(pal.inkStrong, QStringLiteral("14")), 0.5));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(track.adjusted(0.25, 0.25, -0.25, -0.25), r, r);
}

}  // namespace halvo::design
