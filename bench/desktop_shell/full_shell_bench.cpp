// What a module switch in the full window costs, as the user waits for it: the first open of a
// module (its host and root page are built) and the return to a module already open, each
// measured from the select until the switch has settled: the fade's every frame (driven by the
// event loop, as in the program), and whatever the shell does once it ended. Both in a narrow
// window (the side navigation collapsed) and a wide one. The baseline is a bare QStackedWidget
// switching between the same two real module pages (built by the catalogue's builders at the
// column's size the shell gives them), whose switch runs the same fade: one snapshot of the
// page shown, drawn over a plain fill at the same eased opacity from the same point, each frame,
// until it ends. A second baseline does the same with two pages of as many labels as the module
// pages hold widgets (the first-open baselines build their second page on the switch).
// BM_ShellFrame renders the whole window once, for the price of any full frame.
//
// At rest: the shell on a module with nothing happening, one-second repetitions of the event loop
// (their median), against a bare window of the same size repainting a plain fill at the
// backdrop's drift rate. Every case reads the CPU time of the whole process (all threads), and
// every ratio takes the median of the case's repetitions.
//
// The pages talk to the local stand-in of the service, run as a process of its own (its work is
// the service's, not the window's), holding a user's records: letters, diary entries, to-dos,
// folders, ledger records, posts and drift bottles, so each page shows what a user has.
#include <benchmark/benchmark.h>

#include "bench/qt_bench_main.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>
#include <functional>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QEventLoop>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "core/async/task.h"
#include "core/provider.h"
#include "design/ambient_background.h"
#include "design/dq.h"
#include "design/motion.h"
#include "desktop/shell/desktop_full_shell.h"
#include "desktop/shell/desktop_full_shell_state.h"
#include "support/shell_world.h"

using namespace halvo;
using halvo::desktop::DesktopFullShell;

