// The account page states against a loopback server: what each operation sends, in which
// order and only after its checks; what success and failure leave on the page; the code
// countdown on the manual clock; the message centre's marks; the membership's chained order.
#include "module/features/me/account_fixture.h"

#include "app/route_args.h"
#include "core/constants/app_version.h"
#include "features/me/info_actions.h"
#include "features/me/me_page_state.h"
#include "features/member/feedback_state.h"
#include "features/member/membership_state.h"
#include "features/member/profile_edit_state.h"
#include "features/message/message_center_state.h"

using namespace halvo;
using namespace halvo::test;

namespace {

QString u(const char* t) { return QString::fromUtf8(t); }
QJsonObject obj(const char* json) { return QJsonDocument::fromJson(QByteArray(json)).object(); }

constexpr const char* kUserInfo = "/get_user_info";
constexpr const char* kUpdateUser = "/update_user_info";
constexpr const char* kEmailCode = "/send_email_verify_code";
constexpr const char* kUpdateEmail = "/update_email";
constexpr const char* kNotifications = "/get_notifications";
constexpr const char* kUnread = "/get_notification_unread_count";
constexpr const char* kMarkRead = "/mark_notification_read";
constexpr const char* kDelete = "/delete_notification";
constexpr const char* kMarkAll = "/mark_all_notifications_read";
constexpr const char* kCoCreate = "/submit_co_create_feedback";
constexpr const char* kHistory = "/get_user_feedbacks";
constexpr const char* kReport = "/create_report";
constexpr const char* kMemberStatus = "/check_member";
constexpr const char* kOrder = "/create_payment";
constexpr const char* kConfirm = "/confirm_payment_manual";
constexpr const char* kFail = R"({"code":1,"message":"服务开小差了"})";

using AccountStateTest = AccountFixture;

// ---- Me page

TEST_F(AccountStateTest, MeFillCopiesTheCachedProfileThenTheRefreshedOne) {
  auth.setUserInfo(UserInfo::fromJson(obj(R"({"nickname":"旧名","flower_name":"小满","email":"a@b.cn"})")));
  answer(kUserInfo,
         R"({"code":0,"data":{"nickname":"新名","flower_name":"小满","animal":"fox","email":"n@b.cn"}})");
  storage.setString(u("screen_diary_mode"), u("batch"));
  me::MePageState s(hooks());
  int changes = 0;
  QObject::connect(&s, &me::MePageState::changed, [&] { ++changes; });
  auto fill = s.fill();
  EXPECT_EQ(s.nickname, u("旧名"));  // the first redraw comes before the refresh
  EXPECT_TRUE(s.ballEnabled);        // stored default
  EXPECT_EQ(s.mode, u("batch"));
  waitFor(std::move(fill));
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(s.nickname, u("新名"));
  EXPECT_EQ(s.email, u("n@b.cn"));
  EXPECT_EQ(s.subLine(), u("小满 · 不可预测的狐狸"));
  EXPECT_EQ(s.footer(), u("沐如 ID 10001 · 禾沃空间 v") + appVersionNumber());
}

// The profile page saves through the session and closes; the me page under it must show the
// new name and avatar on the way back, not what it copied at its first fill.
TEST_F(AccountStateTest, MeFollowsTheSessionAfterItsFill) {
  auth.setUserInfo(UserInfo::fromJson(obj(R"({"nickname":"旧名","email":"a@b.cn"})")));
  answer(kUserInfo, R"({"code":0,"data":{"nickname":"旧名","email":"a@b.cn"}})");
  me::MePageState s(hooks());
  waitFor(s.fill());
  int changes = 0;
  QObject::connect(&s, &me::MePageState::changed, [&] { ++changes; });
  auth.patchUserInfo(obj(R"({"nickname":"新名","avatar":"https://files.example/a.png"})"));
  EXPECT_EQ(s.nickname, u("新名"));
  EXPECT_EQ(s.avatarUrl(), u("https://files.example/a.png"));
  EXPECT_EQ(changes, 1);
  // A second fill does not follow twice.
  waitFor(s.fill());
  changes = 0;
  auth.patchUserInfo(obj(R"({"nickname":"又一个名字"})"));
  EXPECT_EQ(s.nickname, u("又一个名字"));
  EXPECT_EQ(changes, 1);
}

TEST_F(AccountStateTest, MeWithoutProfileShowsTheDefaultsAndAFailedRefreshKeepsThem) {
  signOut();
  me::MePageState s(hooks());
  waitFor(s.fill());
  EXPECT_EQ(s.displayName(), u("沐如"));
  EXPECT_EQ(s.subLine(), u("不问，也有答案。"));
  EXPECT_TRUE(s.email.isEmpty());
  EXPECT_EQ(s.avatarEmoji(), u("🧽"));
  EXPECT_EQ(s.footer(), u("沐如 ID  · 禾沃空间 v") + appVersionNumber());
  EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(AccountStateTest, MeModesTheBallSwitchAndTheHelpOverlay) {
  me::MePageState s(hooks());
  waitFor(s.fill());
  for (const char* mode : {"batch", "batch", "auto", "each"}) {
    s.setMode(u(mode));
    EXPECT_EQ(storage.getString(u("screen_diary_mode")), u(mode));
    EXPECT_EQ(inbox.mode(), u(mode));
  }
  EXPECT_EQ(s.modeHint(), u("每张都弹确认，改完再存"));
  storage.setBool(u("screen_diary_ball_enabled"), false);
  waitFor(s.fill());
  for (int i = 0; i < 3; ++i) s.toggleBall(true);
  EXPECT_FALSE(s.ballEnabled);
  EXPECT_FALSE(storage.getBool(u("screen_diary_ball_enabled"), true));
  EXPECT_EQ(pageToasts, QStringList(3, u("当前平台还不支持闪控球")));
  s.setHelpOpen(true);
  s.setMode(u("auto"));
  s.setHelpOpen(false);
  EXPECT_EQ(s.mode, u("auto"));
}

TEST_F(AccountStateTest, MeSignOutOnlyAfterConfirmation) {
  me::MePageState s(hooks());
  answerYes = false;
  waitFor(s.confirmLogout());
  ASSERT_EQ(questions.size(), 1);
  EXPECT_EQ(questions[0], (QStringList{u("退出登录"), u("确定要退出当前账号吗？"), u("确定")}));
  EXPECT_EQ(auth.moruId(), u("10001"));
  EXPECT_TRUE(openedAlone.isEmpty());
  answerYes = true;
  waitFor(s.confirmLogout());
  EXPECT_TRUE(auth.moruId().isEmpty());
  EXPECT_EQ(pageToasts, QStringList{u("已退出登录")});
  EXPECT_EQ(openedAlone, QStringList{u("/pkgAccount/pages/halvoverse/halvoverse")});
}

// ---- Profile editor

TEST_F(AccountStateTest, ProfileLoadFillsTheFormFromTheReply) {
  auth.setUserInfo(UserInfo::fromJson(obj(R"({"avatar_id":2})")));
  answer(kUserInfo, R"({"code":0,"data":{"user_name":"旧名字","email":"a@b.cn","phone":13800000000,
                       "city":"杭州","animal":"fox","avatar_id":7}})");
  member::ProfileEditState s(hooks(), &clock);
  waitFor(s.load());
  EXPECT_FALSE(s.loading);
  EXPECT_FALSE(s.loadFailed);
  EXPECT_EQ(s.nicknameInput.text(), u("旧名字"));
  EXPECT_EQ(s.phoneInput.text(), u("13800000000"));
  EXPECT_EQ(s.cityInput.text(), u("杭州"));
  EXPECT_EQ(s.boundEmail, u("a@b.cn"));
  EXPECT_EQ(s.avatarId, 2);
  EXPECT_TRUE(s.canSave());
}

TEST_F(AccountStateTest, AFailedLoadNeverBlanksTheProfileAndARetryEnablesSaving) {
  answer(kUserInfo, kFail);
  member::ProfileEditState s(hooks(), &clock);
  waitFor(s.load());
  EXPECT_FALSE(s.loading);
  EXPECT_TRUE(s.loadFailed);
  EXPECT_FALSE(s.canSave());
  s.nicknameInput.setText(u("只填了昵称"));
  waitFor(s.save());
  EXPECT_EQ(started(kUpdateUser), 0);
  answer(kUserInfo, R"({"code":0,"data":"not a map"})");
  waitFor(s.load());
  EXPECT_TRUE(s.loadFailed);
  answer(kUserInfo, R"({"code":0,"data":{"nickname":"沐沐"}})");
  waitFor(s.load());
  EXPECT_FALSE(s.loadFailed);
  EXPECT_TRUE(s.canSave());
}

TEST_F(AccountStateTest, ProfileSaveSendsTheWholeProfileInOrderAndPatchesTheSession) {
  auth.setUserInfo(UserInfo::fromJson(obj(R"({"nickname":"旧","avatar_emoji":"🐱","avatar_id":1})")));
  answer(kUserInfo, R"({"code":0,"data":{"nickname":"旧"}})");
  member::ProfileEditState s(hooks(), &clock);
  waitFor(s.load());
  s.nicknameInput.setText(u("   "));
  waitFor(s.save());
  EXPECT_EQ(pageToasts, QStringList{u("昵称不能为空")});
  EXPECT_EQ(started(kUpdateUser), 0);

  s.nicknameInput.setText(u("  新名 "));
  s.phoneInput.setText(u("abc-123"));
  s.chooseAvatar(3);
  waitFor(s.save());
  const auto bodies = bodiesTo(kUpdateUser);
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_EQ(bodies[0].keys().size(), 10);
  for (const char* key : {"moru_id", "nickname", "phone", "city", "flower_name", "animal", "know_like",
                          "know_skill", "avatar_emoji", "avatar_id"})
    EXPECT_TRUE(bodies[0].contains(QLatin1String(key))) << key;
  EXPECT_EQ(bodies[0].value("nickname").toString(), u("新名"));
  EXPECT_EQ(bodies[0].value("phone").toString(), u("abc-123"));
  EXPECT_EQ(bodies[0].value("avatar_emoji").toString(), QString());
  EXPECT_EQ(bodies[0].value("avatar_id").toInt(), 3);
  ASSERT_TRUE(auth.user());
  EXPECT_EQ(auth.user()->nickname, u("新名"));
  EXPECT_EQ(auth.user()->avatarId, 3);
  EXPECT_EQ(auth.user()->avatarEmoji, u("🐱"));  // the cached emoji stays until the next refresh
  EXPECT_EQ(pageToasts.last(), u("已保存"));
  EXPECT_EQ(closes, 1);
  EXPECT_FALSE(s.saving);
}

TEST_F(AccountStateTest, AProfileSaveRefusedByTheServiceShowsItsMessageAndStays) {
  answer(kUserInfo, R"({"code":0,"data":{"nickname":"旧"}})");
  answer(kUpdateUser, R"({"code":1,"message":"昵称包含敏感词"})");
  member::ProfileEditState s(hooks(), &clock);
  waitFor(s.load());
  waitFor(s.save());
  EXPECT_EQ(pageToasts, QStringList{u("昵称包含敏感词")});
  EXPECT_EQ(closes, 0);
  EXPECT_FALSE(s.saving);
  EXPECT_TRUE(s.canSave());
}

TEST_F(AccountStateTest, TheCodeCountdownRunsSixtyTicksAndBlocksNewRequests) {
  member::ProfileEditState s(hooks(), &clock);
  s.newEmailInput.setText(u("@bad.cn"));
  waitFor(s.sendEmailCode());
  EXPECT_EQ(pageToasts, QStringList{u("先填一个正确的邮箱")});
  EXPECT_EQ(started(kEmailCode), 0);

  s.newEmailInput.setText(u(" n@b.cn "));
  waitFor(s.sendEmailCode());
  ASSERT_EQ(bodiesTo(kEmailCode).size(), 1u);
  EXPECT_EQ(bodiesTo(kEmailCode)[0].value("email").toString(), u("n@b.cn"));
  EXPECT_EQ(pageToasts.last(), u("验证码已发到新邮箱"));
  EXPECT_EQ(s.codeLabel(), u("60s"));
  clock.advance(std::chrono::seconds(1));
  EXPECT_EQ(s.codeLabel(), u("59s"));
  waitFor(s.sendEmailCode());  // ignored while counting
  s.newEmailInput.setText(u("bad"));
  waitFor(s.sendEmailCode());  // the address check answers first
  EXPECT_EQ(pageToasts.last(), u("先填一个正确的邮箱"));
  EXPECT_EQ(started(kEmailCode), 1);
  clock.advance(std::chrono::seconds(58));
  EXPECT_EQ(s.codeLabel(), u("1s"));
  clock.advance(std::chrono::seconds(1));
  EXPECT_EQ(s.codeLabel(), u("发验证码"));
  spinFor(20);
  EXPECT_EQ(clock.activeTimers(), 0);

  answer(kEmailCode, kFail);
  s.newEmailInput.setText(u("n@b.cn"));
  waitFor(s.sendEmailCode());
  EXPECT_EQ(pageToasts.last(), u("服务开小差了"));
  EXPECT_EQ(s.countdown, 0);
  EXPECT_FALSE(s.sendingCode);
}

TEST_F(AccountStateTest, ChangingTheEmailNeedsBothFieldsAndUpdatesTheSession) {
  answer(kUserInfo, R"({"code":0,"data":{"nickname":"沐","email":"old@b.cn"}})");
  auth.setUserInfo(UserInfo::fromJson(obj(R"({"nickname":"沐","email":"old@b.cn"})")));
  member::ProfileEditState s(hooks(), &clock);
  waitFor(s.load());
  s.toggleEmail();
  EXPECT_TRUE(s.emailOpen);
  EXPECT_EQ(s.newEmailInput.text(), u("old@b.cn"));
  s.newEmailInput.setText(u("typed@b.cn"));
  s.toggleEmail();
  s.toggleEmail();
  EXPECT_EQ(s.newEmailInput.text(), u("typed@b.cn"));  // kept when the input is not empty
  waitFor(s.submitEmail());
  EXPECT_EQ(pageToasts, QStringList{u("邮箱和验证码都要填")});
  EXPECT_EQ(started(kUpdateEmail), 0);
  s.emailCodeInput.setText(u(" 123456 "));
  waitFor(s.submitEmail());
  const auto bodies = bodiesTo(kUpdateEmail);
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_EQ(bodies[0].value("verify_code").toString(), u("123456"));
  EXPECT_EQ(s.boundEmail, u("typed@b.cn"));
  EXPECT_FALSE(s.emailOpen);
  EXPECT_TRUE(s.newEmailInput.text().isEmpty());
  EXPECT_TRUE(s.emailCodeInput.text().isEmpty());
  EXPECT_EQ(auth.user()->email, u("typed@b.cn"));
  EXPECT_EQ(pageToasts.last(), u("邮箱已换绑"));
}

// ---- Message centre

TEST_F(AccountStateTest, MessagesLoadFilterCountAndForceAPoll) {
  answer(kNotifications,
         R"({"code":0,"data":[{"id":"5","title":"笺匣写好了","type":"tipcase","is_read":false},
      {"id":6,"title":"会员到期","is_read":false},{"id":7,"title":"欢迎","is_read":true},"x",
      {"id":"oops","title":"没有编号","is_read":false}]})");
  answer(kUnread, R"({"code":0,"data":{"count":2}})");
  message::MessageCenterState s(hooks());
  waitFor(s.load());
  settle();
  ASSERT_EQ(s.items.size(), 3);
  EXPECT_EQ(s.items[0].id, 5);
  EXPECT_EQ(s.items[2].id, 0);
  EXPECT_EQ(s.unread, 2);
  EXPECT_EQ(s.subtitle(), u("2 条没看过的通知"));
  EXPECT_EQ(started(kUnread), 1);
  const auto bodies = bodiesTo(kNotifications);
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_EQ(bodies[0].value("page_size").toInt(), 20);
  EXPECT_EQ(bodies[0].value("msg_type").toString(), QString());

