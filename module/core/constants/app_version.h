// The one version of the product: the host, the app module and the update check read it.
#pragma once

#include <QString>

namespace halvo {

QString appVersion();        // "1.0.0+1"
QString appVersionNumber();  // "1.0.0"

}  // namespace halvo
