// The desktop program's start-up and root views.
//
// runDesktopApp builds every long-lived object once, in a fixed order, wires them, restores the
// privacy consent (and with it the session and the notification polling) and shows DesktopApp on
// the engine's root view. DesktopApp hands the objects down the view tree (Provider), keeps the
// theme, palette, font and text scale current, and holds the root navigator whose "/" is
// DesktopRoot: the privacy-consent page until consent is given, then the sign-in gate until a
// session exists (both hold the window in full mode), then the compact shell. Nothing it builds
// is freed before the program ends.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "core/async/task.h"
#include "design/appearance_service.h"
#include "desktop/desktop_enums.h"

namespace halvo {

namespace channel {
class BinaryMessenger;
}

class Api;
class ApiClient;
class AppearanceService;
class AuthService;
class Clock;
class CredentialStore;
class DesktopBridge;
class DesktopBus;
class DesktopCaptureService;
class DesktopContextDigest;
class DesktopContextService;
class DesktopController;
class DesktopGuide;
class DesktopScreenService;
class DesktopSettings;
class DesktopTopicService;
class DesktopUpdateService;
class Navigator;
class NotificationService;
class ScreenDiaryInbox;
class SpeechService;
class StorageService;

namespace desktop {
class DesktopQuitHandle;
class SystemColorScheme;
}  // namespace desktop

// Whether the privacy terms were accepted; agreeing stores it and starts the session.
class PrivacyState : public QObject {
  Q_OBJECT
public:
  static constexpr const char* kAgreedKey = "privacy_policy_agreed";

  PrivacyState(StorageService* storage, AuthService* auth, NotificationService* notifications, bool agreed,
               QObject* parent = nullptr);

  bool agreed() const { return agreed_; }
  // When agreed: the session's start-up, then notification polling when signed in.
  Task<> restore();
  // Stores the consent, starts the session (and polling when signed in), then notifies.
  Task<> agree();

signals:
  void changed();

private:
  StorageService* storage_;
  AuthService* auth_;
  NotificationService* notifications_;
  bool agreed_;
};

// What happens once per process, kept across rebuilds of the root.
struct StartupOnce {
  QString lastTraceLine;
  bool viewTraced = false;
  bool pickerDecided = false;
  bool onboardingScheduled = false;
  bool updateScheduled = false;

  static StartupOnce& process();
};

// clamp(fontScale x width factor x system factor, 0.85, 1.6); the width factor is 1.1 above 2100
// logical pixels, 0.92 below 1200, else 1.0.
double desktopTextScale(double fontScale, double logicalWidth, double systemFactor);

// "agreed=<b> loggedIn=<b> mode=ShellMode.<mode> lockToFull=<b>".
QString rootTraceLine(bool agreed, bool loggedIn, ShellMode mode, bool lockToFull);

// The long-lived objects of the desktop program, as the start-up built them.
struct DesktopObjects {
  StorageService* storage = nullptr;
  Api* api = nullptr;
  AppearanceService* appearance = nullptr;
  AuthService* auth = nullptr;
  NotificationService* notifications = nullptr;
  SpeechService* speech = nullptr;
  DesktopSettings* settings = nullptr;
  DesktopController* controller = nullptr;
  DesktopBus* bus = nullptr;
  ScreenDiaryInbox* inbox = nullptr;
  DesktopCaptureService* capture = nullptr;
  DesktopScreenService* screen = nullptr;
  DesktopContextService* context = nullptr;
  DesktopContextDigest* digest = nullptr;
  DesktopTopicService* topic = nullptr;
  DesktopUpdateService* update = nullptr;
  PrivacyState* privacy = nullptr;
  DesktopGuide* guide = nullptr;
};

class DesktopApp : public QWidget {
  Q_OBJECT
public:
  static constexpr const char* kTitle = "禾沃笺匣";

  // `clock` drives the root's delayed first-run steps; `once` the once-per-process flags.
  DesktopApp(const DesktopObjects& objects, Clock* clock, StartupOnce* once, QWidget* parent = nullptr);
  ~DesktopApp() override;

  const DesktopObjects& objects() const { return objects_; }
  Navigator* navigator() const { return navigator_; }
  desktop::DesktopQuitHandle* quitHandle() const { return quitHandle_; }
  Clock* clock() const { return clock_; }
  StartupOnce* once() const { return once_; }
  double textScale() const { return textScale_; }
  // The logical width of the display the view is on (0 before it has one).
  double displayWidth() const;

protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  void applyLook();

  struct LookKey {
    AppearanceSettings appearance;
    QString family;
    double textScale = 1.0;
    bool operator==(const LookKey&) const = default;
  };

  DesktopObjects objects_;
  std::optional<LookKey> lastLook_;
  Clock* clock_;
  StartupOnce* once_;
  Navigator* navigator_;
  desktop::DesktopQuitHandle* quitHandle_;
  desktop::SystemColorScheme* scheme_;
  double textScale_ = 1.0;
  bool applying_ = false;
};

// The root page: consent, then the sign-in gate, then the shell.
class DesktopRoot : public QWidget {
  Q_OBJECT
public:
  enum class Shows { Nothing, Consent, Gate, Shell };

  explicit DesktopRoot(QWidget* parent = nullptr);

  Shows shows() const { return shows_; }
  QWidget* shownPage() const { return page_; }

protected:
  void showEvent(QShowEvent* event) override;

private:
  void rebuild();
  void traceRoot();
  void scheduleFirstRun();
  static Task<> runPicker(Clock* clock, StartupOnce* once);
  static Task<> runUpdateCheck(Clock* clock);

  DesktopApp* app_ = nullptr;
  Shows shows_ = Shows::Nothing;
  QPointer<QWidget> page_;
};

// Once per process: after a 700 ms pause the introduction (when not yet done) and then the coach
// marks, or the coach marks at once.
void scheduleOnboarding(QWidget* context, Clock* clock, StartupOnce* once);

struct DesktopStartOptions {
  QWidget* root = nullptr;                          // the view to fill
  channel::BinaryMessenger* messenger = nullptr;    // the process bridge is attached to it
  DesktopBridge* bridge = nullptr;                  // none: the process's bridge
  QString storagePath;                              // empty: the preferences file
  CredentialStore* credentials = nullptr;           // none: the platform's store
  Clock* clock = nullptr;                           // none: the system clock
  StartupOnce* once = nullptr;                      // none: the process's flags
  QString crashLogPath;                             // empty: the crash log's own place
  std::function<void(ApiClient&)> configureClient;  // tests: the loopback service
};

// The desktop entry: installs the crash log, builds and wires everything and shows the root
// view. A failure is logged with the start-up tag and thrown on; the root view then never runs.
Task<DesktopApp*> runDesktopApp(DesktopStartOptions options);
Task<DesktopApp*> runDesktopAppPrivate(DesktopStartOptions options);

}  // namespace halvo
