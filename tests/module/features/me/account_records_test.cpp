// The account pages' rules as tables: the me page's sub line and mode hints, the profile's
// avatar fallback and e-mail check, the message filter and times, the feedback history's
// fallbacks, the membership's paid detection and amounts, and which addresses are opened.
#include <QJsonDocument>

#include <gtest/gtest.h>

#include "features/me/info_actions.h"
#include "features/me/me_page_state.h"
#include "features/member/feedback_state.h"
#include "features/member/membership_state.h"
#include "features/member/profile_edit_state.h"
#include "features/message/message_center_state.h"
#include "widgets/account_hooks.h"

using namespace halvo;

namespace {

QString u(const char* t) { return QString::fromUtf8(t); }
QJsonObject obj(const char* json) { return QJsonDocument::fromJson(QByteArray(json)).object(); }

TEST(MeRecords, SubLineJoinsWhatIsThereAndModeHintsFollowTheMode) {
  EXPECT_EQ(me::MePageState::subLine(u("小满"), u("不可预测的狐狸")), u("小满 · 不可预测的狐狸"));
  EXPECT_EQ(me::MePageState::subLine(u("小满"), QString()), u("小满"));
  EXPECT_EQ(me::MePageState::subLine(QString(), u("不可预测的狐狸")), u("不可预测的狐狸"));
  EXPECT_EQ(me::MePageState::subLine(QString(), QString()), u("不问，也有答案。"));
  const std::pair<const char*, const char*> hints[] = {{"batch", "先攒着，满 5 张再提醒"},
                                                       {"auto", "识别完直接存，不打扰"},
                                                       {"each", "每张都弹确认，改完再存"},
                                                       {"weekly", "每张都弹确认，改完再存"},
                                                       {"", "每张都弹确认，改完再存"}};
  for (const auto& [mode, hint] : hints) EXPECT_EQ(me::MePageState::modeHint(u(mode)), u(hint)) << mode;
}

TEST(MeRecords, RowsOpenTheirPagesByName) {
  QStringList routes;
  for (const auto& t : me::MePageState::quickTiles()) routes << t.route;
  EXPECT_EQ(routes, (QStringList{u("/pages/diary/diary"), u("/pkgFeature/pages/ledger/ledger-home"),
                                 u("/pages/todo/todo"), u("/pages/growth/growth")}));
  QStringList titles;
  for (const auto& g : me::MePageState::groups())
    for (const auto& r : g.rows) titles << r.title;
  EXPECT_EQ(titles, (QStringList{u("截屏记日记"), u("外观"), u("消息中心"), u("个人资料"), u("修改密码"),
                                 u("账号注销"), u("意见反馈"), u("报告问题"), u("联系我们"), u("社群动态"),
                                 u("港湾")}));
}

TEST(ProfileRecords, AvatarIdFallsBackToTheCachedOneThenTheFirst) {
  struct Case {
    const char* reply;
    int cached;
    int expected;
  };
  const Case cases[] = {{R"({"avatar_id":"3"})", 2, 3}, {R"({"avatar_id":4})", 0, 4},
                        {R"({"avatar_id":7})", 2, 2},   {R"({})", 3, 3},
                        {R"({"avatar_id":7})", 0, 1},   {R"({"avatar_id":"x"})", 9, 1},
                        {R"({"avatar_id":null})", 1, 1}};
  for (const Case& c : cases)
    EXPECT_EQ(member::ProfileEditState::avatarIdOf(obj(c.reply), c.cached), c.expected) << c.reply;
}

TEST(ProfileRecords, AnAddressNeedsAnAtAfterItsFirstCharacterAndFiveCharacters) {
  const std::pair<const char*, bool> cases[] = {{"a@b.c", true}, {"@ab.cd", false}, {"abcde", false},
                                                {"a@b.", false}, {"ab@cd", true},   {"", false},
                                                {"x@y@z", true}};
  for (const auto& [address, ok] : cases)
    EXPECT_EQ(member::ProfileEditState::plausibleEmail(u(address)), ok) << address;
}

TEST(MessageRecords, ListKeysFilterAndIds) {
  // "data" as a list; numeric-text ids read as their number; elements that are not maps skipped.
  auto list = message::MessageCenterState::listOf(
      obj(R"({"data":[{"id":"12","title":"a"},"x",{"id":"bad","title":"b"},{"id":3,"title":"c"}]})"));
  ASSERT_EQ(list.size(), 3);
  EXPECT_EQ(list[0].id, 12);
  EXPECT_EQ(list[1].id, 0);
  EXPECT_EQ(list[2].id, 3);
  // The reply's own key first, then data's "notifications", then data's "list".
  EXPECT_EQ(
      message::MessageCenterState::listOf(obj(R"({"notifications":[{"id":1}],"data":{"list":[]}})")).size(),
      1);
  EXPECT_EQ(message::MessageCenterState::listOf(obj(R"({"data":{"list":[{"id":1},{"id":2}]}})")).size(), 2);
  EXPECT_TRUE(message::MessageCenterState::listOf(obj(R"({"data":{"notifications":{"id":1}}})")).isEmpty());

  struct Case {
    const char* json;
    bool shown;
  };
  const Case cases[] = {{R"({"title":"会员续费提醒"})", false},
                        {R"({"type":"drift_reply"})", false},
                        {R"({"content":"你的漂流瓶有回应"})", false},
                        {R"({"title":"商城上新"})", false},
                        {R"({"type":"Drift"})", true},
                        {R"({"type":"tipcase","title":"笺匣写好了"})", true}};
  for (const Case& c : cases)
    EXPECT_EQ(!message::MessageCenterState::filteredOut(AppNotification::fromJson(obj(c.json))), c.shown)
        << c.json;

  EXPECT_EQ(message::MessageCenterState::shortTime(u("2026-01-05 09:30")), u("2026-01-05 09:30"));
  EXPECT_EQ(message::MessageCenterState::shortTime(u("2026-01-05 09:30:15")), u("2026-01-05 09:30"));
  EXPECT_EQ(message::MessageCenterState::shortTime(QString()), QString());
}

TEST(FeedbackRecords, HistoryFallbacksAndKeys) {
  const auto items = member::FeedbackState::historyOf(obj(
      R"({"data":{"records":[{"type":"bug","content":"闪退","status":"处理中","created_at":"2026-01-05 09:30:15"},
                                  {"content":"建议"},{"title":12}]}})"));
  ASSERT_EQ(items.size(), 3);
  EXPECT_EQ(items[0].title, u("bug"));
  EXPECT_EQ(items[0].status, u("处理中"));
  EXPECT_EQ(items[1].title, u("反馈"));
  EXPECT_EQ(items[1].status, u("已提交"));
  EXPECT_EQ(items[2].title, u("12"));
  EXPECT_EQ(member::FeedbackState::historyOf(obj(R"({"feedbacks":[{"title":"a"}]})")).size(), 1);
  EXPECT_TRUE(member::FeedbackState::historyOf(obj(R"({"data":{"feedbacks":"none"}})")).isEmpty());
}

