// The picker per keystroke over a full history of 2000 clips of a realistic
// mix: the search alone (goal: 1 ms or less, at most twice a plain substring
// scan over the lower-cased texts), the card's update (set the query, lay
// out, paint; goal: median 8 ms, p95 16 ms or less), and the search over 2000
// texts of 50 KB once the cache is warm (goal: 20 ms or less). Offscreen; the
// staged fonts as the program has them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>

#include <QApplication>
#include <QImage>

#include "app/AppModel.h"
#include "app/Paster.h"
#include "engine/Unicode.h"
#include "store/ClipLog.h"
#include "support/FakeColorScheme.h"
#include "support/FakeKeyStore.h"
#include "support/FakeOwnerAuth.h"
#include "support/FakePasteSynthesis.h"
#include "support/FakePasteboard.h"
#include "support/FakeWorkspace.h"
#include "support/ManualClock.h"
#include "support/MemoryDefaults.h"
#include "support/PngBytes.h"
#include "support/TempFolder.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/Tween.h"
#include "ui/kit/Typeface.h"
#include "ui/menubar/PickerModel.h"
#include "ui/menubar/PickerView.h"
#include "watch/Watcher.h"

namespace mulvo {
namespace {

constexpr const char* vocabulary[] = {"the",     "release", "build",   "deploy", "github",  "hub",    "git",   "commit",
                                      "merge",   "branch",  "meeting", "notes",  "anna",    "budget", "plan",  "server",
                                      "restart", "docker",  "compose", "config", "token",   "review", "lunch", "friday",
                                      "invoice", "total",   "order",   "ticket", "address", "street", "kafé",  "naïve",
                                      "résumé",  "über",    "straße",  "image",  "report",  "draft",  "final", "copy"};

std::string words(std::mt19937& random, std::size_t bytes) {
    std::uniform_int_distribution<std::size_t> pick(0, std::size(vocabulary) - 1);
    std::string text;
    while (text.size() < bytes) {
        if (!text.empty()) text += random() % 9 == 0 ? ".\n" : " ";
        text += vocabulary[pick(random)];
    }
    return text;
}

// The model over fakes, its history filled with 2000 clips, newest first.
struct Host {
    enum class Mix { realistic, heavy };

    explicit Host(Mix mix) {
        std::filesystem::create_directories(folder.path() / "tmp");
        app = std::make_unique<AppModel>(
            AppModel::Services{board, workspace, clock, clock, keyStore, standard, demo, auth},
            AppModel::Places{MULVO_SOURCE_DIR "/resources", folder.path() / "bin" / "mulvo-check",
                             folder.path() / "data" / "Mulvo"},
            AppModel::Environment{{"TMPDIR", (folder.path() / "tmp").string()}});
        std::mt19937 random(7);
        const std::string picture = test::pngBytes({64, 48});
        const char* apps[] = {"Terminal", "Firefox", "Notes", "Text Editor", "Chat"};
        for (int i = 0; i < 2000; ++i) {
            Clip clip;
            clip.id = Uuid::random();
            clip.date = dateFromSeconds(1'700'000'000 + i);
            clip.source = AppRef{apps[random() % std::size(apps)], std::nullopt};
            const unsigned roll = random() % 100;
            if (mix == Mix::heavy) {
                clip.text = words(random, std::size_t{50} * 1024);
            } else if (i % 100 == 0) {
                clip.kind = ClipKind::image;
                clip.image = SharedBytes(picture);
            } else if (i % 200 == 1) {
                clip.text = words(random, std::size_t{10} * 1024);
            } else if (roll < 15) {
                clip.text = "ghp_" + std::to_string(random()) + "SECRETvalue";
                clip.secretKind = roll < 8 ? "GitHub token" : "Password";
                clip.masked = "ghp_••••";
            } else if (roll < 30) {
                clip.kind = ClipKind::link;
                clip.text = "https://example.org/" + words(random, 30);
            } else {
                clip.text = words(random, 20 + random() % 380);
            }
            app->log().add(std::move(clip));
        }
        app->watcher().changed();
        picker = std::make_unique<PickerModel>(app->log(), app->watcher());
    }

    test::TempFolder folder;
    test::ManualClock clock;
    test::FakePasteboard board;
    test::FakeWorkspace workspace;
    test::FakeKeyStore keyStore;
    test::MemoryDefaults standard, demo;
    test::FakeOwnerAuth auth;
    test::FakePasteSynthesis synthesis;
    Paster paster{synthesis};
    std::unique_ptr<AppModel> app;
    std::unique_ptr<PickerModel> picker;
};

Host& host(Host::Mix mix) {
    static Host realistic(Host::Mix::realistic);
    if (mix == Host::Mix::realistic) return realistic;
    static Host heavy(Host::Mix::heavy);
    return heavy;
}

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
    test::FakeColorScheme scheme;
    PickerRoot root(*h.app, *h.picker, h.paster, scheme);
    root.show();
    h.picker->open();
    QImage image(PickerView::cardSize * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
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
        root.view().render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        const auto took = std::chrono::steady_clock::now() - start;
        times.push_back(std::chrono::duration<double, std::milli>(took).count());
        benchmark::DoNotOptimize(image.constBits());
    }
    std::sort(times.begin(), times.end());
    state.SetLabel(queries[state.range(0)]);
    state.counters["median_ms"] = times[times.size() / 2];
    state.counters["p95_ms"] = times[times.size() * 95 / 100];
}
BENCHMARK(card)->DenseRange(0, 3)->Iterations(200)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace mulvo

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    mulvo::kit::Typeface::registerFonts(QStringLiteral(MULVO_STAGE_DIR "/share/mulvo/Fonts"));
    mulvo::kit::Symbols::setFolder(QStringLiteral(MULVO_STAGE_DIR "/share/mulvo/Icons"));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
