// Text over a ground that changes under it (a gradient, a tint over its own shadow).
#pragma once

#include <QColor>
#include <QList>

namespace halvo::design {

// The text colour nearest `text` that reads at `ratio` on every one of `grounds`: `text` itself when
// it does, else moved toward white or toward black, whichever needs the shorter way. When neither
// end reads on all of them (white and black each fail on one end of a gradient from a dark to a
// light colour) the colour along either way whose worst contrast is highest.
QColor readableOnAll(const QColor& text, const QList<QColor>& grounds, double ratio = 4.5);

}  // namespace halvo::design
