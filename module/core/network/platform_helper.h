// What the service is told about the platform. The desktop program identifies itself with the
// same source value as the Android app, which the service expects of every non-iOS client.
#pragma once

#include <QString>

namespace halvo {

class PlatformHelper {
public:
  static bool matches(const QString& name);  // the running OS bears that name ("windows", "ios")
  static bool isOhos() { return false; }
  static bool isIOS() { return !isOhos() && matches(QStringLiteral("ios")); }
  static bool isWindows() { return !isOhos() && matches(QStringLiteral("windows")); }
  static QString sourceHeader() { return isIOS() ? QStringLiteral("ios") : QStringLiteral("android"); }
};

}  // namespace halvo
