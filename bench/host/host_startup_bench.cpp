// Start-up budget of halvo_desk against a bare Qt program that shows one empty window, both
// measured in the same run under the same X server (run it under scripts/with-xvfb.sh):
// time to the first painted frame, resident memory after 2 s idle (halvo_desk in ball mode)
// and how often the idle process wakes up. The ratios are printed as counters, each of the
// medians of the runs.
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "bench/ratio_reporter.h"

namespace {

struct Sample {
  double firstFrameMs = 0;
  double rssKb = 0;
  double wakeupsPerSecond = 0;
};

std::map<std::string, long> procStatus(pid_t pid) {
  std::map<std::string, long> values;
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string key;
  long value = 0;
  std::string line;
  while (std::getline(in, line)) {
    auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    key = line.substr(0, colon);
    try {
      value = std::stol(line.substr(colon + 1));
    } catch (...) {
      continue;
    }
    values[key] = value;
  }
  return values;
}

// Starts the probe, reads its lines from a pipe, samples /proc while it idles.
bool measure(bool bare, Sample* sample) {
  int out[2];
  if (pipe(out) != 0) return false;
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    if (bare) {
      execl(HALVO_STARTUP_PROBE, HALVO_STARTUP_PROBE, "--bare", static_cast<char*>(nullptr));
    } else {
      execl(HALVO_STARTUP_PROBE, HALVO_STARTUP_PROBE, static_cast<char*>(nullptr));
    }
    _exit(127);
  }
  close(out[1]);
  FILE* lines = fdopen(out[0], "r");
  char buffer[256];
  bool idle = false;
  while (fgets(buffer, sizeof(buffer), lines)) {
    std::string line(buffer);
    if (line.rfind("first-frame", 0) == 0) {
      sample->firstFrameMs =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    if (line.rfind("idle", 0) == 0) {
      idle = true;
      break;
    }
  }
  if (idle) {
    std::this_thread::sleep_for(std::chrono::seconds(2));
    auto before = procStatus(pid);
    sample->rssKb = static_cast<double>(before["VmRSS"]);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    auto after = procStatus(pid);
    long switches = (after["voluntary_ctxt_switches"] + after["nonvoluntary_ctxt_switches"]) -
                    (before["voluntary_ctxt_switches"] + before["nonvoluntary_ctxt_switches"]);
    sample->wakeupsPerSecond = switches / 2.0;
  }
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  fclose(lines);
  return idle;
}

void BM_HostStartup(benchmark::State& state) {
  Sample desk, bare;
  std::vector<Sample> desks, bares;
  for (auto _ : state) {
    if (!measure(false, &desk) || !measure(true, &bare)) {
      state.SkipWithError("a probe did not reach idle (no display, or no app module in data/)");
      return;
    }
    state.SetIterationTime(desk.firstFrameMs / 1000.0);
    desks.push_back(desk);
    bares.push_back(bare);
  }
  if (desks.empty()) return;
  // Each figure is the median of the runs (one start slowed by the shared machine moves none).
  auto median = [](const std::vector<Sample>& runs, double Sample::*field) {
    std::vector<double> values;
    for (const Sample& r : runs) values.push_back(r.*field);
    return halvo::bench::medianOf(values);
  };
  const double deskFrame = median(desks, &Sample::firstFrameMs);
  const double bareFrame = median(bares, &Sample::firstFrameMs);
  const double deskRss = median(desks, &Sample::rssKb);
  const double bareRss = median(bares, &Sample::rssKb);
  state.counters["desk_first_frame_ms"] = deskFrame;
  state.counters["bare_first_frame_ms"] = bareFrame;
  state.counters["first_frame_ratio"] = deskFrame / bareFrame;
  state.counters["desk_rss_kb"] = deskRss;
  state.counters["bare_rss_kb"] = bareRss;
  state.counters["rss_ratio"] = deskRss / bareRss;
  state.counters["desk_idle_wakeups_per_s"] = median(desks, &Sample::wakeupsPerSecond);
  state.counters["bare_idle_wakeups_per_s"] = median(bares, &Sample::wakeupsPerSecond);
}
BENCHMARK(BM_HostStartup)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
