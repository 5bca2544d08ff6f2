#include "design/boss_tube_bar.h"
#include "design/glass_tip.h"

#include <QCursor>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include "design/motion.h"
#include "design/palette.h"

namespace halvo::design {

const QColor BossTubeBar::kGrey(0x9E, 0x9E, 0x9E);

BossTubeBar::BossTubeBar(double percent, const QColor& colour, QWidget* parent)
    : QWidget(parent), percent_(percent), colour_(colour) {
  setFixedHeight(kHeight);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  grow_.setStartValue(0.0);
  grow_.setEndValue(1.0);
  grow_.setDuration(kGrowMs);
  grow_.setEasingCurve(motion::easeOut());
  connect(&grow_, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

QList<double> BossTubeBar::tubesOf(double percent) {
  if (!std::isfinite(percent)) return {};
  // Rounded halves away from zero; anything past the five tubes is never looked at, so a huge
  // value costs nothing.
  double n = std::max(0.0, std::round(percent));
  QList<double> tubes;
  while (n > 0 && tubes.size() < kMaxTubes) {
    tubes << std::min(n, 100.0);
    n -= 100;
  }
  return tubes;
}

std::pair<QColor, QColor> BossTubeBar::pairOf(int index) {
  static const std::pair<QColor, QColor> pairs[] = {
      {QColor(0xFF, 0xE2, 0x9A), QColor(0xF5, 0xB5, 0x3D)},
      {QColor(0xFF, 0x9C, 0x86), QColor(0xE0, 0x5D, 0x4A)},
      {QColor(0x7F, 0xD8, 0xC8), QColor(0x45, 0xB5, 0xA3)},
      {QColor(0xB7, 0xA6, 0xE8), QColor(0x8B, 0x7B, 0xD4)},
  };
  return pairs[((index % 4) + 4) % 4];
}

std::pair<QColor, QColor> BossTubeBar::topTubeColors(double percent) {
  const int count = tubeCountOf(percent);
  if (count >= 2) return pairOf(count - 2);
  return {mixColor(kGrey, Qt::white, 0.18), kGrey};
}

std::optional<double> BossTubeBar::knobLeft(double width) const {
  const QList<double> tubes = tubesOf(percent_);
  if (tubes.isEmpty()) return std::nullopt;
  return std::clamp(tubes.last() / 100.0, 0.0, 1.0) * width - 5;
}

void BossTubeBar::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!grown_) {
    grown_ = true;
    grow_.start();
  }
}

void BossTubeBar::paintEvent(QPaintEvent*) {
  const double w = width();
  const double h = kHeight;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath clip;
  clip.addRoundedRect(QRectF(0, 0, w, h), 10, 10);
  p.setClipPath(clip);
  QColor track = colour_;
  track.setAlphaF(0.14f);
  p.fillRect(QRectF(0, 0, w, h), track);

  const QList<double> tubes = tubesOf(percent_);
  const double grown = growth();
  for (int i = 0; i < tubes.size(); ++i) {
    const double f = std::clamp(tubes[i] / 100.0, 0.0, 1.0);
    const QRectF box(0, 0, f * w * grown, h);
    if (box.width() <= 0) continue;
    const auto [light, dark] =
        i == 0 ? std::pair{mixColor(colour_, Qt::white, 0.18), colour_} : pairOf(i - 1);
    QLinearGradient g(box.topLeft(), box.topRight());
    g.setColorAt(0, light);
    g.setColorAt(1, dark);
    p.fillRect(box, g);
  }
  if (const auto left = knobLeft(w)) {
    const QPointF c(*left + 5, h / 2);
    auto glow = [&](QColor colour, double opacity, double blur) {
      QRadialGradient g(c, 5 + blur);
      colour.setAlphaF(float(opacity));
      g.setColorAt(5 / (5 + blur), colour);
      colour.setAlphaF(0);
      g.setColorAt(1, colour);
      p.setPen(Qt::NoPen);
      p.setBrush(g);
      p.drawEllipse(c, 5 + blur, 5 + blur);
    };
    glow(colour_, 0.45, 8);
    glow(Qt::white, 0.9, 6);
    p.setBrush(Qt::white);
    p.drawEllipse(c, 5.0, h / 2);
  }
}

OverflowMark::OverflowMark(double percent, QWidget* parent) : QWidget(parent), percent_(percent) {
  const bool shown = BossTubeBar::tubeCountOf(percent) > 1;
  setFixedSize(shown ? QSize(kSize, kSize) : QSize(0, 0));
  wait_.setSingleShot(true);
  wait_.setInterval(kTooltipWaitMs);
  connect(&wait_, &QTimer::timeout, this, [this] {
    if (underMouse()) showTip(QCursor::pos(), tooltipText(), this);
  });
}

QString OverflowMark::tooltipText() const {
  if (BossTubeBar::tubeCountOf(percent_) <= 1) return QString();
  return QStringLiteral("已突破 100%，超出 %1%").arg(static_cast<qlonglong>(std::round(percent_ - 100)));
}

void OverflowMark::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  if (!tooltipText().isEmpty()) wait_.start();
}

void OverflowMark::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  wait_.stop();
  hideTip();
}

void OverflowMark::paintEvent(QPaintEvent*) {
  if (width() == 0) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(width() / 24.0, height() / 24.0);
  // A bolt on a 24-unit grid.
  const QPointF bolt[] = {{13.5, 2}, {4.5, 13.5}, {11, 13.5}, {10, 22}, {19.5, 10}, {13, 10}, {13.5, 2}};
  p.setPen(Qt::NoPen);
  p.setBrush(boltColour());
  p.drawPolygon(bolt, 7);
}

}  // namespace halvo::design
