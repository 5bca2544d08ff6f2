// Saves what a widget shows as a PNG under the build tree's screenshots folder, so a person
// can look at what a test drove. Returns the file path, or an empty string on failure.
#pragma once

#include <QString>

class QWidget;

namespace halvo::test {

QString screenshotDir();
QString saveScreenshot(QWidget* widget, const QString& name);

}  // namespace halvo::test
