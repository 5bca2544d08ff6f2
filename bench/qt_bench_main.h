// main() for a benchmark that paints widgets: an offscreen QApplication (unless the caller
// chose a platform), then the benchmarks with their ratios reported.
#pragma once

#include <QApplication>

#include "bench/ratio_reporter.h"

namespace halvo::bench {

inline int runQtWithRatios(int argc, char** argv, std::vector<RatioPair> pairs,
                           std::vector<Figure> figures = {}) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  return runWithRatios(argc, argv, std::move(pairs), std::move(figures));
}

}  // namespace halvo::bench