  answer(kNotifications, kFail);
  waitFor(s.load());
  EXPECT_EQ(pageToasts, QStringList{u("消息加载失败")});
  EXPECT_EQ(s.items.size(), 3);  // the previous list stays
  EXPECT_FALSE(s.loading);
}

TEST_F(AccountStateTest, MessagesWithoutAUserShowNothingAndAskNothing) {
  signOut();
  message::MessageCenterState s(hooks());
  waitFor(s.load());
  EXPECT_FALSE(s.loading);
  EXPECT_TRUE(s.items.isEmpty());
  EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(AccountStateTest, OpeningMarkingAndDeletingMessages) {
  answer(kNotifications, R"({"code":0,"data":{"list":[
      {"id":5,"title":"笺匣写好了","type":"Tipcase_Done","related_id":"  r-9 ","is_read":true},
      {"id":6,"title":"系统通知","type":"system","is_read":false},
      {"id":0,"title":"无编号","type":"tipcase","related_id":"","is_read":false}]}})");
  message::MessageCenterState s(hooks());
  waitFor(s.load());
  settle();
  // A read letter notice opens its letter with the trimmed id, without a mark-read call, and the
  // list is loaded again when the letter closes.
  waitFor(s.open(s.items[0]));
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(opened[0].first, u("/pkgFeature/pages/tipcase-detail/tipcase-detail"));
  EXPECT_EQ(routes::TipcaseDetailArgs::read(opened[0].second).requestId, u("r-9"));
  EXPECT_EQ(started(kMarkRead), 0);
  settle();
  EXPECT_EQ(started(kNotifications), 2);
  // An unread notice without an id is neither marked nor deletable; a letter notice without a
  // related id opens nothing.
  waitFor(s.open(s.items[2]));
  EXPECT_EQ(started(kMarkRead), 0);
  EXPECT_EQ(opened.size(), 1);
  waitFor(s.remove(s.items[2]));
  EXPECT_EQ(pageToasts.last(), u("该消息缺少 ID，无法删除"));
  // Marking one read turns it read at once; when the call fails it shows unread again, as the
  // service still has it.
  answer(kMarkRead, kFail);
  QList<bool> readWhileSending;
  const auto watch = QObject::connect(&s, &message::MessageCenterState::changed,
                                      [&] { readWhileSending << s.items[1].isRead; });
  waitFor(s.markRead(s.items[1]));
  QObject::disconnect(watch);
  EXPECT_EQ(readWhileSending.value(0), true);
  EXPECT_FALSE(s.items[1].isRead);
  EXPECT_EQ(s.unread, 2);
  EXPECT_EQ(pageToasts.last(), u("标记失败"));
  ASSERT_EQ(bodiesTo(kMarkRead).size(), 1u);
  EXPECT_EQ(bodiesTo(kMarkRead)[0].value("notify_id").toInt(), 6);
  // A failed delete changes nothing; a successful one removes the entry.
  answer(kDelete, kFail);
  waitFor(s.remove(s.items[1]));
  EXPECT_EQ(s.items.size(), 3);
  EXPECT_EQ(pageToasts.last(), u("删除失败"));
  answer(kDelete, R"({"code":0})");
  waitFor(s.remove(s.items[1]));
  EXPECT_EQ(s.items.size(), 2);
}

