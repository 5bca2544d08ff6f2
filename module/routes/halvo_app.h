// The app module's second start-up: a mobile-style application with its own, smaller set of
// services, a route-based privacy consent, the shared named routes as its pages, a notification
// bus and an overlay that offers queued screenshots. The desktop program never takes this branch;
// it is reached with the start option "--mobile" (tests and the gallery).
#pragma once

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

#include "core/async/task.h"

namespace halvo {

class Api;
class ApiClient;
class AppearanceService;
class AuthService;
class CredentialStore;
class Navigator;
class NotificationService;
class ScreenDiaryInbox;
class SpeechService;
class StorageService;

// Tells listeners that a new notification arrived; the notification itself is not kept.
class NotificationBus : public QObject {
  Q_OBJECT
public:
  static NotificationBus& instance();
  void publish(const QJsonObject& notification);
  int published() const { return published_; }

signals:
  void changed();

private:
  using QObject::QObject;
  int published_ = 0;
};

// Over every page: the capture sheet for the first queued screenshot; otherwise it lets every
// pointer event through. An error of the ball reaches the user once as a toast.
class BallOverlay : public QWidget {
  Q_OBJECT
public:
  explicit BallOverlay(ScreenDiaryInbox* inbox, QWidget* parent = nullptr);

  QWidget* sheet() const { return sheet_; }

private:
  void refresh();

  QPointer<ScreenDiaryInbox> inbox_;
  QPointer<QWidget> sheet_;
  QString sheetPath_;
};

struct MobileObjects {
  StorageService* storage = nullptr;
  Api* api = nullptr;
  AppearanceService* appearance = nullptr;
  AuthService* auth = nullptr;
  NotificationService* notifications = nullptr;
  SpeechService* speech = nullptr;
};

class HalvoApp : public QWidget {
  Q_OBJECT
public:
  static constexpr const char* kTitle = "禾沃空间";
  static constexpr const char* kConsentRoute = "/pages/privacy-consent/privacy-consent";
  static constexpr const char* kWelcomeRoute = "/pkgAccount/pages/halvoverse/halvoverse";

  HalvoApp(const MobileObjects& objects, bool privacyAgreed, QWidget* parent = nullptr);
  ~HalvoApp() override;

  Navigator* navigator() const { return navigator_; }
  ScreenDiaryInbox* inbox() const { return inbox_; }
  BallOverlay* overlay() const { return overlay_; }

  // Binds the ball's events to the inbox, shows the ball and takes a pending screenshot.
  Task<> bindBall();
  // Handles one event of the ball ("screenshot" with "path", "error" with "message").
  void onBallEvent(const QVariantMap& event);

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  void applyLook();
  void syncBallStyle();

  MobileObjects objects_;
  ScreenDiaryInbox* inbox_;
  Navigator* navigator_;
  BallOverlay* overlay_;
  bool ballBound_ = false;
};

struct MobileStartOptions {
  QWidget* root = nullptr;
  QString storagePath;                              // empty: the preferences file
  CredentialStore* credentials = nullptr;           // none: the platform's store
  std::function<void(ApiClient&)> configureClient;  // tests: the loopback service
};

Task<HalvoApp*> runMobileApp(MobileStartOptions options);

}  // namespace halvo
