#include "desktop/gates/desktop_consent_page.h"

#include "core/async/signal.h"
#include "core/constants/app_version.h"
#include "design/paper_field.h"
#include "desktop/gates/gate_kit.h"
#include "gate_fixture.h"

#include <QPushButton>
#include <QVBoxLayout>

using halvo::AppUi;
using halvo::Provider;
using halvo::Task;
using halvo::desktop::DesktopConsentPage;
using halvo::desktop::DesktopQuitHandle;
using namespace halvo::test;

namespace {

class ConsentPageTest : public GateFixture {
protected:
  ConsentPageTest() {
    quit = new DesktopQuitHandle(
        [this]() -> Task<> {
          ++quits;
          co_return;
        },
        root.get());
    Provider::on(root.get())->provide<DesktopQuitHandle>(quit);
    page = new DesktopConsentPage(
        [this]() -> Task<> {
          ++agrees;
          co_await halvo::awaitSignal(&latch, &halvo::design::TextController::textChanged);
        },
        root.get());
    auto* l = new QVBoxLayout(root.get());
    l->addWidget(page);
    settleWidgets();
  }
  ~ConsentPageTest() override { halvo::desktop::setUrlLauncher({}); }

  halvo::design::TextController latch;  // the agree action waits for its next change
  DesktopQuitHandle* quit;
  DesktopConsentPage* page;
  int agrees = 0;
  int quits = 0;
};

TEST_F(ConsentPageTest, AgreeRunsOnceAndTheButtonsWaitForIt) {
  click(page->agreeButton());
  click(page->agreeButton());
  click(page->refuseButton());
  EXPECT_EQ(agrees, 1);
  EXPECT_TRUE(page->busy());
  EXPECT_FALSE(page->agreeButton()->isEnabled());
  EXPECT_FALSE(page->refuseButton()->isEnabled());
  EXPECT_TRUE(page->agreeButton()->busy()) << "a spinner takes the text's place";
  EXPECT_EQ(AppUi::confirmDialog(), nullptr);

  latch.setText(QStringLiteral("done"));
  settleWidgets();
  EXPECT_FALSE(page->busy());
  EXPECT_TRUE(page->agreeButton()->isEnabled());
  EXPECT_EQ(page->agreeButton()->text(), QStringLiteral("同意并继续"));
  click(page->agreeButton());
  EXPECT_EQ(agrees, 2) << "usable again once the action has finished";
}

TEST_F(ConsentPageTest, RefusingAsksFirstAndQuitsOnlyWhenConfirmed) {
  struct Case {
    const char* button;  // the confirmation's button pressed, or "" to dismiss with Escape
    int quits;
  };
  for (const Case c : {Case{"cancel", 0}, Case{"", 0}, Case{"ok", 1}}) {
    SCOPED_TRACE(c.button);
    quits = 0;
    click(page->refuseButton());
    settleWidgets();
    QWidget* dialog = AppUi::confirmDialog();
    ASSERT_TRUE(dialog);
    const auto texts = dialog->findChildren<QLabel*>();
    QStringList shown;
    for (auto* l : texts) shown << l->text();
    EXPECT_TRUE(shown.contains(QStringLiteral("确认退出？")));
    EXPECT_TRUE(shown.contains(QStringLiteral("不同意隐私政策将无法使用本软件。")));
    if (*c.button) {
      auto* b = dialog->findChild<QPushButton*>(QLatin1String(c.button));
      ASSERT_TRUE(b);
      if (QLatin1String(c.button) == QLatin1String("ok")) {
        EXPECT_EQ(b->text(), QStringLiteral("退出"));
      }
      click(b);
    } else {
      QTest::keyClick(dialog, Qt::Key_Escape);
    }
    settleWidgets();
    EXPECT_EQ(quits, c.quits);
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(agrees, 0) << "refusing stores nothing";
    EXPECT_FALSE(page->busy());
  }
}

TEST_F(ConsentPageTest, LinksOpenTheSitePagesAndOnlyALauncherErrorIsReported) {
  struct Case {
    bool throws;
    bool opened;
    QString message;
  };
  const Case cases[] = {
      {false, true, QString()},
      {false, false, QString()},  // the browser merely did not open: no message
      {true, false, QStringLiteral("打开失败，请检查网络或浏览器")},
  };
  for (const Case& c : cases) {
    AppUi::dismissTransient();
    settleWidgets();
    QList<QUrl> asked;
    halvo::desktop::setUrlLauncher([&](const QUrl& url) -> bool {
      asked << url;
      if (c.throws) throw std::runtime_error("no launcher");
      return c.opened;
    });
    click(page->privacyLink());
    click(page->termsLink());
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0].toString(), QStringLiteral("https://halvo.space/privacy"));
    EXPECT_EQ(asked[1].toString(), QStringLiteral("https://halvo.space/terms"));
    EXPECT_EQ(shownToastText(), c.message);
  }
}

TEST(ConsentVersion, TheVersionLineReadsTheOneVersion) {
  const QString line = DesktopConsentPage::versionLine();
  EXPECT_TRUE(line.startsWith(QStringLiteral("v") + halvo::appVersionNumber() + QStringLiteral(" · ")))
      << line.toStdString();
  EXPECT_TRUE(line.endsWith(QStringLiteral(" · 桌面版")));
}

}  // namespace
