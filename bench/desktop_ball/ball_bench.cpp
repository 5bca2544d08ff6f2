// The floating ball's cost in ball mode against a bare 72 x 72 widget that repaints a plain
// circle at the same frame rate, in one run.
//
// Live: each case runs the event loop for one real second with the system clock, as the
// program does, and reads the CPU time of the whole process (every thread: Qt hands large
// anti-aliased fills to its thread pool) and its wake-ups, counted as voluntary context
// switches (each time a thread of the process sleeps and is woken again). The ball animates
// (aura and badge), is covered by another window (its cover check says so), or is hidden. Each
// case first runs one aura turn untimed, the warm-up in which the ball draws its kept pictures.
//
// With awareness on and nothing else, the ball turns its aura at its own slower frame rate; the
// plain circle is measured at that rate beside it.
//
// On X11 (QT_QPA_PLATFORM=xcb under Xvfb; skipped elsewhere) the ball with its aura also runs in
// the Linux host's colour-keyed window, as the program shows it: the window takes its shape
// from each frame, which costs the X server's expose of the new parts and the round trips of
// the backing store. The plain circle is then a plain X window of the same size.
//
// Every live figure is the median of its one-second runs (CPU time and wake-ups alike), every
// ratio the median of its repetitions.
//
// Frames: one second of the ball's frames without the event loop, the module's clock moved
// 16 ms and the ball repainted sixty times, against the plain circle repainted sixty times:
// the work of the frames alone.
#include <QApplication>
#include <QDeadlineTimer>
#include <QDynamicPropertyChangeEvent>
#include <QEventLoop>
#include <QPalette>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <benchmark/benchmark.h>
#include <sys/resource.h>  // getrusage; RUSAGE_THREAD is Linux's

#include <ctime>
#include <functional>
#include <vector>

#include "bench/qt_bench_main.h"
#include "core/platform/clock.h"
#include "desktop/widgets/ball/floating_ball.h"
#include "desktop/shell/desktop_shell.h"
#include "desktop/widgets/ball/reduced_motion.h"
#ifdef HALVO_BENCH_HOST_LINUX
#include "host/core/window_geometry.h"
#include "host/linux/linux_host_window.h"
#endif

namespace {

using namespace std::chrono_literals;
using halvo::ManualClock;
using halvo::desktop::FloatingBall;
using halvo::desktop::FloatingBallConfig;

constexpr int kFramesPerSecond = 60;

// Seconds each live case runs (HALVO_BENCH_LIVE_SECONDS; the test command's short run takes 1).
int liveSeconds() {
  static const int n = [] {
    bool ok = false;
    const int v = qEnvironmentVariableIntValue("HALVO_BENCH_LIVE_SECONDS", &ok);
    return ok && v > 0 ? v : 5;
  }();
  return n;
}
std::string live(const char* name) {
  return std::string(name) + "/iterations:" + std::to_string(liveSeconds()) + "/process_time";
}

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

// Voluntary context switches: of the whole process, or of the calling (GUI) thread alone.
long wakeUps(int who) {
  rusage usage{};
  getrusage(who, &usage);
  return usage.ru_nvcsw;
}

double processCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// Runs the event loop for one real second per iteration. Counters: wake-ups per second of the
// process and of the GUI thread; the loop's own end-of-second timer is one of each.
// `warm` runs after the warm-up, `done` after the timed seconds, while what `setup` made lives.
template <typename Setup>
void runLive(benchmark::State& state, Setup&& setup, const std::function<void()>& warm = {},
             const std::function<void()>& done = {}) {
  auto keep = setup();  // whatever must live while the loop runs
  // One aura turn first, untimed: the program runs for hours, and its first turn draws the
  // face and badge pictures that every later turn reuses (reported apart, as warm-up).
  {
    const long before = wakeUps(RUSAGE_SELF);
    QEventLoop loop;
    QTimer::singleShot(FloatingBall::kAura, &loop, &QEventLoop::quit);
    loop.exec();
    state.counters["warmup_wakeups"] = static_cast<double>(wakeUps(RUSAGE_SELF) - before);
  }
  if (warm) warm();
  std::vector<double> process, gui, cpu;
  for (auto _ : state) {
    const long processBefore = wakeUps(RUSAGE_SELF), guiBefore = wakeUps(RUSAGE_THREAD);
    const double cpuBefore = processCpuMs();
    QEventLoop loop;
    QTimer::singleShot(1000, &loop, &QEventLoop::quit);
    loop.exec();
    cpu.push_back(processCpuMs() - cpuBefore);
    process.push_back(static_cast<double>(wakeUps(RUSAGE_SELF) - processBefore));
    gui.push_back(static_cast<double>(wakeUps(RUSAGE_THREAD) - guiBefore));
  }
  // The median second of each: one second disturbed by the machine's other work moves none.
  state.counters["cpu_ms_per_s"] = halvo::bench::medianOf(cpu);
  state.counters["wakeups_per_s"] = halvo::bench::medianOf(process);
  state.counters["gui_wakeups_per_s"] = halvo::bench::medianOf(gui);
  if (done) done();
}

// The plain circle at the frame rate given in milliseconds.
void BM_LivePlainCircle(benchmark::State& state) {
  const int frameMs = static_cast<int>(state.range(0));
  runLive(state, [frameMs] {
    auto w = std::make_shared<PlainCircle>();
    auto timer = std::make_shared<QTimer>();
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer.get(), &QTimer::timeout, w.get(), [p = w.get()] {
      ++p->frame;
      p->update();
    });
    w->show();
    timer->start(frameMs);
    return std::make_pair(w, timer);
  });
}

