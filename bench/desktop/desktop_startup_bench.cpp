// The desktop program's start-up against a plain Qt program, measured in the same run under the
// same X server (run it under scripts/with-xvfb.sh):
//   - process start to the first frame of the sign-in gate (consent given, nobody signed in),
//   - process start to the first frame of the signed-in shell with the home module's page in it
//     (against the local stand-in; the shell's own first frame may show an empty content area),
//   - resident memory after 2 s idle in ball mode,
// the first frames each against a plain Qt program (desktop_startup_plain: Qt alone, none of the
// program's libraries) whose window shows the same texts in the same fonts, sizes and weights
// (startup_texts.h: the fonts' loading is the platform's cost, paid by any program that shows
// them), and also against one showing an empty window; the memory against the empty window. Each
// first frame is timed by the wall clock (from the fork) and by the main thread's processor time
// (the program's own figure, the dynamic loader's work included). The programs start in turn,
// kRounds rounds, each program beside its plain twin, the pairs in another order each round
// (rotated, and reversed every other round, within the pairs too), so that neither side always
// runs first or after the same other start; every figure is the median of its starts. Ratio lines (aims: the gate and the home content at most 1.3 the plain window
// with their texts, wall clock and main thread alike; memory under 2) and figure lines, each
// with its unit.
#include <benchmark/benchmark.h>

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Sample {
  double frameMs = 0;    // wall clock, from the fork
  double threadMs = 0;   // the main thread's processor time at the frame
  double rssKb = 0;
};

constexpr int kRounds = 31;

long vmRssKb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

// The probe's output line by line, each read waiting at most until a deadline.
class LineReader {
public:
  explicit LineReader(int fd) : fd_(fd) {}
  bool next(Clock::time_point deadline, std::string* line) {
    for (;;) {
      const auto end = pending_.find('\n');
      if (end != std::string::npos) {
        *line = pending_.substr(0, end);
        pending_.erase(0, end + 1);
        return true;
      }
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return false;
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left)) <= 0) return false;
      char buffer[512];
      const ssize_t n = read(fd_, buffer, sizeof(buffer));
      if (n <= 0) return false;
      pending_.append(buffer, static_cast<size_t>(n));
    }
  }

private:
  int fd_;
  std::string pending_;
};

// A private home for one run of the program, with the preferences it should start from.
fs::path makeHome(const std::string& name, const std::string& preferences) {
  const fs::path home =
      fs::temp_directory_path() / ("halvo-startup-bench-" + std::to_string(getpid()) + "-" + name);
  fs::remove_all(home);
  fs::create_directories(home / ".config/HalvoSpace/halvo_desk");
  fs::create_directories(home / ".local/share");
  fs::create_directories(home / "run");
  chmod((home / "run").c_str(), 0700);
  std::ofstream(home / ".config/HalvoSpace/halvo_desk/preferences.json") << preferences;
  return home;
}

// Starts `program` and times the line `frame`; with `sampleMemory`, samples the memory 2 s after
// the line "idle".
bool measure(const char* program, const std::vector<std::string>& args, const fs::path& home,
             const std::string& apiBase, const std::string& frame, bool sampleMemory, Sample* sample) {
  int out[2];
  if (pipe(out) != 0) return false;
  const auto start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    if (!home.empty()) {
      setenv("HOME", home.c_str(), 1);
      setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
      setenv("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
      setenv("XDG_RUNTIME_DIR", (home / "run").c_str(), 1);
      unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
    if (!apiBase.empty()) setenv("HALVO_API_BASE", apiBase.c_str(), 1);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program, argv.data());
    _exit(127);
  }
  close(out[1]);
  LineReader lines(out[0]);
  bool framed = false, idle = false;
  std::string line;
  // A probe that never reaches its line is given up after a minute.
  while (lines.next(start + std::chrono::seconds(60), &line)) {
    if (!framed && line.rfind(frame + " ", 0) == 0) {
      framed = true;
      sample->frameMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      sample->threadMs = std::atof(line.c_str() + frame.size() + 1);
      if (!sampleMemory) break;
    }
    if (line.rfind("idle", 0) == 0) {
      idle = true;
      break;
    }
  }
  if (sampleMemory && idle) {
    std::this_thread::sleep_for(std::chrono::seconds(2));
    sample->rssKb = static_cast<double>(vmRssKb(pid));
  }
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  close(out[0]);
  return framed && (!sampleMemory || idle);
}

