// The account page states against the stand-in started as its own process, signed in as the
// demo account: the profile changed (nickname, avatar, then the e-mail with the mailed code),
// feedback on both channels found in the history, a report, a membership order that stays open
// until the staff open the membership, and the welcome notices read in the message centre.
#include "standin_session.h"

#include "core/network/api.h"
#include "core/network/api_client.h"
#include "core/platform/clock.h"
#include "core/storage/credential_store.h"
#include "core/storage/storage_service.h"
#include "features/member/feedback_state.h"
#include "features/member/membership_state.h"
#include "features/member/profile_edit_state.h"
#include "features/message/message_center_state.h"
#include "module/core/api_fixture.h"
#include "services/auth_service.h"
#include "widgets/account_hooks.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace halvo;
using namespace halvo::test;

namespace {

QString u(const char* text) { return QString::fromUtf8(text); }

class StandinAccountPagesTest : public StandinSession {
protected:
  me::AccountHooks hooks() {
    me::AccountHooks h;
    h.api = [this] { return &api; };
    h.moruId = [this] { return auth.moruId(); };
    h.toast = [this](const QString& t) { pageToasts << t; };
    h.success = [this](const QString& t) { pageToasts << t; };
    h.confirm = [](QString, QString, QString) -> Task<bool> { co_return true; };
    h.close = [this] { ++closes; };
    h.auth = [this] { return &auth; };
    return h;
  }

  QStringList pageToasts;
  int closes = 0;
};

TEST_F(StandinAccountPagesTest, ChangeNicknameAvatarAndEmail) {
  member::ProfileEditState page(hooks(), &clock);
  waitFor(page.load());
  ASSERT_FALSE(page.loadFailed) << toasts.join(u(",")).toStdString();
  page.nicknameInput.setText(u("换了个名字"));
  page.chooseAvatar(page.avatarId == 3 ? 2 : 3);
  const int avatar = page.avatarId;
  waitFor(page.save());
  ASSERT_EQ(closes, 1) << pageToasts.join(u(",")).toStdString();

  member::ProfileEditState again(hooks(), &clock);
  waitFor(again.load());
  EXPECT_EQ(again.nicknameInput.text(), u("换了个名字"));
  EXPECT_EQ(again.avatarId, avatar);

  again.toggleEmail();
  again.newEmailInput.setText(u("new-home@example.com"));
  waitFor(again.sendEmailCode());
  const QString code = standin.mailedCode(u("new-home@example.com"), u("change_email"));
  ASSERT_EQ(code.size(), 6) << pageToasts.join(u(",")).toStdString();
  again.emailCodeInput.setText(u("000000") == code ? u("111111") : u("000000"));
  waitFor(again.submitEmail());
  EXPECT_EQ(pageToasts.last(), u("验证码不对或已过期，请重新获取"));
  again.emailCodeInput.setText(code);
  waitFor(again.submitEmail());
  EXPECT_EQ(again.boundEmail, u("new-home@example.com"));
  EXPECT_EQ(auth.user()->email, u("new-home@example.com"));
  // The address now signs in.
  waitFor(auth.logout());
  waitFor(auth.login(u("new-home@example.com"), standin.demoPassword()));
  EXPECT_FALSE(auth.moruId().isEmpty());
}

TEST_F(StandinAccountPagesTest, FeedbackOnBothChannelsShowsInTheHistoryAndAReportIsFiled) {
  member::FeedbackState feedback(hooks());
  feedback.contentInput.setText(u("手记的标签能不能再多一些"));
  waitFor(feedback.submit());
  feedback.choose(u("co"));
  feedback.contentInput.setText(u("想和你们一起做社群活动"));
  feedback.contactInput.setText(u("wx: halvo"));
  waitFor(feedback.submit());
  EXPECT_EQ(pageToasts, QStringList(2, u("已收到，我们会尽快看")));
  member::FeedbackState reopened(hooks());
  waitFor(reopened.loadHistory());
  ASSERT_EQ(reopened.history.size(), 2);
  EXPECT_EQ(reopened.history[0].title, u("共建反馈"));
  EXPECT_EQ(reopened.history[1].content, u("手记的标签能不能再多一些"));
  EXPECT_EQ(reopened.history[1].status, u("已提交"));

  member::ReportState report(hooks());
  report.choose(u("内容侵权"));
  report.descriptionInput.setText(u("有人把我的手记原文搬到了别处发布"));
  waitFor(report.submit());
  EXPECT_EQ(pageToasts.last(), u("已提交，我们会在 15 个工作日内处理"));
}

TEST_F(StandinAccountPagesTest, AMembershipOrderWaitsForTheStaff) {
  member::MembershipState page(hooks());
  waitFor(page.load());
  EXPECT_FALSE(page.paid);
  page.amountInput.setText(u("199.00"));
  waitFor(page.pay());
  EXPECT_TRUE(pageToasts.contains(u("订单已提交，请等待工作人员核验开通")))
      << pageToasts.join(u(",")).toStdString();
  spinFor(200);
  EXPECT_FALSE(page.paid);
  // The staff open the membership.
  QJsonObject body{{QStringLiteral("moru_id"), auth.moruId()}, {QStringLiteral("paid"), true}};
  waitFor(client.post(QStringLiteral("/_standin/membership/set"), body));
  waitFor(page.load());
  EXPECT_TRUE(page.paid);
}

TEST_F(StandinAccountPagesTest, WelcomeNoticesAreReadAndDeleted) {
  message::MessageCenterState page(hooks());
  waitFor(page.load());
  ASSERT_FALSE(page.items.isEmpty());
  EXPECT_GT(page.unread, 0);
  waitFor(page.markAll());
  EXPECT_EQ(page.unread, 0);
  const qsizetype before = page.items.size();
  waitFor(page.remove(page.items.first()));
  message::MessageCenterState reopened(hooks());
  waitFor(reopened.load());
  EXPECT_EQ(reopened.items.size(), before - 1);
  EXPECT_EQ(reopened.unread, 0);
}

}  // namespace
