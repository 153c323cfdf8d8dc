#pragma once
// The main of a Google Benchmark program that draws the kit offscreen, with
// the staged fonts and symbols as the program has them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include <QApplication>

#include "ui/kit/Symbols.h"
#include "ui/kit/Typeface.h"

namespace mulvo::bench {

using Stopwatch = std::chrono::steady_clock;

inline double millisecondsSince(Stopwatch::time_point start) {
    return std::chrono::duration<double, std::milli>(Stopwatch::now() - start).count();
}

// The middle of the times taken, and their 95th percentile.
inline double median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times.empty() ? 0 : times[times.size() / 2];
}
inline double p95(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times.empty() ? 0 : times[times.size() * 95 / 100];
}

inline int runOffscreen(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kit::Typeface::registerFonts(QStringLiteral(MULVO_STAGE_DIR "/share/mulvo/Fonts"));
    kit::Symbols::setFolder(QStringLiteral(MULVO_STAGE_DIR "/share/mulvo/Icons"));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace mulvo::bench
