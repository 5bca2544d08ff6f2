#include "design/seg_switch.h"

#include <QMouseEvent>
#include <QPainter>

#include "design/dq.h"
#include "design/readable_ink.h"
#include "design/route_host.h"
#include "design/ui_scale.h"

namespace halvo::design {

SegSwitch::SegSwitch(const QStringList& labels, int index, std::function<void(int)> onChanged, double height,
                     QWidget* parent)
    : QWidget(parent),
      labels_(labels.isEmpty() ? QStringList{QString()} : labels),
      index_(index),
      onChanged_(std::move(onChanged)),
      height_(height) {
  setFixedHeight(static_cast<int>(height));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setCursor(Qt::PointingHandCursor);
  anim_.setDuration(kSlideMs);
  QEasingCurve back(QEasingCurve::OutBack);
  anim_.setEasingCurve(back);
  connect(&anim_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    thumbX_ = v.toDouble();
    update();
  });
}

QSize SegSwitch::sizeHint() const {
  return QSize(static_cast<int>(labels_.size() * kSegmentWidth), static_cast<int>(height_));
}

double SegSwitch::targetThumbX() const {
  const double inner = width() - 2 * kPadding;
  return index_ * inner / labels_.size();
}

QRectF SegSwitch::segmentRect(int position) const {
  const double inner = width() - 2 * kPadding;
  const double w = inner / labels_.size();
  return QRectF(kPadding + position * w, kPadding, w, height() - 2 * kPadding);
}

void SegSwitch::setIndex(int index) {
  if (index == index_) return;
  index_ = index;
  anim_.stop();
  anim_.setStartValue(thumbX_);
  anim_.setEndValue(targetThumbX());
  anim_.start();
}

void SegSwitch::resizeEvent(QResizeEvent* e) {
  // A new width has no slide to finish: the thumb jumps to its place.
  anim_.stop();
  thumbX_ = targetThumbX();
  QWidget::resizeEvent(e);
}

int SegSwitch::segmentAt(const QPointF& pos) const {
  for (int i = 0; i < labels_.size(); ++i) {
    if (segmentRect(i).contains(pos)) return i;
  }
  return -1;
}

void SegSwitch::mousePressEvent(QMouseEvent* e) {
  pressedSegment_ = e->button() == Qt::LeftButton ? segmentAt(e->position()) : -1;
  e->accept();
}

void SegSwitch::mouseReleaseEvent(QMouseEvent* e) {
  const int seg = segmentAt(e->position());
  const bool tap = seg >= 0 && seg == pressedSegment_;
  pressedSegment_ = -1;
  e->accept();
  if (!tap) return;
  lightHaptic();
  if (onChanged_) onChanged_(seg);
}

namespace {
QColor trackFill(const DPalette& pal) {
  return pal.dark ? withAlpha(Qt::white, QStringLiteral("24")) : withAlpha(Qt::black, QStringLiteral("09"));
}
QColor thumbFill(const DPalette& pal) {
  return pal.dark ? withAlpha(Qt::white, QStringLiteral("2B")) : withAlpha(Qt::white, QStringLiteral("CC"));
}
}  // namespace

QList<QColor> SegSwitch::labelGrounds(const DPalette& pal, bool selected) {
  QList<QColor> grounds;
  for (const QColor& ground : textGrounds(pal)) {
    const QColor under = over(trackFill(pal), ground);
    grounds << (selected ? over(thumbFill(pal), under) : under);
  }
  return grounds;
}

QColor SegSwitch::labelInk(const DPalette& pal, bool selected) {
  // On every ground at once: moved one ground at a time, a mid-tone ground (the thumb over the full
  // window's glow) turned white that read there toward black, which did not.
  return readableOnAll(pal.textRole(selected ? PaletteRole::Ink : PaletteRole::InkSoft), labelGrounds(pal, selected));
}

void SegSwitch::paintEvent(QPaintEvent*) {
  const DPalette pal = DQ::of(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(trackFill(pal));
  p.drawRoundedRect(QRectF(rect()), kTrackRadius, kTrackRadius);
  const double inner = width() - 2 * kPadding;
  const double segW = inner / labels_.size();
  const QRectF thumb(kPadding + thumbX_, kPadding, segW, height() - 2 * kPadding);
  p.setBrush(thumbFill(pal));
  p.setPen(QPen(withAlpha(pal.accent, QStringLiteral("6B")), 1));
  p.drawRoundedRect(thumb.adjusted(0.5, 0.5, -0.5, -0.5), kThumbRadius, kThumbRadius);
  for (int i = 0; i < labels_.size(); ++i) {
    const bool selected = i == index_;
    const TextStyle st = ts(labelInk(pal, selected), 12, selected ? 500 : 400);
    p.setFont(st.font());
    p.setPen(st.colour);
    const QRectF r = segmentRect(i);
    const QString text = QFontMetricsF(st.font()).elidedText(labels_[i], Qt::ElideRight, r.width() - 4);
    p.drawText(r, Qt::AlignCenter, text);
  }
}

}  // namespace halvo::design
