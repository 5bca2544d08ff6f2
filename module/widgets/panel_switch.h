// The panels' on/off switch, also on the pages that carry a panel's setting (the drift
// publish page's AI reply).
#pragma once

#include <QAbstractButton>
#include <QColor>

namespace halvo::desktop {

// An on/off switch: a white thumb on a track in `trackOn` while on, grey while off.
class PanelSwitch : public QAbstractButton {
  Q_OBJECT
public:
  explicit PanelSwitch(QColor trackOn, QWidget* parent = nullptr);
  void setTrackColour(QColor colour);
  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QColor trackOn_;
};

}  // namespace halvo::desktop
