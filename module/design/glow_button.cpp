#include "design/glow_button.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include "design/loaders.h"
#include "design/motion.h"
#include "design/palette.h"
#include "design/readable_ink.h"
#include "design/route_host.h"
#include "design/surface.h"
#include "design/ui_scale.h"

namespace halvo::design {

namespace {
TextStyle labelStyle() { return ts(Qt::white, 15, 500, false, 0.4); }
constexpr double kDotGap = 8;
constexpr double kDotSize = 5;
}  // namespace

GlowButton::GlowButton(const QString& label, const QColor& colour, double height, std::function<void()> onTap,
                       bool enabled, bool busy, std::optional<double> width, QWidget* parent)
    : QWidget(parent),
      label_(label),
      colour_(colour),
      height_(height),
      onTap_(std::move(onTap)),
      enabled_(enabled),
      busy_(false) {
  setFixedHeight(static_cast<int>(height));
  if (width)
    setFixedWidth(static_cast<int>(*width));
  else
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  anim_.setDuration(kPressMs);
  anim_.setEasingCurve(motion::easeOut());
  connect(&anim_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    scale_ = v.toDouble();
    surfaceOf(this)->setTransform(scale_, 0);
  });
  Surface* e = surfaceOf(this);
  e->setShadows({{withAlpha(colour_, QStringLiteral("4D")), {0, 5}, 14, 0}}, height_ / 2);
  // Pages set it in rows and bars of its own height: the glow keeps the pill's shape there.
  e->reachPastParent();
  setButtonEnabled(enabled);
  setBusy(busy);
}

QSize GlowButton::sizeHint() const {
  const double w = QFontMetricsF(labelStyle().font()).horizontalAdvance(label_) + 48 +
                   (busy_ ? 3 * kDotSize + 2 * LoadingDots::kGap + kDotGap : 0);
  return QSize(static_cast<int>(std::ceil(w)), static_cast<int>(height_));
}

void GlowButton::setLabel(const QString& label) {
  if (label == label_) return;
  label_ = label;
  updateGeometry();
  update();
}

void GlowButton::setBusy(bool busy) {
  if (busy == busy_ && (dots_ != nullptr) == busy) return;
  busy_ = busy;
  if (busy_ && !dots_) {
    dots_ = new LoadingDots(labelInk(), kDotSize, this);
    dots_->show();
  } else if (!busy_ && dots_) {
    delete dots_;
    dots_ = nullptr;
  }
  layoutContent();
  update();
}

void GlowButton::setButtonEnabled(bool enabled) {
  enabled_ = enabled;
  if (!enabled_ && pressed_) setPressed(false);
  setCursor(enabled_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
  surfaceOf(this)->setOpacity(enabled_ ? 1.0 : kDisabledOpacity);
  // A disabled widget too, as the window system and assistive tools should see it (it takes no focus,
  // so none moves away when it is disabled while busy).
  setEnabled(enabled_);
}

void GlowButton::setPressed(bool pressed) {
  pressed_ = pressed;
  anim_.stop();
  anim_.setStartValue(scale_);
  anim_.setEndValue(pressed ? kPressedScale : 1.0);
  anim_.start();
}

void GlowButton::layoutContent() {
  if (!dots_) return;
  const double text = QFontMetricsF(labelStyle().font()).horizontalAdvance(label_);
  const QSize d = dots_->sizeHint();
  const double total = d.width() + kDotGap + text;
  dots_->setGeometry(static_cast<int>(std::round((width() - total) / 2)), (height() - d.height()) / 2,
                     d.width(), d.height());
}

void GlowButton::resizeEvent(QResizeEvent* e) {
  layoutContent();
  QWidget::resizeEvent(e);
}

QColor GlowButton::labelInk() const {
  return readableOnAll(labelStyle().colour, {colour_, shade(colour_, 0.82)});
}

void GlowButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = rect();
  QLinearGradient g(box.topLeft(), box.bottomRight());
  g.setColorAt(0, colour_);
  g.setColorAt(1, shade(colour_, 0.82));
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  const double r = std::min(box.height(), box.width()) / 2;
  p.drawRoundedRect(box, r, r);
  const TextStyle st = labelStyle();
  p.setFont(st.font());
  // White where it reads on both ends of the fill, else the readable colour nearest it.
  p.setPen(labelInk());
  const QFontMetricsF fm(st.font());
  const double text = fm.horizontalAdvance(label_);
  double x = (width() - text) / 2;
  if (dots_) x = dots_->geometry().right() + 1 + kDotGap;
  p.drawText(QPointF(x, (height() - fm.height()) / 2 + fm.ascent()), label_);
}

void GlowButton::mousePressEvent(QMouseEvent* e) {
  if (!enabled_ || e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
  setPressed(true);
  e->accept();
}

void GlowButton::mouseReleaseEvent(QMouseEvent* e) {
  if (!enabled_ || !pressed_) return QWidget::mouseReleaseEvent(e);
  setPressed(false);
  e->accept();
  if (busy_ || !rect().contains(e->position().toPoint())) return;
  lightHaptic();
  if (onTap_) onTap_();
}

}  // namespace halvo::design