std::shared_ptr<FloatingBall> liveBall() {
  halvo::desktop::overrideReducedMotion(false);
  auto ball = std::make_shared<FloatingBall>(busyBall(), halvo::Clock::system());
  ball->show();
  return ball;
}

void BM_LiveBallAnimating(benchmark::State& state) {
  runLive(state, [] {
    auto ball = liveBall();
    ball->setCoverProbe([] { return false; });
    return ball;
  });
}

// The ball with awareness on and nothing else: its aura turning around the face.
void BM_LiveBallAura(benchmark::State& state) {
  runLive(state, [] {
    halvo::desktop::overrideReducedMotion(false);
    FloatingBallConfig c = busyBall();
    c.pending = false;
    auto ball = std::make_shared<FloatingBall>(c, halvo::Clock::system());
    ball->setCoverProbe([] { return false; });
    ball->show();
    return ball;
  });
}

#ifdef HALVO_BENCH_HOST_LINUX
// Keeps the frames the ball hands over from its window: the ball then paints each one through
// the toolkit's backing store, as it did before the window showed kept frames itself.
class NoHandOver : public QObject {
public:
  bool eventFilter(QObject*, QEvent* event) override {
    return event->type() == QEvent::DynamicPropertyChange &&
           static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() ==
               halvo::host::LinuxHostWindow::kFrameProperty;
  }
};
#endif

