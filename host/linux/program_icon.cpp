#include "host/linux/program_icon.h"

#include <QApplication>
#include <QByteArray>
#include <QImage>
#include <QPixmap>
#include <QResource>

// The resources of a static library are registered by hand, once, before the first read.
static void registerProgramIconResource() { Q_INIT_RESOURCE(program_icon); }

namespace halvo::host {

namespace {
void ensureRegistered() {
  static const bool registered = (registerProgramIconResource(), true);
  (void)registered;
}
}  // namespace

QString programIconPicture(int size) {
  ensureRegistered();
  return QStringLiteral(":/halvo/program_icon/halvo_desk_%1.png").arg(size);
}

QIcon programIcon() {
  // The pictures' pixels as they are stored (every size after the one before, kept uncompressed
  // among the resources, in the format the toolkit keeps an icon's pictures in, so nothing is
  // converted either): the icon is made before the window's first frame, and decoding the PNGs
  // there (a reader made and the format's plug-in descriptions scanned, then seven pictures
  // inflated and premultiplied) was most of what the icon cost the main thread.
  static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "halvo_desk_pixels.argb holds little-endian words");
  ensureRegistered();
  // Kept for the process: each picture below is made over these bytes, not copied from them.
  static const QByteArray pixels =
      QResource(QStringLiteral(":/halvo/program_icon/halvo_desk_pixels.argb")).uncompressedData();
  QIcon icon;
  qsizetype at = 0;
  for (int size : kProgramIconSizes) {
    const qsizetype bytes = qsizetype(size) * size * 4;
    if (pixels.size() < at + bytes) break;
    const QImage picture(reinterpret_cast<const uchar*>(pixels.constData() + at), size, size, size * 4,
                         QImage::Format_ARGB32_Premultiplied);
    icon.addPixmap(QPixmap::fromImage(picture));
    at += bytes;
  }
  return icon;
}

QIcon programWindowIcon() {
  const QIcon shared = QApplication::windowIcon();
  return shared.isNull() ? programIcon() : shared;
}

WId makeProgramWindow(QWidget& window) {
  const WId id = window.winId();
  QApplication::setWindowIcon(window.windowIcon());
  return id;
}

}  // namespace halvo::host
