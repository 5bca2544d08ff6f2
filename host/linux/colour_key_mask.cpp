#include "host/linux/colour_key_mask.h"

#include <QBitmap>

#include "host/core/host_platform.h"

namespace halvo::host {

QRegion opaqueRegion(const QImage& image) {
  if (image.isNull()) return {};
  QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  const QRgb key = qRgb((kColourKey >> 16) & 0xFF, (kColourKey >> 8) & 0xFF, kColourKey & 0xFF);
  // In the mono image the key pixels come out as 0, which QRegion leaves out of the region.
  QImage mask = rgb.createMaskFromColor(key, Qt::MaskInColor);
  const qreal ratio = image.devicePixelRatio();
  if (ratio != 1.0) {
    // The mask is set in logical pixels; a pixel stays when any of its device pixels is drawn.
    mask = mask.scaled(qRound(mask.width() / ratio), qRound(mask.height() / ratio), Qt::IgnoreAspectRatio,
                       Qt::FastTransformation);
  }
  return QRegion(QBitmap::fromImage(mask));
}

}  // namespace halvo::host
