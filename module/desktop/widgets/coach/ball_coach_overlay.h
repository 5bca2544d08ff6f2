// The ball phase of the coach marks: a ring around the (shrunk) ball with one progress dot per
// step, and a tiny caption along the bottom whose tap moves the guide on. Laid over the ball by
// the compact shell; it shows only while the guide is active in its ball phase, and lets every
// pointer event outside the caption through to the ball.
#pragma once

#include <QPointer>
#include <QWidget>

class QPainter;

namespace halvo {
class DesktopGuide;
}

namespace halvo::desktop {

struct BallRingPainter {
  int index = 0;
  int count = 0;
  // The dot centres and radii for an area `w` x `h`.
  static QPointF dotCentre(double w, int i) { return {w / 2 - 7.5 + 5 * i, 8}; }
  static double dotRadius(int i, int index) { return i <= index ? 1.7 : 1.1; }
  void paint(QPainter& p, QSizeF size) const;
  bool shouldRepaint(const BallRingPainter& old) const { return old.index != index || old.count != count; }
};

class BallCoachOverlay : public QWidget {
  Q_OBJECT
public:
  BallCoachOverlay(DesktopGuide* guide, QWidget* parent);

  // Follows the guide: shown with the current step, hidden without one.
  void refresh();
  QWidget* caption() const { return caption_; }
  QRect captionRect() const;
  QString captionText() const;
  BallRingPainter ringPainter() const;

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  QPointer<DesktopGuide> guide_;
  QWidget* caption_;
};

}  // namespace halvo::desktop
