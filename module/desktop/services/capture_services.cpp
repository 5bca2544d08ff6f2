#include "desktop/services/capture_services.h"

#include "desktop/desktop_controller.h"
#include "desktop/desktop_settings.h"
#include "desktop/services/context_trace.h"
#include "desktop/services/desktop_capture_service.h"
#include "desktop/services/desktop_update_service.h"
#include "desktop/services/screen_recognition_service.h"

#include <QPointer>

namespace halvo {

CaptureServices buildCaptureServices(const CaptureInputs& in) {
  CaptureServices out;
  out.screen = new ScreenRecognitionService(in.api, in.auth, in.clock, in.parent);
  // With "截图自动识别" off no capture leaves the machine, whichever road it came by.
  out.screen->setUploadAllowed([settings = QPointer<DesktopSettings>(in.settings)] {
    return settings && settings->screenAutoParse();
  });
  // A window title leaves the machine only as the context watch would keep it: the same mask, the
  // same switches and lists, read at the moment of the upload.
  out.screen->setTitleMask(
      [settings = QPointer<DesktopSettings>(in.settings)](const QString& title, const QString& app) {
        if (!settings || title.trimmed().isEmpty()) return QString();
        return ContextTrace::maskTitle(title, app, settings->contextTitle(), settings->contextTitleAllow(),
                                       settings->effectiveBlocklist());
      });
  out.capture = new DesktopCaptureService(in.api, in.auth, in.clock, in.parent);
  out.update = new DesktopUpdateService(in.api, in.bridge, in.clock, QString(), in.parent);
  if (in.controller) in.controller->setScreen(out.screen);
  return out;
}

}  // namespace halvo
