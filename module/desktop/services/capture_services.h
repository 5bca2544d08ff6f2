// Builds the screen recognition, quick capture and update services at desktop start-up and wires
// them: recognition uploads follow the "recognise captures" switch, the controller's pending
// captures are recognised and confirmed through the screen service. The objects live as long as
// `parent`; the start-up never frees them before exit.
#pragma once

#include <QObject>

namespace halvo {

class Api;
class AuthService;
class Clock;
class DesktopBridge;
class DesktopCaptureService;
class DesktopController;
class DesktopSettings;
class DesktopUpdateService;
class ScreenRecognitionService;

struct CaptureInputs {
  Api* api = nullptr;
  AuthService* auth = nullptr;
  DesktopBridge* bridge = nullptr;
  DesktopSettings* settings = nullptr;
  DesktopController* controller = nullptr;  // may be none
  Clock* clock = nullptr;                   // none: the system clock
  QObject* parent = nullptr;
};

struct CaptureServices {
  ScreenRecognitionService* screen = nullptr;
  DesktopCaptureService* capture = nullptr;
  DesktopUpdateService* update = nullptr;
};

CaptureServices buildCaptureServices(const CaptureInputs& in);

}  // namespace halvo
