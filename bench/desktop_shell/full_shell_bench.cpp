// What a module switch in the full window costs, painted: the first open of a module (its host
// and root page are built) and the return to a module already open, each measured as the switch
// plus the frame Qt then paints (the dirty regions, as in the running program, through the
// window's backing store). BM_ShellFrame renders the whole window once, for the price of any
// full frame (backdrop, glass and page) beside the switch's. The baselines are a bare QStackedWidget
// switching between the same two real module pages (built by the catalogue's builders at the
// column's size), and one in a window of the same size switching between two pages of as many
// labels as the two module pages hold widgets (the first-open baselines build their second page
// on the switch).
//
// At rest: the shell on a module with nothing happening, one real second of the event loop per
// iteration, against a bare window of the same size repainting a plain fill at the backdrop's
// drift rate. Every case reads the CPU time of the whole process (all threads).
#include <benchmark/benchmark.h>

#include "bench/qt_bench_main.h"

#include <functional>

#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "core/provider.h"
#include "design/ambient_background.h"
#include "design/dq.h"
#include "design/motion.h"
#include "desktop/shell/desktop_full_shell.h"
#include "support/shell_world.h"

using namespace halvo;
using halvo::desktop::DesktopFullShell;

namespace {

constexpr int kDiary = 3;
constexpr int kLedger = 5;
const QSize kWindow(1280, 840);

test::ShellWorld& world() {
  // Outlives every benchmark; never destroyed. A user is signed in (a page waits for one
  // with its loader turning) and the service is a closed local port: a page's load fails at once,
  // as it does without a network, instead of waiting on a name look-up.
  static auto* w = [] {
    auto* world = new test::ShellWorld;
    world->storage.setString(QStringLiteral("moru_id"), QStringLiteral("10001"));
    world->client.setBaseUrl(QUrl(QStringLiteral("http://127.0.0.1:9")));
    return world;
  }();
  return *w;
}

struct ShellWindow {
  std::unique_ptr<QWidget> root;
  DesktopFullShell* shell;
};

ShellWindow shellWindow() {
  test::ShellWorld& w = world();
  ShellWindow out;
  out.root = std::make_unique<QWidget>();
  out.root->resize(kWindow);
  new design::DQ(design::DPalette(false, QColor(0xD9, 0xA4, 0x41)), out.root.get());
  w.appearance.provideTo(out.root.get());
  Provider::on(out.root.get())->provide<AuthService>(&w.auth);  // the pages' service and user
  out.shell = new DesktopFullShell(w.services(), out.root.get(), &w.clock);
  auto* l = new QVBoxLayout(out.root.get());
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(out.shell);
  out.root->show();
  QApplication::processEvents();
  return out;
}

// The next frame of a shown window: layouts and the repaint of what changed.
void frame(QWidget*, QImage&) { QApplication::processEvents(); }

void wholeFrame(QWidget* root, QImage& target) {
  QPainter p(&target);
  root->render(&p);
  p.end();
  benchmark::DoNotOptimize(target.constBits());
}

int widgetsIn(QWidget* w) { return w ? static_cast<int>(w->findChildren<QWidget*>().size()) + 1 : 0; }

// How many widgets one module page holds, for the baseline's pages.
int modulePageWidgets() {
  ShellWindow w = shellWindow();
  w.shell->select(kLedger);
  return widgetsIn(w.shell->hostAt(kLedger)->rootPage());
}

QWidget* plainPage(int widgets) {
  auto* page = new QWidget;
  auto* l = new QVBoxLayout(page);
  for (int i = 1; i < widgets; ++i) l->addWidget(new QLabel(QStringLiteral("第 %1 行").arg(i)));
  return page;
}

void BM_ModuleReturn(benchmark::State& state) {
  ShellWindow w = shellWindow();
  QImage target(kWindow, QImage::Format_ARGB32_Premultiplied);
  w.shell->select(kDiary);
  w.shell->select(kLedger);
  int next = kDiary;
  for (auto _ : state) {
    w.shell->select(next);
    frame(w.root.get(), target);
    next = next == kDiary ? kLedger : kDiary;
  }
  state.SetLabel("full shell: back to an open module + one frame");
}
BENCHMARK(BM_ModuleReturn)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

void BM_ShellFrame(benchmark::State& state) {
  ShellWindow w = shellWindow();
  QImage target(kWindow, QImage::Format_ARGB32_Premultiplied);
  w.shell->select(kLedger);
  w.shell->fadeAnimation()->setCurrentTime(DesktopFullShell::kFadeMs);
  for (auto _ : state) wholeFrame(w.root.get(), target);
  state.SetLabel("full shell: the whole window rendered once");
}
BENCHMARK(BM_ShellFrame)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

void BM_StackReturn(benchmark::State& state) {
  const int widgets = modulePageWidgets();
  QWidget root;
  root.resize(kWindow);
  auto* stack = new QStackedWidget(&root);
  stack->setGeometry(root.rect());
  stack->addWidget(plainPage(widgets));
  stack->addWidget(plainPage(widgets));
  root.show();
  QApplication::processEvents();
  QImage target(kWindow, QImage::Format_ARGB32_Premultiplied);
  int next = 1;
  for (auto _ : state) {
    stack->setCurrentIndex(next);
    frame(&root, target);
    next = 1 - next;
  }
  state.SetLabel("QStackedWidget: switch + one frame");
}
BENCHMARK(BM_StackReturn)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

void BM_ModuleFirstOpen(benchmark::State& state) {
  QImage target(kWindow, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    state.PauseTiming();
    ShellWindow w = shellWindow();
    state.ResumeTiming();
    w.shell->select(kLedger);
    frame(w.root.get(), target);
    state.PauseTiming();
    w.root.reset();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.ResumeTiming();
  }
  state.SetLabel("full shell: first open of a module + one frame");
}
BENCHMARK(BM_ModuleFirstOpen)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

void BM_StackFirstOpen(benchmark::State& state) {
  const int widgets = modulePageWidgets();
  QImage target(kWindow, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    state.PauseTiming();
    auto root = std::make_unique<QWidget>();
    root->resize(kWindow);
    auto* stack = new QStackedWidget(root.get());
    stack->setGeometry(root->rect());
    stack->addWidget(plainPage(widgets));
    root->show();
    QApplication::processEvents();
    state.ResumeTiming();
    stack->addWidget(plainPage(widgets));
    stack->setCurrentIndex(1);
    frame(root.get(), target);
    state.PauseTiming();
    root.reset();
    state.ResumeTiming();
  }
  state.SetLabel("QStackedWidget: build the second page, switch + one frame");
}
BENCHMARK(BM_StackFirstOpen)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

// The same two module pages, built by the catalogue's own builders at the size the shell gives
// them, in a bare QStackedWidget: what the switch costs without the shell around it.
struct RealPagesStack {
  std::unique_ptr<QWidget> root;
  QStackedWidget* stack = nullptr;
  std::function<QWidget*()> second;
};

RealPagesStack realPagesStack(bool withSecond) {
  ShellWindow w = shellWindow();
  w.shell->select(kLedger);
  const QSize column = w.shell->hostAt(kLedger)->size();
  const QList<desktop::PageSpec> specs = w.shell->specs();
  RealPagesStack out;
  out.root = std::make_unique<QWidget>();
  out.root->resize(kWindow);
  new design::DQ(design::DPalette(false, QColor(0xD9, 0xA4, 0x41)), out.root.get());
  world().appearance.provideTo(out.root.get());
  out.stack = new QStackedWidget(out.root.get());
  out.stack->setGeometry(QRect(QPoint(0, 0), column));
  out.stack->addWidget(specs[kDiary].builder());
  out.second = specs[kLedger].builder;
  if (withSecond) out.stack->addWidget(out.second());
  out.root->show();
  QApplication::processEvents();
  return out;
}

void BM_RealPagesStackReturn(benchmark::State& state) {
  RealPagesStack s = realPagesStack(true);
  QImage target(kWindow, QImage::Format_ARGB32_Premultiplied);
  s.stack->setCurrentIndex(1);
  QApplication::processEvents();
  int next = 0;
  for (auto _ : state) {
    s.stack->setCurrentIndex(next);
    frame(s.root.get(), target);
    next = 1 - next;
  }
  state.SetLabel("the diary and ledger pages in a QStackedWidget: switch + one frame");
}
BENCHMARK(BM_RealPagesStackReturn)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

void BM_RealPagesStackFirstOpen(benchmark::State& state) {
  QImage target(kWindow, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    state.PauseTiming();
    RealPagesStack s = realPagesStack(false);
    state.ResumeTiming();
    s.stack->addWidget(s.second());
    s.stack->setCurrentIndex(1);
    frame(s.root.get(), target);
    state.PauseTiming();
    s.root.reset();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.ResumeTiming();
  }
  state.SetLabel("the ledger page built in a QStackedWidget beside the diary: switch + one frame");
}
BENCHMARK(BM_RealPagesStackFirstOpen)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

// One real second of the event loop; iterations as many as --benchmark_min_time asks (real time).
void restSeconds(benchmark::State& state) {
  for (auto _ : state) {
    QEventLoop loop;
    QTimer::singleShot(1000, &loop, &QEventLoop::quit);
    loop.exec();
  }
}

void BM_ShellAtRest(benchmark::State& state) {
  ShellWindow w = shellWindow();
  QApplication::setActiveWindow(w.root.get());
  w.shell->select(static_cast<int>(state.range(0)));
  // Past the switch's fade and the page's first load, and on until the program is at rest (five
  // seconds after the last input: the select counts as the user's), as a window left alone is.
  QEventLoop settle;
  QTimer::singleShot(1500, &settle, &QEventLoop::quit);
  settle.exec();
  for (int waited = 0; !design::motion::atRest() && waited < 8000; waited += 100) {
    QTimer::singleShot(100, &settle, &QEventLoop::quit);
    settle.exec();
  }
  restSeconds(state);
  state.SetLabel(design::motion::atRest() ? "full shell at rest: CPU per second"
                                          : "full shell, not at rest after 9.5 s: CPU per second");
}
BENCHMARK(BM_ShellAtRest)
    ->Arg(0)
    ->Arg(kDiary)
    ->Arg(kLedger)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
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

void BM_PlainWindowRepaintingAtRest(benchmark::State& state) {
  PlainFill root;
  root.resize(kWindow);
  QTimer frames;
  QObject::connect(&frames, &QTimer::timeout, &root, qOverload<>(&QWidget::update));
  root.show();
  QApplication::processEvents();
  frames.start(design::AmbientBackground::kFrameMs);
  restSeconds(state);
  state.SetLabel("bare window repainting at the drift's rate: CPU per second");
}
BENCHMARK(BM_PlainWindowRepaintingAtRest)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const std::string plain = "BM_PlainWindowRepaintingAtRest/process_time/real_time";
  auto rest = [](int module) {
    return "BM_ShellAtRest/" + std::to_string(module) + "/process_time/real_time";
  };
  return halvo::bench::runQtWithRatios(argc, argv,
                                       {{"module switch, return / the same pages in a bare stack",
                                         "BM_ModuleReturn/process_time", "BM_RealPagesStackReturn/process_time",
                                         "aim: under 1.5"},
                                        {"module switch, first open / the same pages in a bare stack",
                                         "BM_ModuleFirstOpen/process_time",
                                         "BM_RealPagesStackFirstOpen/process_time", "aim: under 1.5"},
                                        {"module switch, return / a stack of labels", "BM_ModuleReturn/process_time",
                                         "BM_StackReturn/process_time", "reported"},
                                        {"module switch, first open / a stack of labels",
                                         "BM_ModuleFirstOpen/process_time", "BM_StackFirstOpen/process_time",
                                         "reported"},
                                        {"home at rest / bare window repainting at the drift's rate", rest(0),
                                         plain, "aim: at most 10 ms a second"},
                                        {"diary at rest / bare window repainting at the drift's rate",
                                         rest(kDiary), plain, "aim: at most 10 ms a second"},
                                        {"ledger at rest / bare window repainting at the drift's rate",
                                         rest(kLedger), plain, "aim: at most 10 ms a second"}});
}