namespace {

constexpr int kDiary = 3;
constexpr int kLedger = 5;
// Narrow (the side navigation collapsed, the content column the narrow one) and wide.
QSize windowSize(int wide) { return wide ? QSize(1280, 840) : QSize(960, 720); }
const QSize kWindow = windowSize(1);

// The local stand-in of the service on a free port, a process of its own, until the benchmark
// ends: its base address and the demo account's user number, as it prints them.
struct Standin {
  pid_t pid = -1;
  QString base;
  QString moruId;
  Standin() {
    dir = QDir::temp().filePath(QStringLiteral("halvo-full-shell-bench-%1").arg(getpid()));
    QDir().mkpath(dir);
    const std::string data = (dir + QStringLiteral("/standin.sqlite")).toStdString();
    const std::string log = (dir + QStringLiteral("/requests.jsonl")).toStdString();
    int out[2];
    if (pipe(out) != 0) return;
    pid = fork();
    if (pid == 0) {
      // It ends with this process however this one ends.
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      dup2(out[1], 1);
      close(out[0]);
      close(out[1]);
      execl(HALVO_STANDIN, HALVO_STANDIN, "--port", "0", "--data", data.c_str(), "--log", log.c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    close(out[1]);
    // Kept open while it runs: a line it prints later never finds the pipe closed.
    lines = fdopen(out[0], "r");
    char buffer[512];
    while (fgets(buffer, sizeof(buffer), lines)) {
      const QString line = QString::fromUtf8(buffer).trimmed();
      if (line.startsWith(QLatin1String("standin: listening on "))) base = line.mid(22).section(QLatin1Char(' '), 0, 0);
      const qsizetype at = line.indexOf(QLatin1String("(user number "));
      if (at >= 0) {
        moruId = line.mid(at + 13).section(QLatin1Char(')'), 0, 0);
        break;
      }
    }
  }
  ~Standin() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
    if (lines) fclose(lines);
    QDir(dir).removeRecursively();
  }
  QString dir;
  FILE* lines = nullptr;
};

// A user's records at the stand-in, made through the service's own calls: what a user who has
// used the program for a while finds in each module.
void seedRecords(test::ShellWorld& w, const QString& user) {
  const auto call = [](Task<QJsonObject> task) {
    try {
      waitFor(task);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "full_shell_bench: seeding the stand-in failed: %s\n", e.what());
    }
  };
  call(w.client.post(QStringLiteral("/_standin/tipcase/seed"),
                     QJsonObject{{QStringLiteral("moru_id"), user.toLongLong()}, {QStringLiteral("count"), 60}}));
  const char* moods[] = {"平静", "开心", "疲惫"};
  for (int i = 0; i < 30; ++i)
    call(w.api.submitDiaryV2(user, QStringLiteral("第%1天：早上去河边走了走，中午读了两章书，晚上给阳台的番茄浇了水。").arg(i + 1),
                             QString::fromUtf8(moods[i % 3]), QString(), QString(), false));
  call(w.api.createFolder(user, QStringLiteral("旅行")));
  call(w.api.createFolder(user, QStringLiteral("读书")));
  for (int i = 0; i < 20; ++i)
    call(w.api.addTodo(user, QStringLiteral("第%1件事：整理书架上的旧杂志").arg(i + 1), QString()));
  const char* categories[] = {"餐饮", "交通", "购物", "日用"};
  for (int i = 0; i < 30; ++i)
    call(w.api.ledgerAdd(user, QJsonObject{{QStringLiteral("direction"), i % 5 == 0 ? QStringLiteral("income")
                                                                                     : QStringLiteral("expense")},
                                           {QStringLiteral("amount"), QString::number(12 + 7 * i)},
                                           {QStringLiteral("category"), QString::fromUtf8(categories[i % 4])}}));
  for (int i = 0; i < 12; ++i)
    call(w.client.post(QStringLiteral("/_standin/community/post"),
                       QJsonObject{{QStringLiteral("title"), QStringLiteral("第%1期：把日子过成故事").arg(i + 1)},
                                   {QStringLiteral("summary"), QStringLiteral("这一期聊聊怎样记下一天里的小事。")},
                                   {QStringLiteral("content"), QStringLiteral("## 小事\n\n一天里总有值得记下的小事。")},
                                   {QStringLiteral("author"), QStringLiteral("禾沃")}}));
  for (int i = 0; i < 3; ++i)
    call(w.api.driftPublish(user, false, QString(), QStringLiteral("周末去哪儿走走"),
                            {QStringLiteral("山里"), QStringLiteral("海边")}, QStringLiteral("第%1个瓶子").arg(i + 1)));
}

test::ShellWorld& world() {
  // Outlives every benchmark; never destroyed (the stand-in's process ends with the program's
  // exit handler). The demo user is signed in and has records at the stand-in.
  static Standin* standin = new Standin;
  static auto* w = [] {
    auto* world = new test::ShellWorld;
    if (standin->base.isEmpty() || standin->moruId.isEmpty()) {
      std::fprintf(stderr, "full_shell_bench: the stand-in service did not start\n");
      std::exit(1);
    }
    std::atexit([] { delete standin; });
    world->client.setBaseUrl(QUrl(standin->base));
    world->storage.setString(QStringLiteral("moru_id"), standin->moruId);
    seedRecords(*world, standin->moruId);
    return world;
  }();
  return *w;
}

struct ShellWindow {
  std::unique_ptr<QWidget> root;
  DesktopFullShell* shell;
};

// A window as the user opens it on a day: on home, with none of the modules open yet. (A shell
// comes back on the module the last one showed: without this a window built after another that
// ended on the ledger opened on it, and "opening" it again changed nothing.)
ShellWindow shellWindow(QSize size = kWindow) {
  test::ShellWorld& w = world();
  w.bus.keepShownModule(w.auth.moruId(), QStringLiteral("home"));
  ShellWindow out;
  out.root = std::make_unique<QWidget>();
  out.root->resize(size);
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

// Runs the event loop, as the program does, until `done` holds, then one more pass (the work a
// settled switch queues from the loop runs in it).
template <typename Done>
void runUntil(Done&& done) {
  QEventLoop loop;
  QTimer poll;
  poll.setTimerType(Qt::PreciseTimer);
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (done()) loop.quit();
  });
  poll.start(2);
  if (!done()) loop.exec();
  poll.stop();
  QApplication::processEvents();
  QApplication::processEvents();
}

// A window just opened finishes its own start (its first frames, the home page's first load)
// before the user picks a module: that is the window's opening, not the switch.
void restAfterOpening() {
  QEventLoop loop;
  QTimer::singleShot(400, &loop, &QEventLoop::quit);
  loop.exec();
}

