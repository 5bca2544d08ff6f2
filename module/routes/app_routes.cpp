#include "app/app_routes.h"

#include <QDebug>
#include <QHash>

#include "app/root_gate.h"
#include "app/route_args.h"
#include "design/appearance_page.h"
#include "features/account/login_page.h"
#include "features/account/password_pages.h"
#include "features/account/privacy_consent_page.h"
#include "features/account/register_page.h"
#include "features/account/welcome_page.h"
#include "features/diary/diary_detail_page.h"
#include "features/diary/diary_page.h"
#include "features/diary/folders_page.h"
#include "features/diary/screen_diary_page.h"
#include "features/drift/drift_detail_page.h"
#include "features/drift/drift_home_page.h"
#include "features/drift/drift_publish_page.h"
#include "features/feature/activity/system_activity_page.h"
#include "features/feature/answer_book/answer_book_page.h"
#include "features/feature/ball_guide/ball_guide_page.h"
#include "features/feature/community/community_pages.h"
#include "features/feature/harbour/letter_form_pages.h"
#include "features/feature/index/all_modules_page.h"
#include "features/feature/info/info_pages.h"
#include "features/feature/letters/messages_page.h"
#include "features/feature/mall/mall_page.h"
#include "features/feature/points/points_pages.h"
#include "features/feature/timer/timer_page.h"
#include "features/ledger/ledger_add_page.h"
#include "features/ledger/ledger_detail_page.h"
#include "features/ledger/ledger_home_page.h"
#include "features/ledger/ledger_list_page.h"
#include "features/ledger/ledger_stats_page.h"
#include "features/me/info_pages.h"
#include "features/member/member_pages.h"
#include "features/member/profile_edit_page.h"
#include "features/message/message_center_page.h"
#include "features/reflection/context_pages.h"
#include "features/reflection/growth_page.h"
#include "features/reflection/review_page.h"
#include "features/reflection/story_page.h"
#include "features/reflection/tag_guide_page.h"
#include "features/tipcase/tipcase_card_page.h"
#include "features/tipcase/tipcase_detail_page.h"
#include "features/tipcase/tipcase_page.h"
#include "features/todo/todo_page.h"
#include "routes/main_shell_page.h"
#include "routes/placeholder_page.h"

