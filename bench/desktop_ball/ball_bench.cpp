// One second of the floating ball in ball mode, frame by frame: the module's clock moves 16 ms
// and the window paints what changed, sixty times. The baseline is a bare 72 x 72 widget that
// repaints a plain circle sixty times. Wake-ups are the frame timer's ticks in that second:
// animating, and hidden (no timer at all).
#include <QApplication>
#include <QPainter>
#include <QWidget>

#include <benchmark/benchmark.h>

#include "bench/qt_bench_main.h"
#include "core/platform/clock.h"
#include "desktop/widgets/ball/floating_ball.h"
#include "desktop/widgets/ball/reduced_motion.h"

namespace {

using namespace std::chrono_literals;
using halvo::ManualClock;
using halvo::desktop::FloatingBall;
using halvo::desktop::FloatingBallConfig;

constexpr int kFramesPerSecond = 60;

class PlainCircle : public QWidget {
public:
  PlainCircle() { resize(72, 72); }
  int frame = 0;

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), QColor(1, 2, 3));
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0xD9, 0xA4, 0x41));
    p.setPen(Qt::NoPen);
    const double r = 30 + (frame % 2);  // a changing picture, as an animation has
    p.drawEllipse(QPointF(36, 36), r, r);
  }
};

FloatingBallConfig busyBall() {
  FloatingBallConfig c;
  c.style = 0;
  c.themeColor = QColor(0xD9, 0xA4, 0x41);
  c.secondaryColor = QColor(0xE8, 0xC4, 0x6B);
  c.auraOn = true;
  c.pending = true;
  return c;
}

void BM_PlainCircleSecond(benchmark::State& state) {
  PlainCircle w;
  w.show();
  QApplication::processEvents();
  for (auto _ : state) {
    for (int i = 0; i < kFramesPerSecond; ++i) {
      ++w.frame;
      w.repaint();
    }
  }
  state.counters["wakeups_per_s"] = kFramesPerSecond;
}
BENCHMARK(BM_PlainCircleSecond)->Unit(benchmark::kMillisecond);

void BM_BallAnimatingSecond(benchmark::State& state) {
  halvo::desktop::overrideReducedMotion(false);
  ManualClock clock;
  FloatingBall ball(busyBall(), &clock);
  ball.show();
  QApplication::processEvents();
  int frames = 0;
  for (auto _ : state) {
    const int before = ball.paints();
    for (int i = 0; i < kFramesPerSecond; ++i) {
      clock.advance(16ms);
      ball.repaint();  // what the frame's update() asks for, painted now
    }
    frames = ball.paints() - before;
  }
  state.counters["wakeups_per_s"] = ball.ticking() ? 1000.0 / 16 : 0;
  state.counters["frames"] = frames;
}
BENCHMARK(BM_BallAnimatingSecond)->Unit(benchmark::kMillisecond);

// Hidden (the window is not shown): no frame timer, nothing painted.
void BM_BallHiddenSecond(benchmark::State& state) {
  ManualClock clock;
  FloatingBall ball(busyBall(), &clock);
  ball.show();
  QApplication::processEvents();
  ball.hide();
  int paints = 0;
  for (auto _ : state) {
    const int before = ball.paints();
    for (int i = 0; i < kFramesPerSecond; ++i) clock.advance(16ms);
    QApplication::processEvents();
    paints = ball.paints() - before;
  }
  state.counters["wakeups_per_s"] = clock.activeTimers();
  state.counters["paints"] = paints;
}
BENCHMARK(BM_BallHiddenSecond)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return halvo::bench::runQtWithRatios(argc, argv,
                                       {{"ball animating / plain circle, per second of frames",
                                         "BM_BallAnimatingSecond", "BM_PlainCircleSecond", "aim: under 2"}});
}
