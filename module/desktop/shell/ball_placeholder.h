// The floating ball as the compact shell shows it until the ball's own view (art, morph, pulse
// animation) is built: a plain disc in the theme colours with the pending mark and the aura
// ring, answering the ball's gestures. Taps wait for the double-tap window and the long press
// runs on the module's clock, so tests drive both by moving a ManualClock.
#pragma once

#include <QColor>
#include <QPoint>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "desktop/desktop_constants.h"

namespace halvo {

class Clock;
class PeriodicTimer;

struct BallLook {
  int style = 0;  // 0..3
  QColor theme;
  QColor secondary;
  bool pending = false;
  bool aura = false;
  int pulse = 0;
  std::optional<ContextIcon> icon;
  double scale = 1.0;  // 0.66 while the guide shows the ball's coach mark
  bool operator==(const BallLook&) const = default;
};

struct BallGestures {
  std::function<void()> tap, doubleTap, longPress, rightClick, middleClick, dragStart;
};

class BallPlaceholder : public QWidget {
  Q_OBJECT
public:
  static constexpr std::chrono::milliseconds kDoubleTapWindow{300};
  static constexpr std::chrono::milliseconds kLongPress{500};
  static constexpr int kDragSlop = 4;

  BallPlaceholder(Clock* clock, BallGestures gestures, QWidget* parent = nullptr);
  ~BallPlaceholder() override;

  const BallLook& look() const { return look_; }
  void setLook(const BallLook& look);

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
  static void call(const std::function<void()>& f) {
    if (f) f();
  }
  void cancelTimers();

  Clock* clock_;
  BallGestures gestures_;
  BallLook look_;
  QPoint pressAt_;
  bool pressed_ = false;
  bool dragging_ = false;
  bool longPressed_ = false;
  bool secondTap_ = false;
  std::unique_ptr<PeriodicTimer> tapTimer_;
  std::unique_ptr<PeriodicTimer> longPressTimer_;
};

}  // namespace halvo
