// The colour key of the panel modes on X11: where the app paints kColourKey the window is cut
// away with a shape mask, so the desktop shows through without a compositor.
#pragma once

#include <QImage>
#include <QRegion>

namespace halvo::host {

// The part of `image` that is not exactly the key colour, in the image's logical pixels.
QRegion opaqueRegion(const QImage& image);

}  // namespace halvo::host
