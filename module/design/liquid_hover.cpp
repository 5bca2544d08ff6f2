#include "design/liquid_hover.h"

#include <QEasingCurve>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QVBoxLayout>

#include <algorithm>

#include "design/app_theme.h"
#include "design/motion.h"
#include "design/surface.h"

namespace halvo::design {

void GlowPainter::paint(QPainter& p, const QSizeF& size) const {
  if (t <= 0.01) return;
  const QPointF centre = pointer.isNull() ? QPointF(size.width() / 2, size.height() / 2) : pointer;
  const double r = 0.9 * std::max(size.width(), size.height());
  QRadialGradient g(centre, r);
  QColor inner = strongest(dark, colour);
  inner.setAlphaF(static_cast<float>(std::clamp(inner.alphaF() * t, 0.0, 1.0)));
  QColor outer = dark ? QColor(Qt::white) : colour;
  outer.setAlphaF(0);
  g.setColorAt(0, inner);
  g.setColorAt(1, outer);
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.drawEllipse(centre, r, r);
  p.restore();
}

QColor GlowPainter::strongest(bool dark, const QColor& colour) {
  QColor c = dark ? QColor(Qt::white) : colour;
  c.setAlphaF(dark ? 0.12f : 0.14f);
  return c;
}

bool GlowPainter::shouldRepaint(const GlowPainter& old) const { return !(*this == old); }

namespace {

// Paints the glow over the child; takes no input.
class GlowLayer : public QWidget {
public:
  explicit GlowLayer(LiquidHover* owner) : QWidget(owner), owner_(owner) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  void refresh() {
    const GlowPainter next = owner_->glowPainter();
    if (next.shouldRepaint(last_)) {
      last_ = next;
      update();
    }
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), radius(), radius());
    p.setClipPath(clip);
    last_ = owner_->glowPainter();
    last_.paint(p, size());
  }

private:
  double radius() const {
    return std::min<double>(owner_->property("glowRadius").toDouble(), height() / 2.0);
  }
  LiquidHover* owner_;
  GlowPainter last_;
};

}  // namespace

LiquidHover::LiquidHover(QWidget* child, LiquidHoverOptions options, QWidget* parent)
    : QWidget(parent), child_(child), options_(std::move(options)) {
  // Without a child the view paints itself (a subclass): no layout to hold it.
  if (child_) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child_);
  }
  setProperty("glowRadius", options_.radius);
  setMouseTracking(true);
  setAttribute(Qt::WA_Hover);
  if (clickable()) setCursor(Qt::PointingHandCursor);
  anim_.setStartValue(0.0);
  anim_.setEndValue(1.0);
  connect(&anim_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    c_ = v.toDouble();
    applyTransform();
  });
  surfaceOf(this);
  adoptShadows(this, child_);
}

void LiquidHover::setShadows(const BoxShadows& shadows, double radius) {
  surfaceOf(this)->setShadows(shadows, radius);
}

double LiquidHover::t() const { return QEasingCurve(QEasingCurve::OutCubic).valueForProgress(c_); }

double LiquidHover::currentScale() const {
  // Pressing is not animated: the shrink applies at once, on top of the hover growth.
  return (pressed_ ? options_.pressScale : 1.0) * ((options_.hoverScale - 1) * t() + 1);
}

double LiquidHover::currentLift() const { return options_.lift * t(); }

GlowPainter LiquidHover::glowPainter() const {
  const QColor colour = options_.glowColour.value_or(halvo::ThemeScope::of(this).primary);
  return GlowPainter{pointer_, t(), halvo::ThemeScope::of(this).dark, colour};
}

void LiquidHover::applyTransform() {
  surfaceOf(this)->setTransform(currentScale(), currentLift());
  refreshGlow();
}

void LiquidHover::refreshGlow() {
  if (!options_.glow) return;
  if (!glowLayer_) {
    // At rest the glow draws nothing: its layer comes with the first hover, so a page of these
    // is built and shown without a widget per view it would not draw with.
    if (t() <= 0.01) return;
    glowLayer_ = new GlowLayer(this);
    glowLayer_->setGeometry(rect());
    glowLayer_->raise();
    glowLayer_->show();
  }
  static_cast<GlowLayer*>(glowLayer_)->refresh();
}

void LiquidHover::hover(bool entering) {
  anim_.stop();
  // Forward and reverse each have their own full-length duration; a partial run takes its share.
  const double from = c_;
  const double to = entering ? 1.0 : 0.0;
  const int ms = static_cast<int>(std::abs(to - from) * (entering ? kForwardMs : kReverseMs));
  anim_.setStartValue(from);
  anim_.setEndValue(to);
  anim_.setDuration(std::max(1, ms));
  anim_.start();
}

bool LiquidHover::event(QEvent* e) {
  switch (e->type()) {
    case QEvent::Enter:
      hover(true);
      break;
    case QEvent::Leave:
      hover(false);
      break;
    // Moves over a child that does not track the mouse reach us only as hover moves.
    case QEvent::HoverMove:
      pointer_ = static_cast<QHoverEvent*>(e)->position();
      refreshGlow();
      break;
    default:
      break;
  }
  return QWidget::event(e);
}

void LiquidHover::mouseMoveEvent(QMouseEvent* e) {
  pointer_ = e->position();
  refreshGlow();
  QWidget::mouseMoveEvent(e);
}

void LiquidHover::mousePressEvent(QMouseEvent* e) {
  if (!clickable() || e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
  pressed_ = true;
  applyTransform();
  e->accept();
}

void LiquidHover::mouseReleaseEvent(QMouseEvent* e) {
  if (!clickable() || !pressed_) return QWidget::mouseReleaseEvent(e);
  pressed_ = false;
  applyTransform();
  // A release outside the view cancels the tap.
  if (rect().contains(e->position().toPoint())) options_.onTap();
  e->accept();
}

void LiquidHover::resizeEvent(QResizeEvent* e) {
  if (glowLayer_) glowLayer_->setGeometry(rect());
  QWidget::resizeEvent(e);
}

PressableScale::PressableScale(QWidget* child, double pressedScale, std::function<void()> onTap, bool enabled,
                               QWidget* parent)
    : QWidget(parent), pressedScale_(pressedScale), onTap_(std::move(onTap)), enabled_(enabled) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  if (child) layout->addWidget(child);
  adoptShadows(this, child);
  connect(&anim_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    scale_ = v.toDouble();
    surfaceOf(this)->setTransform(scale_, 0);
  });
}

void PressableScale::setActive(bool enabled, std::function<void()> onTap) {
  enabled_ = enabled;
  onTap_ = std::move(onTap);
  if (!active() && pressed_) {
    pressed_ = false;
    animateTo(1.0);
  }
}

void PressableScale::animateTo(double target) {
  anim_.stop();
  const bool pressing = target < 1.0;
  anim_.setStartValue(scale_);
  anim_.setEndValue(target);
  anim_.setDuration(pressing ? kPressMs : kReleaseMs);
  anim_.setEasingCurve(pressing ? motion::emphasizedAccelerate() : motion::glassCurve());
  anim_.start();
}

void PressableScale::mousePressEvent(QMouseEvent* e) {
  if (!active() || e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
  pressed_ = true;
  animateTo(pressedScale_);
  e->accept();
}

void PressableScale::mouseReleaseEvent(QMouseEvent* e) {
  if (!pressed_) return QWidget::mouseReleaseEvent(e);
  pressed_ = false;
  animateTo(1.0);
  if (active() && rect().contains(e->position().toPoint())) onTap_();
  e->accept();
}

}  // namespace halvo::design
