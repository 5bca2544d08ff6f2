// The review flow against the real stand-in service (in this process, on loopback): the full
// window opens the growth module, its header pill opens the review page inside the module, the
// page shows the current review, and "再写一封回顾" has the service write the next one, which the
// page then shows in place with the longer history.
#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "app/app_ui.h"
#include "app/navigator.h"
#include "core/provider.h"
#include "design/glow_button.h"
#include "design/page_title.h"
#include "features/reflection/growth_page.h"
#include "features/reflection/review_page.h"
#include "module/core/api_fixture.h"
#include "support/shell_world.h"
#include "support/standin_thread.h"

using namespace halvo;
using halvo::test::StandinThread;
using namespace halvo::reflection;
using halvo::test::outcomeOf;
using halvo::test::spinUntil;

namespace {

QString u(const char* t) { return QString::fromUtf8(t); }

TEST(ReviewFlowTest, FromTheFullShellToANewReviewAgainstTheStandIn) {
  QTemporaryDir dir;
  StandinThread standin(dir.path());
  test::ShellWorld world;
  world.client.setBaseUrl(QUrl(standin.service().baseUrl()));
  const QString user = QString::number(standin.service().demoMoruId());
  world.storage.setString(QStringLiteral("moru_id"), user);
  // Two entries of the user's own: the review's writing counts are counted from the diary.
  for (const char* text : {"Walked by the river after lunch", "Read two chapters on the train home"})
    ASSERT_FALSE(outcomeOf(world.api.submitDiaryV2(user, u(text), u("平静"), QString(), QString(), false)).error);

  QWidget root;
  root.resize(1280, 840);
  Provider::on(&root)->provide<AuthService>(&world.auth);
  AppUi::attach(&root);
  auto* shell = new desktop::DesktopFullShell(world.services(), &root, &world.clock);
  shell->resize(root.size());
  root.show();
  shell->openModuleById(QStringLiteral("growth"));
  Navigator* nav = shell->navKeyFor(shell->state().selected());
  ASSERT_TRUE(nav);

  GrowthPage* growth = nullptr;
  ASSERT_TRUE(spinUntil(
      [&] {
        growth = qobject_cast<GrowthPage*>(nav->currentPage());
        return growth && !growth->state()->loading && !growth->state()->keywords.isEmpty();
      },
      15000));
  EXPECT_EQ(growth->state()->stageName, u("显影期"));
  EXPECT_EQ(growth->state()->points, 120);
  EXPECT_EQ(growth->state()->keywords.mid(0, 3), (QStringList{u("早起"), u("读书"), u("跑步")}));

  // The header pill "周期回顾" opens the review inside the module.
  design::ActionPill* pill = growth->scaffold()->header()->actionPill();
  ASSERT_TRUE(pill);
  QTest::mouseClick(pill, Qt::LeftButton, {}, pill->rect().center());
  ReviewPage* review = nullptr;
  ASSERT_TRUE(spinUntil(
      [&] {
        review = qobject_cast<ReviewPage*>(nav->currentPage());
        return review && review->state()->reportLoaded && !review->state()->history.isEmpty();
      },
      15000));
  EXPECT_EQ(review->state()->report.period, u("本月 · 第 1 封"));
  EXPECT_EQ(review->state()->history.size(), 1);
  ASSERT_EQ(review->state()->stats.size(), 4);
  EXPECT_EQ(review->state()->stats[0], (QPair<QString, QString>{u("累计手记"), u("2")}));
  EXPECT_EQ(review->state()->stats[1], (QPair<QString, QString>{u("记录天数"), u("1")}));

  ASSERT_TRUE(
      spinUntil([&] { return review->findChild<design::GlowButton*>(QStringLiteral("generate")); }, 5000));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  auto* button = review->findChild<design::GlowButton*>(QStringLiteral("generate"));
  ASSERT_TRUE(button);
  QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
  ASSERT_TRUE(
      spinUntil([&] { return review->state()->history.size() == 2 && !review->state()->generating; }, 15000));
  EXPECT_EQ(review->state()->report.period, u("本月 · 第 2 封"));
  EXPECT_EQ(review->state()->report.diaryCount, 14);
  EXPECT_TRUE(review->findChild<QWidget*>(QStringLiteral("reportCard")));
  AppUi::attach(nullptr);
}

}  // namespace
