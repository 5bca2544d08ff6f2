#include "desktop/desktop_app.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

#include "app/app_routes.h"
#include "app/app_ui.h"
#include "app/navigator.h"
#include "app/start_support.h"
#include "core/async/delay.h"
#include "core/async/signal.h"
#include "core/network/api.h"
#include "core/network/api_client.h"
#include "core/network/api_exception.h"
#include "core/platform/clock.h"
#include "core/provider.h"
#include "core/storage/credential_store.h"
#include "core/storage/storage_service.h"
#include "design/app_theme.h"
#include "design/appearance_service.h"
#include "design/dq.h"
#include "design/ui_scale.h"
#include "desktop/desktop_bridge.h"
#include "desktop/desktop_constants.h"
#include "desktop/desktop_controller.h"
#include "desktop/desktop_settings.h"
#include "desktop/gates/desktop_auth_gate.h"
#include "desktop/gates/desktop_consent_page.h"
#include "desktop/gates/wechat_login_dialog.h"
#include "desktop/services/awareness_services.h"
#include "desktop/services/capture_services.h"
#include "desktop/services/context_sampling_service.h"
#include "desktop/services/context_trace.h"
#include "desktop/services/desktop_bus.h"
#include "desktop/services/desktop_capture_service.h"
#include "desktop/services/desktop_context_digest.h"
#include "desktop/services/desktop_update_service.h"
#include "desktop/services/screen_recognition_service.h"
#include "desktop/services/silent_settle_service.h"
#include "desktop/services/topic_service.h"
#include "desktop/services/waiting_store.h"
#include "desktop/shell/desktop_shell.h"
#include "desktop/startup/crash_log.h"
#include "desktop/startup/system_color_scheme.h"
#include "desktop/widgets/desktop_guide.h"
#include "desktop/widgets/first_run_dialogs.h"
#include "services/auth_service.h"
#include "services/notification_service.h"
#include "services/screen_diary_inbox.h"
#include "services/speech_service.h"

