// The clip list with the Clipboard page's worst load: 2000 clips (short and
// long texts, one of 1,000,000 characters, links, secrets with masked forms
// and JWTs, files, 50 PNG screenshots of 3840 × 2160), one list 740 wide in a
// 900 × 700 viewport at device pixel ratio 2. Goals: one row of each kind
// painted in 0.25 ms; a 40-pixel scroll step repainted in 4 ms (median) and
// 8 ms (99th percentile) while pictures decode; a filter keystroke (2000 to 40
// clips and back, each with its paint) in 8 ms; the first 2000 with their
// first paint in 40 ms; a width change in 5 ms. Beside them, the same rows as
// a widget tree of labels in box layouts: built, shown and resized.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "store/ClipLog.h"
#include "support/FakeServices.h"
#include "support/PngBytes.h"
#include "ui/kit/AppIcons.h"
#include "ui/kit/ClipList.h"
#include "ui/kit/KitRoot.h"
#include "ui/kit/Thumbnails.h"

namespace mulvo {
namespace {

// Width the list is laid out at in every benchmark; widthChange alternates it with 60 less (680),
// as the widget-tree baseline does with its 900 to 840 resize.
constexpr int listWidth = 740;
// Device pixel ratio of the row canvas, so a row box of 740 × H is rendered into 1480 × 2H pixels.
constexpr qreal ratio = 2;

// Builds one 3840 × 2160 picture, a diagonal gradient with light stripes, and encodes it as PNG
// bytes. The stripes run every 48 pixels from y = 200 while y < 2000, so there are 38 of them,
// each 2400 + (y % 700) wide: 2600 at y = 200, 2648 at y = 248.
std::string screenshotPng() {
    QImage image(3840, 2160, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient fill(0, 0, 3840, 2160);
    fill.setColorAt(0, QColor(0x2F4F9F));
    fill.setColorAt(1, QColor(0xE0B080));
    painter.fillRect(image.rect(), fill);
    for (int y = 200; y < 2000; y += 48) painter.fillRect(QRect(300, y, 2400 + (y % 700), 20), QColor(0xF4F0E8));
    painter.end();
    return test::pngBytes(image);
}

// Joins three dot-separated parts; the first two are base64url JSON with the trailing '=' dropped,
// and the subject carries i so each token differs.
std::string jwt(int i) {
    const auto part = [](const std::string& json) {
        return QByteArray::fromStdString(json)
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)
            .toStdString();
    };
    return part(R"({"alg":"HS256"})") + "." + part(R"({"sub":"u)" + std::to_string(i) + R"(","exp":1900000000})") +
           ".c2ln";
}

// Cycles eight kinds by i % 8. Dates step back 60 s per index, so clip 10 is 600 s older than clip
// 0. Every third clip gets a Terminal source.
std::vector<Clip> fixture() {
    // Encoded once and assigned to all 50 picture clips below.
    const SharedBytes screenshot(screenshotPng());
    std::vector<Clip> clips(2000);
    const Date now = dateFromSeconds(1'768'478'400);
    for (std::size_t i = 0; i < clips.size(); ++i) {
        Clip& clip = clips[i];
        clip.id = Uuid::random();
        clip.date = now - std::chrono::duration<double>(60.0 * static_cast<double>(i));
        if (i % 3 == 0) clip.source = AppRef{"Terminal", std::nullopt};
        const int n = static_cast<int>(i);
        switch (i % 8) {
        case 0: clip.text = "short text " + std::to_string(i); break;
        case 1: clip.text = std::string(400, 'a') + " and more words " + std::to_string(i); break;
        case 2:
            clip.kind = ClipKind::link;
            // Links at indices that are multiples of 5 get a 3000-character path: i = 10
            // qualifies, while i = 2 gets 60.
            clip.text = "https://example.org/" + std::string(i % 5 == 0 ? 3000 : 60, 'p') + "/" + std::to_string(i);
            break;
        case 3:
            clip.text = "ghp_" + std::string(36, 'k');
            clip.secretKind = "GitHub token";
            clip.masked = "ghp_••••kkkk";
            break;
        case 4:
            clip.text = jwt(n);
            clip.secretKind = "JWT";
            clip.masked = "eyJ••••ln";
            break;
        case 5:
            clip.kind = ClipKind::file;
            clip.text = "/home/ann/files/report-" + std::to_string(i) + ".pdf\n/home/ann/files/b.pdf";
            break;
        case 6: clip.text = "line one\nline two\nline three " + std::to_string(i); break;
        default: clip.text = "medium length text that fits on one line " + std::to_string(i); break;
        }
    }
    // Overrides the case-1 text of clip 1, so row 1 is the 1,000,000-character text.
    clips[1].text = std::string(1'000'000, 'm');
    // Indices 7 + 40 * i run 7, 47, …, 1967. Each is 7 mod 8, so only medium-text clips become
    // pictures; their text is cleared.
    for (std::size_t i = 0; i < 50; ++i) {
        Clip& clip = clips[7 + 40 * i];
        clip.kind = ClipKind::image;
        clip.text.reset();
        clip.image = screenshot;
    }
    return clips;
}

// A model over fakes whose history is not used: the list is given the clips.
struct Fixture : test::FakeModel {
    // Built once by get() and shared by every benchmark below, so the fixture and its PNG encoding
    // cost nothing inside the timed loops.
    Fixture() : FakeModel(MULVO_STAGE_DIR "/share/mulvo"), clips(fixture()) {}

    static Fixture& get() {
        static Fixture fixture;
        return fixture;
    }

    // Returns an empty icon for every name, so app icons play no part in the timings.
    kit::AppIcons icons{[](std::string_view) { return QIcon(); }};
    std::vector<Clip> clips;
};

// A fresh cache for each list, so that the pictures decode again.
struct Viewed {
    // Members initialize in declaration order, so thumbnails exists before the list that receives
    // it. The list is handed to the scroll area, which owns it. Because scroll is declared after
    // thumbnails, it and the list are destroyed first.
    Viewed() : list(new kit::ClipList(Fixture::get().app->clipParts(), Fixture::get().icons, thumbnails)) {
        kit::KitRoot::set(scroll, Theme::day);
        // With resizing off, the list keeps the size it is given, so show() and filterKeystroke
        // size it themselves from heightForWidth.
        scroll.setWidgetResizable(false);
        scroll.setWidget(list);
        scroll.resize(900, 700);
        // Lets show() and processEvents run the full layout and paint without a window appearing.
        scroll.setAttribute(Qt::WA_DontShowOnScreen);
    }
    void show() {
        list->resize(listWidth, list->heightForWidth(listWidth));
        scroll.show();
        QApplication::processEvents();
    }
    // repaint() paints synchronously, so the paint falls inside the caller's timed span rather
    // than in a later event.
    void paint() { scroll.viewport()->repaint(); }

    kit::Thumbnails thumbnails;
    QScrollArea scroll;
    kit::ClipList* list;
};

double since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Takes the element at floor(share × (n − 1)) of the sorted copy, with no interpolation. For n =
// 100 and share 0.99, that is index 98.
double percentile(std::vector<double> values, double share) {
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(share * static_cast<double>(values.size() - 1))];
}

void paintRowOfEachKind(benchmark::State& state) {
    Fixture& fixture = Fixture::get();
    Viewed viewed;
    viewed.list->setClips(fixture.clips);
    viewed.show();
    // Rows 0..7 hold a text, the long text, a link, a key, a JWT, files,
    // lines and a medium text; row 7 a picture.
    const std::size_t row = static_cast<std::size_t>(state.range(0));
    // Renders just this row's region into an image of its own size. The loop then times only the
    // painting of one row.
    const QRect box = viewed.list->rowRect(row);
    QImage canvas(box.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    canvas.setDevicePixelRatio(ratio);
    for (auto _ : state) viewed.list->render(&canvas, QPoint(), QRegion(box), QWidget::DrawChildren);
}
BENCHMARK(paintRowOfEachKind)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);

void scrollWholeList(benchmark::State& state) {
    Fixture& fixture = Fixture::get();
    std::vector<double> steps;
    // steps accumulates over both iterations, so the counters summarize every 40-pixel step of two
    // full passes, each with a fresh cache.
    for (auto _ : state) {
        Viewed viewed;
        viewed.list->setClips(fixture.clips);
        viewed.show();
        QScrollBar* bar = viewed.scroll.verticalScrollBar();
        for (int at = 0; at <= bar->maximum(); at += 40) {
            const auto start = std::chrono::steady_clock::now();
            bar->setValue(at);
            viewed.paint();
            steps.push_back(since(start));
            // Runs after the time is taken, so delivering decoded pictures is left out of the
            // step. The next step then paints whichever pictures have arrived.
            QApplication::processEvents(); // pictures arriving
        }
    }
    state.counters["median_ms"] = percentile(steps, 0.5);
    state.counters["p99_ms"] = percentile(steps, 0.99);
    state.counters["steps"] = static_cast<double>(steps.size());
}
BENCHMARK(scrollWholeList)->Iterations(2)->Unit(benchmark::kMillisecond);

void filterKeystroke(benchmark::State& state) {
    Fixture& fixture = Fixture::get();
    Viewed viewed;
    viewed.list->setClips(fixture.clips);
    viewed.show();
    // Clips 100 to 139, standing for a filter result of 40.
    const std::span<const Clip> few = std::span<const Clip>(fixture.clips).subspan(100, 40);
    std::vector<double> narrow, wide;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        viewed.list->setClips(few);
        // The list does not follow the scroll area's size, so each set of clips is resized to its
        // new height before the timed paint.
        viewed.list->resize(listWidth, viewed.list->heightForWidth(listWidth));
        viewed.paint();
        narrow.push_back(since(start));
        start = std::chrono::steady_clock::now();
        viewed.list->setClips(fixture.clips);
        viewed.list->resize(listWidth, viewed.list->heightForWidth(listWidth));
        viewed.paint();
        wide.push_back(since(start));
    }
    state.counters["to40_ms"] = percentile(narrow, 0.5);
    state.counters["to2000_ms"] = percentile(wide, 0.5);
}
BENCHMARK(filterKeystroke)->Unit(benchmark::kMillisecond);

void firstClipsAndPaint(benchmark::State& state) {
    Fixture& fixture = Fixture::get();
    for (auto _ : state) {
        // Only setClips, show and the first paint are timed; building and destroying the Viewed
        // are paused out.
        state.PauseTiming();
        auto viewed = std::make_unique<Viewed>();
        state.ResumeTiming();
        viewed->list->setClips(fixture.clips);
        viewed->show();
        viewed->paint();
        // Not its end: the pictures it asked for finish decoding first.
        state.PauseTiming();
        viewed.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(firstClipsAndPaint)->Unit(benchmark::kMillisecond);

void widthChange(benchmark::State& state) {
    Fixture& fixture = Fixture::get();
    Viewed viewed;
    viewed.list->setClips(fixture.clips);
    viewed.show();
    int width = listWidth;
    for (auto _ : state) {
        // Flips between 740 and 680 each iteration, so every resize changes the width. No paint is
        // included.
        width = width == listWidth ? listWidth - 60 : listWidth;
        viewed.list->resize(width, viewed.list->heightForWidth(width));
    }
}
BENCHMARK(widthChange)->Unit(benchmark::kMillisecond);

// The baseline: a widget per row, its texts in labels.
QWidget* widgetTree(const std::vector<Clip>& clips) {
    // Three labels per clip go into nested box layouts. The returned column has no parent until
    // setWidget takes it.
    auto* column = new QWidget;
    auto* rows = new QVBoxLayout(column);
    for (const Clip& clip : clips) {
        auto* row = new QWidget;
        auto* across = new QHBoxLayout(row);
        auto* icon = new QLabel;
        icon->setFixedSize(34, 34);
        across->addWidget(icon);
        auto* text = new QVBoxLayout;
        auto* title = new QLabel(QString::fromStdString(clip.title()));
        title->setWordWrap(true);
        text->addWidget(title);
        text->addWidget(new QLabel(QStringLiteral("Terminal · 12:00")));
        across->addLayout(text, 1);
        across->addWidget(new QLabel(clip.isSecret() ? QStringLiteral("Hushed") : QString()));
        rows->addWidget(row);
    }
    return column;
}

void widgetTreeBaseline(benchmark::State& state) {
    Fixture& fixture = Fixture::get();
    std::vector<double> built, shown, resized;
    for (auto _ : state) {
        QScrollArea scroll;
        scroll.setAttribute(Qt::WA_DontShowOnScreen);
        scroll.resize(900, 700);
        // Unlike Viewed, the scroll area sizes the column itself, so the resize to 840 below
        // relayouts every row through the layouts.
        scroll.setWidgetResizable(true);
        auto start = std::chrono::steady_clock::now();
        scroll.setWidget(widgetTree(fixture.clips));
        built.push_back(since(start));
        start = std::chrono::steady_clock::now();
        scroll.show();
        // Lets the pending show and layout events run before the synchronous repaint, so both fall
        // in the shown time.
        QApplication::processEvents();
        scroll.viewport()->repaint();
        shown.push_back(since(start));
        start = std::chrono::steady_clock::now();
        scroll.resize(840, 700);
        QApplication::processEvents();
        resized.push_back(since(start));
    }
    state.counters["build_ms"] = percentile(built, 0.5);
    state.counters["show_ms"] = percentile(shown, 0.5);
    state.counters["resize_ms"] = percentile(resized, 0.5);
}
// Two iterations, since each builds the whole 2000-row tree; the counters are medians of those
// two.
BENCHMARK(widgetTreeBaseline)->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace mulvo
