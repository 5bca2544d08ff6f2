#include "design/motion.h"

#include <QPointF>

namespace halvo::design {

namespace motion {
QEasingCurve cubic(double x1, double y1, double x2, double y2) {
  QEasingCurve c(QEasingCurve::BezierSpline);
  c.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1, 1));
  return c;
}
QEasingCurve glassCurve() { return cubic(0.16, 1.0, 0.3, 1.0); }
QEasingCurve standardEasing() { return cubic(0.2, 0.0, 0.0, 1.0); }
QEasingCurve emphasizedAccelerate() { return cubic(0.3, 0.0, 0.8, 0.15); }
QEasingCurve easeOut() { return cubic(0.0, 0.0, 0.58, 1.0); }
QEasingCurve easeInOut() { return cubic(0.42, 0.0, 0.58, 1.0); }
}  // namespace motion

LoopController::LoopController(int durationMs, QObject* parent) : QObject(parent), duration_(durationMs) {
  anim_.setStartValue(0.0);
  anim_.setKeyValueAt(0.5, 1.0);
  anim_.setEndValue(0.0);
  anim_.setDuration(2 * durationMs);
  anim_.setLoopCount(-1);
  connect(&anim_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    value_ = v.toDouble();
    emit tick(value_);
  });
}

void LoopController::start() {
  if (anim_.state() != QAbstractAnimation::Running) anim_.start();
}

bool LoopController::isRunning() const { return anim_.state() == QAbstractAnimation::Running; }

void LoopController::setTime(int ms) {
  const int period = 2 * duration_;
  int t = ms % period;
  if (t < 0) t += period;
  const double v = t <= duration_ ? double(t) / duration_ : double(period - t) / duration_;
  if (anim_.state() == QAbstractAnimation::Running) anim_.setCurrentTime(t);
  value_ = v;
  emit tick(value_);
}

}  // namespace halvo::design
