#include "app/app_routes.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "app/root_gate.h"
#include "app/route_args.h"
#include "core/network/api.h"
#include "core/network/api_client.h"
#include "core/provider.h"
#include "core/storage/storage_service.h"
#include "design/route_host.h"
#include "routes/placeholder_page.h"
#include "services/auth_service.h"

using halvo::AppRoutes;
using halvo::onGenerateRoute;
using halvo::PlaceholderPage;
using halvo::RootGate;
using halvo::RouteSettings;
using namespace halvo::routes;

namespace {

QJsonObject json(const char* text) { return QJsonDocument::fromJson(QByteArray(text)).object(); }

struct RouteCase {
  const char* name;
  const char* page;
};

// Every name of the table with the page it opens, in table order.
const RouteCase kRoutes[] = {
    {"/", "RootGate"},
    {"/pkgAccount/pages/halvoverse/halvoverse", "WelcomePage"},
    {"/pkgAccount/pages/sign/sign", "LoginPage"},
    {"/pkgAccount/pages/register/register", "RegisterPage"},
    {"/pkgAccount/pages/forgot-pwd/forgot-pwd", "ForgotPasswordPage"},
    {"/pkgAccount/pages/change-pwd/change-pwd", "ChangePasswordPage"},
    {"/pages/home/home", "MainShellPage"},
    {"/pages/diary/diary", "DiaryPage"},
    {"/pages/diary-detail/diary-detail", "DiaryDetailPage"},
    {"/pages/todo/todo", "TodoPage"},
    {"/pages/growth/growth", "GrowthPage"},
    {"/pages/tipcase/tipcase", "TipcasePage"},
    {"/pages/review/review", "ReviewPage"},
    {"/pages/ask-ai/ask-ai", "AskAiPage"},
    {"/pages/folders/folders", "FoldersPage"},
    {"/pages/appearance/appearance", "AppearancePage"},
    {"/pages/message-center/message-center", "MessageCenterPage"},
    {"/pkgFeature/pages/f1/f1", "HarborPage"},
    {"/pkgFeature/pages/f1_1/f1_1", "VolunteerPage"},
    {"/pkgFeature/pages/f3/f3", "KnowledgePage"},
    {"/pkgFeature/pages/f4/f4", "PointsPage"},
    {"/pkgFeature/pages/rules/rules", "RulesPage"},
    {"/pkgFeature/pages/mall/mall", "MallPage"},
    {"/pkgFeature/pages/community/community", "CommunityPage"},
    {"/pkgFeature/pages/community/detail/detail", "CommunityDetailPage"},
    {"/pkgFeature/pages/community/poster/poster", "PosterPage"},
    {"/pkgFeature/pages/emoji-activity/emoji-activity", "EmojiActivityPage"},
    {"/pkgFeature/pages/messages/messages", "MessagesPage"},
    {"/pkgFeature/pages/system-activity/system-activity", "SystemActivityPage"},
    {"/pkgMember/pages/m1/m1", "MembershipPage"},
    {"/pkgMember/pages/m2/m2", "FeedbackPage"},
    {"/pkgMember/pages/m3/m3", "ReportPage"},
    {"/pkgMember/pages/m4/m4", "ProfileEditPage"},
    {"/pkgMember/pages/m5/m5", "ContactPage"},
    {"/pkgQuestion/pages/tag_guide/tag_guide", "TagGuidePage"},
    {"/pages/story/story", "StoryPage"},
    {"/pkgFeature/pages/ledger/ledger-home", "LedgerHomePage"},
    {"/pkgFeature/pages/ledger/ledger-add", "LedgerAddPage"},
    {"/pkgFeature/pages/ledger/ledger-list", "LedgerListPage"},
    {"/pkgFeature/pages/ledger/ledger-detail", "LedgerDetailPage"},
    {"/pkgFeature/pages/ledger/ledger-stats", "LedgerStatsPage"},
    {"/pkgFeature/pages/drift/drift-home", "DriftHomePage"},
    {"/pkgFeature/pages/drift/drift-detail", "DriftDetailPage"},
    {"/pkgFeature/pages/drift/drift-publish", "DriftPublishPage"},
    {"/pkgFeature/pages/context/context-parse", "ContextParsePage"},
    {"/pkgFeature/pages/context/context-detail", "ContextDetailPage"},
    {"/pkgFeature/pages/tipcase-detail/tipcase-detail", "TipcaseDetailPage"},
    {"/pkgFeature/pages/tipcase-card/tipcase-card", "TipcaseCardPage"},
    {"/pkgFeature/pages/screen-diary/screen-diary", "ScreenDiaryPage"},
    {"/pkgFeature/pages/ball-guide/ball-guide", "BallGuidePage"},
    {"/pages/all-features/all-features", "AllModulesPage"},
    {"/pkgFeature/pages/timer/timer", "TimerPage"},
    {"/pkgFeature/pages/widgets/widgets", "WidgetsPage"},
    {"/pkgFeature/pages/answer-book/answer-book", "AnswerBookPage"},
    {"/pkgAccount/pages/reset-pwd/reset-pwd", "ResetPasswordPage"},
    {"/pages/privacy-consent/privacy-consent", "PrivacyConsentPage"},
    {"/pages/about/about", "AboutPage"},
    {"/pages/account-delete/account-delete", "AccountDeletePage"},
};

TEST(AppRoutesTest, EveryNameOpensItsPage) {
  QStringList expected;
  for (const RouteCase& c : kRoutes) {
    const QString name = QString::fromLatin1(c.name);
    expected << name;
    halvo::Route route = onGenerateRoute(RouteSettings{name, {}});
    ASSERT_TRUE(route) << c.name;
    EXPECT_EQ(route.page->objectName(), QString::fromLatin1(c.page)) << c.name;
    EXPECT_EQ(route.style, halvo::RouteStyle::Page) << c.name;
    EXPECT_EQ(AppRoutes::pageOf(name), QString::fromLatin1(c.page));
    if (auto* placeholder = qobject_cast<PlaceholderPage*>(route.page.get())) {
      EXPECT_EQ(placeholder->pageName(), QString::fromLatin1(c.page));
      EXPECT_EQ(placeholder->routeName(), name);
    }
  }
  EXPECT_EQ(AppRoutes::names(), expected);
  EXPECT_EQ(AppRoutes::names().size(), 58);
}

// The fallbacks of every reader: key order, null counted as absent, numbers as text.
struct ArgsCase {
  const char* route;
  const char* arguments;
  const char* read;
};

const ArgsCase kArgs[] = {
    {"/pages/home/home", "{}", R"({"initialTab":0})"},
    {"/pages/diary/diary", "{}", R"({"mode":null})"},
    {"/pages/diary/diary", R"({"mode":"write"})", R"({"mode":"write"})"},
    {"/pages/diary/diary", R"({"mode":null})", R"({"mode":null})"},
    {"/pages/diary/diary", R"({"mode":3})", R"({"mode":null})"},
    {"/pages/diary-detail/diary-detail", R"({"diary_id":"b","id":"a"})", R"({"diary_id":"b"})"},
    {"/pages/diary-detail/diary-detail", R"({"diary_id":null,"id":"a"})", R"({"diary_id":"a"})"},
    {"/pages/diary-detail/diary-detail", "{}", R"({"diary_id":""})"},
    {"/pages/tipcase/tipcase", R"({"requestId":"7","request_id":"9"})", R"({"requestId":"7","ask":""})"},
    {"/pages/tipcase/tipcase", R"({"request_id":9,"ask":"周末去哪"})",
     R"({"requestId":"9","ask":"周末去哪"})"},
    {"/pkgFeature/pages/tipcase-detail/tipcase-detail", R"({"requestId":"7","request_id":"9"})",
     R"({"requestId":"9","recordId":"","title":""})"},
    {"/pkgFeature/pages/tipcase-detail/tipcase-detail",
     R"({"request_id":null,"requestId":"5","recordId":4,"title":"信"})",
     R"({"requestId":"5","recordId":"4","title":"信"})"},
    {"/pkgFeature/pages/tipcase-card/tipcase-card",
     R"({"requestId":"7","request_id":"9","record_id":"r","recordId":"s","summary":"摘要"})",
     R"({"requestId":"9","recordId":"r","title":"","summary":"摘要"})"},
    {"/pkgFeature/pages/community/detail/detail", R"({"post_id":15})", R"({"post_id":"15"})"},
    {"/pkgFeature/pages/community/detail/detail", R"({"postId":15})", R"({"post_id":""})"},
    {"/pkgFeature/pages/ledger/ledger-detail", R"({"record_id":12})", R"({"recordId":"12"})"},
    {"/pkgFeature/pages/ledger/ledger-detail", R"({"record_id":null,"recordId":"x"})", R"({"recordId":"x"})"},
    {"/pkgFeature/pages/ledger/ledger-add", "{}", R"({"recordId":""})"},
    {"/pkgFeature/pages/ledger/ledger-add", R"({"record_id":"a","recordId":"b"})", R"({"recordId":"a"})"},
    {"/pkgFeature/pages/ledger/ledger-stats", R"({"year_month":"2026-12"})", R"({"year_month":"2026-12"})"},
    {"/pkgFeature/pages/drift/drift-detail", R"({"bottle_id":"y","bottleId":"x"})", R"({"bottleId":"y"})"},
    {"/pkgFeature/pages/drift/drift-detail", R"({"bottleId":8})", R"({"bottleId":"8"})"},
    {"/pkgFeature/pages/context/context-detail", R"({"contextId":8.5})", R"({"contextId":"8.5"})"},
    {"/pkgFeature/pages/context/context-detail", R"({"context_id":"c","contextId":"d"})",
     R"({"contextId":"c"})"},
    {"/pkgFeature/pages/screen-diary/screen-diary", R"({"imagePath":"/tmp/a.png"})",
     R"({"imagePath":"/tmp/a.png"})"},
    {"/pkgFeature/pages/screen-diary/screen-diary", R"({"image_path":null})", R"({"imagePath":""})"},
    {"/pkgFeature/pages/timer/timer", R"({"preset":45.9})", R"({"todo_id":"","todo_title":"","preset":45})"},
    {"/pkgFeature/pages/timer/timer", "{}", R"({"todo_id":"","todo_title":"","preset":25})"},
    {"/pkgFeature/pages/timer/timer", R"({"preset":null})", R"({"todo_id":"","todo_title":"","preset":25})"},
    {"/pkgFeature/pages/timer/timer", R"({"preset":"45"})", R"({"todo_id":"","todo_title":"","preset":25})"},
    {"/pkgFeature/pages/timer/timer", R"({"preset":1e300})", R"({"todo_id":"","todo_title":"","preset":25})"},
    {"/pkgFeature/pages/timer/timer", R"({"todo_id":3,"todo_title":"读书","preset":10})",
     R"({"todo_id":"3","todo_title":"读书","preset":10})"},
    {"/pkgAccount/pages/reset-pwd/reset-pwd", R"({"email":"a@b.cn"})", R"({"email":"a@b.cn"})"},
    {"/pkgAccount/pages/reset-pwd/reset-pwd", R"({"email":null})", R"({"email":""})"},
};

// The reader each route uses; rows whose pages are built read through these too.
const std::map<std::string, std::function<QJsonObject(const QJsonObject&)>>& readers() {
  static const std::map<std::string, std::function<QJsonObject(const QJsonObject&)>> m = {
      {"/pages/home/home",
       [](const QJsonObject&) {
         return QJsonObject{{"initialTab", kMainShellInitialTab}};
       }},
      {"/pages/diary/diary", [](const QJsonObject& a) { return DiaryArgs::read(a).toJson(); }},
      {"/pages/diary-detail/diary-detail",
       [](const QJsonObject& a) { return DiaryDetailArgs::read(a).toJson(); }},
      {"/pages/tipcase/tipcase", [](const QJsonObject& a) { return TipcaseArgs::read(a).toJson(); }},
      {"/pkgFeature/pages/tipcase-detail/tipcase-detail",
       [](const QJsonObject& a) { return TipcaseDetailArgs::read(a).toJson(); }},
      {"/pkgFeature/pages/tipcase-card/tipcase-card",
       [](const QJsonObject& a) { return TipcaseCardArgs::read(a).toJson(); }},
      {"/pkgFeature/pages/community/detail/detail",
       [](const QJsonObject& a) { return CommunityDetailArgs::read(a).toJson(); }},
      {"/pkgFeature/pages/ledger/ledger-detail",
       [](const QJsonObject& a) { return LedgerRecordArgs::read(a).toJson(); }},
      {"/pkgFeature/pages/ledger/ledger-add",
       [](const QJsonObject& a) { return LedgerRecordArgs::read(a).toJson(); }},
      {"/pkgFeature/pages/ledger/ledger-stats",
       [](const QJsonObject& a) { return LedgerStatsArgs::read(a).toJson(); }},
      {"/pkgFeature/pages/drift/drift-detail",
       [](const QJsonObject& a) { return DriftDetailArgs::read(a).toJson(); }},
      {"/pkgFeature/pages/context/context-detail",
       [](const QJsonObject& a) { return ContextDetailArgs::read(a).toJson(); }},
      {"/pkgFeature/pages/screen-diary/screen-diary",
       [](const QJsonObject& a) { return ScreenDiaryArgs::read(a).toJson(); }},
      {"/pkgFeature/pages/timer/timer", [](const QJsonObject& a) { return TimerArgs::read(a).toJson(); }},
      {"/pkgAccount/pages/reset-pwd/reset-pwd",
       [](const QJsonObject& a) { return ResetPasswordArgs::read(a).toJson(); }},
  };
  return m;
}

TEST(AppRoutesTest, ArgumentReadersAndTheirFallbacks) {
  for (const ArgsCase& c : kArgs) {
    const QJsonObject args = json(c.arguments);
    const QJsonObject expected = json(c.read);
    EXPECT_EQ(readers().at(c.route)(args), expected) << c.route << " " << c.arguments;
    // What a page pushes with toJson arrives as it was built.
    EXPECT_EQ(readers().at(c.route)(expected), expected) << c.route << " " << c.arguments;
    // A route whose page is not built yet shows what it read.
    halvo::Route route = onGenerateRoute(RouteSettings{QString::fromLatin1(c.route), args});
    if (auto* placeholder = qobject_cast<PlaceholderPage*>(route.page.get())) {
      EXPECT_EQ(placeholder->readArguments(), expected) << c.route << " " << c.arguments;
    }
  }
}

QStringList g_warnings;
void collectWarnings(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtWarningMsg) g_warnings << message;
}

