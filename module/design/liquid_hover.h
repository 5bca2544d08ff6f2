// Hover and press feedback of the glass look. LiquidHover lifts and grows its child under
// the pointer (with an optional glow that follows the pointer) and shrinks it while pressed;
// PressableScale only gives way when pressed. Both draw through the child's Surface,
// so the child's layout never moves.
#pragma once

#include <QColor>
#include <QPointF>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <optional>

#include "design/box_shadow.h"

namespace halvo::design {

// The pointer glow: a radial wash centred on the pointer, fading in with the hover.
struct GlowPainter {
  QPointF pointer;
  double t = 0;
  bool dark = false;
  QColor colour;

  void paint(QPainter& p, const QSizeF& size) const;
  // The wash at its strongest (under the pointer, fully faded in): what text under the glow of
  // `colour` in the given appearance has to read on, laid over its ground.
  static QColor strongest(bool dark, const QColor& colour);
  bool shouldRepaint(const GlowPainter& old) const;
  friend bool operator==(const GlowPainter&, const GlowPainter&) = default;
};

struct LiquidHoverOptions {
  double radius = 16;
  double lift = 2.5;
  double hoverScale = 1.006;
  double pressScale = 0.975;
  bool glow = true;
  std::optional<QColor> glowColour;  // none = the theme's primary colour
  std::function<void()> onTap;       // none = not clickable
};

class LiquidHover : public QWidget {
  Q_OBJECT
public:
  static constexpr int kForwardMs = 240;
  static constexpr int kReverseMs = 140;

  // With no child, a subclass paints the view itself: one widget where a wrapper and its child
  // were two.
  explicit LiquidHover(QWidget* child, LiquidHoverOptions options = {}, QWidget* parent = nullptr);

  // Shadows of the wrapped box, cast by this wrapper so they move with the hover and are
  // not clipped to the child's rect.
  void setShadows(const BoxShadows& shadows, double radius);

  bool clickable() const { return static_cast<bool>(options_.onTap); }
  double hoverValue() const { return c_; }  // the controller, 0..1
  double t() const;                         // ease-out-cubic of the controller
  bool pressed() const { return pressed_; }
  QPointF pointer() const { return pointer_; }
  double currentScale() const;
  double currentLift() const;
  GlowPainter glowPainter() const;
  QVariantAnimation* hoverAnimation() { return &anim_; }
  QWidget* child() const { return child_; }
  // The layer the glow is drawn on, once a hover has lit it (none at rest before).
  QWidget* glowLayer() const { return glowLayer_; }

protected:
  bool event(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void hover(bool entering);
  void applyTransform();
  void refreshGlow();

  QWidget* child_;
  QWidget* glowLayer_ = nullptr;  // made by the first hover
  LiquidHoverOptions options_;
  QVariantAnimation anim_;
  double c_ = 0;
  QPointF pointer_;
  bool pressed_ = false;
};

class PressableScale : public QWidget {
  Q_OBJECT
public:
  static constexpr int kPressMs = 140;
  static constexpr int kReleaseMs = 240;

  PressableScale(QWidget* child, double pressedScale, std::function<void()> onTap, bool enabled = true,
                 QWidget* parent = nullptr);

  bool active() const { return enabled_ && static_cast<bool>(onTap_); }
  bool pressed() const { return pressed_; }
  double currentScale() const { return scale_; }
  void setActive(bool enabled, std::function<void()> onTap);
  QVariantAnimation* scaleAnimation() { return &anim_; }

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  void animateTo(double target);

  double pressedScale_;
  std::function<void()> onTap_;
  bool enabled_;
  bool pressed_ = false;
  double scale_ = 1;
  QVariantAnimation anim_;
};

}  // namespace halvo::design