void settle(DesktopFullShell* shell) {
  runUntil([shell] { return shell->fadeAnimation()->state() == QAbstractAnimation::Stopped; });
}

// A line of the process's status in KB: VmRSS (resident memory), RssAnon (of it, what is not
// mapped from a file: the heap, pictures), RssFile (the program's and libraries' code and data,
// fonts).
double statusKb(const std::string& name = "VmRSS:") {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(name, 0) == 0) return std::stod(line.substr(name.size()));
  return 0;
}
double residentKb() { return statusKb(); }

// The heap's bytes in use and the freed bytes in its lists (whose whole pages a trim gives back to
// the system), in KB.
struct HeapKb {
  double used = 0;
  double freeHeld = 0;
};
HeapKb heapKb() {
#if defined(__GLIBC__)
  const struct mallinfo2 m = mallinfo2();
  return {static_cast<double>(m.uordblks + m.hblkhd) / 1024, static_cast<double>(m.fordblks) / 1024};
#else
  return {};
#endif
}

void pauseFor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// Waits `ms` as the user does, the window's clock moving with real time (the world's clock is
// moved by hand), so what the window does a moment after a switch happens here too.
void pauseAsTimePasses(int ms) {
  QElapsedTimer elapsed;
  elapsed.start();
  qint64 moved = 0;
  while (elapsed.elapsed() < ms) {
    pauseFor(10);
    const qint64 now = std::min<qint64>(elapsed.elapsed(), ms);
    world().clock.advance(std::chrono::milliseconds(now - moved));
    moved = now;
  }
  QApplication::processEvents();
}

// Memory after the user visits every module of a window, one after the other, and stops: against
// the same window fresh (home shown), both read a second after the last switch settled, long
// before the trim a minute into a rest (the window's clock moves with the pauses: what the window
// gives back a moment after a switch that let a module go is given back here too). Runs first in its process (registered first), so the
// window's own growth is what moves it. The pages show the user's records from the stand-in.
void BM_MemoryAfterAllModules(benchmark::State& state) {
  for (auto _ : state) {
    ShellWindow w = shellWindow();
    restAfterOpening();
    settle(w.shell);
    pauseAsTimePasses(1000);
    const double fresh = residentKb();
    const HeapKb freshHeap = heapKb();
    const double freshAnon = statusKb("RssAnon:");
    const int modules = static_cast<int>(halvo::desktop::DesktopFullShellState::moduleSpecs().size());
    for (int i = 1; i < modules; ++i) {
      w.shell->select(i);
      settle(w.shell);
      pauseAsTimePasses(150);
    }
    w.shell->select(0);
    settle(w.shell);
    pauseAsTimePasses(1000);
    const double after = residentKb();
    const HeapKb afterHeap = heapKb();
    const double afterAnon = statusKb("RssAnon:");
    state.counters["fresh_anon_kb"] = freshAnon;
    state.counters["all_modules_anon_kb"] = afterAnon;
    state.counters["fresh_window_rss_kb"] = fresh;
    state.counters["fresh_heap_used_kb"] = freshHeap.used;
    state.counters["fresh_heap_free_held_kb"] = freshHeap.freeHeld;
    state.counters["all_modules_heap_used_kb"] = afterHeap.used;
    state.counters["all_modules_heap_free_held_kb"] = afterHeap.freeHeld;
    state.counters["all_modules_rss_kb"] = after;
    state.counters["all_modules_rss_ratio"] = fresh > 0 ? after / fresh : 0;
    state.counters["modules"] = modules;
    state.counters["heap_returns_after_release"] = w.shell->releaseReturns();
  }
}
BENCHMARK(BM_MemoryAfterAllModules)->Iterations(1)->Unit(benchmark::kMillisecond);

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