TEST(AppRoutesTest, UnknownNamesOpenNothingOnTheDesktopAndRootGateInTheMobileBranch) {
  const char* unknown[] = {"/pkgFeature/pages/ledger/ledger-home?x=1", "/PAGES/HOME/HOME",
                           "/pages/home/home/", "pages/home/home", ""};
  for (const bool mobile : {false, true}) {
    AppRoutes::setUnknownOpensRootGate(mobile);
    for (const char* name : unknown) {
      g_warnings.clear();
      const QtMessageHandler previous = qInstallMessageHandler(collectWarnings);
      halvo::Route route =
          onGenerateRoute(RouteSettings{QString::fromLatin1(name), json(R"({"moru_id":"12345"})")});
      qInstallMessageHandler(previous);
      if (mobile) {
        ASSERT_TRUE(route) << name;
        EXPECT_TRUE(qobject_cast<RootGate*>(route.page.get())) << name;
      } else {
        EXPECT_FALSE(route) << name;
      }
      ASSERT_EQ(g_warnings.size(), 1) << name;
      EXPECT_TRUE(g_warnings[0].contains(QString::fromLatin1(name)));
      EXPECT_FALSE(g_warnings[0].contains(QLatin1String("12345"))) << "arguments stay out of the log";
    }
  }
  AppRoutes::setUnknownOpensRootGate(false);
}

