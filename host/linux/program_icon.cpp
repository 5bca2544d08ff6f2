#include "host/linux/program_icon.h"

// The resources of a static library are registered by hand, once, before the first read.
static void registerProgramIconResource() { Q_INIT_RESOURCE(program_icon); }

namespace halvo::host {

QString programIconPicture(int size) {
  static const bool registered = (registerProgramIconResource(), true);
  (void)registered;
  return QStringLiteral(":/halvo/program_icon/halvo_desk_%1.png").arg(size);
}

QIcon programIcon() {
  QIcon icon;
  for (int size : kProgramIconSizes) icon.addFile(programIconPicture(size), QSize(size, size));
  return icon;
}

}  // namespace halvo::host
