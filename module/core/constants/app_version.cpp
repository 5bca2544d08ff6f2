#include "core/constants/app_version.h"

namespace halvo {

QString appVersion() { return QStringLiteral(HALVO_VERSION); }

QString appVersionNumber() { return appVersion().section(QLatin1Char('+'), 0, 0); }

}  // namespace halvo