// The baselines' fade: what the shell's does, over one snapshot and a plain fill. On a switch it
// takes one picture of the page shown and draws it over the fill at the eased opacity, from the
// same point of the same 380 ms, every frame the animation asks for, and hides at the end.
class BareFade : public QWidget {
public:
  explicit BareFade(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
    hide();
    fade_.setStartValue(0.0);
    fade_.setEndValue(1.0);
    fade_.setDuration(DesktopFullShell::kFadeMs);
    QObject::connect(&fade_, &QVariantAnimation::valueChanged, this, [this] { update(); });
    QObject::connect(&fade_, &QVariantAnimation::finished, this, [this] {
      hide();
      shot_ = QPixmap();
    });
  }
  void start(QWidget* page) {
    // As the shell does: what the page added to its layouts as it showed is shown and laid out
    // before the picture, which then has the page's content.
    desktop::showWhatLayoutsAdded(page);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    shot_ = page->grab();
    setGeometry(page->geometry());
    raise();
    show();
    fade_.stop();
    fade_.start();
    fade_.setCurrentTime(static_cast<int>(DesktopFullShell::kFadeMs * DesktopFullShell::kFadeFrom));
  }
  bool running() const { return fade_.state() != QAbstractAnimation::Stopped; }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), QColor(0xFA, 0xF9, 0xF4));
    p.setOpacity(design::motion::standardEasing().valueForProgress(fade_.currentValue().toDouble()));
    p.drawPixmap(0, 0, shot_);
  }

private:
  QVariantAnimation fade_;
  QPixmap shot_;
};

// A bare stack in a window, with the fade over it.
struct BareStack {
  std::unique_ptr<QWidget> root;
  QStackedWidget* stack = nullptr;
  BareFade* fade = nullptr;
  std::function<QWidget*()> second;

  void switchTo(int index) {
    stack->setCurrentIndex(index);
    fade->start(stack->currentWidget());
    runUntil([this] { return !fade->running(); });
  }
};

BareStack bareStack(QSize window, QSize column) {
  BareStack out;
  out.root = std::make_unique<QWidget>();
  out.root->resize(window);
  new design::DQ(design::DPalette(false, QColor(0xD9, 0xA4, 0x41)), out.root.get());
  world().appearance.provideTo(out.root.get());
  Provider::on(out.root.get())->provide<AuthService>(&world().auth);
  out.stack = new QStackedWidget(out.root.get());
  out.stack->setGeometry(QRect(QPoint(0, 0), column));
  out.fade = new BareFade(out.root.get());
  return out;
}

// The column size the shell gives a module in a window of this size, and the catalogue.
struct ShellColumn {
  QSize column;
  QList<desktop::PageSpec> specs;
};
ShellColumn shellColumn(QSize window) {
  ShellWindow w = shellWindow(window);
  w.shell->select(kLedger);
  return {w.shell->hostAt(kLedger)->size(), w.shell->specs()};
}

// The same two module pages, built by the catalogue's own builders at the size the shell gives
// them, in a bare QStackedWidget: what the switch costs without the shell around it.
BareStack realPagesStack(int wide, bool withSecond) {
  const ShellColumn c = shellColumn(windowSize(wide));
  BareStack out = bareStack(windowSize(wide), c.column);
  out.stack->addWidget(c.specs[kDiary].builder());
  out.second = c.specs[kLedger].builder;
  if (withSecond) out.stack->addWidget(out.second());
  out.root->show();
  QApplication::processEvents();
  return out;
}

BareStack labelsStack(int wide, bool withSecond) {
  const int widgets = modulePageWidgets();
  BareStack out = bareStack(windowSize(wide), windowSize(wide));
  out.stack->addWidget(plainPage(widgets));
  out.second = [widgets] { return plainPage(widgets); };
  if (withSecond) out.stack->addWidget(out.second());
  out.root->show();
  QApplication::processEvents();
  return out;
}

const char* widthName(int wide) { return wide ? "wide" : "narrow"; }

void BM_ModuleReturn(benchmark::State& state) {
  const int wide = static_cast<int>(state.range(0));
  ShellWindow w = shellWindow(windowSize(wide));
  w.shell->select(kDiary);
  settle(w.shell);
  w.shell->select(kLedger);
  settle(w.shell);
  int next = kDiary;
  for (auto _ : state) {
    w.shell->select(next);
    settle(w.shell);
    next = next == kDiary ? kLedger : kDiary;
  }
  state.SetLabel(std::string("full shell, ") + widthName(wide) + ": back to an open module until settled");
}

