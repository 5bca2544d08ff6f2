#include "core/network/platform_helper.h"

#include <QSysInfo>

namespace halvo {

bool PlatformHelper::matches(const QString& name) {
  const QString os = QSysInfo::productType();  // "windows", "ios", "debian", ... or "unknown"
  if (os.isEmpty() || os == QLatin1String("unknown")) return false;
  return os.compare(name, Qt::CaseInsensitive) == 0;
}

}  // namespace halvo
