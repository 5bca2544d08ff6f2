#include "features/feature/timer/timer_state.h"

#include <algorithm>
#include <cmath>

#include "core/platform/clock.h"
#include "core/utf8.h"

namespace halvo::feature {

namespace {

// The preset comes from a stored to-do's focus target, which nothing bounds.
int secondsOf(int minutes) { return std::min(minutes, TimerPageState::kMaxMinutes) * 60; }

}  // namespace

TimerPageState::TimerPageState(int preset, Hooks hooks, Clock* clock, QObject* parent)
    : QObject(parent), hooks_(std::move(hooks)), clock_(clock ? clock : Clock::system()) {
  total = remaining = secondsOf(preset < 1 ? kDefaultMinutes : preset);
}

TimerPageState::~TimerPageState() = default;

void TimerPageState::toggle() {
  if (hooks_.tapHaptic) hooks_.tapHaptic();
  if (running) {
    running = false;
    ticker_.reset();
  } else {
    if (remaining == 0) {
      remaining = total;
      finished = false;
    }
    running = true;
    startTick();
  }
  emit changed();
}

void TimerPageState::startTick() {
  if (ticker_) return;
  ticker_ = clock_->startPeriodic(std::chrono::milliseconds(kTickMs), [this] { tick(); });
}

void TimerPageState::tick() {
  if (remaining > 1) {
    --remaining;
    emit changed();
    return;
  }
  remaining = 0;
  running = false;
  finished = true;
  ++roundsToday;
  ticker_.reset();
  if (hooks_.doneHaptic) hooks_.doneHaptic();
  if (hooks_.toast) hooks_.toast(u("时间到，起来走两步"));
  emit changed();
}

void TimerPageState::reset(int minutes) {
  if (hooks_.tapHaptic) hooks_.tapHaptic();
  ticker_.reset();
  running = false;
  finished = false;
  total = remaining = secondsOf(std::max(minutes, 0));
  emit changed();
}

void TimerPageState::stop() {
  ticker_.reset();
  running = false;
}

int TimerPageState::elapsedPercent() const {
  if (total <= 0) return 0;
  const double pct = std::round(double(total - remaining) * 100.0 / total);
  return std::clamp(int(pct), 0, 100);
}

QString TimerPageState::timeText() const { return timeText(remaining); }

QString TimerPageState::timeText(int seconds) {
  const int s = std::max(seconds, 0);
  return QStringLiteral("%1:%2").arg(s / 60, 2, 10, QLatin1Char('0')).arg(s % 60, 2, 10, QLatin1Char('0'));
}

QString TimerPageState::stateWord() const {
  if (finished) return u("本轮完成");
  if (running) return u("专注中");
  return u("待开始");
}

QString TimerPageState::stateLine() const {
  if (finished) return u("本轮完成，休息一下");
  if (running) return u("专注中…");
  return u("准备好就开始");
}

QString TimerPageState::buttonLabel() const {
  if (running) return u("暂停");
  if (finished) return u("再来一轮");
  return u("开始专注");
}

}  // namespace halvo::feature