void BM_ModuleFirstOpen(benchmark::State& state) {
  const int wide = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    ShellWindow w = shellWindow(windowSize(wide));
    restAfterOpening();
    if (w.shell->hostAt(kLedger)) {
      state.SkipWithError("the window opened with the ledger already open: no first open to time");
      break;
    }
    state.ResumeTiming();
    w.shell->select(kLedger);
    settle(w.shell);
    state.PauseTiming();
    w.root.reset();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.ResumeTiming();
  }
  state.SetLabel(std::string("full shell, ") + widthName(wide) + ": first open of a module until settled");
}

template <BareStack (*Make)(int, bool)>
void stackReturn(benchmark::State& state, const char* what) {
  const int wide = static_cast<int>(state.range(0));
  BareStack s = Make(wide, true);
  s.switchTo(1);
  int next = 0;
  for (auto _ : state) {
    s.switchTo(next);
    next = 1 - next;
  }
  state.SetLabel(std::string(what) + ", " + widthName(wide) + ": switch with the fade until it ends");
}

template <BareStack (*Make)(int, bool)>
void stackFirstOpen(benchmark::State& state, const char* what) {
  const int wide = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    BareStack s = Make(wide, false);
    restAfterOpening();
    state.ResumeTiming();
    s.stack->addWidget(s.second());
    s.switchTo(1);
    state.PauseTiming();
    s.root.reset();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.ResumeTiming();
  }
  state.SetLabel(std::string(what) + ", " + widthName(wide) + ": second page built, switch with the fade");
}

void BM_RealPagesStackReturn(benchmark::State& state) {
  stackReturn<realPagesStack>(state, "the diary and ledger pages in a bare stack");
}
void BM_RealPagesStackFirstOpen(benchmark::State& state) {
  stackFirstOpen<realPagesStack>(state, "the ledger page built in a bare stack beside the diary");
}
void BM_StackReturn(benchmark::State& state) { stackReturn<labelsStack>(state, "a bare stack of labels"); }
void BM_StackFirstOpen(benchmark::State& state) {
  stackFirstOpen<labelsStack>(state, "a bare stack of labels");
}

// A switch lasts about a quarter second of real time; a handful of switches a repetition.
constexpr int kSwitches = 4;
constexpr int kRepetitions = 3;
#define SWITCH_CASE(name)         \
  BENCHMARK(name)                 \
      ->Arg(0)                    \
      ->Arg(1)                    \
      ->Iterations(kSwitches)     \
      ->Repetitions(kRepetitions) \
      ->MeasureProcessCPUTime()   \
      ->Unit(benchmark::kMillisecond)
SWITCH_CASE(BM_ModuleReturn);
SWITCH_CASE(BM_RealPagesStackReturn);
SWITCH_CASE(BM_ModuleFirstOpen);
SWITCH_CASE(BM_RealPagesStackFirstOpen);
SWITCH_CASE(BM_StackReturn);
SWITCH_CASE(BM_StackFirstOpen);

void BM_ShellFrame(benchmark::State& state) {
  ShellWindow w = shellWindow();
  QImage target(kWindow, QImage::Format_ARGB32_Premultiplied);
  w.shell->select(kLedger);
  w.shell->fadeAnimation()->setCurrentTime(DesktopFullShell::kFadeMs);
  for (auto _ : state) wholeFrame(w.root.get(), target);
  state.SetLabel("full shell: the whole window rendered once");
}
BENCHMARK(BM_ShellFrame)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

double processCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// One real second of the event loop per iteration; the median of the seconds' CPU time is the
// counter the ratios read (the set-up before them, several seconds, runs once).
void restSeconds(benchmark::State& state) {
  std::vector<double> seconds;
  for (auto _ : state) {
    const double before = processCpuMs();
    QEventLoop loop;
    QTimer::singleShot(1000, &loop, &QEventLoop::quit);
    loop.exec();
    seconds.push_back(processCpuMs() - before);
  }
  state.counters["cpu_ms_median"] = bench::medianOf(seconds);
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
  state.SetLabel(design::motion::atRest() ? "full shell at rest: CPU ms per real second (all threads)"
                                          : "full shell, not at rest after 9.5 s: CPU ms per real second (all threads)");
}
constexpr int kRestSeconds = 5;
BENCHMARK(BM_ShellAtRest)
    ->Arg(0)
    ->Arg(kDiary)
    ->Arg(kLedger)
    ->Iterations(kRestSeconds)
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
  state.SetLabel("bare window repainting at the drift's rate: CPU ms per real second (all threads)");
}
BENCHMARK(BM_PlainWindowRepaintingAtRest)
    ->Iterations(kRestSeconds)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  auto sw = [](const char* name, int wide) {
    return std::string(name) + "/" + std::to_string(wide) + "/iterations:" + std::to_string(kSwitches) +
           "/repeats:" + std::to_string(kRepetitions) + "/process_time";
  };
  const std::string rest = "/iterations:" + std::to_string(kRestSeconds) + "/process_time/real_time";
  const std::string plain = "BM_PlainWindowRepaintingAtRest" + rest;
  auto atRest = [&](int module) { return "BM_ShellAtRest/" + std::to_string(module) + rest; };
  std::vector<halvo::bench::RatioPair> pairs;
  for (int wide : {0, 1}) {
    const std::string w = wide ? ", wide" : ", narrow";
    pairs.push_back({"module switch until settled, return / the same pages in a bare stack with the fade" + w,
                     sw("BM_ModuleReturn", wide), sw("BM_RealPagesStackReturn", wide), "aim: at most 1.5"});
    pairs.push_back(
        {"module switch until settled, first open / the same pages in a bare stack with the fade" + w,
         sw("BM_ModuleFirstOpen", wide), sw("BM_RealPagesStackFirstOpen", wide), "aim: at most 1.5"});
    pairs.push_back({"module switch until settled, return / a bare stack of labels with the fade" + w,
                     sw("BM_ModuleReturn", wide), sw("BM_StackReturn", wide), "reported"});
    pairs.push_back({"module switch until settled, first open / a bare stack of labels with the fade" + w,
                     sw("BM_ModuleFirstOpen", wide), sw("BM_StackFirstOpen", wide), "reported"});
  }
  const char* names[] = {"home", "diary", "ledger"};
  const int modules[] = {0, kDiary, kLedger};
  std::vector<halvo::bench::Figure> figures;
  for (int i = 0; i < 3; ++i) {
    pairs.push_back({std::string(names[i]) +
                         " at rest / a bare window repainting at the drift's rate, the process's CPU time in a "
                         "second, ratio (x)",
                     atRest(modules[i]), plain, "reported", "cpu_ms_median"});
    figures.push_back({std::string(names[i]) + " at rest, the process's CPU time in a second, ms",
                       atRest(modules[i]), "cpu_ms_median", "aim: at most 10 ms"});
  }
  figures.push_back({"a bare window repainting at the drift's rate, the process's CPU time in a second, ms", plain,
                     "cpu_ms_median", ""});
  const std::string memory = "BM_MemoryAfterAllModules/iterations:1";
  figures.push_back({"memory after visiting all modules / the fresh window, no trim, ratio (x)", memory,
                     "all_modules_rss_ratio", "aim: at most 1.5"});
  figures.push_back({"memory of the fresh window (whole process), KB", memory, "fresh_window_rss_kb", ""});
  figures.push_back({"memory after visiting all modules (whole process), KB", memory, "all_modules_rss_kb", ""});
  figures.push_back({"memory not mapped from files, the fresh window, KB", memory, "fresh_anon_kb", ""});
  figures.push_back({"memory not mapped from files after visiting all modules, KB", memory, "all_modules_anon_kb", ""});
  figures.push_back({"heap in use, the fresh window, KB", memory, "fresh_heap_used_kb", ""});
  figures.push_back({"heap in use after visiting all modules, KB", memory, "all_modules_heap_used_kb", ""});
  // (mallinfo2 counts freed bytes in the allocator's lists whether or not a trim gave their pages
  // back: the memory not mapped from files above is what the process holds.)
  figures.push_back({"freed heap in the allocator's lists, the fresh window, KB", memory, "fresh_heap_free_held_kb", ""});
  figures.push_back({"freed heap in the allocator's lists after visiting all modules, KB", memory,
                     "all_modules_heap_free_held_kb", ""});
  figures.push_back({"heap given back after a switch let a module go, times", memory,
                     "heap_returns_after_release", ""});
  return halvo::bench::runQtWithRatios(argc, argv, std::move(pairs), std::move(figures));
}
