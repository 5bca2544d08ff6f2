// The desktop program's start-up against a bare Qt program, measured in the same run under the
// same X server (run it under scripts/with-xvfb.sh):
//   - process start to the first frame of the sign-in gate (consent given, nobody signed in),
//   - process start to the first frame of the signed-in shell with the home module's page in it
//     (against the local stand-in; the shell's own first frame may show an empty content area),
//   - resident memory after 2 s idle in ball mode,
// the first frames each against a bare Qt program whose window shows the same texts in the same
// fonts, sizes and weights (startup_texts.h: the fonts' loading is the platform's cost, paid by
// any program that shows them), and also against one showing an empty window; the memory against
// the empty window. The programs start in turn, each several times; every figure is the median
// of its starts. The ratios are printed as counters and ratio lines (aims: the gate and the home
// content at most 1.3 the bare window with their texts, memory under 2).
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
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Sample {
  double frameMs = 0;
  double rssKb = 0;
};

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

// Starts the probe and times the line `frame`; with `idleLine`, samples the memory 2 s after it.
bool measure(const std::vector<std::string>& args, const fs::path& home, const std::string& apiBase,
             const std::string& frame, bool sampleMemory, Sample* sample) {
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
    argv.push_back(const_cast<char*>(HALVO_DESKTOP_PROBE));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(HALVO_DESKTOP_PROBE, argv.data());
    _exit(127);
  }
  close(out[1]);
  LineReader lines(out[0]);
  bool framed = false, idle = false;
  std::string line;
  // A probe that never reaches its line is given up after a minute.
  while (lines.next(start + std::chrono::seconds(60), &line)) {
    if (!framed && line.rfind(frame, 0) == 0) {
      framed = true;
      sample->frameMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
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
  std::map<std::string, std::vector<double>> ms, rss;
  for (auto _ : state) {
    const fs::path gateHome = makeHome("gate", R"({"privacy_policy_agreed": true})");
    const fs::path shellHome = makeHome(
        "shell", R"({"privacy_policy_agreed": true, "desktop_appearance_chosen": true, "moru_id": ")" +
                     standin.moruId + R"("})");
    Sample gate, shell, bareGate, bareHome, bare;
    if (!measure({}, gateHome, standin.base, "gate-frame", false, &gate) ||
        !measure({"--bare", "gate"}, {}, {}, "first-frame", false, &bareGate) ||
        !measure({}, shellHome, standin.base, "content-frame", true, &shell) ||
        !measure({"--bare", "home"}, {}, {}, "first-frame", false, &bareHome) ||
        !measure({"--bare"}, {}, {}, "first-frame", true, &bare)) {
      state.SkipWithError("a probe did not reach its frame (no display, or no app module in data/)");
      return;
    }
    fs::remove_all(gateHome);
    fs::remove_all(shellHome);
    state.SetIterationTime(shell.frameMs / 1000.0);
    ms["gate"].push_back(gate.frameMs);
    ms["bare_gate"].push_back(bareGate.frameMs);
    ms["home"].push_back(shell.frameMs);
    ms["bare_home"].push_back(bareHome.frameMs);
    ms["bare"].push_back(bare.frameMs);
    rss["ball"].push_back(shell.rssKb);
    rss["bare"].push_back(bare.rssKb);
  }
  fs::remove_all(dir);
  if (ms["gate"].empty()) return;
  const double g = median(ms["gate"]), bg = median(ms["bare_gate"]), h = median(ms["home"]),
               bh = median(ms["bare_home"]), b = median(ms["bare"]);
  state.counters["gate_first_frame_ms"] = g;
  state.counters["bare_gate_texts_frame_ms"] = bg;
  state.counters["home_content_frame_ms"] = h;
  state.counters["bare_home_texts_frame_ms"] = bh;
  state.counters["bare_first_frame_ms"] = b;
  state.counters["gate_frame_ratio"] = g / bg;
  state.counters["home_content_frame_ratio"] = h / bh;
  state.counters["gate_vs_empty_ratio"] = g / b;
  state.counters["home_vs_empty_ratio"] = h / b;
  state.counters["ball_rss_kb"] = median(rss["ball"]);
  state.counters["bare_rss_kb"] = median(rss["bare"]);
  state.counters["rss_ratio"] = median(rss["ball"]) / median(rss["bare"]);
  std::printf(
      "ratio gate first frame / bare window with the gate's texts: %.2f [median of %zu] (aim: at most 1.3)\n",
      g / bg, ms["gate"].size());
  std::printf(
      "ratio home content frame / bare window with the home's texts: %.2f [median of %zu] (aim: at most "
      "1.3)\n",
      h / bh, ms["home"].size());
  std::printf("ratio gate first frame / bare empty window: %.2f (reported)\n", g / b);
  std::printf("ratio home content frame / bare empty window: %.2f (reported)\n", h / b);
  std::printf("ratio memory in ball mode / bare empty window: %.2f (aim: under 2)\n",
              median(rss["ball"]) / median(rss["bare"]));
}
BENCHMARK(BM_DesktopStartup)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
