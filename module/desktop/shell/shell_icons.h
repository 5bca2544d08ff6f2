// The line icons of the full window's chrome (side navigation, quick switcher), painted in a
// given colour into a box.
#pragma once

#include <QColor>
#include <QRectF>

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

}  // namespace halvo::desktop
