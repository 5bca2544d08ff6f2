#include "core/platform/local_folders.h"

#include <QDir>
#include <QStandardPaths>

namespace halvo {

QString localProductFolder() {
  QString base = qEnvironmentVariable("LOCALAPPDATA");
#ifdef Q_OS_WIN
  if (base.isEmpty()) base = qEnvironmentVariable("APPDATA");
#else
  if (base.isEmpty()) base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
#endif
  if (base.isEmpty()) base = QDir::currentPath();
  return QDir(base).filePath(QStringLiteral("HalvoSpace"));
}

}  // namespace halvo
