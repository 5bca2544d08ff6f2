// A reply that comes late does not take the page or the keyboard from where the user went
// meanwhile: the letters home asked (妙计来) and the service says a poll later that it has
// clarifying questions. A user still on the home is taken to them; one who has opened the quick
// switcher and typed a module's name keeps the switcher (Enter opens that module), and the
// questions wait on a card of the home, which opens them.
#include "shell_fixture.h"

#include "design/paper_field.h"
#include "desktop/widgets/letters_home/jianxia_home_page.h"
#include "desktop/widgets/letters_home/jianxia_home_state.h"
#include "features/tipcase/tipcase_page.h"
#include "support/loopback_http_server.h"

#include <QTest>

using namespace halvo;
using namespace halvo::test;

namespace {

class LateReplyTest : public ShellFixture {
protected:
  LateReplyTest() { Clock::replaceSystem(&clock); }
  ~LateReplyTest() override { Clock::replaceSystem(nullptr); }
};

TEST_F(LateReplyTest, ALateReplyTakesNeitherThePageNorTheKeyboard) {
  const QString question = QStringLiteral("Should I take the job closer to home");
  LoopbackHttpServer server;
  server.setHandler([question](const RecordedRequest& r) -> CannedResponse {
    if (r.path == "/life_system/tipcase/ask") return {200, R"({"code":0,"data":{"request_id":"r1"}})"};
    if (r.path == "/life_system/tipcase/ask_status")
      return {200, R"({"code":0,"data":{"pending":{"request_id":"r1","question":")" + question.toStdString() +
                       R"(","status":"asking"}}})"};
    return {200, R"({"code":0,"data":{}})"};
  });
  client.setBaseUrl(QUrl(QString::fromStdString(server.baseUrl())));
  storage.setString(QStringLiteral("moru_id"), QStringLiteral("10001"));
  Provider::on(root.get())->provide<AuthService>(&auth);
  const auto requestsTo = [&](const std::string& path) {
    int n = 0;
    for (const auto& r : server.requests()) n += r.path == path ? 1 : 0;
    return n;
  };

  for (const bool away : {false, true}) {
    SCOPED_TRACE(away ? "in the quick switcher" : "still on the home");
    server.clearRequests();
    bus.forgetFieldDrafts();
    makeShell();
    QPointer<desktop::JianxiaHomePage> home =
        qobject_cast<desktop::JianxiaHomePage*>(shell->hostAt(0)->rootPage());
    ASSERT_TRUE(home);
    Navigator* homeNav = Navigator::of(home);
    ASSERT_TRUE(homeNav);
    ASSERT_TRUE(spinUntil([&] { return client.requestsInFlight() == 0; }, 10000));
    home->state()->setMode(0);
    settle();
    design::PaperField* field = nullptr;
    for (auto* f : home->findChildren<design::PaperField*>())
      if (f->isVisible()) field = f;
    ASSERT_TRUE(field);
    field->editor()->setFocus(Qt::OtherFocusReason);
    QTest::keyClicks(field->editor(), question);
    home->state()->ask();  // what 妙计来 runs
    ASSERT_TRUE(spinUntil(
        [&] { return requestsTo("/life_system/tipcase/ask") == 1 && client.requestsInFlight() == 0; },
        10000));
    ASSERT_TRUE(home->state()->asking);

    desktop::QuickSwitcher* switcher = nullptr;
    if (away) {
      // Meanwhile: Ctrl+K and the name of another module.
      shell->setFocus(Qt::OtherFocusReason);
      key(Qt::Key_K);
      ASSERT_TRUE(openDialog());
      switcher = openDialog()->findChild<desktop::QuickSwitcher*>();
      ASSERT_TRUE(switcher);
      ASSERT_TRUE(spinUntil([&] { return switcher->queryField()->hasFocus(); }));
      QTest::keyClicks(switcher->queryField(), QStringLiteral("diary"));
    }
    // The next status poll says the service has questions first.
    clock.advance(desktop::JianxiaHomeState::kStatusPollEvery);
    ASSERT_TRUE(spinUntil([&] { return requestsTo("/life_system/tipcase/ask_status") == 1; }, 10000));
    ASSERT_TRUE(spinUntil([&] { return !home->state()->asking; }, 10000));
    settle();

    if (!away) {
      ASSERT_TRUE(spinUntil([&] { return homeNav->depth() == 2; }, 5000)) << "the questions were not opened";
      EXPECT_TRUE(qobject_cast<tipcase::TipcasePage*>(homeNav->currentPage()));
    } else {
      EXPECT_EQ(homeNav->depth(), 1) << "the reply opened a page over what the user was doing";
      EXPECT_TRUE(switcher->queryField()->hasFocus()) << "the reply took the keyboard";
      EXPECT_EQ(switcher->queryField()->text(), QStringLiteral("diary"));
      QWidget* card = home->optionalCard("note");
      ASSERT_TRUE(card);
      EXPECT_EQ(card->objectName(), QStringLiteral("lateReplyCard"));
      // The switcher still works: Enter opens the module typed.
      QTest::keyClick(switcher->queryField(), Qt::Key_Return);
      settle();
      ASSERT_TRUE(spinUntil([&] { return !openDialog(); }, 5000));
      EXPECT_EQ(shell->hostAt(shell->state().selected())->objectName(), QStringLiteral("host_diary"));
      // Back on the home, the card opens the questions.
      shell->openModuleById(QStringLiteral("home"));
      settle();
      ASSERT_TRUE(home);
      card = home->optionalCard("note");
      ASSERT_TRUE(card);
      click(card);
      ASSERT_TRUE(spinUntil([&] { return homeNav->depth() == 2; }, 5000)) << "the card opened nothing";
      EXPECT_TRUE(qobject_cast<tipcase::TipcasePage*>(homeNav->currentPage()));
    }
    delete shell;
    shell = nullptr;
    settle();
  }
}

}  // namespace
