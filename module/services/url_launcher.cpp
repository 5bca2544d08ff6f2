#include "services/url_launcher.h"

#include <QDesktopServices>

#include "app/app_ui.h"

namespace halvo::desktop {

namespace {
UrlLauncher& launcherSlot() {
  static UrlLauncher launcher;
  return launcher;
}
}  // namespace

QUrl sitePage(const QString& path) { return QUrl(QString::fromLatin1(kSiteBase) + path); }

void setUrlLauncher(UrlLauncher launcher) { launcherSlot() = std::move(launcher); }

bool launchUrl(const QUrl& url) {
  if (const auto& custom = launcherSlot()) return custom(url);
  return QDesktopServices::openUrl(url);
}

void openSiteLink(const QString& path, bool reportFailure) {
  try {
    launchUrl(sitePage(path));
  } catch (...) {
    if (reportFailure) AppUi::toast(QStringLiteral("打开失败，请检查网络或浏览器"));
  }
}

}  // namespace halvo::desktop
