#include "support/screenshot.h"

#include <QDir>
#include <QPixmap>
#include <QWidget>

namespace halvo::test {

QString screenshotDir() {
  QString dir = qEnvironmentVariable("HALVO_SCREENSHOT_DIR", QStringLiteral(HALVO_SCREENSHOT_DIR));
  QDir().mkpath(dir);
  return dir;
}

QString saveScreenshot(QWidget* widget, const QString& name) {
  if (!widget) return {};
  const QString path = QDir(screenshotDir()).filePath(name + QStringLiteral(".png"));
  return widget->grab().save(path, "PNG") ? path : QString();
}

}  // namespace halvo::test
