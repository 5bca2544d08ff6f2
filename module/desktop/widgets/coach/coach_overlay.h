// The full-window phase of the coach marks: the window dimmed except for a hole over one control
// at a time, a beating ring around the hole, a bubble with the step's caption and its "下一步"
// (or "完成") link, a "跳过" button and a row of progress bars. Every tap is caught; a tap on the
// target (its rectangle grown by 6 on every side) goes to the host's target callback, and with no
// measurable target any tap moves the guide on, so the tour never sticks on a missing control.
// A step whose page is not the one in front (another module, a page pushed over it) waits: the
// overlay hides, dims nothing and catches nothing until that page is shown again.
#pragma once

#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "desktop/widgets/coach/guide_keys.h"

class QPainter;

namespace halvo {
class Clock;
class DesktopGuide;
class PeriodicTimer;
}  // namespace halvo

namespace halvo::desktop {

struct HolePainter {
  std::optional<QRectF> rect;
  bool round = false;
  double beat = 0;
  void paint(QPainter& p, QSizeF size) const;
  bool shouldRepaint(const HolePainter& old) const {
    return !(old.rect == rect && old.round == round && old.beat == beat);
  }
};

class CoachOverlay : public QWidget {
  Q_OBJECT
public:
  static constexpr double kBubbleHeight = 74;
  static constexpr double kTargetSlop = 6;
  static constexpr int kBeatMs = 1400;

  CoachOverlay(DesktopGuide* guide, std::function<void(int index)> onTarget, Clock* clock, QWidget* parent);
  ~CoachOverlay() override;

  // Whether the page a step belongs to (GuideStep::page; empty: the window's own controls) is
  // the one on screen. The host answers it and calls follow() whenever the page in front
  // changes. Without one, every page counts as shown.
  void setPageShown(std::function<bool(const QString& page)> pageShown);
  // Shows the current full-phase step when its page is in front, hides otherwise.
  void follow();
  // The current step waits for its page to come to the front.
  bool waiting() const { return waiting_; }

  // The bubble's top for a target rectangle in a window `height` high.
  static double bubbleTop(const QRectF& target, double height);
  static bool hitsTarget(const QRectF& target, QPointF at);
  // The target's rectangle in `overlay`'s coordinates; none when it has no laid-out box.
  static std::optional<QRectF> rectOf(std::optional<GuideKey> key, const QWidget* overlay);

  std::optional<QRectF> targetRect() const { return rect_; }
  QRectF skipRect() const;
  QRectF bubbleRect() const;  // none-sized when there is no target
  QRectF linkRect() const;
  // Reads the current step's target and measures it when it changed (after the next frame, and
  // once more a frame later when it had no box yet).
  void remeasureIfNeeded();
  // What the host's taps do, in this overlay's coordinates.
  void tapAt(QPointF at);

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

private:
  void measure(bool retry);
  double beatValue() const;

  QPointer<DesktopGuide> guide_;
  std::function<void(int)> onTarget_;
  std::function<bool(const QString&)> pageShown_;
  bool waiting_ = false;
  Clock* clock_;
  std::optional<QRectF> rect_;
  std::optional<GuideKey> measuredKey_;
  bool measuredOnce_ = false;
  qint64 beatStartMs_ = 0;
  std::unique_ptr<PeriodicTimer> beatTimer_;
};

}  // namespace halvo::desktop
