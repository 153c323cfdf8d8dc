// The Clipboard page per keystroke over a full history of 2000 clips of the
// picker's mix: typing "t", "te", "tes", "test" and deleting back, each step
// timed from setting the search to the page laid out (goal: median 16 ms or
// less, p95 33 ms or less, with 150 copies shown), then "Show more" twice
// (goal: 100 ms or less each). Baseline in the same run: the filter and the
// search alone over the same history. Offscreen, with the staged fonts.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "MixedHistory.h"
#include "OffscreenBench.h"
#include "ui/kit/AppIcons.h"
#include "ui/kit/KitRoot.h"
#include "ui/kit/SearchCache.h"
#include "ui/kit/Thumbnails.h"
#include "ui/kit/Tween.h"
#include "ui/window/HistoryFilter.h"
#include "ui/window/HistoryPage.h"
#include "watch/Helper.h"

namespace mulvo {
namespace {

const char* const steps[] = {"t", "te", "tes", "test", "tes", "te", "t", ""};

// The page shown in a themed window over the history.
struct Page {
    explicit Page(bench::MixedHistory& history) : page(history.app->clipParts(), kit) {
        kit::KitRoot::set(page, Theme::day);
        page.resize(1100, 760);
        page.show();
        QCoreApplication::processEvents();
    }
    // Sets the search and lays the page out, as a keystroke in its field does.
    void settle() {
        QCoreApplication::sendPostedEvents();
        kit::finishTweens(page);
        page.grab();
    }

    kit::AppIcons icons{[](std::string_view) { return QIcon(); }};
    kit::Thumbnails thumbnails;
    Helper helper{"/nonexistent/link-service"};
    window::PageKit kit{icons, thumbnails, nullptr, helper};
    window::HistoryPage page;
};

void typing(benchmark::State& state) {
    bench::MixedHistory history(bench::MixedHistory::Mix::realistic);
    Page shown(history);
    std::vector<double> times;
    for (auto _ : state) {
        for (const char* search : steps) {
            const auto start = bench::Stopwatch::now();
            shown.page.setSearch(QString::fromUtf8(search));
            shown.settle();
            times.push_back(bench::millisecondsSince(start));
        }
    }
    state.counters["median_ms"] = bench::median(times);
    state.counters["p95_ms"] = bench::p95(times);
    state.counters["shown"] = static_cast<double>(std::min(shown.page.results().size(), shown.page.shown()));
}
BENCHMARK(typing)->Iterations(20)->Unit(benchmark::kMillisecond);

void showMore(benchmark::State& state) {
    bench::MixedHistory history(bench::MixedHistory::Mix::realistic);
    std::vector<double> first, second;
    for (auto _ : state) {
        state.PauseTiming();
        Page shown(history);
        state.ResumeTiming();
        for (std::vector<double>* into : {&first, &second}) {
            const auto start = bench::Stopwatch::now();
            shown.page.showMore();
            shown.settle();
            into->push_back(bench::millisecondsSince(start));
        }
    }
    state.counters["first_ms"] = bench::median(first);
    state.counters["second_ms"] = bench::median(second);
}
BENCHMARK(showMore)->Iterations(5)->Unit(benchmark::kMillisecond);

// The filter and the search alone, over the same cache the page reads.
void baseline(benchmark::State& state) {
    bench::MixedHistory history(bench::MixedHistory::Mix::realistic);
    kit::SearchCache cache(history.app->watcher());
    const window::HistoryFilter filter;
    std::vector<double> times;
    for (auto _ : state) {
        for (const char* search : steps) {
            const auto start = bench::Stopwatch::now();
            const std::vector<std::string> words = window::HistoryPage::words(QString::fromUtf8(search));
            std::vector<const Clip*> results;
            for (const Clip& clip : history.app->log().clips()) {
                if (!filter.matches(clip)) continue;
                const std::string_view text = cache.lower(clip);
                if (std::all_of(words.begin(), words.end(),
                                [text](const std::string& word) { return text.find(word) != text.npos; }))
                    results.push_back(&clip);
            }
            benchmark::DoNotOptimize(results.data());
            times.push_back(bench::millisecondsSince(start));
        }
    }
    state.counters["median_ms"] = bench::median(times);
}
BENCHMARK(baseline)->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace mulvo

int main(int argc, char** argv) { return mulvo::bench::runOffscreen(argc, argv); }