TEST_F(AccountStateTest, MarkingAllRead) {
  answer(kNotifications, R"({"code":0,"data":[{"id":1,"is_read":false},{"id":2,"is_read":false}]})");
  message::MessageCenterState s(hooks());
  waitFor(s.load());
  answer(kMarkAll, kFail);
  waitFor(s.markAll());
  EXPECT_EQ(pageToasts.last(), u("操作失败"));
  EXPECT_EQ(s.unread, 2);
  answer(kMarkAll, R"({"code":0})");
  waitFor(s.markAll());
  EXPECT_EQ(s.unread, 0);
  EXPECT_TRUE(s.items[0].isRead && s.items[1].isRead);
  EXPECT_EQ(pageToasts.last(), u("已全部标为已读"));
  EXPECT_EQ(s.subtitle(), u("通知都看过了"));
  waitFor(s.markAll());
  EXPECT_EQ(pageToasts.last(), u("没有未读消息"));
  EXPECT_EQ(started(kMarkAll), 2);
}

// ---- Feedback and reports

TEST_F(AccountStateTest, FeedbackChecksLengthThenSendsOnTheChosenChannel) {
  member::FeedbackState s(hooks());
  s.contentInput.setText(u("  四个字啊  "));
  waitFor(s.submit());
  EXPECT_EQ(pageToasts, QStringList{u("请至少写 5 个字，方便我们定位问题")});
  EXPECT_EQ(server.requestCount(), 0u);

  s.contentInput.setText(u("  五个字好了  "));
  waitFor(s.submit());
  auto bodies = bodiesTo(kFeedback);
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_EQ(bodies[0].value("content").toString(), u("五个字好了"));
  EXPECT_EQ(bodies[0].value("feedback_type").toString(), u("suggestion"));
  ASSERT_TRUE(bodies[0].contains("contact"));
  EXPECT_EQ(bodies[0].value("contact").toString(), QString());
  EXPECT_TRUE(s.contentInput.text().isEmpty());
  EXPECT_EQ(pageToasts.last(), u("已收到，我们会尽快看"));

  s.choose(u("co"));
  s.contentInput.setText(u("想要一个导出功能"));
  s.contactInput.setText(u(" wx: halvo "));
  waitFor(s.submit());
  bodies = bodiesTo(kCoCreate);
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_FALSE(bodies[0].contains("feedback_type"));
  EXPECT_EQ(bodies[0].value("contact").toString(), u("wx: halvo"));
  EXPECT_EQ(s.contactInput.text(), u(" wx: halvo "));  // the contact stays

  answer(kCoCreate, kFail);
  s.contentInput.setText(u("再来一条建议"));
  waitFor(s.submit());
  EXPECT_EQ(pageToasts.last(), u("服务开小差了"));
  EXPECT_EQ(s.contentInput.text(), u("再来一条建议"));
  EXPECT_FALSE(s.busy);
  EXPECT_EQ(started(kHistory), 0);  // a submission does not reload the history
}

