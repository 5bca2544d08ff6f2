// What the full window's drifting backdrop costs while nothing else happens: each iteration
// runs the event loop for one second of wall time and reports the CPU time the whole process
// took in it (every thread: Qt hands large smooth scalings to its thread pool), with the backdrop
// shown in the window in front (it moves twice a second) and hidden (it must not tick at all).
// A third benchmark paints one whole frame, for the per-frame price.
#include <benchmark/benchmark.h>

#include "bench/qt_bench_main.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include "design/ambient_background.h"
#include "design/palette.h"

using namespace halvo::design;

namespace {

std::unique_ptr<QWidget> window(AmbientBackground** out) {
  auto root = std::make_unique<QWidget>();
  root->resize(1280, 840);
  auto* l = new QVBoxLayout(root.get());
  l->setContentsMargins(0, 0, 0, 0);
  auto* content = new QLabel(QStringLiteral("满窗的底色缓缓漂移"));
  auto* bg = new AmbientBackground(content, false, hexColor("#B0392E"), hexColor("#C8A063"));
  l->addWidget(bg);
  root->show();
  QApplication::processEvents();
  *out = bg;
  return root;
}

void BM_AmbientIdleSecond(benchmark::State& state) {
  const bool shown = state.range(0) != 0;
  AmbientBackground* bg = nullptr;
  auto root = window(&bg);
  QApplication::setActiveWindow(root.get());
  if (!shown) bg->hide();
  QApplication::processEvents();
  for (auto _ : state) {
    QEventLoop loop;
    QTimer::singleShot(1000, &loop, &QEventLoop::quit);
    loop.exec();
  }
  state.SetLabel(shown ? "shown: CPU time per second" : "hidden: CPU time per second");
  state.counters["ticking"] = bg->running() ? 1 : 0;
}
BENCHMARK(BM_AmbientIdleSecond)
    ->Arg(1)
    ->Arg(0)
    ->Iterations(3)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

void BM_AmbientFrame(benchmark::State& state) {
  AmbientBackground* bg = nullptr;
  auto root = window(&bg);
  QImage target(root->size(), QImage::Format_ARGB32_Premultiplied);
  qint64 ms = 0;
  for (auto _ : state) {
    bg->setTime(ms += AmbientBackground::kFrameMs);
    QPainter p(&target);
    root->render(&p);
    p.end();
    benchmark::DoNotOptimize(target.constBits());
  }
  state.SetLabel("one 1280 x 840 frame");
}
BENCHMARK(BM_AmbientFrame)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return halvo::bench::runQtWithRatios(
      argc, argv,
      {{"ambient idle second shown / hidden", "BM_AmbientIdleSecond/1/iterations:3/process_time",
        "BM_AmbientIdleSecond/0/iterations:3/process_time", ""}});
}
