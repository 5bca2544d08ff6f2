// The full window's "桌面设置" dialog: start with Windows, whether the ball stays on the desktop,
// the text size, the font and the width of the content column. Every control writes through at
// once; "完成" only closes.
#pragma once

#include <QList>

#include "core/async/task.h"
#include "desktop/panels/panel_kit.h"

namespace halvo::design {
class GlassDialog;
}

namespace halvo::desktop {

class DisplaySettings : public QWidget {
  Q_OBJECT
public:
  // The chips' change of look and their hover, and the press of "完成".
  static constexpr int kChipChangeMs = 140;
  static constexpr double kChipLift = 1.5;
  static constexpr double kChipHoverScale = 1.03;
  static constexpr double kChipPressScale = 0.975;
  static constexpr double kDonePressScale = 0.96;
  static constexpr double kPreviewPx = 14;

  static const QList<double>& scales();
  // "85%" for 0.85: the value x 100 to the nearest integer.
  static QString percentText(double scale);
  // Whether a size chip shows as chosen for the stored scale (closer than 0.001).
  static bool scaleChosen(double chip, double stored);
  // A selected chip's label: the accent, as far as it reads on the chip's tint over the dialog.
  static QColor selectedChipText(const PanelLook& look);

  DisplaySettings(PanelServices services, design::GlassDialog* host, QWidget* parent = nullptr);
  void refresh();

private:
  double previewScale(double fontScale) const;

  PanelServices s_;
  PanelLook look_;
  QList<PanelChip*> sizeChips_;
  QList<PanelChip*> fontChips_;
  PanelSwitch* autoStart_ = nullptr;
  PanelSwitch* showBall_ = nullptr;
  PanelSwitch* compact_ = nullptr;
  QLabel* autoStartHint_ = nullptr;
  QLabel* showBallHint_ = nullptr;
  QLabel* compactHint_ = nullptr;
  QLabel* current_ = nullptr;
  QLabel* preview_ = nullptr;
};

// Opens the dialog over the window of `context`; completes when it closes.
Task<> showDesktopDisplaySettings(QWidget* context);
Task<> showDesktopDisplaySettings(QWidget* context, PanelServices services);

}  // namespace halvo::desktop
