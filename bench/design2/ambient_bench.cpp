// What the full window's drifting backdrop costs while nothing else happens: each iteration
// runs the event loop for one second of wall time and reports the CPU time the whole process
// took in it (every thread: Qt hands large smooth scalings to its thread pool), with the backdrop
// shown in the window in front (it moves on its drift timer) and hidden (it must not tick at
// all: reported as its own figure, since its time is the harness's own second of the event loop
// and nothing of the backdrop's). The shown case is compared with a bare window of the same size
// repainting a plain fill at the drift's rate. Each case runs one-second repetitions, taken at
// their median. A further benchmark paints one whole frame, for the per-frame price, and one
// composes the backdrop's picture alone, the painter's way against the hand-made pass.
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
    ->Iterations(1)
    ->Repetitions(5)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

class PlainFill : public QWidget {
protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), (++frame_ % 2) ? QColor(0xFA, 0xF9, 0xF4) : QColor(0xFA, 0xF9, 0xF3));
  }

private:
  int frame_ = 0;
};

void BM_PlainWindowAtDriftRate(benchmark::State& state) {
  PlainFill root;
  root.resize(1280, 840);
  QTimer frames;
  QObject::connect(&frames, &QTimer::timeout, &root, qOverload<>(&QWidget::update));
  root.show();
  QApplication::processEvents();
  frames.start(AmbientBackground::kFrameMs);
  for (auto _ : state) {
    QEventLoop loop;
    QTimer::singleShot(1000, &loop, &QEventLoop::quit);
    loop.exec();
  }
  state.SetLabel("bare window repainting a plain fill at the drift's rate: CPU time per second");
}
BENCHMARK(BM_PlainWindowAtDriftRate)
    ->Iterations(1)
    ->Repetitions(5)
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

// One composition of the backdrop's picture at a window's size: the page colour, the blobs'
// image scaled up four times over it, the grain (the blobs' image itself is painted once,
// outside the loop). Painted as before (the painter's fill of the whole picture, then its
// smooth scaling, which it hands to its thread pool in bands: process CPU time counts those
// threads) against the hand-made pass that writes each pixel once on the calling thread.
const QSize kComposeSizes[] = {QSize(1280, 840), QSize(2560, 1440)};

void BM_ComposeBackdrop(benchmark::State& state) {
  const QSize size = kComposeSizes[state.range(0)];
  const bool painted = state.range(1) == 0;
  const QSize small((size.width() + 3) / 4, (size.height() + 3) / 4);
  QImage blobs(small, QImage::Format_ARGB32_Premultiplied);
  blobs.fill(Qt::transparent);
  {
    QPainter bp(&blobs);
    AmbientPainter{0.37, false, hexColor("#B0392E"), hexColor("#C8A063")}.paint(bp, QSizeF(small));
  }
  const QColor page(0xFA, 0xF9, 0xF4);
  QImage picture(size, QImage::Format_RGB32);
  for (auto _ : state) {
    if (painted) {
      QPainter p(&picture);
      p.fillRect(QRect(QPoint(0, 0), size), page);
      p.setRenderHint(QPainter::SmoothPixmapTransform);
      p.drawImage(QRectF(QPointF(0, 0), QSizeF(small * AmbientBackground::kBlobScale)), blobs);
      p.setRenderHint(QPainter::SmoothPixmapTransform, false);
      NoisePainter{false}.paint(p, QSizeF(size));
    } else {
      composeBackdrop(picture, size, page, blobs, false);
    }
    benchmark::DoNotOptimize(picture.constBits());
  }
  state.SetLabel(QStringLiteral("%1 x %2, %3")
                     .arg(size.width())
                     .arg(size.height())
                     .arg(painted ? "painted and scaled by the painter" : "composed by hand")
                     .toStdString());
}
BENCHMARK(BM_ComposeBackdrop)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return halvo::bench::runQtWithRatios(
      argc, argv,
      {{"backdrop shown / bare window repainting at the drift's rate, CPU per second",
        "BM_AmbientIdleSecond/1/iterations:1/repeats:5/process_time",
        "BM_PlainWindowAtDriftRate/iterations:1/repeats:5/process_time", ""},
       {"backdrop's picture composed by hand / painted, 1280 x 840, CPU", "BM_ComposeBackdrop/0/1/process_time",
        "BM_ComposeBackdrop/0/0/process_time", ""},
       {"backdrop's picture composed by hand / painted, 2560 x 1440, CPU", "BM_ComposeBackdrop/1/1/process_time",
        "BM_ComposeBackdrop/1/0/process_time", ""}},
      {{"backdrop hidden, CPU ms per second (the event loop's own second)",
        "BM_AmbientIdleSecond/0/iterations:1/repeats:5/process_time", "", ""}});
}