// The same in the host's colour-keyed ball window as the program has it: the window at the size
// the host gives the ball on a work area of the given width (72 px on 1200 to 2100 px, 1.1 times
// that on wider ones, 0.95 times on narrower ones), the ball placed in it as the shell places it,
// the window shaped by each frame's drawn region; its frames shown by the window from pictures
// kept on the X server (first range 1), or painted through the toolkit's backing store (0).
// Counter: the share of the frames the window showed itself (1: every frame the cheap way).
void BM_LiveBallAuraKeyedWindow(benchmark::State& state) {
#ifdef HALVO_BENCH_HOST_LINUX
  if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
    state.SkipWithError("X11 only (QT_QPA_PLATFORM=xcb)");
    return;
  }
  const bool handOver = state.range(0) != 0;
  const int workWidth = static_cast<int>(state.range(1));
  FloatingBall* shown = nullptr;
  int handedBefore = 0, laidBefore = 0;
  runLive(state, [&] {
    halvo::desktop::overrideReducedMotion(false);
    FloatingBallConfig c = busyBall();
    c.pending = false;
    auto window = std::make_shared<halvo::host::LinuxHostWindow>();
    const halvo::host::Size side = halvo::host::modePhysicalSize(
        halvo::host::WindowMode::Ball, halvo::host::Rect{0, 0, workWidth, workWidth * 9 / 16}, 1.0);
    // The shell's place for the ball in that window; the shell's backdrop is the colour key.
    auto* shell = new QWidget;
    shell->resize(side.width, side.height);
    QPalette keyed = shell->palette();
    keyed.setColor(QPalette::Window, halvo::DesktopShell::colourKey());
    shell->setPalette(keyed);
    shell->setAutoFillBackground(true);
    // Its own cover check, as in the program (X11 round trips; nothing covers it here).
    auto* ball = new FloatingBall(c, halvo::Clock::system(), shell);
    ball->setGeometry(halvo::DesktopShell::panelRect(halvo::ShellMode::Ball, shell->size()));
    shown = ball;
    window->setContent(shell);
    halvo::host::WindowStyle style;
    style.frame = halvo::host::WindowFrame::Popup;
    style.layered = true;
    style.colourKey = true;
    style.toolWindow = true;
    window->setWindowStyle(style);
    window->placeWindow({{200, 200}, {side.width, side.height}, true, true, false});
    // Asked before the window's own filter (the last installed is asked first).
    auto painted = std::make_shared<NoHandOver>();
    if (!handOver) ball->installEventFilter(painted.get());
    return std::make_pair(window, painted);
  }, [&] {
    handedBefore = shown->framesHandedOver();
    laidBefore = shown->frameDraws() + shown->framesReplayed();
  }, [&] {
    const int laid = shown->frameDraws() + shown->framesReplayed() - laidBefore;
    state.counters["frames_shown_by_window_share"] =
        laid > 0 ? static_cast<double>(shown->framesHandedOver() - handedBefore) / laid : 0;
    state.counters["window_px"] = shown->width();
  });
#else
  state.SkipWithError("built without the Linux host");
#endif
}

void BM_LiveBallCovered(benchmark::State& state) {
  runLive(state, [] {
    auto ball = liveBall();
    ball->setCoverProbe([] { return true; });
    return ball;
  });
}

void BM_LiveBallHidden(benchmark::State& state) {
  runLive(state, [] {
    auto ball = liveBall();
    ball->hide();
    return ball;
  });
}

BENCHMARK(BM_LivePlainCircle)
    ->Arg(1000 / kFramesPerSecond)
    ->Arg(FloatingBall::kAuraFrame.count())
    ->Iterations(liveSeconds())
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LiveBallAnimating)
    ->Iterations(liveSeconds())
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LiveBallAura)->Iterations(liveSeconds())->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LiveBallAuraKeyedWindow)
    ->ArgNames({"shown", "work"})
    ->Args({0, 1920})
    ->Args({1, 1024})
    ->Args({1, 1920})
    ->Args({1, 2560})
    ->Iterations(liveSeconds())
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LiveBallCovered)
    ->Iterations(liveSeconds())
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LiveBallHidden)
    ->Iterations(liveSeconds())
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

// Shows `w` and waits (two seconds at most) until the window system has exposed it and its first
// paint is done. Before that a repaint() paints nothing, so the first rounds of a timed loop cost
// next to nothing: on X11 the benchmark library then sized its rounds from them (12,400 seconds of
// frames instead of about 150: a run of four minutes), and the loop measured a mix of both.
void showExposed(QWidget& w) {
  w.show();
  const QDeadlineTimer deadline(2000);
  while (!(w.windowHandle() && w.windowHandle()->isExposed()) && !deadline.hasExpired())
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  QApplication::processEvents();
}