TEST(AppRoutesTest, AModuleNavigatorOpensItsOwnRootAndAsksTheTableForTheRest) {
  {
    halvo::Navigator module;
    module.setRouteGenerator(halvo::routesWithRootPage([] {
      auto* root = new QWidget;
      root->setObjectName(QStringLiteral("GrowthRoot"));
      return root;
    }));
    module.pushNamed(QStringLiteral("/"));
    QWidget* root = module.currentPage();
    module.pushNamed(QStringLiteral("/pages/appearance/appearance"));
    module.pushNamed(QStringLiteral("/no/such/page"));
    ASSERT_EQ(module.depth(), 2);
    EXPECT_EQ(root->objectName(), QStringLiteral("GrowthRoot"));
    EXPECT_EQ(module.currentPage()->objectName(), QStringLiteral("AppearancePage"));
    EXPECT_TRUE(halvo::design::popNearestRoute(module.currentPage()));
    EXPECT_EQ(module.currentPage(), root);
    module.pushReplacementNamed(QString());
    ASSERT_EQ(module.depth(), 1);
    EXPECT_NE(module.currentPage(), root);
    EXPECT_EQ(module.currentPage()->objectName(), QStringLiteral("GrowthRoot"))
        << "no name: the root page again";
  }
  QCoreApplication::processEvents();  // the pushes' waiting frames end here
}

