// The floating bar at the bottom of the full window: the letters pill, then capture, quick
// switch, colours, display settings and collapse-to-ball. While the pointer is away it sinks by
// 0.18 of its height and fades to 0.86; it comes up when the pointer enters. Tooltips show after
// the pointer has rested 320 ms (on the module's clock).
#pragma once

#include <QColor>
#include <QPointer>
#include <QRectF>
#include <QVariantAnimation>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

#include "desktop/widgets/glyphs/glyph_of_module.h"

namespace halvo {
class AppearanceService;
class Clock;
class DesktopController;
class PeriodicTimer;
}  // namespace halvo

namespace halvo::desktop {

class DesktopDock : public QWidget {
  Q_OBJECT
public:
  static constexpr int kBarHeight = 48;
  static constexpr int kButtonWidth = 40, kButtonHeight = 34;
  static constexpr int kPillHeight = 32;
  static constexpr std::chrono::milliseconds kTooltipDelay{320};
  static constexpr int kSlideMs = 240;
  static constexpr double kSink = 0.18;

  enum Item { Pill, Capture, QuickSwitch, Appearance, DisplaySettings, Collapse, ItemCount };

  DesktopDock(std::function<void()> onTipcase, std::function<void()> onQuickSwitch,
              std::function<void()> onAppearance, Clock* clock = nullptr, QWidget* parent = nullptr);
  ~DesktopDock() override;

  // The appearance (colours, listened to) and the controller (capture, collapse); by default
  // both come from the view tree above the parent given at construction.
  void setServices(AppearanceService* appearance, DesktopController* controller);

  // The capture tooltip names the host's capture key, "S" when it reports none.
  static QString captureTooltip(const QString& captureKey);
  QString tooltipOf(Item item) const;
  QRectF itemRect(Item item) const;  // at rest (hovered), in the widget
  QSize sizeHint() const override;
  bool hovered() const { return hovered_; }
  double slide() const { return slide_; }  // 0 = up (hovered), 1 = sunk
  // How far an item has come toward its hover look, 0..1 (it grows and lifts along the shared
  // hover curve: LiquidHover's forward and reverse durations).
  double hoverValue(Item item) const { return liftC_[item]; }
  // The tooltip currently asked for (empty when none).
  QString shownTooltip() const { return shownTooltip_; }
  void activate(Item item);

protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  int itemAt(QPointF at) const;
  void setHoverItem(int item);
  double barOffset() const;
  void showTooltip();

  std::function<void()> onTipcase_, onQuickSwitch_, onAppearance_;
  Clock* clock_;
  QPointer<AppearanceService> appearance_;
  QPointer<DesktopController> controller_;
  bool hovered_ = false;
  double slide_ = 1;
  QVariantAnimation slideAnim_;
  int hoverItem_ = -1;
  std::array<double, ItemCount> liftC_{}, liftFrom_{};
  QVariantAnimation liftAnim_;
  void startLift();
  int pressedItem_ = -1;
  std::unique_ptr<PeriodicTimer> tooltipTimer_;
  QString shownTooltip_;
  QWidget* collapseAnchor_;
};

}  // namespace halvo::desktop