TEST_F(AccountStateTest, AFailedFeedbackHistoryOffersARetryOrKeepsTheRowsShown) {
  // A history that cannot be read is not an empty one: with nothing shown its place offers to
  // try again; the retry brings it.
  answer(kHistory, kFail);
  member::FeedbackState s(hooks());
  waitFor(s.loadHistory());
  EXPECT_TRUE(s.historyFailed);
  EXPECT_TRUE(s.history.isEmpty());
  answer(kHistory, R"({"code":0,"data":{"records":[{"type":"bug"},{"title":"建议","status":"已回复"}]}})");
  s.retryHistory();
  ASSERT_TRUE(spinUntil([&] { return s.history.size() == 2; }));
  EXPECT_FALSE(s.historyFailed);
  EXPECT_EQ(s.history[0].title, u("bug"));
  // Read again and failing: the rows shown stay.
  answer(kHistory, kFail);
  waitFor(s.loadHistory());
  EXPECT_EQ(s.history.size(), 2);
  EXPECT_FALSE(s.historyFailed);
  EXPECT_TRUE(pageToasts.isEmpty());
}

TEST_F(AccountStateTest, FormsAreNotSentWithoutAUser) {
  signOut();
  member::FeedbackState f(hooks());
  f.contentInput.setText(u("一条足够长的反馈"));
  waitFor(f.submit());
  member::ReportState r(hooks());
  r.descriptionInput.setText(u("这是一段足够长的举报描述内容"));
  waitFor(r.submit());
  EXPECT_EQ(pageToasts, QStringList(2, u("请先登录")));
  EXPECT_EQ(server.requestCount(), 0u);
  EXPECT_FALSE(f.busy || r.busy);
}

