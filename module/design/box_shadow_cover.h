// Shadows under opaque boxes. A shadow's flat middle lies under its box; a box painted opaque
// over its whole rounded rect hides it, and filling it there was a card-sized blend for nothing
// on every paint of the card's shadow (one that large Qt splits over its worker threads).
#pragma once

#include <QRectF>

#include "design/box_shadow.h"

class QPainter;
class QWidget;

namespace halvo::design {

// paintBoxShadows, with the flat middle not filled inside `covered` (in the painter's
// coordinates, its edges on device pixels): a part of the area painted over opaquely afterwards.
void paintBoxShadowsAround(QPainter& p, const QRectF& rect, double radius, const BoxShadows& shadows,
                           const QRectF& covered);

// The area of the shadows' flat middles filled so far, in logical pixels (for tests).
qint64 shadowMiddlePixelsFilled();
// The strips of device rows shadow parts were painted in so far (for tests).
qint64 shadowStripsPainted();

// Tells the surface of `w` that `w` paints its box opaque, every pixel inside its rounded rect,
// or no longer does: its shadows' middle is not filled where the box lies over it.
void setOpaqueBox(QWidget* w, bool opaque);
bool opaqueBox(const QWidget* w);

}  // namespace halvo::design
