// The picker per keystroke over a full history of 2000 clips of a realistic
// mix: the search alone (goal: 1 ms or less, at most twice a plain substring
// scan over the lower-cased texts), the card's update (set the query, lay
// out, paint; goal: median 8 ms, p95 16 ms or less), and the search over 2000
// texts of 50 KB once the cache is warm (goal: 20 ms or less), and opening a
// 12-megapixel picture, whose decode stays off the main thread. Offscreen; the
// staged fonts as the program has them.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include <QImage>

#include "MixedHistory.h"
#include "OffscreenBench.h"

#include "base/Unicode.h"
#include "store/ClipLog.h"
#include "support/FakeColorScheme.h"
#include "support/PngBytes.h"
#include "ui/kit/Thumbnails.h"
#include "ui/kit/Tween.h"
#include "ui/menubar/PickerModel.h"
#include "ui/menubar/PickerView.h"
#include "watch/Watcher.h"

namespace mulvo {
namespace {

// The mixed history and the picker's model over it.
struct Host : bench::MixedHistory {
    using Mix = bench::MixedHistory::Mix;

    explicit Host(Mix mix) : MixedHistory(mix), picker(std::make_unique<PickerModel>(app->log(), app->watcher())) {}

    std::unique_ptr<PickerModel> picker;
};

Host& host(Host::Mix mix) {
    static Host realistic(Host::Mix::realistic);
    if (mix == Host::Mix::realistic) return realistic;
    static Host heavy(Host::Mix::heavy);
    return heavy;
}

// The picker shown and opened over the host, and a picture of its card at
// device pixel ratio 2 to paint into.
struct OpenCard {
    explicit OpenCard(Host& h) : root(h.app->clipParts(), *h.picker, h.paster, thumbnails, scheme) {
        root.show();
        h.picker->open();
        image.setDevicePixelRatio(2);
    }

    test::FakeColorScheme scheme;
    kit::Thumbnails thumbnails;
    PickerRoot root;
    QImage image{PickerView::cardSize * 2, QImage::Format_ARGB32_Premultiplied};
};

const char* queries[] = {"a", "git", "git hub", "zzzz"};

void results(benchmark::State& state, Host::Mix mix) {
    Host& h = host(mix);
    h.picker->setQuery(queries[state.range(0)]);
    std::size_t found = 0;
    for (auto _ : state) {
        const std::vector<const Clip*> clips = h.picker->results(h.app->log().clips());
        found = clips.size();
        benchmark::DoNotOptimize(clips.data());
    }
    state.SetLabel(queries[state.range(0)]);
    state.counters["results"] = static_cast<double>(found);
}
void search(benchmark::State& state) { results(state, Host::Mix::realistic); }
void heavySearch(benchmark::State& state) { results(state, Host::Mix::heavy); }
BENCHMARK(search)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK(heavySearch)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// A plain scan of each word over the lower-cased texts, worked out beforehand.
void baseline(benchmark::State& state) {
    Host& h = host(Host::Mix::realistic);
    std::vector<std::string> texts;
    for (const Clip& clip : h.app->log().clips()) texts.push_back(clip.searchable());
    std::vector<std::string> needles;
    for (std::string_view rest = queries[state.range(0)]; !rest.empty();) {
        const std::size_t space = std::min(rest.find(' '), rest.size());
        if (space > 0) needles.emplace_back(rest.substr(0, space));
        rest.remove_prefix(std::min(space + 1, rest.size()));
    }
    std::size_t found = 0;
    for (auto _ : state) {
        std::vector<const std::string*> kept;
        for (const std::string& text : texts)
            if (std::all_of(needles.begin(), needles.end(),
                            [&](const std::string& word) { return text.find(word) != std::string::npos; }))
                kept.push_back(&text);
        found = kept.size();
        benchmark::DoNotOptimize(kept.data());
    }
    state.SetLabel(queries[state.range(0)]);
    state.counters["results"] = static_cast<double>(found);
}
BENCHMARK(baseline)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

// One keystroke in the open picker: the query edited, the card laid out and
// painted at device pixel ratio 2. Typing the query's last character and
// taking it back again, so every step changes the listed results.
void card(benchmark::State& state) {
    Host& h = host(Host::Mix::realistic);
    OpenCard open(h);
    PickerRoot& root = open.root;
    const std::string query = queries[state.range(0)];
    const std::string shorter = query.substr(0, query.size() - 1);
    std::vector<double> times;
    bool full = false;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        full = !full;
        h.picker->setQuery(full ? query : shorter);
        QCoreApplication::sendPostedEvents();
        kit::finishTweens(root);
        root.view().render(&open.image, QPoint(), QRegion(), QWidget::DrawChildren);
        const auto took = std::chrono::steady_clock::now() - start;
        times.push_back(std::chrono::duration<double, std::milli>(took).count());
        benchmark::DoNotOptimize(open.image.constBits());
    }
    std::sort(times.begin(), times.end());
    state.SetLabel(queries[state.range(0)]);
    state.counters["median_ms"] = times[times.size() / 2];
    state.counters["p95_ms"] = times[times.size() * 95 / 100];
}
BENCHMARK(card)->DenseRange(0, 3)->Iterations(200)->Unit(benchmark::kMillisecond);

// Selecting a picture of 4000 × 3000 pixels not seen before: the row opened,
// laid out and painted at device pixel ratio 2 while its decode runs on the
// cache's worker. `decode_ms` is one whole decode of it, what the main thread
// would pay to draw it at once.
void openPicture(benchmark::State& state) {
    Host& h = host(Host::Mix::realistic);
    OpenCard open(h);
    PickerRoot& root = open.root;
    h.picker->setQuery("");
    const SharedBytes picture(test::pngBytes({4000, 3000}));
    std::vector<double> times;
    for (auto _ : state) {
        Clip clip;
        clip.id = Uuid::random(); // a picture the cache has not seen
        clip.kind = ClipKind::image;
        clip.image = picture;
        clip.date = std::chrono::time_point_cast<Date::duration>(h.app->clock().now());
        const Uuid id = h.app->log().add(clip).value().id;
        h.app->watcher().changed();
        QCoreApplication::sendPostedEvents();
        const auto start = std::chrono::steady_clock::now();
        h.picker->select(id);
        QCoreApplication::sendPostedEvents();
        kit::finishTweens(root);
        root.view().render(&open.image, QPoint(), QRegion(), QWidget::DrawChildren);
        const auto took = std::chrono::steady_clock::now() - start;
        times.push_back(std::chrono::duration<double, std::milli>(took).count());
        benchmark::DoNotOptimize(open.image.constBits());
        h.app->log().remove(id);
        h.app->watcher().changed();
    }
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times[times.size() / 2];
    state.counters["p95_ms"] = times[times.size() * 95 / 100];
    const auto start = std::chrono::steady_clock::now();
    const std::string_view bytes = picture.view();
    benchmark::DoNotOptimize(
        QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size())).constBits());
    state.counters["decode_ms"] =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}
BENCHMARK(openPicture)->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace mulvo

int main(int argc, char** argv) { return mulvo::bench::runOffscreen(argc, argv); }
