// The focus timer on a manual clock: the round's length from the route, pause and resume, the
// last second, presets while running, the elapsed share and the time text; the page's subtitle
// and what it shows.
#include "features/feature/timer/timer_state.h"

#include <QApplication>

#include "app/app_routes.h"
#include "app/navigator.h"
#include "core/platform/clock.h"
#include "features/feature/timer/timer_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

using namespace halvo;
using namespace halvo::feature;
using namespace std::chrono_literals;

namespace {

QString u(const char* t) { return QString::fromUtf8(t); }

class TimerStateTest : public ::testing::Test {
protected:
  std::unique_ptr<TimerPageState> timer(int preset) {
    TimerPageState::Hooks hooks;
    hooks.toast = [this](const QString& t) { toasts << t; };
    hooks.doneHaptic = [this] { ++doneHaptics; };
    return std::make_unique<TimerPageState>(preset, hooks, &clock);
  }
  ManualClock clock;
  QStringList toasts;
  int doneHaptics = 0;
};

TEST(TimerText, MinutesAndSecondsWithTwoDigitsAndNoCap) {
  const struct {
    int seconds;
    const char* text;
  } cases[] = {{2700, "45:00"}, {300, "05:00"}, {7, "00:07"}, {0, "00:00"}, {754, "12:34"}, {6000, "100:00"}};
  for (const auto& c : cases) EXPECT_EQ(TimerPageState::timeText(c.seconds), u(c.text)) << c.seconds;
}

TEST_F(TimerStateTest, PresetsFromTheRoute) {
  const struct {
    int preset;
    int total;
  } cases[] = {{0, 1500},
               {-3, 1500},
               {25, 1500},
               {30, 1800},
               {1, 60},
               // A stored focus target is not bounded: a round still lasts a day at most.
               {1440, 86400},
               {1441, 86400},
               {35791395, 86400},
               {std::numeric_limits<int>::max(), 86400}};
  for (const auto& c : cases) {
    auto t = timer(c.preset);
    EXPECT_EQ(t->total, c.total) << c.preset;
    EXPECT_EQ(t->remaining, c.total) << c.preset;
    t->reset(c.preset);
    EXPECT_EQ(t->total, std::clamp(c.preset, 0, 1440) * 60) << c.preset;
  }
  auto thirty = timer(30);
  for (int m : TimerPage::kPresets) EXPECT_FALSE(thirty->presetLit(m));
  EXPECT_TRUE(timer(45)->presetLit(45));
}

TEST_F(TimerStateTest, PauseKeepsTheTimeAndTheLastTickEndsTheRoundOnce) {
  auto t = timer(13);
  EXPECT_EQ(t->elapsedPercent(), 0);
  t->toggle();
  EXPECT_EQ(t->stateWord(), u("专注中"));
  EXPECT_EQ(t->buttonLabel(), u("暂停"));
  clock.advance(26s);
  EXPECT_EQ(t->timeText(), u("12:34"));
  t->toggle();
  EXPECT_FALSE(t->ticking());
  EXPECT_EQ(t->buttonLabel(), u("开始专注"));
  clock.advance(10s);
  EXPECT_EQ(t->timeText(), u("12:34"));
  t->toggle();
  clock.advance(std::chrono::seconds(754 - 390));
  EXPECT_EQ(t->elapsedPercent(), 50);
  clock.advance(std::chrono::seconds(390 - 1));
  EXPECT_EQ(t->timeText(), u("00:01"));
  EXPECT_FALSE(t->finished);
  clock.advance(1s);
  EXPECT_EQ(t->timeText(), u("00:00"));
  EXPECT_EQ(t->stateWord(), u("本轮完成"));
  EXPECT_EQ(t->buttonLabel(), u("再来一轮"));
  EXPECT_EQ(t->roundsToday, 1);
  EXPECT_EQ(t->elapsedPercent(), 100);
  EXPECT_EQ(toasts, QStringList{u("时间到，起来走两步")});
  EXPECT_EQ(doneHaptics, 1);
  EXPECT_EQ(clock.activeTimers(), 0);
  clock.advance(5s);
  EXPECT_EQ(toasts.size(), 1);

  // From finished the button starts a fresh round of the same length.
  t->toggle();
  EXPECT_EQ(t->remaining, 780);
  EXPECT_FALSE(t->finished);
  EXPECT_TRUE(t->running);
  clock.advance(1s);
  EXPECT_EQ(t->remaining, 779);
}

TEST_F(TimerStateTest, APresetWhileRunningStopsWithoutCountingARound) {
  auto t = timer(45);
  t->toggle();
  clock.advance(60s);
  t->reset(25);
  EXPECT_FALSE(t->running);
  EXPECT_FALSE(t->ticking());
  EXPECT_EQ(t->timeText(), u("25:00"));
  EXPECT_EQ(t->stateWord(), u("待开始"));
  EXPECT_EQ(t->roundsToday, 0);
  EXPECT_EQ(clock.activeTimers(), 0);
  // One ticker at most: a second start does not double the pace.
  t->toggle();
  t->startTick();
  clock.advance(3s);
  EXPECT_EQ(t->remaining, 1497);
}

TEST_F(TimerStateTest, ElapsedPercentRoundsHalvesUp) {
  auto t = timer(1);
  const struct {
    int remaining;
    int percent;
  } cases[] = {{60, 0}, {59, 2}, {57, 5}, {30, 50}, {1, 98}, {0, 100}};
  for (const auto& c : cases) {
    t->remaining = c.remaining;
    EXPECT_EQ(t->elapsedPercent(), c.percent) << c.remaining;
  }
  t->total = 8;
  t->remaining = 7;  // 12.5 %
  EXPECT_EQ(t->elapsedPercent(), 13);
}

TEST(TimerPageView, TheRouteBuildsThePageWithItsSubtitleAndClosingStopsTheTicker) {
  ManualClock clock;
  auto page = std::make_unique<TimerPage>(u("t1"), u("写周报"), 5, &clock);
  EXPECT_EQ(page->subtitle(), u("正在为「写周报」计时"));
  EXPECT_EQ(page->state()->total, 300);
  page->state()->toggle();
  EXPECT_EQ(clock.activeTimers(), 1);
  page.reset();
  EXPECT_EQ(clock.activeTimers(), 0);
  EXPECT_EQ(TimerPage(QString(), QString(), 25, &clock).subtitle(), u("一次只做一件事，做完就起身走走"));

  RouteSettings settings;
  settings.name = QStringLiteral("/pkgFeature/pages/timer/timer");
  settings.arguments = QJsonObject{{"todo_id", 7}, {"todo_title", u("读书")}, {"preset", 45}};
  std::unique_ptr<QWidget> routed = std::move(onGenerateRoute(settings).page);
  auto* timerPage = qobject_cast<TimerPage*>(routed.get());
  ASSERT_TRUE(timerPage);
  EXPECT_EQ(timerPage->todoId(), u("7"));
  EXPECT_EQ(timerPage->state()->total, 2700);
}

}  // namespace
