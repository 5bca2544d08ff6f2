// The dialogs the desktop start-up opens once per process after the shell first shows: the
// first-run theme-colour picker (widgets/pages/appearance_picker.h), the three-step introduction
// (widgets/onboarding/jianxia_onboarding.h), and the update dialog of the automatic update
// check, which until its view is built opens our plain "not built yet" page on the root
// navigator and completes when that page is closed.
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

#include "core/async/task.h"

namespace halvo {

// Complete when the dialog has closed.
Task<> showAppearancePicker(QWidget* context);
Task<> showJianxiaOnboarding(QWidget* context, bool onboarding = true);

// The update check (automatic unless `manual`): an automatic one runs only when the
// automatic-check setting is on and a check is due, and passes the skipped version; it stores the
// check time and, while `context` is still there, shows the update dialog for a newer build. A
// manual check without a find calls `onNoUpdate` with the service's error text, else with
// "已经是最新版本（v<version>）". Errors of an automatic check give no message.
Task<> checkAppUpdate(QWidget* context, bool manual = false, std::function<void(QString)> onNoUpdate = {});

}  // namespace halvo
