// A progress value that may pass 100%: each further 100% is a new, differently coloured tube
// laid over the previous ones, with a glowing knob at the end of the topmost (BossTubeBar);
// and the bolt shown beside such a bar once the value passes 100% (OverflowMark).
#pragma once

#include <QColor>
#include <QList>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

#include <algorithm>
#include <optional>
#include <utility>

namespace halvo::design {

class BossTubeBar : public QWidget {
  Q_OBJECT
public:
  static constexpr int kHeight = 10;
  static constexpr int kMaxTubes = 5;
  static constexpr int kGrowMs = 620;
  static const QColor kGrey;

  BossTubeBar(double percent, const QColor& colour, QWidget* parent = nullptr);

  // The tube fills: the rounded percent cut into tubes of at most 100, at most five.
  static QList<double> tubesOf(double percent);
  static int tubeCountOf(double percent) { return static_cast<int>(tubesOf(percent).size()); }
  // (light, dark) of the topmost tube.
  static std::pair<QColor, QColor> topTubeColors(double percent);
  // (light, dark) of the second to fifth tube, in order.
  static std::pair<QColor, QColor> pairOf(int index);

  double percent() const { return percent_; }
  // The knob's left edge on a bar `width` wide; none without tubes.
  std::optional<double> knobLeft(double width) const;
  // 0 -> 1 while the tubes grow in after the first show.
  double growth() const { return grow_.currentValue().isValid() ? grow_.currentValue().toDouble() : 0.0; }
  QVariantAnimation* growAnimation() { return &grow_; }
  QSize sizeHint() const override { return QSize(200, kHeight); }

protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  double percent_;
  QColor colour_;
  QVariantAnimation grow_;
  bool grown_ = false;
};

class OverflowMark : public QWidget {
  Q_OBJECT
public:
  static constexpr int kSize = 15;
  static constexpr int kTooltipWaitMs = 300;

  explicit OverflowMark(double percent, QWidget* parent = nullptr);
  // Empty when the value does not pass 100%.
  QString tooltipText() const;
  QColor boltColour() const { return BossTubeBar::topTubeColors(percent_).second; }
  QTimer* tooltipTimer() { return &wait_; }

protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

private:
  double percent_;
  QTimer wait_;
};

}  // namespace halvo::design
