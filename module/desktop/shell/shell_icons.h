// The line icons and the one-line text of the full window's chrome (side navigation, quick
// switcher), painted into a box.
#pragma once

#include <QColor>
#include <QRectF>

#include <QString>

#include "design/ui_scale.h"

class QPainter;

namespace halvo::desktop {

enum class ShellIcon {
  Search,
  Tick,
  Sliders,
  Plus,
  Lock,
  MinusCircle,
  Sensors,
  SensorsOff,
  NewRelease,
  Verified,
  Logout,
  Chevron
};

void paintShellIcon(QPainter& p, ShellIcon icon, const QRectF& box, const QColor& colour);

// One line of text in the box, cut with an ellipsis when it does not fit.
void drawShellText(QPainter& p, const QRectF& box, const QString& text, const design::TextStyle& style,
                   Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter);
double shellTextWidth(const QString& text, const design::TextStyle& style);

}  // namespace halvo::desktop
