// A console reporter that, after the usual table, prints for each named pair the ratio of a
// subject's CPU time to its baseline's, both measured in the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <unistd.h>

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
};

class RatioReporter : public benchmark::ConsoleReporter {
public:
  // Colours only on a terminal: a log (CI's, the test command's) gets plain text.
  explicit RatioReporter(std::vector<RatioPair> pairs)
      : ConsoleReporter(isatty(fileno(stdout)) ? OO_ColorTabular : OO_Tabular),
        pairs_(std::move(pairs)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) times_[r.benchmark_name()] = r.GetAdjustedCPUTime();
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const RatioPair& p : pairs_) {
      const double subject = times_[p.subject];
      const double baseline = times_[p.baseline];
      if (subject <= 0 || baseline <= 0) continue;  // filtered out of this run
      std::printf("ratio %s: %.2f%s\n", p.label.c_str(), subject / baseline,
                  p.note.empty() ? "" : (" (" + p.note + ")").c_str());
    }
  }

private:
  std::vector<RatioPair> pairs_;
  std::map<std::string, double> times_;
};

// main() for a benchmark program that reports the given ratios.
inline int runWithRatios(int argc, char** argv, std::vector<RatioPair> pairs) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter(std::move(pairs));
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace halvo::bench
