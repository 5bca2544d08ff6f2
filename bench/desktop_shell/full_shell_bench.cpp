// What a module switch in the full window costs, painted: the first open of a module (its host
// and root page are built) and the return to a module already open, each measured as the switch
// plus the frame Qt then paints (the dirty regions, as in the running program, through the
// window's backing store). BM_ShellFrame renders the whole window once, for the price of any
// full frame (backdrop, glass and page) beside the switch's. The baselines are a bare QStackedWidget in a
// window of the same size switching between two pages of as many widgets as the two module pages hold (the
// first-open baseline builds its second page on the switch).
#include <benchmark/benchmark.h>

#include "bench/qt_bench_main.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "design/dq.h"
#include "desktop/shell/desktop_full_shell.h"
#include "support/shell_world.h"

using namespace halvo;
using halvo::desktop::DesktopFullShell;

namespace {

constexpr int kDiary = 3;
constexpr int kLedger = 5;
const QSize kWindow(1280, 840);

test::ShellWorld& world() {
  static auto* w = new test::ShellWorld;  // outlives every benchmark; never destroyed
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
BENCHMARK(BM_ModuleReturn)->Unit(benchmark::kMicrosecond);

void BM_ShellFrame(benchmark::State& state) {
  ShellWindow w = shellWindow();
  QImage target(kWindow, QImage::Format_ARGB32_Premultiplied);
  w.shell->select(kLedger);
  w.shell->fadeAnimation()->setCurrentTime(DesktopFullShell::kFadeMs);
  for (auto _ : state) wholeFrame(w.root.get(), target);
  state.SetLabel("full shell: the whole window rendered once");
}
BENCHMARK(BM_ShellFrame)->Unit(benchmark::kMicrosecond);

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
BENCHMARK(BM_StackReturn)->Unit(benchmark::kMicrosecond);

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
BENCHMARK(BM_ModuleFirstOpen)->Unit(benchmark::kMicrosecond);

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
BENCHMARK(BM_StackFirstOpen)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return halvo::bench::runQtWithRatios(
      argc, argv,
      {{"module switch, return", "BM_ModuleReturn", "BM_StackReturn", "aim: under 3"},
       {"module switch, first open", "BM_ModuleFirstOpen", "BM_StackFirstOpen", "aim: under 3"}});
}
