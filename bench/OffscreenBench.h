#pragma once
// The main of a Google Benchmark program that draws the kit offscreen, with
// the staged fonts and symbols as the program has them.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "ui/kit/Symbols.h"
#include "ui/kit/Typeface.h"

namespace mulvo::bench {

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