namespace halvo {

using namespace std::chrono_literals;

namespace {

constexpr auto kPickerDelay = 600ms;
constexpr auto kOnboardingDelay = 700ms;
constexpr auto kUpdateDelay = 4s;

// The dialogs of the first run and the update check are the full window's: due while the ball,
// the note or a panel is shown, they wait for the full window to come back.
Task<> untilFullWindow(QWidget* context) {
  QPointer<DesktopController> controller = context ? Provider::of<DesktopController>(context) : nullptr;
  while (controller && controller->mode() != ShellMode::Full)
    co_await awaitSignal(controller.data(), &DesktopController::changed);
}

QString boolText(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

// The root navigator's page while it is still there; the delayed first-run steps need one.
QWidget* mountedNavigatorContext() {
  Navigator* navigator = Navigator::app();
  if (!navigator || !navigator->currentPage()) return nullptr;
  return navigator->currentPage();
}

}  // namespace

// ---- PrivacyState ----

PrivacyState::PrivacyState(StorageService* storage, AuthService* auth, NotificationService* notifications,
                           bool agreed, QObject* parent)
    : QObject(parent), storage_(storage), auth_(auth), notifications_(notifications), agreed_(agreed) {}

Task<> PrivacyState::restore() {
  if (!agreed_) co_return;
  co_await auth_->bootstrap();
  if (auth_->loggedIn()) notifications_->start();
}

Task<> PrivacyState::agree() {
  // Every object here lives until the program ends.
  Task<bool> stored = storage_->setBool(QString::fromUtf8(kAgreedKey), true);
  co_await stored;
  co_await auth_->bootstrap();
  if (auth_->loggedIn()) notifications_->start();
  agreed_ = true;
  emit changed();
}

// ---- Start-up rules ----

StartupOnce& StartupOnce::process() {
  static StartupOnce once;
  return once;
}

double desktopTextScale(double fontScale, double logicalWidth, double systemFactor) {
  double widthFactor = 1.0;
  if (logicalWidth > 2100) {
    widthFactor = 1.1;
  } else if (logicalWidth < 1200) {
    widthFactor = 0.92;
  }
  return std::clamp(fontScale * widthFactor * systemFactor, 0.85, 1.6);
}

QString rootTraceLine(bool agreed, bool loggedIn, ShellMode mode, bool lockToFull) {
  return QStringLiteral("agreed=") + boolText(agreed) + QStringLiteral(" loggedIn=") + boolText(loggedIn) +
         QStringLiteral(" mode=ShellMode.") + shellModeName(mode) + QStringLiteral(" lockToFull=") +
         boolText(lockToFull);
}

// ---- DesktopApp ----

DesktopApp::DesktopApp(const DesktopObjects& objects, Clock* clock, StartupOnce* once, QWidget* parent)
    : QWidget(parent),
      objects_(objects),
      clock_(clock ? clock : Clock::system()),
      once_(once ? once : &StartupOnce::process()) {
  setObjectName(QStringLiteral("DesktopApp"));
  setWindowTitle(QString::fromUtf8(kTitle));
  DesktopController* controller = objects_.controller;
  quitHandle_ = new desktop::DesktopQuitHandle(
      [controller]() -> Task<> {
        if (controller) co_await controller->quit();
      },
      this);

  Provider* p = Provider::on(this);
  p->provide<StorageService>(objects_.storage);
  p->provide<Api>(objects_.api);
  p->provide<DesktopCaptureService>(objects_.capture);
  p->provide<DesktopScreenService>(objects_.screen);
  p->provide<DesktopUpdateService>(objects_.update);
  p->provide<desktop::DesktopQuitHandle>(quitHandle_);
  p->provide<SpeechService>(objects_.speech);
  p->provide<AppearanceService>(objects_.appearance);
  p->provide<AuthService>(objects_.auth);
  p->provide<SessionScope>(objects_.auth);
  p->provide<NotificationService>(objects_.notifications);
  p->provide<DesktopSettings>(objects_.settings);
  p->provide<DesktopController>(objects_.controller);
  p->provide<DesktopBus>(objects_.bus);
  // The pages' writes reach the bus, which reloads the modules that show them.
  p->provide<RecordsWritten>(objects_.bus);
  p->provide<ScreenDiaryInbox>(objects_.inbox);
  p->provide<DesktopContextService>(objects_.context);
  p->provide<DesktopTopicService>(objects_.topic);
  p->provide<DesktopContextDigest>(objects_.digest);
  p->provide<PrivacyState>(objects_.privacy);
  p->provide<DesktopGuide>(objects_.guide);
  if (objects_.appearance) objects_.appearance->provideTo(this);

  // The theme and the design palette come with the first applyLook below (each is built once).

  // The system's colour scheme reaches the appearance service for as long as the app exists.
  scheme_ = new desktop::SystemColorScheme(this);
  connect(scheme_, &desktop::SystemColorScheme::changed, this, [this](bool isDark) {
    if (objects_.appearance) objects_.appearance->setSystemDark(isDark);
  });

  navigator_ = new Navigator(this);
  navigator_->setObjectName(QStringLiteral("rootNavigator"));
  navigator_->setRouteGenerator([](const RouteSettings& settings) -> Route {
    if (settings.name == QLatin1String("/")) {
      Route route;
      route.page = std::make_unique<DesktopRoot>();
      return route;
    }
    return onGenerateRoute(settings);
  });
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(navigator_);

  if (objects_.appearance)
    connect(objects_.appearance, &AppearanceService::changed, this, &DesktopApp::applyLook);
  if (objects_.settings) connect(objects_.settings, &DesktopSettings::changed, this, &DesktopApp::applyLook);
  applyLook();

  Navigator::setApp(navigator_);
  AppUi::attach(this);
  navigator_->pushNamed(QStringLiteral("/"));
}

DesktopApp::~DesktopApp() {
  if (Navigator::app() == navigator_) Navigator::setApp(nullptr);
  if (AppUi::navigatorKey() == this) AppUi::attach(nullptr);
  // The services go after this view (the store writes its last changes as it goes, and the
  // settings notify about them): nothing of this view may hear them any more, and the views
  // below it go first, while what they read is still there.
  if (objects_.appearance) disconnect(objects_.appearance, nullptr, this, nullptr);
  if (objects_.settings) disconnect(objects_.settings, nullptr, this, nullptr);
  delete navigator_;
  navigator_ = nullptr;
}

double DesktopApp::displayWidth() const {
  const QScreen* s = screen();
  if (!s) s = QGuiApplication::primaryScreen();
  // Qt's geometry is already in logical pixels (physical width over the pixel ratio).
  return s ? s->geometry().width() : 0;
}

void DesktopApp::applyLook() {
  if (applying_) return;
  applying_ = true;
  AppearanceSettings look = objects_.appearance ? objects_.appearance->settings() : AppearanceSettings();
  const bool dark = objects_.appearance && objects_.appearance->isDark();
  std::optional<QString> family;
  double fontScale = 1.0;
  if (objects_.settings) {
    family = desktopFontOf(objects_.settings->fontFamily()).family;
    fontScale = objects_.settings->fontScale();
  }
  // Qt has no separate system text scale: the platform's font DPI is already in every size.
  textScale_ = desktopTextScale(fontScale, displayWidth(), 1.0);
  design::ui::setFontScale(textScale_);
  design::ui::setFontFamily(family.value_or(QString()));

  // Settings change for many reasons (the last mode on every switch): restyle only when the look
  // itself changed, since a new style sheet polishes every widget again.
  const LookKey key{look.copyWith({{}, {}, {}, dark}), family.value_or(QString()), textScale_};
  if (lastLook_ && *lastLook_ == key) {
    applying_ = false;
    return;
  }
  lastLook_ = key;
  const AppTheme theme = AppTheme::build(key.appearance, family);
  if (auto* scope = findChild<ThemeScope*>(QString(), Qt::FindDirectChildrenOnly))
    scope->setTheme(theme);
  else
    new ThemeScope(theme, this);
  const design::DPalette palette(dark, look.primary());
  if (auto* dq = findChild<design::DQ*>(QString(), Qt::FindDirectChildrenOnly))
    dq->setPalette(palette);
  else
    new design::DQ(palette, this);
  theme.applyTo(this);
  // The window we are shown in, and every window and popup of our own, take the same colours:
  // the toolkit's default palette (a light grey window, a blue highlight) must not show through
  // a dark page, a frosted panel's blurred backdrop or a dialog.
  QApplication::setPalette(theme.scheme);
  applying_ = false;
}

void DesktopApp::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The display is known now; the width factor of the text scale depends on it.
  applyLook();
}

void DesktopApp::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::ScreenChangeInternal) applyLook();
}

