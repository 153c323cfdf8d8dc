// The kit's work on the paths that run often: grouping the Clipboard page's
// clips by day at every keystroke (goal: 2000 clips over 60 days in 2 ms or
// less), painting a masked key into its field (goal: 50 µs or less at device
// pixel ratio 2), and the clip list (kit_cliplist.cpp). Offscreen at device
// pixel ratio 2; the staged fonts and icons as the program has them.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <unicode/locid.h>
#include <unicode/timezone.h>

#include "app/Theme.h"
#include "ui/kit/GroupedByDay.h"
#include "ui/kit/MaskedText.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/Typeface.h"

namespace mulvo {
namespace {

void groupByDay(benchmark::State& state) {
    const Date now = dateFromSeconds(1'768'478'400); // a Thursday noon
    std::vector<Clip> clips(2000);
    // Newest first, spread evenly over 60 days.
    const auto count = static_cast<double>(clips.size());
    for (std::size_t i = 0; i < clips.size(); ++i)
        clips[i].date = now - std::chrono::duration<double>(60.0 * 86400 * static_cast<double>(i) / count);
    std::size_t groups = 0;
    for (auto _ : state) {
        const auto grouped = kit::groupedByDay(std::span<const Clip>(clips), now);
        groups = grouped.size();
        benchmark::DoNotOptimize(grouped.data());
    }
    state.counters["groups"] = static_cast<double>(groups);
}
BENCHMARK(groupByDay)->Unit(benchmark::kMicrosecond);

QString maskedKey(int length) {
    return QStringLiteral("sk-p") + QString(length - 8, QChar(0x2022)) + QStringLiteral("9zQw");
}

void paintMaskedText(benchmark::State& state) {
    const QString masked = maskedKey(static_cast<int>(state.range(0)));
    QImage canvas(QSize(240, 30) * 2, QImage::Format_ARGB32_Premultiplied);
    canvas.setDevicePixelRatio(2);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    for (auto _ : state) kit::MaskedText::paint(painter, QRectF(0, 0, 220, 24), masked, Theme::day);
}
BENCHMARK(paintMaskedText)->Arg(40)->Arg(400)->Unit(benchmark::kMicrosecond);

// The elision alone, the part that grows with the key.
void elideMaskedText(benchmark::State& state) {
    const QString masked = maskedKey(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(kit::MaskedText::elided(masked, 206));
}
BENCHMARK(elideMaskedText)->Arg(40)->Arg(400)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace mulvo

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    mulvo::kit::Typeface::registerFonts(QStringLiteral(MULVO_STAGE_DIR "/share/mulvo/Fonts"));
    mulvo::kit::Symbols::setFolder(QStringLiteral(MULVO_STAGE_DIR "/share/mulvo/Icons"));
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale("en_US"), status);
    icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone("Europe/Berlin"));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
