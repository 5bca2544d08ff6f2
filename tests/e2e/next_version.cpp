// The version of the update package the update run installs: the app module is linked again
// with this file ahead of the module's own, so the program it loads reports the next version.
#include "core/constants/app_version.h"

namespace halvo {

QString appVersion() { return QStringLiteral(HALVO_E2E_NEXT_VERSION); }

QString appVersionNumber() { return appVersion().section(QLatin1Char('+'), 0, 0); }

}  // namespace halvo
