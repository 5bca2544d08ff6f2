// The reading page's decorations: the painted backdrop (a pouch outline from the top-right
// corner, leaves at the left edge, three sparkles) and the waiting view with its pulsing emblem
// over six step lines on a fixed 13.2 s loop.
#pragma once

#include <QColor>
#include <QPainterPath>
#include <QVariantAnimation>
#include <QWidget>

class QPainter;

namespace halvo::tipcase {

// An eight-pointed star filled with `colour`; also used by the floating ball's face.
void sparkle(QPainter& p, const QPointF& centre, const QColor& colour, double radius);
// The star's eight vertices (first straight up, then clockwise on screen).
QList<QPointF> sparklePoints(const QPointF& centre, double radius);
// One leaf from `base`, `length` long, at `angle` radians (screen coordinates, y down).
void leaf(QPainter& p, const QPointF& base, const QBrush& brush, const QPen& pen, double length,
          double angle);
QPainterPath leafPath(const QPointF& base, double length, double angle);
// The pouch outline fitted into `rect`.
QPainterPath pouchPath(const QRectF& rect);

// The backdrop's geometry on a canvas of size w x h.
struct BackdropLayout {
  QRectF pouch;
  QList<QPair<QPointF, double>> sparkles;  // centre, radius
};
BackdropLayout backdropLayout(const QSizeF& size);

class TipcaseBackdrop : public QWidget {
  Q_OBJECT
public:
  explicit TipcaseBackdrop(const QColor& tint, QWidget* parent = nullptr);
  void setTint(const QColor& tint);
  QColor tint() const { return tint_; }
  static void paintBackdrop(QPainter& p, const QSizeF& size, const QColor& tint);

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QColor tint_;
};

class GeneratingView : public QWidget {
  Q_OBJECT
public:
  static constexpr int kLoopMs = 13200;
  static constexpr int kSteps = 6;
  static const QStringList& stepTexts();
  // The current step of loop value v (0..6), and the emblem's scale.
  static int currentStep(double v);
  static double pulse(double v);

  explicit GeneratingView(QWidget* parent = nullptr);
  QVariantAnimation* controller() { return &ctrl_; }
  double value() const { return step_; }
  void setValue(double v);  // tests and the gallery

protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  QVariantAnimation ctrl_;
  double step_ = 0;
};

}  // namespace halvo::tipcase