TEST_F(AccountStateTest, ReportChecksLengthSendsTrimmedAndKeepsTypeAndContact) {
  member::ReportState s(hooks());
  s.descriptionInput.setText(u("  九个字九个字九个字  ").left(11));
  waitFor(s.submit());
  EXPECT_EQ(pageToasts, QStringList{u("请至少写 10 个字描述情况")});
  EXPECT_EQ(server.requestCount(), 0u);

  s.choose(u("违法违规信息"));
  s.descriptionInput.setText(u(" 十个字十个字十个字十 "));
  waitFor(s.submit());
  auto bodies = bodiesTo(kReport);
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_EQ(bodies[0].value("report_type").toString(), u("违法违规信息"));
  EXPECT_EQ(bodies[0].value("description").toString(), u("十个字十个字十个字十"));
  ASSERT_TRUE(bodies[0].contains("evidence_url"));
  EXPECT_EQ(bodies[0].value("evidence_url").toString(), QString());
  EXPECT_FALSE(bodies[0].contains("contact"));
  EXPECT_EQ(pageToasts.last(), u("已提交，我们会在 15 个工作日内处理"));

  s.descriptionInput.setText(u("又一段十个字以上的描述"));
  s.evidenceInput.setText(u("https://example.com/shot.png"));
  s.contactInput.setText(u("a@b.cn"));
  waitFor(s.submit());
  bodies = bodiesTo(kReport);
  ASSERT_EQ(bodies.size(), 2u);
  EXPECT_EQ(bodies[1].value("contact").toString(), u("a@b.cn"));
  EXPECT_TRUE(s.descriptionInput.text().isEmpty());
  EXPECT_TRUE(s.evidenceInput.text().isEmpty());
  EXPECT_EQ(s.contactInput.text(), u("a@b.cn"));
  EXPECT_EQ(s.reportType, u("违法违规信息"));
}