// ---- DesktopRoot ----

DesktopRoot::DesktopRoot(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("DesktopRoot")); }

void DesktopRoot::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (app_) return;
  for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
    if (auto* found = qobject_cast<DesktopApp*>(w)) {
      app_ = found;
      break;
    }
  }
  if (!app_) return;
  const DesktopObjects& o = app_->objects();
  if (o.privacy) connect(o.privacy, &PrivacyState::changed, this, &DesktopRoot::rebuild);
  if (o.auth) connect(o.auth, &AuthService::changed, this, &DesktopRoot::rebuild);
  rebuild();
}

void DesktopRoot::traceRoot() {
  const DesktopObjects& o = app_->objects();
  StartupOnce* once = app_->once();
  const QString line = rootTraceLine(o.privacy->agreed(), o.auth->loggedIn(), o.controller->mode(),
                                     o.controller->lockToFull());
  if (line != once->lastTraceLine) {
    once->lastTraceLine = line;
    desktop::logCrash(QStringLiteral("root build"), line);
  }
  if (once->viewTraced) return;
  once->viewTraced = true;
  QPointer<DesktopRoot> self(this);
  QTimer::singleShot(0, this, [self] {
    if (!self) return;
    const QWidget* top = self->window();
    const qreal dpr = top->devicePixelRatioF();
    const QSize logical = top->size();
    const QSize physical(qRound(logical.width() * dpr), qRound(logical.height() * dpr));
    const QMargins padding = top->contentsMargins();
    desktop::logCrash(QStringLiteral("view"),
                      QStringLiteral("physicalSize=Size(%1, %2) dpr=%3 padding=(%4, %5, %6, %7)")
                          .arg(physical.width())
                          .arg(physical.height())
                          .arg(dpr)
                          .arg(padding.left())
                          .arg(padding.top())
                          .arg(padding.right())
                          .arg(padding.bottom()));
  });
}

