// The entry's second branch: consent as a route page, the session started only after consent,
// and the overlay of queued screenshots fed by the ball's events.
#include <QFile>
#include <QJsonDocument>
#include <QLabel>
#include <QTemporaryDir>

#include "../desktop/desktop_fixture.h"
#include "app/app_routes.h"
#include "app/app_ui.h"
#include "app/navigator.h"
#include "app/root_gate.h"
#include "core/async/signal.h"
#include "core/network/api_client.h"
#include "core/storage/credential_store.h"
#include "routes/halvo_app.h"
#include "routes/placeholder_page.h"
#include "services/auth_service.h"
#include "services/screen_diary_inbox.h"
#include "support/loopback_http_server.h"
#include "widgets/capture_sheet.h"

#include <gtest/gtest.h>

namespace halvo::test {
namespace {

class MobileAppTest : public ::testing::Test {
protected:
  MobileAppTest() : credentials(dir.path(), CredentialStore::Backend::File) {
    server.setResponse(CannedResponse{200, R"({"code":0,"data":{}})"});
    root.resize(420, 860);
    root.show();
  }
  ~MobileAppTest() override {
    AppUi::attach(nullptr);
    QList<QPointer<QObject>> children;
    for (QObject* child : root.children()) children << child;
    for (const QPointer<QObject>& child : children) delete child.data();
    drainEvents();
    AppRoutes::setUnknownOpensRootGate(false);
  }
  void seed(const QJsonObject& prefs) {
    QFile f(dir.filePath(QStringLiteral("prefs.json")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QJsonDocument(prefs).toJson());
  }
  HalvoApp* start() {
    MobileStartOptions o;
    o.root = &root;
    o.storagePath = dir.filePath(QStringLiteral("prefs.json"));
    o.credentials = &credentials;
    const std::string base = server.baseUrl();
    o.configureClient = [base](ApiClient& c) { c.setBaseUrl(QUrl(QString::fromStdString(base))); };
    HalvoApp* app = waitFor(runMobileApp(o));
    drainEvents();
    return app;
  }
  static QString toastText() {
    QWidget* toast = AppUi::currentToast();
    auto* label = toast ? toast->findChild<QLabel*>(QStringLiteral("text")) : nullptr;
    return label ? label->text() : QString();
  }

  QTemporaryDir dir;
  LoopbackHttpServer server;
  CredentialStore credentials;
  QWidget root;
};

TEST_F(MobileAppTest, WithoutConsentTheFirstPageIsTheConsentRouteAndNoSessionStarts) {
  seed({{"moru_id", "42"}});
  HalvoApp* app = start();
  ASSERT_TRUE(app);
  EXPECT_EQ(app->windowTitle(), QStringLiteral("禾沃空间"));
  QWidget* page = app->navigator()->currentPage();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->objectName(), QStringLiteral("PrivacyConsentPage"));
  drainEvents();
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(MobileAppTest, WithConsentTheRootGateShowsAndTheSessionStarts) {
  seed({{"moru_id", "42"}, {"privacy_policy_agreed", true}});
  HalvoApp* app = start();
  ASSERT_TRUE(app);
  EXPECT_TRUE(qobject_cast<RootGate*>(app->navigator()->currentPage()));
  EXPECT_TRUE(server.waitForRequests(1));
  EXPECT_TRUE(spinUntil([&] {
    for (const auto& r : server.requests())
      if (r.path == "/get_user_info") return true;
    return false;
  }));
}

TEST_F(MobileAppTest, BallEventsFeedTheOverlay) {
  seed({{"privacy_policy_agreed", true}, {"screen_diary_mode", "auto"}});
  HalvoApp* app = start();
  ASSERT_TRUE(app);
  ASSERT_TRUE(spinUntil([&] { return app->inbox()->mode() == QStringLiteral("auto"); }));

  app->onBallEvent({{"type", "screenshot"}, {"path", ""}});
  app->onBallEvent({{"type", "other"}, {"path", "/x.jpg"}});
  drainEvents();
  EXPECT_FALSE(app->overlay()->sheet());
  EXPECT_TRUE(app->overlay()->testAttribute(Qt::WA_TransparentForMouseEvents));

  app->onBallEvent({{"type", "error"}});
  drainEvents();
  EXPECT_EQ(toastText(), QStringLiteral("闪控球出错了"));
  EXPECT_FALSE(app->inbox()->error().has_value());

  app->onBallEvent({{"type", "screenshot"}, {"path", "/shots/a.jpg"}});
  drainEvents();
  ASSERT_TRUE(app->overlay()->sheet());
  auto* sheet = qobject_cast<feature::ScreenCaptureSheet*>(app->overlay()->sheet());
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->state()->imagePath, QStringLiteral("/shots/a.jpg"));
  EXPECT_TRUE(sheet->state()->autoSave);
  EXPECT_TRUE(sheet->state()->quiet);
  EXPECT_FALSE(app->overlay()->testAttribute(Qt::WA_TransparentForMouseEvents));

  // Putting the picture aside drops it from the queue, which closes the sheet.
  sheet->state()->discard();
  drainEvents();
  EXPECT_FALSE(app->inbox()->hasPending());
  EXPECT_FALSE(app->overlay()->isVisible());
  EXPECT_TRUE(app->overlay()->testAttribute(Qt::WA_TransparentForMouseEvents));
}

}  // namespace
}  // namespace halvo::test
