// The focus timer's state ("专注"): one round counted down second by second on the module's
// clock, paused and resumed, with the rounds finished since the page opened. Nothing is stored.
#pragma once

#include <QObject>

#include <functional>
#include <memory>

namespace halvo {
class Clock;
class PeriodicTimer;
}  // namespace halvo

namespace halvo::feature {

class TimerPageState : public QObject {
  Q_OBJECT
public:
  static constexpr int kDefaultMinutes = 25;
  // A round never runs longer than a day.
  static constexpr int kMaxMinutes = 24 * 60;
  static constexpr int kTickMs = 1000;

  struct Hooks {
    std::function<void(const QString&)> toast;
    std::function<void()> tapHaptic;
    std::function<void()> doneHaptic;
  };

  // `preset` below 1 counts as 25 minutes, above kMaxMinutes as kMaxMinutes; `clock` drives the
  // ticker (the system clock when none).
  TimerPageState(int preset, Hooks hooks, Clock* clock, QObject* parent = nullptr);
  ~TimerPageState() override;

  int total = kDefaultMinutes * 60;
  int remaining = kDefaultMinutes * 60;
  bool running = false;
  bool finished = false;
  int roundsToday = 0;

  void toggle();
  void startTick();
  void reset(int minutes);
  // Stops the ticker (the page closes).
  void stop();
  bool ticking() const { return ticker_ != nullptr; }

  int elapsedPercent() const;
  QString timeText() const;
  static QString timeText(int seconds);
  QString stateWord() const;
  QString stateLine() const;
  QString buttonLabel() const;
  bool presetLit(int minutes) const { return minutes * 60 == total; }

signals:
  void changed();

private:
  void tick();
  Hooks hooks_;
  Clock* clock_;
  std::unique_ptr<PeriodicTimer> ticker_;
};

}  // namespace halvo::feature