void DesktopRoot::rebuild() {
  if (!app_) return;
  const DesktopObjects& o = app_->objects();
  traceRoot();
  const bool lock = !(o.privacy->agreed() && o.auth->loggedIn());
  o.controller->setLockToFull(lock);
  if (lock && o.controller->mode() != ShellMode::Full) {
    QPointer<DesktopController> controller(o.controller);
    QTimer::singleShot(0, this, [controller] {
      if (controller) controller->toFull();
    });
  }

  Shows wanted = Shows::Shell;
  if (!o.privacy->agreed()) {
    wanted = Shows::Consent;
  } else if (!o.auth->loggedIn()) {
    wanted = Shows::Gate;
  }
  if (wanted == Shows::Shell) scheduleFirstRun();
  if (wanted == shows_) return;

  shows_ = wanted;
  QWidget* page = nullptr;
  switch (wanted) {
    case Shows::Consent: {
      QPointer<PrivacyState> privacy(o.privacy);
      page = new desktop::DesktopConsentPage(
          [privacy]() -> Task<> {
            if (privacy) co_await privacy->agree();
          },
          this);
      break;
    }
    case Shows::Gate:
      page = new desktop::DesktopAuthGate(this, app_->clock());
      break;
    case Shows::Shell:
      page = new DesktopShell(this);
      break;
    case Shows::Nothing:
      break;
  }
  // The old page may be the one whose slot brought us here: it goes later.
  if (page_) {
    page_->hide();
    page_->deleteLater();
  }
  page_ = page;
  if (!layout()) {
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
  }
  layout()->addWidget(page);
  // The page takes the root's whole size before it is shown: shown from the root's own show,
  // the layout would give it that size only after a first layout at a provisional one.
  page->setGeometry(rect());
  page->show();
}

void DesktopRoot::scheduleFirstRun() {
  StartupOnce* once = app_->once();
  DesktopSettings* settings = app_->objects().settings;
  Clock* clock = app_->clock();
  if (!once->pickerDecided) {
    once->pickerDecided = true;
    if (!settings->appearanceChosen()) runPicker(clock, once);
  }
  if (settings->appearanceChosen()) scheduleOnboarding(this, clock, once);
  if (!once->updateScheduled) {
    once->updateScheduled = true;
    runUpdateCheck(clock);
  }
}

Task<> DesktopRoot::runPicker(Clock* clock, StartupOnce* once) {
  co_await delay(clock, kPickerDelay);
  co_await untilFullWindow(mountedNavigatorContext());
  QWidget* context = mountedNavigatorContext();
  if (!context) co_return;
  QPointer<QWidget> kept(context);
  co_await showAppearancePicker(context);
  if (!kept || !mountedNavigatorContext()) co_return;
  scheduleOnboarding(mountedNavigatorContext(), clock, once);
}

Task<> DesktopRoot::runUpdateCheck(Clock* clock) {
  co_await delay(clock, kUpdateDelay);
  co_await untilFullWindow(mountedNavigatorContext());
  QWidget* context = mountedNavigatorContext();
  if (!context) co_return;
  co_await checkAppUpdate(context);
}

