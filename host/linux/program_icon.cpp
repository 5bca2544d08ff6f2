#include "host/linux/program_icon.h"

#include <QApplication>
#include <QImage>
#include <QImageReader>
#include <QPixmap>

// The resources of a static library are registered by hand, once, before the first read.
static void registerProgramIconResource() { Q_INIT_RESOURCE(program_icon); }

namespace halvo::host {

QString programIconPicture(int size) {
  static const bool registered = (registerProgramIconResource(), true);
  (void)registered;
  return QStringLiteral(":/halvo/program_icon/halvo_desk_%1.png").arg(size);
}

QIcon programIcon() {
  // Each picture is read as the PNG it is: a reader left to detect the format asks every image
  // plug-in whether it reads the file, loading them all on the program's first picture (half of
  // the icon's cost on the main thread before the first frame); a PNG needs none of them.
  QIcon icon;
  for (int size : kProgramIconSizes) {
    QImageReader reader(programIconPicture(size), "png");
    reader.setAutoDetectImageFormat(false);
    const QImage picture = reader.read();
    if (!picture.isNull()) icon.addPixmap(QPixmap::fromImage(picture));
  }
  return icon;
}

QIcon programWindowIcon() {
  const QIcon shared = QApplication::windowIcon();
  return shared.isNull() ? programIcon() : shared;
}

}  // namespace halvo::host
