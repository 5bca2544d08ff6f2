// A working day as the host reports it: a foreground report every 1.2 s for 16 hours (48,000
// reports over a dozen programs, titles changing within a program, switches every few seconds
// to minutes) and an idle reading every minute, fed through ContextSamplingService (masking,
// rollover, switch counting, the capped lists) with the digest's metrics computed every five
// minutes as its timer would. The baseline takes the same events through the same signal and
// keeps each one as the record the sampler keeps (application, title, time: the same size), in
// a list whose room is reserved up front as the sampler's capped lists have theirs: the work any
// program that keeps a day of reports does, without the masking, rollover, counting and digest.
// (Before, it copied whole events into a growing vector, whose reallocations weighed more than
// keeping them.) Prints the ratio of the medians of the repetitions (aim: under 5) and the peak
// memory of the process.
#include "core/platform/clock.h"
#include "core/storage/storage_service.h"
#include "desktop/desktop_bridge.h"
#include "desktop/desktop_event.h"
#include "desktop/desktop_settings.h"
#include "desktop/services/context_sampling_service.h"
#include "desktop/services/context_trace.h"
#include "desktop/services/desktop_context_digest.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "bench/ratio_reporter.h"

#include <sys/resource.h>

#include <cstdio>
#include <vector>

namespace {

constexpr int kReportMs = 1200;
constexpr int kHours = 16;
constexpr int kDigestEveryMs = 300000;

const QDateTime kMorning(QDate(2026, 3, 9), QTime(7, 0));

struct TimedEvent {
  qint64 atMs;     // since the start of the day
  qint64 epochMs;  // the report's instant, as the system clock gives it
  halvo::DesktopEvent event;
};

const std::vector<TimedEvent>& day() {
  static const std::vector<TimedEvent> events = [] {
    const char* apps[] = {"Code.exe",    "chrome.exe",   "WINWORD.EXE", "WindowsTerminal.exe",
                          "WeChat.exe",  "explorer.exe", "Figma.exe",   "Teams.exe",
                          "spotify.exe", "notepad.exe",  "msedge.exe",  "Obsidian.exe"};
    std::vector<TimedEvent> list;
    quint32 seed = 20260309;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    int app = 0;
    int title = 0;
    const qint64 end = qint64(kHours) * 3600 * 1000;
    qint64 nextIdle = 60000;
    const qint64 morningMs = kMorning.toMSecsSinceEpoch();
    for (qint64 t = 0; t < end; t += kReportMs) {
      const quint32 r = next();
      if (r % 16 == 0) app = int(next() % std::size(apps));  // a switch every ~20 s on average
      if (r % 4 == 0) ++title;
      halvo::DesktopEvent e;
      e.type = QStringLiteral("foreground");
      e.app = QString::fromLatin1(apps[app]);
      e.title = QStringLiteral("文档 %1 - 项目笔记与待办整理").arg(title % 40);
      list.push_back({t, morningMs + t, e});
      if (t >= nextIdle) {
        halvo::DesktopEvent idle;
        idle.type = QStringLiteral("idle");
        idle.seconds = double(next() % 100 < 80 ? next() % 50 : next() % 900);
        list.push_back({t, morningMs + t, idle});
        nextIdle += 60000;
      }
    }
    return list;
  }();
  return events;
}

void BM_PlainLoop(benchmark::State& state) {
  const std::vector<TimedEvent>& events = day();
  halvo::DesktopBridge bridge;  // no host: the day is fed to its event signal, as below
  for (auto _ : state) {
    std::vector<halvo::ContextSample> kept;
    kept.reserve(events.size());
    qint64 at = 0;
    QObject receiver;
    QObject::connect(&bridge, &halvo::DesktopBridge::events, &receiver,
                     [&kept, &at](const halvo::DesktopEvent& e) {
                       if (e.type == QLatin1String("foreground"))
                         kept.push_back({e.app.value_or(QString()), e.title.value_or(QString()), at});
                     });
    for (const TimedEvent& e : events) {
      at = e.epochMs;
      emit bridge.events(e.event);
    }
    benchmark::DoNotOptimize(kept.data());
  }
  state.counters["events"] = double(events.size());
}

void BM_SamplingAndDigest(benchmark::State& state) {
  const std::vector<TimedEvent>& events = day();
  QTemporaryDir dir;
  halvo::StorageService storage(dir.filePath(QStringLiteral("prefs.json")));
  storage.initSync();
  halvo::ManualClock clock(kMorning);
  halvo::DesktopSettings settings(&storage, &clock);
  settings.load();
  halvo::waitFor(settings.setContextWatch(true));
  halvo::waitFor(settings.setContextPace(true));
  halvo::DesktopBridge bridge;  // no host: the day is fed to its event signal
  qint64 switches = 0;
  qint64 metrics = 0;
  for (auto _ : state) {
    halvo::ContextSamplingService context(&bridge, &settings, &clock);
    halvo::DesktopContextDigest digest(nullptr, nullptr, &context, &settings, &clock);
    halvo::waitFor(context.attach());
    qint64 nextDigest = kDigestEveryMs;
    for (const TimedEvent& e : events) {
      clock.setNowMs(e.epochMs);
      emit bridge.events(e.event);
      if (e.atMs >= nextDigest) {
        metrics += digest.todayMetrics().size();
        nextDigest += kDigestEveryMs;
      }
    }
    switches = context.switchCount();
    benchmark::DoNotOptimize(metrics);
  }
  state.counters["switches"] = double(switches);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_mb"] = double(usage.ru_maxrss) / 1024.0;
}

BENCHMARK(BM_PlainLoop)->Repetitions(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SamplingAndDigest)->Repetitions(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  std::printf("a day: %zu events\n", day().size());
  const int rc = halvo::bench::runWithRatios(
      argc, argv,
      {{"sampling + digest / the same reports kept in a reserved list", "BM_SamplingAndDigest/repeats:5",
        "BM_PlainLoop/repeats:5", "aim: under 5"}});
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("peak memory: %.1f MB\n", double(usage.ru_maxrss) / 1024.0);
  return rc;
}
