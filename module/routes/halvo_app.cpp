#include "routes/halvo_app.h"

#include <QResizeEvent>
#include <QVBoxLayout>

#include "app/app_routes.h"
#include "app/app_ui.h"
#include "app/navigator.h"
#include "app/start_support.h"
#include "core/network/api.h"
#include "core/network/api_client.h"
#include "core/provider.h"
#include "core/storage/credential_store.h"
#include "core/storage/storage_service.h"
#include "design/app_theme.h"
#include "design/appearance_service.h"
#include "design/dq.h"
#include "design/glow_button.h"
#include "design/wax.h"
#include "desktop/startup/system_color_scheme.h"
#include "routes/placeholder_page.h"
#include "services/auth_service.h"
#include "services/floating_ball_service.h"
#include "services/notification_service.h"
#include "services/screen_diary_inbox.h"
#include "services/speech_service.h"
#include "widgets/capture_sheet.h"

namespace halvo {

// ---- NotificationBus ----

NotificationBus& NotificationBus::instance() {
  static auto* bus = new NotificationBus;
  return *bus;
}

void NotificationBus::publish(const QJsonObject&) {
  ++published_;
  emit changed();
}

// ---- BallOverlay ----

BallOverlay::BallOverlay(ScreenDiaryInbox* inbox, QWidget* parent) : QWidget(parent), inbox_(inbox) {
  setObjectName(QStringLiteral("BallOverlay"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  if (inbox_) connect(inbox_, &ScreenDiaryInbox::changed, this, &BallOverlay::refresh);
  refresh();
}

void BallOverlay::refresh() {
  if (!inbox_) return;
  if (const std::optional<QString> error = inbox_->error()) {
    // After the current frame, once.
    QPointer<ScreenDiaryInbox> inbox = inbox_;
    const QString text = *error;
    QMetaObject::invokeMethod(
        this,
        [inbox, text] {
          if (inbox) inbox->clearError();
          AppUi::toast(text);
        },
        Qt::QueuedConnection);
  }
  const std::optional<QString> path = inbox_->hasPending() ? inbox_->path() : std::nullopt;
  if (path && sheet_ && *path == sheetPath_) return;
  if (sheet_) {
    sheet_->hide();
    sheet_->deleteLater();
  }
  if (!path) {
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    hide();
    return;
  }
  // The capture sheet for the first queued picture; "done" drops it from the queue, which
  // brings the next one.
  const bool autoMode = inbox_->mode() == QLatin1String("auto");
  QPointer<ScreenDiaryInbox> inbox = inbox_;
  auto* sheet = new feature::ScreenCaptureSheet(
      *path,
      [inbox] {
        if (inbox) inbox->clear();
      },
      autoMode, autoMode, nullptr, this);
  sheet_ = sheet;
  sheetPath_ = *path;
  setAttribute(Qt::WA_TransparentForMouseEvents, false);
  sheet->setGeometry(rect());
  show();
  raise();
  sheet->show();
}

// ---- HalvoApp ----

HalvoApp::HalvoApp(const MobileObjects& objects, bool privacyAgreed, QWidget* parent)
    : QWidget(parent), objects_(objects) {
  setObjectName(QStringLiteral("HalvoApp"));
  setWindowTitle(QString::fromUtf8(kTitle));
  inbox_ = new ScreenDiaryInbox(this);

  Provider* p = Provider::on(this);
  p->provide<StorageService>(objects_.storage);
  p->provide<Api>(objects_.api);
  p->provide<AppearanceService>(objects_.appearance);
  p->provide<AuthService>(objects_.auth);
  p->provide<SessionScope>(objects_.auth);
  p->provide<NotificationService>(objects_.notifications);
  p->provide<SpeechService>(objects_.speech);
  p->provide<NotificationBus>(&NotificationBus::instance());
  p->provide<ScreenDiaryInbox>(inbox_);
  objects_.appearance->provideTo(this);
  new design::DQ(design::DPalette(false, objects_.appearance->settings().primary()), this);
  new ThemeScope(AppTheme::build(objects_.appearance->settings()), this);

  navigator_ = new Navigator(this);
  navigator_->setObjectName(QStringLiteral("rootNavigator"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(navigator_);
  overlay_ = new BallOverlay(inbox_, this);
  overlay_->setGeometry(rect());

  // The platform's brightness, now and on every change.
  auto* scheme = new desktop::SystemColorScheme(this);
  objects_.appearance->setSystemDark(scheme->dark());
  connect(scheme, &desktop::SystemColorScheme::changed, this,
          [this](bool dark) { objects_.appearance->setSystemDark(dark); });
  bindBall();
  connect(objects_.appearance, &AppearanceService::changed, this, &HalvoApp::applyLook);
  connect(objects_.appearance, &AppearanceService::changed, this, &HalvoApp::syncBallStyle);
  applyLook();

  Navigator::setApp(navigator_);
  AppUi::attach(this);
  navigator_->pushNamed(privacyAgreed ? QStringLiteral("/") : QString::fromUtf8(kConsentRoute));
}

HalvoApp::~HalvoApp() {
  if (Navigator::app() == navigator_) Navigator::setApp(nullptr);
  if (AppUi::navigatorKey() == this) AppUi::attach(nullptr);
}

void HalvoApp::applyLook() {
  const AppearanceSettings look = objects_.appearance->settings();
  const bool dark = objects_.appearance->isDark();
  const AppTheme theme = AppTheme::build(look.copyWith({{}, {}, {}, dark}));
  if (auto* scope = findChild<ThemeScope*>(QString(), Qt::FindDirectChildrenOnly)) scope->setTheme(theme);
  if (auto* dq = findChild<design::DQ*>(QString(), Qt::FindDirectChildrenOnly))
    dq->setPalette(design::DPalette(dark, look.primary()));
  theme.applyTo(this);
}

void HalvoApp::syncBallStyle() {
  FloatingBallService::syncStyle(objects_.appearance->settings().themeColor, objects_.appearance->isDark());
}

void HalvoApp::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  overlay_->setGeometry(rect());
  if (overlay_->sheet()) overlay_->sheet()->setGeometry(overlay_->rect());
  overlay_->raise();
}

void HalvoApp::onBallEvent(const QVariantMap& event) {
  const QString type = event.value(QStringLiteral("type")).toString();
  if (type == QLatin1String("screenshot")) {
    const QString path = event.value(QStringLiteral("path")).toString();
    if (!path.isEmpty()) inbox_->push(path);
  } else if (type == QLatin1String("error")) {
    const QString message = event.contains(QStringLiteral("message"))
                                ? event.value(QStringLiteral("message")).toString()
                                : QStringLiteral("闪控球出错了");
    if (!message.isEmpty()) inbox_->fail(message);
  }
}

Task<> HalvoApp::bindBall() {
  QPointer<HalvoApp> self(this);
  Task<> styled = FloatingBallService::syncStyle(objects_.appearance->settings().themeColor,
                                                 objects_.appearance->isDark());
  co_await styled;
  if (!self) co_return;
  self->inbox_->setMode(
      self->objects_.storage->getString(QString::fromUtf8("screen_diary_mode"), QString::fromUtf8("each")));
  if (!self->ballBound_) {
    self->ballBound_ = true;
    connect(FloatingBallService::events(), &FloatingBallService::ballEvent, self.data(),
            [raw = self.data()](const QVariantMap& e) { raw->onBallEvent(e); });
  }
  if (self->objects_.storage->getBool(QString::fromUtf8("screen_diary_ball_enabled"), true)) {
    co_await FloatingBallService::show();
    if (!self) co_return;
  }
  const std::optional<QString> pending = co_await FloatingBallService::consumePending();
  if (!self) co_return;
  if (pending && !pending->isEmpty()) self->inbox_->push(*pending);
}

// ---- Start-up ----

Task<HalvoApp*> runMobileApp(MobileStartOptions options) {
  QWidget* root = options.root;
  if (!root) throw std::runtime_error("no root view to start on");
  QPointer<QWidget> rootAlive(root);
  AppRoutes::setUnknownOpensRootGate(true);
  auto* holder = new QObject(root);
  MobileObjects o;
  o.storage = options.storagePath.isEmpty() ? new StorageService(holder)
                                            : new StorageService(options.storagePath, holder);
  co_await o.storage->init();
  if (!rootAlive) co_return nullptr;
  try {
    if (const std::optional<QJsonObject> wax = o.storage->getJson(QString::fromUtf8("wax_color_map")))
      design::loadWaxColors(*wax);
  } catch (...) {
    // Custom wax colours are a nicety: the start-up goes on without them.
  }
  // The platform's store is read in the background: a slow keychain never holds up the window.
  CredentialStore* credentials = options.credentials ? options.credentials : platformCredentials(holder);
  auto* client = new ApiClient(o.storage, credentials, holder);
  if (options.configureClient) options.configureClient(*client);
  o.api = new Api(client, holder);
  o.appearance = new AppearanceService(o.storage, holder);
  o.appearance->load();
  o.auth = new AuthService(o.storage, o.api, credentials, nullptr, holder);
  o.notifications = new NotificationService(o.api, o.auth, nullptr, holder);
  o.speech = new NoopSpeechService(holder);

  QPointer<AuthService> auth(o.auth);
  client->onUnauthorized = [auth] {
    if (auth) auth->clear();
    if (Navigator* navigator = Navigator::app())
      navigator->pushNamedAndRemoveAll(QString::fromUtf8(HalvoApp::kWelcomeRoute));
  };
  showClientFeedback(*client);
  o.notifications->onNew = [](const QJsonObject& newest) { NotificationBus::instance().publish(newest); };

  const bool agreed = o.storage->getBool(QString::fromUtf8("privacy_policy_agreed"));
  if (agreed) {
    co_await o.auth->bootstrap();
    if (!rootAlive) co_return nullptr;
    if (o.auth->loggedIn()) o.notifications->start();
  }
  auto* app = new HalvoApp(o, agreed, root);
  holder->setParent(app);
  fillRoot(root, app);
  co_return app;
}

}  // namespace halvo
