// The account pages driven in offscreen Qt: the me page's rows and overlay, the about page's
// rows, the profile editor's nickname limit and code control, the message centre's header.
#include "module/features/me/account_fixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "core/provider.h"
#include "design/glow_button.h"
#include "design/page_title.h"
#include "design/paper_scaffold.h"
#include "design/paper_text.h"
#include "features/me/info_pages.h"
#include "features/me/me_page.h"
#include "features/member/member_pages.h"
#include "features/member/profile_edit_page.h"
#include "features/message/message_center_page.h"
#include "widgets/account_views.h"

using namespace halvo;
using namespace halvo::test;

namespace {

QString u(const char* t) { return QString::fromUtf8(t); }

void tap(QWidget* w) {
  ASSERT_TRUE(w);
  QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

// Lets the page settle: posted work runs and rebuilt-away views are gone.
void flush() {
  QApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QApplication::processEvents();
}

template <class W>
W* named(QWidget* root, const QString& name) {
  return root->findChild<W*>(name);
}

class AccountViewsTest : public AccountFixture {
protected:
  template <class Page>
  Page* show(Page* page) {
    page->resize(420, 900);
    page->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(page));
    page->refresh();
    flush();
    pages_.emplace_back(page);
    return page;
  }
  std::vector<std::unique_ptr<QWidget>> pages_;
};

TEST_F(AccountViewsTest, MePageRowsTilesAndCardOpenTheirPages) {
  auto* page = show(new me::MePage(hooks()));
  settle();
  tap(named<QWidget>(page, u("identityCard")));
  // A page built again (its state changed under load) lets its former widgets go a turn later.
  ASSERT_TRUE(QTest::qWaitFor([&] { return page->findChildren<QWidget*>(u("quickTile")).size() == 4; }, 5000))
      << page->findChildren<QWidget*>(u("quickTile")).size() << " tiles";
  const auto tiles = page->findChildren<QWidget*>(u("quickTile"));
  tap(tiles[1]);
  QList<me::NavRow*> rows;
  for (auto* r : page->findChildren<me::NavRow*>(u("navRow"))) rows << r;
  ASSERT_EQ(rows.size(), 11);
  for (auto* r : rows)
    if (r->title() == u("联系我们")) tap(r);
  tap(named<QWidget>(page, u("allFeatures")));
  EXPECT_EQ(routesOpened(),
            (QStringList{u("/pkgMember/pages/m4/m4"), u("/pkgFeature/pages/ledger/ledger-home"),
                         u("/pkgMember/pages/m5/m5"), u("/pages/all-features/all-features")}));
  // The contact row carries the support mailbox at its end.
  bool mailboxShown = false;
  for (auto* t : page->findChildren<design::PaperText*>(u("rowTrailing")))
    mailboxShown = mailboxShown || t->text() == u("support@halvo.space");
  EXPECT_TRUE(mailboxShown);
}

TEST_F(AccountViewsTest, MePageHelpOverlayOpensChoosesAndCloses) {
  auto* page = show(new me::MePage(hooks()));
  settle();
  tap(named<QWidget>(page, u("ballHelp")));
  ASSERT_TRUE(page->state()->helpOpen);
  flush();
  tap(named<QWidget>(page, u("mode_batch")));
  flush();
  EXPECT_EQ(named<design::PaperText>(page, u("modeHint"))->text(), u("先攒着，满 5 张再提醒"));
  EXPECT_EQ(storage.getString(u("screen_diary_mode")), u("batch"));
  tap(named<QWidget>(page, u("helpOk")));
  EXPECT_FALSE(page->state()->helpOpen);
  flush();
  EXPECT_FALSE(named<QWidget>(page, u("ballHelpOverlay")) &&
               named<QWidget>(page, u("ballHelpOverlay"))->isVisible());
  // The switch only says that the ball is not available here.
  tap(named<QWidget>(page, u("ballSwitch")));
  EXPECT_EQ(pageToasts, QStringList{u("当前平台还不支持闪控球")});
}

TEST_F(AccountViewsTest, AboutRowsReactExceptTheMailbox) {
  auto* page = show(new me::AboutPage(hooks()));
  tap(named<QWidget>(page, u("aboutRow")));  // the mailbox row
  EXPECT_TRUE(launched.isEmpty());
  tap(named<QWidget>(page, u("aboutRow_terms")));
  tap(named<QWidget>(page, u("aboutRow_delete")));
  tap(named<QWidget>(page, u("filingCard")));
  EXPECT_EQ(launched, (QStringList{u("https://halvo.space/terms"), u("https://beian.miit.gov.cn/")}));
  EXPECT_EQ(routesOpened(), QStringList{u("/pages/account-delete/account-delete")});
}

TEST_F(AccountViewsTest, ProfileNicknameStopsAtTwentyFourAndSaveFollowsTheLoad) {
  answer("/get_user_info", R"({"code":1,"message":"x"})");
  auto* page = show(new member::ProfileEditPage(hooks(), &clock));
  spinUntil([&] { return !page->state()->loading; });
  flush();
  auto* save = named<design::GlowButton>(page, u("save"));
  ASSERT_TRUE(save);
  EXPECT_FALSE(save->buttonEnabled());
  ASSERT_TRUE(named<QWidget>(page, u("retryLoad")));
  answer("/get_user_info", R"({"code":0,"data":{"nickname":"沐"}})");
  tap(named<QWidget>(page, u("retryLoad")));
  spinUntil([&] { return !page->state()->loadFailed && !page->state()->loading; });
  flush();
  EXPECT_TRUE(named<design::GlowButton>(page, u("save"))->buttonEnabled());
  auto* field = named<design::PaperField>(page, u("昵称"));
  ASSERT_TRUE(field && field->lineEdit());
  field->lineEdit()->setFocus();
  QTest::keyClicks(field->lineEdit(), QString(30, QLatin1Char('a')));
  EXPECT_EQ(page->state()->nicknameInput.text().size(), 24);
}

TEST_F(AccountViewsTest, AProfileReplyAfterThePageWentTouchesNeitherThePageNorTheNextUser) {
  // The page finds the session through its provider, as the route builds it; the reply to a save
  // or an e-mail change comes after the shell was torn down at sign-out and another user signed in.
  struct Case {
    const char* path;
    std::function<Task<>(member::ProfileEditState&)> act;
  };
  const Case cases[] = {
      {"/update_user_info", [](member::ProfileEditState& s) { return s.save(); }},
      {"/update_email", [](member::ProfileEditState& s) { return s.submitEmail(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    waitFor(storage.setString(QStringLiteral("moru_id"), QStringLiteral("10001")));
    waitFor(auth.bootstrap());
    ReplyGate gate;
    auto hold = gate.waiter();
    const std::string heldPath = c.path;
    server.setHandler([hold, heldPath](const RecordedRequest& r) {
      if (r.path == heldPath) hold();
      if (r.path == "/get_user_info")
        return CannedResponse{200, R"({"code":0,"data":{"nickname":"甲","email":"a@halvo.local"}})"};
      return CannedResponse{200, R"({"code":0,"data":{}})"};
    });
    auto shell = std::make_unique<QWidget>();
    Provider::on(shell.get())->provide<AuthService>(&auth);
    auto* page = new member::ProfileEditPage(shell.get());
    member::ProfileEditState* state = page->state();
    waitFor(state->load());
    ASSERT_TRUE(state->canSave());
    state->nicknameInput.setText(u("甲的新名字"));
    state->newEmailInput.setText(u("new@halvo.local"));
    state->emailCodeInput.setText(u("123456"));
    Task<> pending = c.act(*state);
    ASSERT_TRUE(spinUntil([&] { return started(heldPath) == 1; }));
    spinFor(50);  // on the wire, held by the server

    shell.reset();  // the shell goes with its pages
    signOut();
    waitFor(storage.setString(QStringLiteral("moru_id"), QStringLiteral("20002")));
    waitFor(auth.bootstrap());
    gate.release();
    waitFor(pending);
    settle();
    ASSERT_EQ(auth.moruId(), u("20002"));
    const QJsonObject profile = auth.user() ? auth.user()->toJson() : QJsonObject();
    EXPECT_FALSE(QJsonDocument(profile).toJson().contains("甲的新名字"));
    EXPECT_FALSE(QJsonDocument(profile).toJson().contains("new@halvo.local"));
    signOut();
    server.clearRequests();
  }
}

TEST_F(AccountViewsTest, MessageCentreHeaderFollowsTheUnreadCount) {
  answer("/get_notifications", R"({"code":0,"data":[{"id":1,"title":"a","is_read":false}]})");
  auto* page = show(new message::MessageCenterPage(hooks()));
  spinUntil([&] { return !page->state()->loading; });
  settle();
  flush();
  auto* header = page->scaffold()->header();
  ASSERT_TRUE(header);
  EXPECT_TRUE(header->findChild<design::ActionPill*>());
  waitFor(page->state()->markAll());
  flush();
  EXPECT_FALSE(page->scaffold()->header()->findChild<design::ActionPill*>());
  EXPECT_EQ(page->state()->subtitle(), u("通知都看过了"));
}

}  // namespace
