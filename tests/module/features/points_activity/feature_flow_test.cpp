// The points mall, the activity sign-up and the harbour against the real stand-in service (in
// this process, on loopback): a double click on a product's button and on "兑换" in the
// confirmation spends the points once; a double click on "立即报名" signs up once; a harbour
// message reaches the service as composed.
#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <thread>

#include "app/app_ui.h"
#include "app/navigator.h"
#include "core/provider.h"
#include "design/dq.h"
#include "design/glow_button.h"
#include "design/paper_field.h"
#include "design/paper_text.h"
#include "design/readable_ink.h"
#include "features/feature/activity/system_activity_page.h"
#include "features/feature/harbour/letter_form_pages.h"
#include "features/feature/mall/mall_page.h"
#include "features/feature/points/points_state.h"
#include "module/core/api_fixture.h"
#include "standin_service.h"
#include "support/app_ui_support.h"
#include "support/shell_world.h"

using namespace halvo;
using namespace halvo::feature;
using halvo::test::spinUntil;

namespace {

QString u(const char* t) { return QString::fromUtf8(t); }

class StandinThread {
public:
  explicit StandinThread(const QString& folder) : service_(makeOptions(folder), [](const QString&) {}) {
    service_.bind();
    thread_ = std::thread([this] { service_.run(); });
  }
  ~StandinThread() {
    service_.stop();
    thread_.join();
  }
  standin::StandinService& service() { return service_; }

private:
  static standin::StandinOptions makeOptions(const QString& folder) {
    standin::StandinOptions o;
    o.port = 0;
    o.dataFile = folder + QStringLiteral("/standin.sqlite");
    o.logFile = folder + QStringLiteral("/requests.jsonl");
    return o;
  }
  standin::StandinService service_;
  std::thread thread_;
};

void doubleClick(QWidget* w) {
  QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
  QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

class FeatureFlowTest : public ::testing::Test {
protected:
  FeatureFlowTest() : standin(dir.path()) {
    world.client.setBaseUrl(QUrl(standin.service().baseUrl()));
    moruId = QString::number(standin.service().demoMoruId());
    world.storage.setString(QStringLiteral("moru_id"), moruId);
    root.resize(480, 900);
    new design::DQ(design::DPalette(false, QColor(0x7A, 0x99, 0x88)), &root);
    Provider::on(&root)->provide<AuthService>(&world.auth);
    AppUi::attach(&root);
    world.client.onShowLoading = [](const QString& text) { AppUi::showLoading(text); };
    world.client.onHideLoading = [] { AppUi::hideLoading(); };
    nav = new Navigator(&root);
    nav->setAnimated(false);
    auto* l = new QVBoxLayout(&root);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(nav);
    root.show();
  }
  ~FeatureFlowTest() override {
    AppUi::attach(nullptr);
    test::settleWidgets();
  }
  QJsonObject call(const char* path, QJsonObject body) {
    body.insert(QStringLiteral("moru_id"), moruId);
    return halvo::waitFor(world.client.post(QString::fromLatin1(path), body));
  }

  QTemporaryDir dir;
  StandinThread standin;
  test::ShellWorld world;
  QString moruId;
  QWidget root;
  Navigator* nav;
};

TEST_F(FeatureFlowTest, ADoubleClickedExchangeSpendsThePointsOnce) {
  call("/_standin/points/grant", QJsonObject{{QStringLiteral("points"), 60}});
  auto* page = new MallPage;
  nav->push(page);
  ASSERT_TRUE(spinUntil([&] { return !page->state()->loading && page->state()->balance == 60; }, 15000));
  test::settleWidgets();
  EXPECT_EQ(page->balanceText(), u("我的积分：60"));
  // The second product, "木质书签", costs 50.
  const auto buttons = page->exchangeButtons();
  ASSERT_GE(buttons.size(), 2);
  doubleClick(buttons[1]);
  ASSERT_TRUE(spinUntil([] { return AppUi::confirmDialog() != nullptr; }, 5000));
  auto* ok = AppUi::confirmDialog()->findChild<QPushButton*>(QStringLiteral("ok"));
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->text(), u("兑换"));
  doubleClick(ok);
  for (tipcase::Tappable* b : page->exchangeButtons())
    QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
  ASSERT_TRUE(spinUntil([&] { return !page->state()->exchanging && page->state()->balance == 10; }, 15000));

  const QList<PointRecord> records = pointRecordsOf(call("/get_point_records", {}));
  int exchanges = 0;
  for (const PointRecord& r : records) exchanges += r.amountText == u("-50") ? 1 : 0;
  EXPECT_EQ(exchanges, 1);
  EXPECT_EQ(balanceTextOf(call("/get_points", {})), u("10"));

  // Not enough left for a second one: nothing is sent.
  QTest::mouseClick(page->exchangeButtons()[1], Qt::LeftButton, {},
                    page->exchangeButtons()[1]->rect().center());
  EXPECT_EQ(test::shownToastText(), u("积分不足，再攒攒吧"));
  EXPECT_FALSE(AppUi::confirmDialog());
}

TEST_F(FeatureFlowTest, SignUpOnceAndTheServiceRemembersIt) {
  auto* page = new SystemActivityPage;
  nav->push(page);
  ASSERT_TRUE(spinUntil([&] { return !page->state()->loading; }, 15000));
  test::settleWidgets();
  EXPECT_EQ(page->state()->title, u("春日手记挑战"));
  EXPECT_FALSE(page->state()->applied);
  page->state()->nameInput->setText(u("小禾"));
  ASSERT_TRUE(page->applyButton());
  doubleClick(page->applyButton());
  ASSERT_TRUE(spinUntil([&] { return page->state()->applied && !page->state()->busy; }, 15000));
  test::settleWidgets();
  EXPECT_TRUE(page->findChild<QWidget*>(QStringLiteral("appliedCard")));
  // The head's 已报名 in the activity's slate, moved as far as it must go to read.
  auto* mark = page->findChild<design::PaperText*>(QStringLiteral("appliedMark"));
  ASSERT_TRUE(mark);
  EXPECT_EQ(mark->currentColour(), design::toneText(design::DQ::read(mark), kActivitySlate));

  auto* again = new SystemActivityPage;
  nav->push(again);
  ASSERT_TRUE(spinUntil([&] { return !again->state()->loading; }, 15000));
  EXPECT_TRUE(again->state()->applied) << "the next opening reads the sign-up from the service";
}

TEST_F(FeatureFlowTest, HarbourMessageIsDeliveredAndTheTextCleared) {
  auto* page = new HarborPage;
  nav->push(page);
  test::settleWidgets();
  page->state()->select(u("功能建议"));
  page->state()->textInput->setText(u("希望积分商城多一些文具"));
  QTest::mouseClick(page->submitButton(), Qt::LeftButton, {}, page->submitButton()->rect().center());
  ASSERT_TRUE(
      spinUntil([&] { return page->state()->textInput->text().isEmpty() && !page->state()->busy; }, 15000));
  EXPECT_EQ(test::shownToastText(), u("已送达平台，我们会尽快看"));
}

}  // namespace