void BM_PlainCircleSecond(benchmark::State& state) {
  PlainCircle w;
  showExposed(w);
  for (auto _ : state) {
    for (int i = 0; i < kFramesPerSecond; ++i) {
      ++w.frame;
      w.repaint();
    }
  }
}
BENCHMARK(BM_PlainCircleSecond)->Repetitions(5)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void BM_BallAnimatingSecond(benchmark::State& state) {
  halvo::desktop::overrideReducedMotion(false);
  ManualClock clock;
  FloatingBall ball(busyBall(), &clock);
  ball.setCoverProbe([] { return false; });
  showExposed(ball);
  int frames = 0;
  for (auto _ : state) {
    const int before = ball.paints();
    for (int i = 0; i < kFramesPerSecond; ++i) {
      clock.advance(16ms);
      ball.repaint();  // what the frame's update() asks for, painted now
    }
    frames = ball.paints() - before;
  }
  state.counters["frames"] = frames;
}
BENCHMARK(BM_BallAnimatingSecond)->Repetitions(5)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The figures say where they were measured: the aims are for the ball as the user has it, in
  // the Linux host's colour-keyed window on X11 (offscreen, those cases are skipped).
  const std::string platform =
      qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("offscreen")).toStdString();
  const std::string circle60 =
      live(("BM_LivePlainCircle/" + std::to_string(1000 / kFramesPerSecond)).c_str());
  const std::string circleAura =
      live(("BM_LivePlainCircle/" + std::to_string(FloatingBall::kAuraFrame.count())).c_str());
  auto keyed = [](bool shown, int work) {
    return live(("BM_LiveBallAuraKeyedWindow/shown:" + std::to_string(shown ? 1 : 0) +
                 "/work:" + std::to_string(work))
                    .c_str());
  };
  std::vector<halvo::bench::Figure> figures = {
      {"live ball with its aura in a plain window (" + platform + "), CPU ms per second",
       live("BM_LiveBallAura"), "cpu_ms_per_s", ""},
      {"live ball with its aura in a plain window (" + platform + "), wake-ups per second, all threads",
       live("BM_LiveBallAura"), "wakeups_per_s", ""}};
  // The ball as the user has it, on the three work areas (X11).
  for (int work : {1024, 1920, 2560}) {
    const std::string where =
        "live ball with its aura in the colour-keyed window, " + std::to_string(work) + " px work area (X11), ";
    figures.push_back({where + "CPU ms per second, all threads", keyed(true, work), "cpu_ms_per_s", "aim: at most 8"});
    figures.push_back(
        {where + "wake-ups per second, all threads", keyed(true, work), "wakeups_per_s", "aim: at most 15"});
    figures.push_back({where + "GUI thread wake-ups per second", keyed(true, work), "gui_wakeups_per_s", ""});
    figures.push_back({where + "share of frames the window showed itself (1 = all)", keyed(true, work),
                       "frames_shown_by_window_share", "aim: 1"});
    figures.push_back({where + "window side in px", keyed(true, work), "window_px", ""});
  }
  figures.push_back({"live ball with its aura in the colour-keyed window, 1920 px work area (X11), frames "
                     "painted as before, wake-ups per second, all threads",
                     keyed(false, 1920), "wakeups_per_s", ""});
  return halvo::bench::runQtWithRatios(
      argc, argv,
      {{"live ball animating / plain circle, CPU per second", live("BM_LiveBallAnimating"), circle60,
        "aim: under 2", "cpu_ms_per_s"},
       {"live ball with its aura / plain circle at the aura's frame rate, CPU per second",
        live("BM_LiveBallAura"), circleAura, "the ball's own figures below", "cpu_ms_per_s"},
       {"live ball with its aura in the colour-keyed window (1920 px work area) / plain circle at the aura's "
        "frame rate, CPU per second (X11)",
        keyed(true, 1920), circleAura, "the ball's own figures below", "cpu_ms_per_s"},
       {"live ball with its aura in the colour-keyed window (1920 px work area), frames shown from kept "
        "pictures / painted, wake-ups per second in all threads (X11)",
        keyed(true, 1920), keyed(false, 1920), "", "wakeups_per_s"},
       {"live ball covered / plain circle, CPU per second", live("BM_LiveBallCovered"), circle60, "",
        "cpu_ms_per_s"},
       {"live ball hidden / plain circle, CPU per second", live("BM_LiveBallHidden"), circle60, "",
        "cpu_ms_per_s"},
       {"ball frames / plain circle frames, per second of frames",
        "BM_BallAnimatingSecond/repeats:5/process_time", "BM_PlainCircleSecond/repeats:5/process_time",
        "the frames' work alone"}},
      figures);
}
