// A console reporter that, after the usual table, prints for each named pair the ratio of a
// subject's CPU time to its baseline's, both measured in the same run. A benchmark run with
// repetitions (--benchmark_repetitions, or Repetitions() in its registration) is taken at the
// median of its repetitions on both sides: one slow repetition on a shared machine then moves
// neither side. A pair may name a counter instead of the CPU time (its median likewise), and a
// figure line prints one benchmark's median time or counter against a fixed aim.
#pragma once

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace halvo::bench {

struct RatioPair {
  std::string label;     // what the line says
  std::string subject;   // benchmark name, e.g. "BM_Codec/1"
  std::string baseline;  // benchmark name of the baseline
  std::string note;      // appended in brackets when not empty, e.g. "aim: under 1.3"
  std::string counter;   // a counter's median instead of the CPU time, when not empty
};

// One benchmark's median figure: its CPU time in `unit` (milliseconds unless told), or a counter.
struct Figure {
  std::string label;
  std::string benchmark;
  std::string counter;  // empty: the CPU time per iteration, in milliseconds
  std::string note;
};

// The median of the values; 0 for none.
inline double medianOf(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
  // Colours only on a terminal: a log (CI's, the test command's) gets plain text.
  explicit RatioReporter(std::vector<RatioPair> pairs, std::vector<Figure> figures = {})
      : ConsoleReporter(isatty(fileno(stdout)) ? OO_ColorTabular : OO_Tabular),
        pairs_(std::move(pairs)),
        figures_(std::move(figures)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      // The repetitions themselves, not the aggregates computed from them (mean, median, ...).
      if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
      const std::string name = r.run_name.str();
      // Milliseconds whatever the benchmark's display unit.
      times_[name].push_back(r.GetAdjustedCPUTime() *
                             benchmark::GetTimeUnitMultiplier(benchmark::kMillisecond) /
                             benchmark::GetTimeUnitMultiplier(r.time_unit));
      for (const auto& [counter, value] : r.counters) counters_[name][counter].push_back(value.value);
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const RatioPair& p : pairs_) {
      const double subject = valueOf(p.subject, p.counter);
      const double baseline = valueOf(p.baseline, p.counter);
      if (subject <= 0 || baseline <= 0) continue;  // filtered out of this run
      std::printf("ratio %s: %.2fx%s%s\n", p.label.c_str(), subject / baseline, repetitions(p.subject).c_str(),
                  p.note.empty() ? "" : (" (" + p.note + ")").c_str());
    }
    for (const Figure& f : figures_) {
      if (!times_.count(f.benchmark)) continue;
      const double value = valueOf(f.benchmark, f.counter);
      std::printf("figure %s: %.2f%s%s\n", f.label.c_str(), value, repetitions(f.benchmark).c_str(),
                  f.note.empty() ? "" : (" (" + f.note + ")").c_str());
    }
  }

private:
  double valueOf(const std::string& name, const std::string& counter) const {
    if (counter.empty()) {
      const auto it = times_.find(name);
      return it == times_.end() ? 0 : medianOf(it->second);
    }
    const auto it = counters_.find(name);
    if (it == counters_.end()) return 0;
    const auto c = it->second.find(counter);
    return c == it->second.end() ? 0 : medianOf(c->second);
  }
  std::string repetitions(const std::string& name) const {
    const auto it = times_.find(name);
    const size_t n = it == times_.end() ? 0 : it->second.size();
    return n > 1 ? " [median of " + std::to_string(n) + "]" : "";
  }

  std::vector<RatioPair> pairs_;
  std::vector<Figure> figures_;
  std::map<std::string, std::vector<double>> times_;
  std::map<std::string, std::map<std::string, std::vector<double>>> counters_;
};

// main() for a benchmark program that reports the given ratios (and figures).
inline int runWithRatios(int argc, char** argv, std::vector<RatioPair> pairs,
                         std::vector<Figure> figures = {}) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter(std::move(pairs), std::move(figures));
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace halvo::bench