namespace {

Task<> runOnboarding(QPointer<DesktopGuide> guide, bool toShow, Clock* clock) {
  co_await delay(clock, kOnboardingDelay);
  co_await untilFullWindow(mountedNavigatorContext());
  QWidget* context = mountedNavigatorContext();
  if (!context) co_return;
  if (toShow) {
    co_await showJianxiaOnboarding(context);
    if (!mountedNavigatorContext()) co_return;
  }
  if (guide) guide->start();
}

}  // namespace

void scheduleOnboarding(QWidget* context, Clock* clock, StartupOnce* once) {
  if (!once || once->onboardingScheduled) return;
  once->onboardingScheduled = true;
  auto* guide = Provider::of<DesktopGuide>(context);
  auto* settings = Provider::of<DesktopSettings>(context);
  const bool toShow = settings && !settings->onboardingDone();
  runOnboarding(guide, toShow, clock ? clock : Clock::system());
}

// ---- Start-up ----

Task<DesktopApp*> runDesktopApp(DesktopStartOptions options) {
  desktop::installCrashLog(options.crashLogPath);
  std::exception_ptr failure;
  try {
    DesktopApp* app = co_await runDesktopAppPrivate(std::move(options));
    co_return app;
  } catch (...) {
    failure = std::current_exception();
  }
  desktop::logCrash(QString::fromUtf8(desktop::kStartupFailedTag), errorText(failure));
  std::rethrow_exception(failure);
}