// ---- Membership

TEST_F(AccountStateTest, MembershipOrderIsTwoChainedCallsThenTheStatusAgain) {
  answer(kMemberStatus, R"({"code":0,"data":{"status":"unpaid"}})");
  member::MembershipState s(hooks());
  waitFor(s.load());
  EXPECT_FALSE(s.loading);
  EXPECT_FALSE(s.paid);

  answerYes = false;
  waitFor(s.pay());
  ASSERT_EQ(questions.size(), 1);
  EXPECT_EQ(questions[0][0], u("确认缴费信息"));
  EXPECT_EQ(questions[0][2], u("创建订单"));
  EXPECT_EQ(started(kOrder), 0);
  EXPECT_FALSE(s.busy);

  answerYes = true;
  s.choose(u("member"));
  s.amountInput.setText(u(" 99.5 "));
  answer(kMemberStatus, R"({"code":0,"data":{"is_paid":true}})");
  waitFor(s.pay());
  settle();
  const auto order = bodiesTo(kOrder);
  const auto confirm = bodiesTo(kConfirm);
  ASSERT_EQ(order.size(), 1u);
  ASSERT_EQ(confirm.size(), 1u);
  EXPECT_EQ(order[0].value("payment_type").toString(), u("member"));
  EXPECT_EQ(order[0].value("amount").toString(), u("99.5"));
  EXPECT_EQ(confirm[0].value("remark").toString(), u("App 端自助缴费"));
  EXPECT_EQ(confirm[0].value("view_duration").toInt(), 30);
  std::vector<std::string> paths;
  for (const auto& r : server.requests()) paths.push_back(r.path);
  EXPECT_EQ(paths, (std::vector<std::string>{kMemberStatus, kOrder, kConfirm, kMemberStatus}));
  EXPECT_EQ(successes, QStringList{u("订单已提交，请等待工作人员核验开通")});
  EXPECT_TRUE(spinUntil([&] { return s.paid; }));
  EXPECT_FALSE(s.busy);
}