namespace halvo {

namespace {

using namespace routes;

// What a row builds from the arguments; a row without one opens the placeholder page.
using Build = QWidget* (*)(const QJsonObject& args);
// What a row reads from the arguments, for its placeholder; none for rows without arguments.
using Read = QJsonObject (*)(const QJsonObject& args);

struct RouteRow {
  const char* name;
  const char* page;
  Read read;
  Build build;
};

template <class Args>
QJsonObject readAs(const QJsonObject& args) {
  return Args::read(args).toJson();
}

QJsonObject mainShellArgs(const QJsonObject&) {
  return QJsonObject{{QStringLiteral("initialTab"), kMainShellInitialTab}};
}

QWidget* rootGate(const QJsonObject&) { return new RootGate; }
QWidget* appearancePage(const QJsonObject&) { return new design::AppearancePage; }
QWidget* tipcasePage(const QJsonObject& a) {
  const TipcaseArgs args = TipcaseArgs::read(a);
  return new tipcase::TipcasePage(args.requestId, args.ask);
}
QWidget* tipcaseDetailPage(const QJsonObject& a) {
  const TipcaseDetailArgs args = TipcaseDetailArgs::read(a);
  return new tipcase::TipcaseDetailPage(args.requestId, args.recordId, args.title);
}
QWidget* mainShellPage(const QJsonObject&) { return new MainShellPage(kMainShellInitialTab); }
QWidget* growthPage(const QJsonObject&) { return new reflection::GrowthPage; }
QWidget* reviewPage(const QJsonObject&) { return new reflection::ReviewPage; }
QWidget* storyPage(const QJsonObject&) { return new reflection::StoryPage; }
QWidget* tagGuidePage(const QJsonObject&) { return new reflection::TagGuidePage; }
QWidget* askAiPage(const QJsonObject&) { return reflection::buildAskAiPage(); }
QWidget* contextParsePage(const QJsonObject&) { return new reflection::ContextParsePage; }
QWidget* driftHomePage(const QJsonObject&) { return new drift::DriftHomePage; }
QWidget* driftDetailPage(const QJsonObject& a) {
  return new drift::DriftDetailPage(DriftDetailArgs::read(a).bottleId);
}
QWidget* driftPublishPage(const QJsonObject&) { return new drift::DriftPublishPage; }
QWidget* contextDetailPage(const QJsonObject& a) {
  return new reflection::ContextDetailPage(ContextDetailArgs::read(a).contextId);
}
QWidget* tipcaseCardPage(const QJsonObject& a) {
  const TipcaseCardArgs args = TipcaseCardArgs::read(a);
  return new tipcase::TipcaseCardPage(args.requestId, args.recordId, args.title, args.summary);
}

QWidget* diaryPage(const QJsonObject& a) {
  return new diary::DiaryPage(DiaryArgs::read(a).mode.value_or(QString()));
}
QWidget* diaryDetailPage(const QJsonObject& a) {
  return new diary::DiaryDetailPage(DiaryDetailArgs::read(a).diaryId);
}
QWidget* screenDiaryPage(const QJsonObject& a) {
  return new diary::ScreenDiaryPage(ScreenDiaryArgs::read(a).imagePath);
}
QWidget* todoPage(const QJsonObject&) { return new todo::TodoPage; }
QWidget* foldersPage(const QJsonObject&) { return new diary::FoldersPage; }
QWidget* communityPage(const QJsonObject&) { return new feature::CommunityPage; }
QWidget* communityDetailPage(const QJsonObject& a) {
  return new feature::CommunityDetailPage(CommunityDetailArgs::read(a).postId);
}
QWidget* messagesPage(const QJsonObject&) { return new feature::MessagesPage; }
QWidget* allModulesPage(const QJsonObject&) { return new feature::AllModulesPage; }
QWidget* widgetsPage(const QJsonObject&) { return new feature::WidgetsPage; }
QWidget* timerPage(const QJsonObject& a) {
  const TimerArgs args = TimerArgs::read(a);
  return new feature::TimerPage(args.todoId, args.todoTitle, args.minutes);
}
QWidget* ledgerHomePage(const QJsonObject&) { return new ledger::LedgerHomePage; }
QWidget* ledgerAddPage(const QJsonObject& a) {
  return new ledger::LedgerAddPage(LedgerRecordArgs::read(a).recordId);
}
QWidget* ledgerListPage(const QJsonObject&) { return new ledger::LedgerListPage; }
QWidget* ledgerDetailPage(const QJsonObject& a) {
  return new ledger::LedgerDetailPage(LedgerRecordArgs::read(a).recordId);
}
QWidget* ledgerStatsPage(const QJsonObject& a) {
  return new ledger::LedgerStatsPage(LedgerStatsArgs::read(a).yearMonth);
}
QWidget* welcomePage(const QJsonObject&) { return new account::WelcomePage; }
QWidget* loginPage(const QJsonObject&) { return new account::LoginPage; }
QWidget* registerPage(const QJsonObject&) { return new account::RegisterPage; }
QWidget* forgotPasswordPage(const QJsonObject&) { return new account::ForgotPasswordPage; }
QWidget* resetPasswordPage(const QJsonObject& a) {
  return new account::ResetPasswordPage(ResetPasswordArgs::read(a).email);
}
QWidget* changePasswordPage(const QJsonObject&) { return new account::ChangePasswordPage; }
QWidget* privacyConsentPage(const QJsonObject&) { return new account::PrivacyConsentPage; }
QWidget* messageCenterPage(const QJsonObject&) { return new message::MessageCenterPage; }
QWidget* membershipPage(const QJsonObject&) { return new member::MembershipPage; }
QWidget* feedbackPage(const QJsonObject&) { return new member::FeedbackPage; }
QWidget* reportPage(const QJsonObject&) { return new member::ReportPage; }
QWidget* profileEditPage(const QJsonObject&) { return new member::ProfileEditPage; }
QWidget* contactPage(const QJsonObject&) { return new me::ContactPage; }
QWidget* aboutPage(const QJsonObject&) { return new me::AboutPage; }
QWidget* accountDeletePage(const QJsonObject&) { return new me::AccountDeletePage; }

// clang-format off
const RouteRow kRoutes[] = {
  {"/", "RootGate", nullptr, rootGate},
  {"/pkgAccount/pages/halvoverse/halvoverse", "WelcomePage", nullptr, welcomePage},
  {"/pkgAccount/pages/sign/sign", "LoginPage", nullptr, loginPage},
  {"/pkgAccount/pages/register/register", "RegisterPage", nullptr, registerPage},
  {"/pkgAccount/pages/forgot-pwd/forgot-pwd", "ForgotPasswordPage", nullptr, forgotPasswordPage},
  {"/pkgAccount/pages/change-pwd/change-pwd", "ChangePasswordPage", nullptr, changePasswordPage},
  {"/pages/home/home", "MainShellPage", mainShellArgs, mainShellPage},
  {"/pages/diary/diary", "DiaryPage", readAs<DiaryArgs>, diaryPage},
  {"/pages/diary-detail/diary-detail", "DiaryDetailPage", readAs<DiaryDetailArgs>, diaryDetailPage},
  {"/pages/todo/todo", "TodoPage", nullptr, todoPage},
  {"/pages/growth/growth", "GrowthPage", nullptr, growthPage},
  {"/pages/tipcase/tipcase", "TipcasePage", readAs<TipcaseArgs>, tipcasePage},
  {"/pages/review/review", "ReviewPage", nullptr, reviewPage},
  {"/pages/ask-ai/ask-ai", "AskAiPage", nullptr, askAiPage},
  {"/pages/folders/folders", "FoldersPage", nullptr, foldersPage},
  {"/pages/appearance/appearance", "AppearancePage", nullptr, appearancePage},
  {"/pages/message-center/message-center", "MessageCenterPage", nullptr, messageCenterPage},
  {"/pkgFeature/pages/f1/f1", "HarborPage", nullptr, [](const QJsonObject&) -> QWidget* { return new feature::HarborPage; }},
  {"/pkgFeature/pages/f1_1/f1_1", "VolunteerPage", nullptr, [](const QJsonObject&) -> QWidget* { return new feature::VolunteerPage; }},
  {"/pkgFeature/pages/f3/f3", "KnowledgePage", nullptr, [](const QJsonObject&) -> QWidget* { return new feature::KnowledgePage; }},
  {"/pkgFeature/pages/f4/f4", "PointsPage", nullptr, [](const QJsonObject&) -> QWidget* { return new feature::PointsPage; }},
  {"/pkgFeature/pages/rules/rules", "RulesPage", nullptr, [](const QJsonObject&) -> QWidget* { return new feature::RulesPage; }},
  {"/pkgFeature/pages/mall/mall", "MallPage", nullptr, [](const QJsonObject&) -> QWidget* { return new feature::MallPage; }},
  {"/pkgFeature/pages/community/community", "CommunityPage", nullptr, communityPage},
  {"/pkgFeature/pages/community/detail/detail", "CommunityDetailPage", readAs<CommunityDetailArgs>, communityDetailPage},
  {"/pkgFeature/pages/community/poster/poster", "PosterPage", nullptr, [](const QJsonObject&) -> QWidget* { return new feature::PosterPage; }},
  {"/pkgFeature/pages/emoji-activity/emoji-activity", "EmojiActivityPage", nullptr, [](const QJsonObject&) -> QWidget* { return new feature::EmojiActivityPage; }},
  {"/pkgFeature/pages/messages/messages", "MessagesPage", nullptr, messagesPage},
  {"/pkgFeature/pages/system-activity/system-activity", "SystemActivityPage", nullptr, [](const QJsonObject&) -> QWidget* { return new feature::SystemActivityPage; }},
  {"/pkgMember/pages/m1/m1", "MembershipPage", nullptr, membershipPage},
  {"/pkgMember/pages/m2/m2", "FeedbackPage", nullptr, feedbackPage},
  {"/pkgMember/pages/m3/m3", "ReportPage", nullptr, reportPage},
  {"/pkgMember/pages/m4/m4", "ProfileEditPage", nullptr, profileEditPage},
  {"/pkgMember/pages/m5/m5", "ContactPage", nullptr, contactPage},
  {"/pkgQuestion/pages/tag_guide/tag_guide", "TagGuidePage", nullptr, tagGuidePage},
  {"/pages/story/story", "StoryPage", nullptr, storyPage},
  {"/pkgFeature/pages/ledger/ledger-home", "LedgerHomePage", nullptr, ledgerHomePage},
  {"/pkgFeature/pages/ledger/ledger-add", "LedgerAddPage", readAs<LedgerRecordArgs>, ledgerAddPage},
  {"/pkgFeature/pages/ledger/ledger-list", "LedgerListPage", nullptr, ledgerListPage},
  {"/pkgFeature/pages/ledger/ledger-detail", "LedgerDetailPage", readAs<LedgerRecordArgs>, ledgerDetailPage},
  {"/pkgFeature/pages/ledger/ledger-stats", "LedgerStatsPage", readAs<LedgerStatsArgs>, ledgerStatsPage},
  {"/pkgFeature/pages/drift/drift-home", "DriftHomePage", nullptr, driftHomePage},
  {"/pkgFeature/pages/drift/drift-detail", "DriftDetailPage", readAs<DriftDetailArgs>, driftDetailPage},
  {"/pkgFeature/pages/drift/drift-publish", "DriftPublishPage", nullptr, driftPublishPage},
  {"/pkgFeature/pages/context/context-parse", "ContextParsePage", nullptr, contextParsePage},
  {"/pkgFeature/pages/context/context-detail", "ContextDetailPage", readAs<ContextDetailArgs>, contextDetailPage},
  {"/pkgFeature/pages/tipcase-detail/tipcase-detail", "TipcaseDetailPage", readAs<TipcaseDetailArgs>, tipcaseDetailPage},
  {"/pkgFeature/pages/tipcase-card/tipcase-card", "TipcaseCardPage", readAs<TipcaseCardArgs>, tipcaseCardPage},
  {"/pkgFeature/pages/screen-diary/screen-diary", "ScreenDiaryPage", readAs<ScreenDiaryArgs>, screenDiaryPage},
  {"/pkgFeature/pages/ball-guide/ball-guide", "BallGuidePage", nullptr, [](const QJsonObject&) -> QWidget* { return new feature::BallGuidePage; }},
  {"/pages/all-features/all-features", "AllModulesPage", nullptr, allModulesPage},
  {"/pkgFeature/pages/timer/timer", "TimerPage", readAs<TimerArgs>, timerPage},
  {"/pkgFeature/pages/widgets/widgets", "WidgetsPage", nullptr, widgetsPage},
  {"/pkgFeature/pages/answer-book/answer-book", "AnswerBookPage", nullptr, [](const QJsonObject&) -> QWidget* { return new feature::AnswerBookPage; }},
  {"/pkgAccount/pages/reset-pwd/reset-pwd", "ResetPasswordPage", readAs<ResetPasswordArgs>, resetPasswordPage},
  {"/pages/privacy-consent/privacy-consent", "PrivacyConsentPage", nullptr, privacyConsentPage},
  {"/pages/about/about", "AboutPage", nullptr, aboutPage},
  {"/pages/account-delete/account-delete", "AccountDeletePage", nullptr, accountDeletePage},
};
// clang-format on

const RouteRow* rowOf(const QString& name) {
  static const QHash<QString, const RouteRow*> index = [] {
    QHash<QString, const RouteRow*> h;
    for (const RouteRow& row : kRoutes) h.insert(QString::fromLatin1(row.name), &row);
    return h;
  }();
  return index.value(name, nullptr);
}

bool g_unknownOpensRootGate = false;

}  // namespace

Route onGenerateRoute(const RouteSettings& settings) {
  const RouteRow* row = rowOf(settings.name);
  if (!row) {
    if (g_unknownOpensRootGate) row = rowOf(QStringLiteral("/"));
    // Only the name: arguments may carry the user's data.
    qWarning().noquote() << "routes: not in the route table:" << settings.name;
    if (!row) return Route{};
  }
  QWidget* page = nullptr;
  if (row->build) {
    page = row->build(settings.arguments);
  } else {
    page = new PlaceholderPage(QString::fromLatin1(row->page), QString::fromLatin1(row->name),
                               row->read ? row->read(settings.arguments) : QJsonObject());
  }
  page->setObjectName(QString::fromLatin1(row->page));
  return Route{std::unique_ptr<QWidget>(page), RouteStyle::Page};
}

RouteGenerator routesWithRootPage(std::function<QWidget*()> rootPage) {
  return [rootPage = std::move(rootPage)](const RouteSettings& settings) {
    if (settings.name.isEmpty() || settings.name == QLatin1String("/")) {
      return Route{std::unique_ptr<QWidget>(rootPage()), RouteStyle::Page};
    }
    return onGenerateRoute(settings);
  };
}

QStringList AppRoutes::names() {
  QStringList list;
  for (const RouteRow& row : kRoutes) list << QString::fromLatin1(row.name);
  return list;
}

QString AppRoutes::pageOf(const QString& name) {
  const RouteRow* row = rowOf(name);
  return row ? QString::fromLatin1(row->page) : QString();
}

void AppRoutes::setUnknownOpensRootGate(bool enabled) { g_unknownOpensRootGate = enabled; }

bool AppRoutes::unknownOpensRootGate() { return g_unknownOpensRootGate; }

}  // namespace halvo
