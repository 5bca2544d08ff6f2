#include "desktop/widgets/first_run_dialogs.h"

#include "core/constants/app_version.h"
#include "core/provider.h"
#include "desktop/desktop_settings.h"
#include "desktop/panels/update_dialog.h"
#include "desktop/services/desktop_update_service.h"
#include "desktop/widgets/onboarding/jianxia_onboarding.h"
#include "desktop/widgets/pages/appearance_picker.h"

namespace halvo {

Task<> showAppearancePicker(QWidget* context) { return desktop::runAppearancePicker(context); }

Task<> showJianxiaOnboarding(QWidget* context, bool onboarding) {
  return desktop::runJianxiaOnboarding(context, onboarding);
}

Task<> checkAppUpdate(QWidget* context, bool manual, std::function<void(QString)> onNoUpdate) {
  QPointer<QWidget> view(context);
  if (!view) co_return;
  auto* settings = Provider::of<DesktopSettings>(view);
  auto* service = Provider::of<DesktopUpdateService>(view);
  if (!settings || !service) co_return;
  QPointer<DesktopSettings> keptSettings(settings);
  if (!manual && (!settings->autoCheckUpdate() || !settings->updateCheckDue())) co_return;
  std::optional<UpdateInfo> found;
  try {
    QString skipped;
    if (!manual) skipped = settings->skippedVersion();
    found = co_await service->check(skipped);
  } catch (...) {
    if (!manual) co_return;
  }
  if (keptSettings) {
    Task<> marked = keptSettings->markUpdateChecked();
    co_await marked;
  }
  if (!view) co_return;
  if (found) {
    Task<> dialog = desktop::UpdateDialog::show(view, *found, desktop::PanelServices::fromTree(view));
    co_await dialog;
    co_return;
  }
  if (!manual || !onNoUpdate) co_return;
  auto* kept = Provider::of<DesktopUpdateService>(view);
  const QString error = kept ? kept->error() : QString();
  if (!error.isEmpty()) {
    onNoUpdate(error);
  } else {
    onNoUpdate(QString::fromUtf8("已经是最新版本（v%1）").arg(appVersionNumber()));
  }
}

}  // namespace halvo