Task<DesktopApp*> runDesktopAppPrivate(DesktopStartOptions options) {
  QWidget* root = options.root;
  if (!root) throw std::runtime_error("no root view to start on");
  QPointer<QWidget> rootAlive(root);
  Clock* clock = options.clock ? options.clock : Clock::system();
  // Everything below lives as long as the root; the views go before the services (see the end).
  auto* holder = new QObject(root);
  holder->setObjectName(QStringLiteral("desktopObjects"));
  DesktopObjects o;

  // 2. The preferences store.
  o.storage = options.storagePath.isEmpty() ? new StorageService(holder)
                                            : new StorageService(options.storagePath, holder);
  co_await o.storage->init();
  if (!rootAlive) co_return nullptr;

  // 3-4. Desktop settings and the guide.
  o.settings = new DesktopSettings(o.storage, clock, holder);
  o.settings->load();
  o.guide = new DesktopGuide(o.settings, holder);

  // 5-6. The bridge and the controller; from here on the window is in full mode.
  DesktopBridge* bridge = options.bridge;
  if (!bridge) {
    bridge = &DesktopBridge::instance();
    if (options.messenger) {
      bridge->attach(options.messenger);
      // The messenger outlives the root view only briefly: the bridge lets go of it with the root.
      QObject::connect(holder, &QObject::destroyed, [bridge] { bridge->attach(nullptr); });
    }
  }
  o.controller = new DesktopController(bridge, o.settings, clock, holder);
  co_await o.controller->bootstrap();
  if (!rootAlive) co_return nullptr;

  // 7. The service client.
  // The platform's store is read in the background: a slow keychain never holds up the window.
  CredentialStore* credentials = options.credentials ? options.credentials : platformCredentials(holder);
  auto* client = new ApiClient(o.storage, credentials, holder);
  if (options.configureClient) options.configureClient(*client);
  o.api = new Api(client, holder);

  // 8-9. Appearance, with the desktop's own first-run look.
  o.appearance = new AppearanceService(o.storage, holder);
  o.appearance->load();
  {
    desktop::SystemColorScheme scheme;
    o.appearance->setSystemDark(scheme.dark());
  }
  if (!o.storage->getJson(QString::fromUtf8(AppearanceSettings::kStoreKey))) {
    AppearanceSettings first;
    first.themeColor = QString::fromUtf8("#D9A441");
    first.secondaryColor = QString::fromUtf8("#E8C46B");
    first.colorMode = QString::fromUtf8("single");
    first.gradientAngle = 135;
    first.fontFamily = QString::fromUtf8("system");
    first.darkMode = false;
    first.mode = QString::fromUtf8("auto");
    first.fontSize = QString::fromUtf8("medium");
    first.useGradient = false;
    first.pageStyle = QString::fromUtf8("zen");
    o.appearance->update(first);
  }

  // 10-11. Session, notifications, bus, inbox.
  o.auth = new AuthService(o.storage, o.api, credentials, clock, holder);
  o.notifications = new NotificationService(o.api, o.auth, clock, holder);
  o.bus = new DesktopBus(holder);
  o.inbox = new ScreenDiaryInbox(holder);

  // 12-13. Capture, screen and update services; the controller gets the bus and the screen.
  CaptureInputs captureIn;
  captureIn.api = o.api;
  captureIn.auth = o.auth;
  captureIn.bridge = bridge;
  captureIn.settings = o.settings;
  captureIn.controller = o.controller;
  captureIn.clock = clock;
  captureIn.parent = holder;
  const CaptureServices captures = buildCaptureServices(captureIn);
  o.capture = captures.capture;
  o.screen = captures.screen;
  o.update = captures.update;
  o.controller->setBus(o.bus);
  o.controller->setScreen(o.screen);

  // 14-18. Awareness: sampler (attached), topics, digest, watch, settle.
  o.speech = new NoopSpeechService(holder);
  AwarenessInputs awareIn;
  awareIn.bridge = bridge;
  awareIn.settings = o.settings;
  awareIn.storage = o.storage;
  awareIn.api = o.api;
  awareIn.auth = o.auth;
  awareIn.controller = o.controller;
  awareIn.screen = o.screen;
  awareIn.bus = o.bus;
  awareIn.clock = clock;
  awareIn.parent = holder;
  // What waits to be sent is kept on disk per user as it changes: no way the session ends loses it.
  awareIn.waiting = new WaitingStore(WaitingStore::defaultFolder(), holder);
  o.controller->setWaitingStore(awareIn.waiting);
  Task<AwarenessServices> startAwareness = startAwarenessServices(awareIn);
  const AwarenessServices aware = co_await startAwareness;
  if (!rootAlive) co_return nullptr;
  o.context = aware.context;
  o.topic = aware.topic;
  o.digest = aware.digest;
  // Window titles sent with a capture go through the day's one title mask.
  QPointer<DesktopSettings> maskSettings(o.settings);
  captures.screen->setTitleMask([maskSettings](const QString& title, const QString& app) {
    if (!maskSettings || title.trimmed().isEmpty()) return QString();
    return ContextTrace::maskTitle(title, app, maskSettings->contextTitle(),
                                   maskSettings->contextTitleAllow(), maskSettings->effectiveBlocklist());
  });

  // The controller's hooks: the signed-in user, session changes, the manual update check.
  QPointer<AuthService> auth(o.auth);
  o.controller->currentUser = [auth] { return auth && auth->loggedIn() ? auth->moruId() : QString(); };
  QObject::connect(o.auth, &AuthService::changed, o.controller, &DesktopController::userChanged);
  o.controller->manualUpdateCheck = [](std::function<void(QString)> onNoUpdate) -> Task<> {
    QWidget* context = mountedNavigatorContext();
    if (!context) co_return;
    co_await checkAppUpdate(context, true, std::move(onNoUpdate));
  };

  // 19. The service client's hooks.
  client->onUnauthorized = [auth] {
    if (auth) auth->clear();
    AppUi::toast(QString::fromUtf8("登录已过期，请重新登录"));
  };
  showClientFeedback(*client);

  // 20. Consent, and with it the session and the polling.
  const bool agreed = o.storage->getBool(QString::fromUtf8(PrivacyState::kAgreedKey));
  o.privacy = new PrivacyState(o.storage, o.auth, o.notifications, agreed, holder);
  co_await o.privacy->restore();
  if (!rootAlive) co_return nullptr;

  // 21. The root view.
  auto* app = new DesktopApp(o, clock, options.once, root);
  // Children go in order: the views first, then the services they read.
  holder->setParent(app);
  fillRoot(root, app);
  co_return app;
}

}  // namespace halvo
