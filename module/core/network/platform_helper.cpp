#include "core/network/platform_helper.h"

#include <QSysInfo>

namespace halvo {

bool PlatformHelper::matches(const QString& name) {
  // "windows", "ios", "debian", ... or "unknown". Read once: the toolkit reads it from the system's
  // files on every ask (/etc/os-release on Linux), and every request's headers ask.
  static const QString os = QSysInfo::productType();
  if (os.isEmpty() || os == QLatin1String("unknown")) return false;
  return os.compare(name, Qt::CaseInsensitive) == 0;
}

}  // namespace halvo
