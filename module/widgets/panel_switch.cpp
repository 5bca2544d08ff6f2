#include "widgets/panel_switch.h"

#include <QPainter>

namespace halvo::desktop {

PanelSwitch::PanelSwitch(QColor trackOn, QWidget* parent) : QAbstractButton(parent), trackOn_(trackOn) {
  setCheckable(true);
  setCursor(Qt::PointingHandCursor);
  setFixedSize(sizeHint());
  setFocusPolicy(Qt::NoFocus);
}

void PanelSwitch::setTrackColour(QColor colour) {
  trackOn_ = colour;
  update();
}

QSize PanelSwitch::sizeHint() const { return QSize(38, 22); }

void PanelSwitch::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF track = QRectF(rect()).adjusted(1, 2, -1, -2);
  QColor bg = isChecked() ? trackOn_ : QColor(0xB8, 0xB4, 0xAC);
  if (!isEnabled()) bg.setAlphaF(bg.alphaF() * 0.5f);
  p.setPen(Qt::NoPen);
  p.setBrush(bg);
  p.drawRoundedRect(track, track.height() / 2, track.height() / 2);
  const double d = track.height() - 4;
  const double x = isChecked() ? track.right() - 2 - d : track.left() + 2;
  p.setBrush(Qt::white);
  p.drawEllipse(QRectF(x, track.top() + 2, d, d));
}

}  // namespace halvo::desktop