TEST_F(AccountStateTest, MembershipRefusesBadAmountsAndStopsWhenTheOrderFails) {
  answer(kMemberStatus, R"({"code":0,"data":[]})");
  member::MembershipState s(hooks());
  waitFor(s.load());
  for (const char* amount : {"", "0", "-1", "1.234", "abc"}) {
    s.amountInput.setText(u(amount));
    waitFor(s.pay());
  }
  EXPECT_TRUE(questions.isEmpty());
  EXPECT_EQ(pageToasts, QStringList(5, u("请填写正确的金额：大于 0，最多两位小数")));
  s.amountInput.setText(u("1"));
  answer(kOrder, kFail);
  waitFor(s.pay());
  EXPECT_EQ(started(kOrder), 1);
  EXPECT_EQ(started(kConfirm), 0);
  EXPECT_EQ(pageToasts.last(), u("服务开小差了"));
  EXPECT_FALSE(s.busy);
  EXPECT_TRUE(successes.isEmpty());
}

// ---- About, contact, deletion

TEST_F(AccountStateTest, AboutAndContactLinksAndTheirFailures) {
  const me::AccountHooks h = hooks();
  me::AboutActions::onRowTap(h, u("privacy"));
  me::AboutActions::onRowTap(h, u("terms"));
  me::AboutActions::onRowTap(h, u("official"));
  me::AboutActions::onRowTap(h, u("delete"));
  me::AboutActions::onRowTap(h, u("nothing"));
  EXPECT_EQ(launched, (QStringList{u("https://halvo.space/privacy"), u("https://halvo.space/terms"),
                                   u("https://halvo.space")}));
  EXPECT_EQ(routesOpened(), QStringList{u("/pages/account-delete/account-delete")});
  EXPECT_TRUE(pageToasts.isEmpty());

  launcherOpens = false;
  me::AboutActions::openLink(h, u("https://halvo.space"));
  me::ContactActions::open(h, u("https://halvo.space"));
  EXPECT_EQ(pageToasts, QStringList{u("打开失败，请稍后重试")});  // the contact page says nothing
  launcherThrows = true;
  me::AboutActions::openLink(h, u("https://halvo.space"));
  me::ContactActions::open(h, u("https://halvo.space"));
  EXPECT_EQ(pageToasts.mid(1), (QStringList{u("打开失败，请检查网络或浏览器"), u("打开失败，请稍后重试")}));

  pageToasts.clear();
  me::ContactActions::copy(h, u("support@halvo.space"), u("客服邮箱"));
  EXPECT_EQ(copied, QStringList{u("support@halvo.space")});
  EXPECT_EQ(pageToasts, QStringList{u("客服邮箱已复制")});
  clipboardWorks = false;
  me::ContactActions::copy(h, u("harbor@halvo.space"), u("港湾邮箱"));
  EXPECT_EQ(pageToasts.size(), 1);
}

TEST_F(AccountStateTest, DeletionPageCopiesTheMailbox) {
  me::AccountDeleteState s(hooks());
  EXPECT_EQ(s.buttonLabel(), u("复制客服邮箱"));
  s.copyEmail();
  s.copyEmail();
  EXPECT_EQ(s.buttonLabel(), u("已复制邮箱"));
  EXPECT_EQ(pageToasts, QStringList(2, u("邮箱已复制，请在邮件客户端粘贴发送")));
  me::AccountDeleteState failing(hooks());
  clipboardWorks = false;
  failing.copyEmail();
  EXPECT_FALSE(failing.copied);
  EXPECT_EQ(pageToasts.last(), u("复制失败，请手动记录：support@halvo.space"));
}

}  // namespace