class RootGateTest : public ::testing::Test {
protected:
  RootGateTest()
      : storage(dir.filePath(QStringLiteral("p.json"))),
        client(&storage),
        api(&client),
        auth(&storage, &api) {
    storage.initSync();
    halvo::Provider::on(&root)->provide(&storage);
    halvo::Provider::on(&root)->provide(&auth);
    auto* layout = new QVBoxLayout(&root);
    navigator = new halvo::Navigator(&root);
    layout->addWidget(navigator);
    root.resize(360, 640);
  }
  ~RootGateTest() override {
    delete navigator;
    QCoreApplication::processEvents();  // the push's waiting frame ends here
  }
  RootGate* openGate() {
    navigator->pushNamed(QStringLiteral("/"));
    root.show();
    return qobject_cast<RootGate*>(navigator->currentPage());
  }

  QTemporaryDir dir;
  halvo::StorageService storage;
  halvo::ApiClient client;
  halvo::Api api;
  halvo::AuthService auth;
  QWidget root;
  halvo::Navigator* navigator;
};

TEST_F(RootGateTest, SpinnerUntilTheSessionIsReadyThenWelcomeThenTheShellOnceSignedIn) {
  RootGate* gate = openGate();
  ASSERT_TRUE(gate);
  EXPECT_EQ(gate->shows(), RootGate::Shows::Spinner);
  halvo::waitFor(auth.bootstrap());
  EXPECT_EQ(gate->shows(), RootGate::Shows::Welcome);
  ASSERT_TRUE(gate->shownPage());
  EXPECT_EQ(gate->shownPage()->objectName(), QStringLiteral("WelcomePage"));
  QWidget* welcome = gate->shownPage();
  emit auth.changed();
  EXPECT_EQ(gate->shownPage(), welcome) << "the same choice keeps its page";

  storage.setString(QStringLiteral("moru_id"), QStringLiteral("12345"));
  emit auth.changed();
  EXPECT_EQ(gate->shows(), RootGate::Shows::MainShell);
  EXPECT_EQ(gate->shownPage()->objectName(), QStringLiteral("MainShellPage"));
}

TEST_F(RootGateTest, AStoredUserNumberOpensTheShellBeforeTheSessionIsReady) {
  storage.setString(QStringLiteral("moru_id"), QStringLiteral("12345"));
  RootGate* gate = openGate();
  ASSERT_TRUE(gate);
  EXPECT_FALSE(auth.ready());
  EXPECT_EQ(gate->shows(), RootGate::Shows::MainShell);
}

}  // namespace
