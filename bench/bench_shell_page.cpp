// The Terminals page showing 2,000 findings at once, as it does without
// paging: from a scan's reports in hand to the page laid out and painted, in
// a 1100 × 760 window (the history of one bash file, 2,000 commands holding a
// made-up key among 2,000 without). Beside it, for scale, the scan of that
// file alone and the click on one finding. Offscreen, with the staged fonts.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <vector>

#include "OffscreenBench.h"
#include "ShellHistories.h"
#include "support/FakeServices.h"
#include "ui/kit/KitRoot.h"
#include "ui/kit/Tween.h"
#include "ui/window/FindingRow.h"
#include "ui/window/HistoryResults.h"
#include "ui/window/ShellPage.h"

namespace mulvo {
namespace {

constexpr std::size_t findings = 2000;

// A home holding a bash history with `findings` commands that hold a key.
struct Histories {
    Histories() {
        bench::Generator generator(11);
        std::ofstream out(home.home() / ".bash_history", std::ios::binary);
        for (std::size_t found = 0; found < findings;) {
            if (const std::string plain = generator.historyLine(); !bench::detect(plain)) out << plain << '\n';
            const std::string leak = generator.historyLine(1);
            if (!bench::detect(leak)) continue;
            out << leak << '\n';
            ++found;
        }
    }

    bench::BenchHome home;
    HistoryScanner scanner{home.home(), {}, bench::detect};
};

// The page in a themed window over the model of fakes.
struct Shown {
    explicit Shown(const HistoryScanner& scanner)
        : page({model.app->ui(), model.app->watcher(), model.app->clock(), model.app->storage(),
                model.app->shellHooks(), scanner}) {
        kit::KitRoot::set(page, Theme::day);
        page.resize(1100, 760);
        page.show();
        settle();
    }
    void settle() {
        QCoreApplication::sendPostedEvents();
        kit::finishTweens(page);
        page.grab();
    }

    test::FakeModel model{MULVO_SOURCE_DIR "/resources"};
    window::ShellPage page;
};

void showFindings(benchmark::State& state) {
    Histories histories;
    const std::vector<HistoryFileReport> reports = histories.scanner.scan();
    std::vector<double> times;
    std::size_t rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto shown = std::make_unique<Shown>(histories.scanner);
        state.ResumeTiming();
        const auto start = bench::Stopwatch::now();
        shown->page.showReports(reports);
        shown->settle();
        times.push_back(bench::millisecondsSince(start));
        rows = shown->page.results()->rows().size();
        state.PauseTiming();
        shown.reset();
        state.ResumeTiming();
    }
    state.counters["median_ms"] = bench::median(times);
    state.counters["max_ms"] = *std::max_element(times.begin(), times.end());
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(showFindings)->Iterations(5)->Unit(benchmark::kMillisecond);

// The scan of the same file on the calling thread, as the worker runs it.
void scanAlone(benchmark::State& state) {
    Histories histories;
    std::size_t found = 0;
    for (auto _ : state) {
        const std::vector<HistoryFileReport> reports = histories.scanner.scan();
        found = reports.empty() ? 0 : reports.front().findings.size();
    }
    state.counters["findings"] = static_cast<double>(found);
}
BENCHMARK(scanAlone)->Iterations(5)->Unit(benchmark::kMillisecond);

// One finding unticked and ticked again among 2,000, to the page painted.
void pickOne(benchmark::State& state) {
    Histories histories;
    Shown shown(histories.scanner);
    shown.page.showReports(histories.scanner.scan());
    shown.settle();
    window::FindingRow* row = shown.page.results()->rows().front();
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = bench::Stopwatch::now();
        row->click();
        shown.settle();
        times.push_back(bench::millisecondsSince(start));
    }
    state.counters["median_ms"] = bench::median(times);
}
BENCHMARK(pickOne)->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace mulvo

int main(int argc, char** argv) { return mulvo::bench::runOffscreen(argc, argv); }