TEST(MembershipRecords, PaidDetectionAndAmounts) {
  const std::pair<const char*, bool> replies[] = {{R"({"data":{"status":"paid"}})", true},
                                                  {R"({"data":{"is_paid":true}})", true},
                                                  {R"({"data":{"paid":true}})", true},
                                                  {R"({"data":{"is_paid":1}})", false},
                                                  {R"({"data":[{"status":"paid"}]})", false},
                                                  {R"({"data":{"status":"pending"}})", false},
                                                  {R"({"status":"paid"})", false}};
  for (const auto& [reply, paid] : replies)
    EXPECT_EQ(member::MembershipState::paidOf(obj(reply)), paid) << reply;

  const std::pair<const char*, bool> amounts[] = {
      {"1", true},   {"199.00", true}, {"0.5", true},    {"0", false},   {"0.00", false},
      {"", false},   {"-5", false},    {"1.234", false}, {"1e3", false}, {"abc", false},
      {"01", false}, {"1.", false},    {" 1", false}};
  for (const auto& [amount, ok] : amounts)
    EXPECT_EQ(member::MembershipState::validAmount(u(amount)), ok) << amount;
  EXPECT_EQ(member::MembershipState::confirmText(u("member"), u("99")),
            u("缴费类型：会员费\n金额：99 元\n\nApp "
              "端暂不支持微信支付，确认后将创建订单，请按页面提示完成转账，工作人员核验后开通会员。"));
}

TEST(InfoRecords, AboutActionsAndLinksThatAreNotWebAddresses) {
  EXPECT_EQ(me::AboutActions::addressOf(u("privacy")), u("https://halvo.space/privacy"));
  EXPECT_EQ(me::AboutActions::addressOf(u("terms")), u("https://halvo.space/terms"));
  EXPECT_EQ(me::AboutActions::addressOf(u("official")), u("https://halvo.space"));
  EXPECT_EQ(me::AboutActions::addressOf(u("delete")), QString());
  EXPECT_EQ(me::AboutActions::addressOf(u("other")), QString());

  int calls = 0;
  me::AccountHooks h;
  h.launch = [&](const QUrl&) {
    ++calls;
    return true;
  };
  const std::pair<const char*, me::LinkResult> links[] = {
      {"https://halvo.space/terms", me::LinkResult::Opened},
      {"http://127.0.0.1:8787/", me::LinkResult::Opened},
      {"file:///etc/passwd", me::LinkResult::Refused},
      {"javascript:alert(1)", me::LinkResult::Refused},
      {"mailto:support@halvo.space", me::LinkResult::Refused},
      {"https://", me::LinkResult::Refused}};
  for (const auto& [address, result] : links) EXPECT_EQ(me::openLink(h, u(address)), result) << address;
  EXPECT_EQ(calls, 2);
}

}  // namespace
