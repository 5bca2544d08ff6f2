// The curves and looping controllers of the design system's motion.
#pragma once

#include <QEasingCurve>
#include <QObject>
#include <QVariantAnimation>

namespace halvo::design {

namespace motion {
// A cubic Bezier from (0,0) to (1,1) with the two given control points.
QEasingCurve cubic(double x1, double y1, double x2, double y2);
// Entrances of the glass look.
QEasingCurve glassCurve();
// Page fades.
QEasingCurve standardEasing();
// Exits and presses.
QEasingCurve emphasizedAccelerate();
// The toolkit's plain ease-out and ease-in-out.
QEasingCurve easeOut();
QEasingCurve easeInOut();
}  // namespace motion

// A controller that runs 0 -> 1 -> 0 without end (repeat with reverse), one leg per
// `duration`. Views read value() on each tick; tests set the position directly.
class LoopController : public QObject {
  Q_OBJECT
public:
  LoopController(int durationMs, QObject* parent);
  void start();
  bool isRunning() const;
  double value() const { return value_; }
  // Puts the loop at time t (milliseconds from the start of a 0 -> 1 leg).
  void setTime(int ms);
  int duration() const { return duration_; }

signals:
  void tick(double value);

private:
  int duration_;
  double value_ = 0;
  QVariantAnimation anim_;
};

}  // namespace halvo::design
