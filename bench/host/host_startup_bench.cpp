// Start-up budget of halvo_desk against a bare Qt program that shows one empty window, both
// measured in the same run under the same X server (run it under scripts/with-xvfb.sh):
// time to the first painted frame, resident memory after 2 s idle (halvo_desk in ball mode)
// and how often the idle process wakes up. The ratios are printed as counters.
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
  Sample desk, bare, sumDesk, sumBare;
  int runs = 0;
  for (auto _ : state) {
    if (!measure(false, &desk) || !measure(true, &bare)) {
      state.SkipWithError("a probe did not reach idle (no display, or no app module in data/)");
      return;
    }
    state.SetIterationTime(desk.firstFrameMs / 1000.0);
    sumDesk.firstFrameMs += desk.firstFrameMs;
    sumDesk.rssKb += desk.rssKb;
    sumDesk.wakeupsPerSecond += desk.wakeupsPerSecond;
    sumBare.firstFrameMs += bare.firstFrameMs;
    sumBare.rssKb += bare.rssKb;
    sumBare.wakeupsPerSecond += bare.wakeupsPerSecond;
    ++runs;
  }
  if (runs == 0) return;
  state.counters["desk_first_frame_ms"] = sumDesk.firstFrameMs / runs;
  state.counters["bare_first_frame_ms"] = sumBare.firstFrameMs / runs;
  state.counters["first_frame_ratio"] = sumDesk.firstFrameMs / sumBare.firstFrameMs;
  state.counters["desk_rss_kb"] = sumDesk.rssKb / runs;
  state.counters["bare_rss_kb"] = sumBare.rssKb / runs;
  state.counters["rss_ratio"] = sumDesk.rssKb / sumBare.rssKb;
  state.counters["desk_idle_wakeups_per_s"] = sumDesk.wakeupsPerSecond / runs;
  state.counters["bare_idle_wakeups_per_s"] = sumBare.wakeupsPerSecond / runs;
}
BENCHMARK(BM_HostStartup)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
