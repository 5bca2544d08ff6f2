#include "desktop/services/capture_services.h"

#include "desktop/desktop_controller.h"
#include "desktop/desktop_settings.h"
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
  out.capture = new DesktopCaptureService(in.api, in.auth, in.clock, in.parent);
  out.update = new DesktopUpdateService(in.api, in.bridge, in.clock, QString(), in.parent);
  if (in.controller) in.controller->setScreen(out.screen);
  return out;
}

}  // namespace halvo