// The local stand-in of the service on a free port, for the signed-in start.
struct Standin {
  pid_t pid = -1;
  std::string base;
  std::string moruId;
  explicit Standin(const fs::path& dir) {
    int out[2];
    if (pipe(out) != 0) return;
    pid = fork();
    if (pid == 0) {
      dup2(out[1], 1);
      close(out[0]);
      close(out[1]);
      const std::string data = (dir / "standin.sqlite").string(), log = (dir / "requests.jsonl").string();
      execl(HALVO_STANDIN, HALVO_STANDIN, "--port", "0", "--data", data.c_str(), "--log", log.c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    close(out[1]);
    FILE* lines = fdopen(out[0], "r");
    char buffer[512];
    while (fgets(buffer, sizeof(buffer), lines)) {
      const std::string line(buffer);
      if (line.rfind("standin: listening on ", 0) == 0)
        base = line.substr(22, line.find_first_of(" \n", 22) - 22);
      const auto at = line.find("(user number ");
      if (at != std::string::npos) {
        moruId = line.substr(at + 13, line.find(')', at) - at - 13);
        break;
      }
    }
    fclose(lines);
  }
  ~Standin() {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
};

// The 1-minute load average of the machine (/proc/loadavg), or -1.
double loadAverage() {
  std::ifstream in("/proc/loadavg");
  double one = -1;
  in >> one;
  return in ? one : -1;
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void BM_DesktopStartup(benchmark::State& state) {
  const fs::path dir = fs::temp_directory_path() / ("halvo-startup-bench-" + std::to_string(getpid()));
  fs::create_directories(dir);
  Standin standin(dir);
  if (standin.base.empty() || standin.moruId.empty()) {
    state.SkipWithError("the stand-in did not start");
    return;
  }
  std::map<std::string, std::vector<double>> ms, cpu, rss;
  const double loadBefore = loadAverage();
  int round = 0;
  for (auto _ : state) {
    const fs::path gateHome = makeHome("gate", R"({"privacy_policy_agreed": true})");
    const fs::path shellHome = makeHome(
        "shell", R"({"privacy_policy_agreed": true, "desktop_appearance_chosen": true, "moru_id": ")" +
                     standin.moruId + R"("})");
    // The memory in ball mode is sampled in every third round (each sample waits 2 s).
    const bool memory = round % 3 == 0;
    struct Start {
      const char* name;
      std::function<bool(Sample*)> run;
    };
    std::vector<Start> starts = {
        {"gate", [&](Sample* s) { return measure(HALVO_DESKTOP_PROBE, {}, gateHome, standin.base, "gate-frame", false, s); }},
        {"plain_gate", [&](Sample* s) { return measure(HALVO_DESKTOP_PLAIN, {"gate"}, {}, {}, "first-frame", false, s); }},
        {"home", [&](Sample* s) { return measure(HALVO_DESKTOP_PROBE, {}, shellHome, standin.base, "content-frame", memory, s); }},
        {"plain_home", [&](Sample* s) { return measure(HALVO_DESKTOP_PLAIN, {"home"}, {}, {}, "first-frame", false, s); }},
        {"plain", [&](Sample* s) { return measure(HALVO_DESKTOP_PLAIN, {}, {}, {}, "first-frame", memory, s); }},
    };
    // Each program starts right beside its plain twin (the pair's order swapped every other
    // round), so that a change of the machine's load between rounds weighs on both sides of a
    // ratio alike; the three groups take turns in front.
    std::vector<std::vector<Start>> groups = {{starts[0], starts[1]}, {starts[2], starts[3]}, {starts[4]}};
    std::rotate(groups.begin(), groups.begin() + round % static_cast<int>(groups.size()), groups.end());
    if (round % 2) {
      std::reverse(groups.begin(), groups.end());
      for (auto& group : groups) std::reverse(group.begin(), group.end());
    }
    starts.clear();
    for (const auto& group : groups) starts.insert(starts.end(), group.begin(), group.end());
    ++round;
    double homeMs = 0;
    for (const Start& start : starts) {
      Sample sample;
      if (!start.run(&sample)) {
        const std::string why = std::string("a start did not reach its frame: ") + start.name +
                                " (no display, or no app module in data/)";
        state.SkipWithError(why.c_str());
        return;
      }
      ms[start.name].push_back(sample.frameMs);
      cpu[start.name].push_back(sample.threadMs);
      if (memory && (start.name == std::string("home") || start.name == std::string("plain")))
        rss[start.name].push_back(sample.rssKb);
      if (start.name == std::string("home")) homeMs = sample.frameMs;
    }
    fs::remove_all(gateHome);
    fs::remove_all(shellHome);
    state.SetIterationTime(homeMs / 1000.0);
  }
  fs::remove_all(dir);
  if (ms["gate"].empty()) return;
  const double loadAfter = loadAverage();
  auto m = [](std::vector<double>& v) { return median(v); };
  const double g = m(ms["gate"]), pg = m(ms["plain_gate"]), h = m(ms["home"]), ph = m(ms["plain_home"]),
               p = m(ms["plain"]);
  const double gc = m(cpu["gate"]), pgc = m(cpu["plain_gate"]), hc = m(cpu["home"]), phc = m(cpu["plain_home"]);
  const double ballKb = m(rss["home"]), plainKb = m(rss["plain"]);
  state.counters["gate_first_frame_ms"] = g;
  state.counters["plain_gate_texts_frame_ms"] = pg;
  state.counters["home_content_frame_ms"] = h;
  state.counters["plain_home_texts_frame_ms"] = ph;
  state.counters["plain_first_frame_ms"] = p;
  state.counters["gate_first_frame_main_thread_ms"] = gc;
  state.counters["plain_gate_texts_main_thread_ms"] = pgc;
  state.counters["home_content_main_thread_ms"] = hc;
  state.counters["plain_home_texts_main_thread_ms"] = phc;
  state.counters["ball_rss_kb"] = ballKb;
  state.counters["plain_rss_kb"] = plainKb;
  const size_t n = ms["gate"].size(), nm = rss["home"].size();
  // What the lines measure: "wall clock" is the time from the fork to the frame's line, waits for
  // a processor included; "main thread CPU" is the program's main thread's processor time up to
  // that frame, the dynamic loader's work included. Both sides of a ratio start in the same
  // rounds, interleaved, so a load on the machine weighs on both; under a heavy load (the test
  // command runs beside other builds) the figures in ms grow several times and the wall clock's
  // ratio follows the scheduler more than the program, while the CPU ratio moves less.
  std::printf("figure machine load average (1 min) at the run's start and end: %.1f, %.1f (on %u processors; "
              "figures in ms are comparable between runs only at a like load, ratios more so)\n",
              loadBefore, loadAfter, std::thread::hardware_concurrency());
  std::printf("ratio gate first frame / plain program with the gate's texts, wall clock from the fork: %.2fx [median "
              "of %zu interleaved rounds] (aim: at most 1.3x)\n", g / pg, n);
  std::printf("ratio gate first frame / plain program with the gate's texts, main thread CPU to the frame: %.2fx "
              "[median of %zu interleaved rounds] (aim: at most 1.3x)\n", gc / pgc, n);
  std::printf("ratio home content frame / plain program with the home's texts, wall clock from the fork: %.2fx "
              "[median of %zu interleaved rounds] (aim: at most 1.3x)\n", h / ph, n);
  std::printf("ratio home content frame / plain program with the home's texts, main thread CPU to the frame: "
              "%.2fx [median of %zu interleaved rounds] (aim: at most 1.3x)\n", hc / phc, n);
  std::printf("ratio memory in ball mode (resident, 2 s after the switch) / plain program's empty window: %.2fx "
              "[median of %zu rounds] (aim: under 2x)\n", ballKb / plainKb, nm);
  std::printf("figure home content frame, wall clock: %.1f ms; plain program with its texts: %.1f ms; plain empty "
              "window: %.1f ms [median of %zu]\n", h, ph, p, n);
  std::printf("figure home content frame, main thread CPU: %.1f ms; plain program with its texts: %.1f ms "
              "[median of %zu]\n", hc, phc, n);
  std::printf("figure gate first frame, wall clock: %.1f ms; plain program with its texts: %.1f ms [median of "
              "%zu]\n", g, pg, n);
  std::printf("figure gate first frame, main thread CPU: %.1f ms; plain program with its texts: %.1f ms [median "
              "of %zu]\n", gc, pgc, n);
  std::printf("figure memory in ball mode: %.0f KB; plain empty window: %.0f KB [median of %zu]\n", ballKb,
              plainKb, nm);
}
BENCHMARK(BM_DesktopStartup)->Iterations(kRounds)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
