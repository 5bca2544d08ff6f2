// Switching between two modules of the full window (the first open of a module, which builds its
// page stack, and the return to one already open), each until the frame is painted, against a
// bare QStackedWidget switching between two pages of as many widgets, in the same run.
#include <benchmark/benchmark.h>

#include <QLabel>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <memory>

#include "bench/qt_bench_main.h"
#include "core/async/task.h"
#include "core/network/api.h"
#include "core/network/api_client.h"
#include "core/platform/clock.h"
#include "core/storage/credential_store.h"
#include "core/storage/storage_service.h"
#include "desktop/desktop_bridge.h"
#include "desktop/desktop_controller.h"
#include "desktop/desktop_settings.h"
#include "desktop/services/desktop_bus.h"
#include "desktop/shell/desktop_full_shell.h"
#include "desktop/shell/desktop_full_shell_state.h"
#include "services/appearance_service.h"
#include "services/auth_service.h"

namespace {

using namespace halvo;

const QString kFrom = QStringLiteral("tipcase");
const QString kTo = QStringLiteral("diary");

// The services the full window reads, with a signed-in user.
struct World {
  QTemporaryDir dir;
  StorageService storage{dir.filePath(QStringLiteral("prefs.json"))};
  CredentialStore credentials{dir.path(), CredentialStore::Backend::File};
  ApiClient client{&storage, &credentials};
  Api api{&client};
  ManualClock clock;
  DesktopSettings settings{&storage, &clock};
  DesktopController controller{&DesktopBridge::instance(), &settings, &clock};
  DesktopBus bus;
  AppearanceService appearance{&storage};
  AuthService auth{&storage, &api, &credentials, &clock};

  World() {
    storage.initSync();
    settings.load();
    waitFor(storage.setString(QStringLiteral("moru_id"), QStringLiteral("10001")));
  }
};

World& world() {
  static auto* w = new World;
  return *w;
}

std::unique_ptr<desktop::DesktopFullShell> newShell() {
  World& w = world();
  desktop::FullShellServices s;
  s.appearance = &w.appearance;
  s.bus = &w.bus;
  s.settings = &w.settings;
  s.controller = &w.controller;
  s.auth = &w.auth;
  auto shell = std::make_unique<desktop::DesktopFullShell>(s, nullptr, &w.clock);
  shell->resize(1280, 840);
  shell->show();
  QCoreApplication::processEvents();
  return shell;
}

int indexOf(desktop::DesktopFullShell& shell, const QString& id) {
  return desktop::DesktopFullShellState::indexOf(shell.specs(), id);
}

// Shows a module and paints the frame.
void show(desktop::DesktopFullShell& shell, int index) {
  shell.select(index);
  QCoreApplication::processEvents();
  shell.repaint();
}

// How many widgets the module `kTo` shows once open: the size of the baseline's pages.
int moduleWidgets() {
  static const int n = [] {
    auto shell = newShell();
    show(*shell, indexOf(*shell, kFrom));
    show(*shell, indexOf(*shell, kTo));
    return static_cast<int>(shell->hostAt(indexOf(*shell, kTo))->findChildren<QWidget*>().size()) + 1;
  }();
  return n;
}

QWidget* pageOf(int widgets) {
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  for (int i = 1; i < widgets; ++i) column->addWidget(new QLabel(QStringLiteral("行 %1").arg(i)));
  return page;
}

void BM_ShellFirstOpen(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto shell = newShell();
    const int from = indexOf(*shell, kFrom), to = indexOf(*shell, kTo);
    show(*shell, from);
    state.ResumeTiming();
    show(*shell, to);
    state.PauseTiming();
    shell.reset();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
}

void BM_ShellReturn(benchmark::State& state) {
  auto shell = newShell();
  const int from = indexOf(*shell, kFrom), to = indexOf(*shell, kTo);
  show(*shell, from);
  show(*shell, to);
  for (auto _ : state) {
    show(*shell, from);
    state.PauseTiming();
    show(*shell, to);
    state.ResumeTiming();
  }
}

void BM_StackFirstOpen(benchmark::State& state) {
  const int widgets = moduleWidgets();
  for (auto _ : state) {
    state.PauseTiming();
    auto stack = std::make_unique<QStackedWidget>();
    stack->resize(1280, 840);
    stack->addWidget(pageOf(widgets));
    stack->show();
    QCoreApplication::processEvents();
    state.ResumeTiming();
    stack->setCurrentIndex(stack->addWidget(pageOf(widgets)));
    QCoreApplication::processEvents();
    stack->repaint();
    state.PauseTiming();
    stack.reset();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
  state.counters["widgets"] = widgets;
}

void BM_StackReturn(benchmark::State& state) {
  const int widgets = moduleWidgets();
  QStackedWidget stack;
  stack.resize(1280, 840);
  stack.addWidget(pageOf(widgets));
  stack.addWidget(pageOf(widgets));
  stack.show();
  QCoreApplication::processEvents();
  for (auto _ : state) {
    stack.setCurrentIndex(0);
    QCoreApplication::processEvents();
    stack.repaint();
    state.PauseTiming();
    stack.setCurrentIndex(1);
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
}

BENCHMARK(BM_ShellFirstOpen)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_StackFirstOpen)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_ShellReturn)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_StackReturn)->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace

int main(int argc, char** argv) {
  return halvo::bench::runQtWithRatios(
      argc, argv,
      {{"module first open vs stacked page", "BM_ShellFirstOpen/iterations:20",
        "BM_StackFirstOpen/iterations:20", "aim: under 3"},
       {"module return vs stacked page", "BM_ShellReturn/iterations:50", "BM_StackReturn/iterations:50",
        "aim: under 3"}});
}
