// Load and save of the sealed history: 2000 text clips, and 50 images of 1 MB.
// Peak memory is the process's high-water mark (VmHWM) over the measured runs,
// the history held in memory included.
//
// A large history (100 screenshots of 5 MB) is saved and loaded once each in a
// child process, whose peak resident size (ru_maxrss) is the figure; the save's
// peak includes the history it holds. overFileMB is that peak less the file's size.
#include "store/ClipLog.h"

#include "bench/PeakMemory.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace mulvo {
namespace {

using bench::peakMegabytes;
using bench::resetPeak;

struct Fixture {
    std::filesystem::path folder;
    std::filesystem::path file;
    SealKey key = HistoryKey::random();

    Fixture() {
        std::string pattern = (std::filesystem::temp_directory_path() / "mulvo-bench.XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
        file = folder / "history.sealed";
    }
    ~Fixture() { std::filesystem::remove_all(folder); }
};

Clip textClip(int i) {
    Clip clip{.id = Uuid::random(), .date = dateFromSeconds(1.7e9 + i), .kind = ClipKind::text};
    clip.text = "Copied line number " + std::to_string(i) +
                " with some ordinary text around it, like a shell "
                "command or a sentence from a web page.";
    clip.source = AppRef{"Terminal", "org.gnome.Terminal"};
    return clip;
}

Clip imageClip(int i) {
    std::string bytes(1 << 20, '\0');
    for (std::size_t j = 0; j < bytes.size(); ++j) bytes[j] = static_cast<char>((j * 131 + i) & 0xff);
    Clip clip{.id = Uuid::random(), .date = dateFromSeconds(1.7e9 + i), .kind = ClipKind::image};
    clip.image = SharedBytes(std::move(bytes));
    return clip;
}

void fill(ClipLog& log, int texts, int images) {
    for (int i = 0; i < texts; ++i) log.add(textClip(i));
    for (int i = 0; i < images; ++i) log.add(imageClip(i));
}

void save(benchmark::State& state, int texts, int images) {
    Fixture fixture;
    ClipLog log(fixture.file, fixture.key);
    fill(log, texts, images);
    resetPeak();
    for (auto _ : state) {
        log.save();
        log.flush();
    }
    state.counters["fileMB"] = static_cast<double>(std::filesystem::file_size(fixture.file)) / 1e6;
    state.counters["peakMB"] = peakMegabytes();
}

void load(benchmark::State& state, int texts, int images) {
    Fixture fixture;
    {
        ClipLog log(fixture.file, fixture.key);
        fill(log, texts, images);
        log.save();
        log.flush();
    }
    std::size_t count = 0;
    resetPeak();
    for (auto _ : state) {
        ClipLog log(fixture.file, fixture.key);
        count = log.clips().size();
        benchmark::DoNotOptimize(count);
    }
    state.counters["clips"] = static_cast<double>(count);
    state.counters["peakMB"] = peakMegabytes();
}

// Incompressible bytes, as a screenshot's PNG data are.
Clip screenshot(int i, std::size_t size) {
    std::string bytes(size, '\0');
    std::uint64_t x = 0x9E3779B97F4A7C15ull * static_cast<std::uint64_t>(i + 1);
    for (std::size_t j = 0; j + 8 <= size; j += 8) {
        x ^= x << 13, x ^= x >> 7, x ^= x << 17;
        std::memcpy(bytes.data() + j, &x, 8);
    }
    Clip clip{.id = Uuid::random(), .date = dateFromSeconds(1.7e9 + i), .kind = ClipKind::image};
    clip.image = SharedBytes(std::move(bytes));
    return clip;
}

struct ChildRun {
    double seconds = 0;
    double peakMegabytes = 0;
};

// Runs `work` in a child process; it returns the seconds its measured part took.
template <typename Work>
ChildRun inChild(Work work) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) std::abort();
    const pid_t child = ::fork();
    if (child == 0) {
        const double seconds = work();
        [[maybe_unused]] const ssize_t n = ::write(pipeEnds[1], &seconds, sizeof seconds);
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    ChildRun run;
    if (::read(pipeEnds[0], &run.seconds, sizeof run.seconds) != sizeof run.seconds) std::abort();
    ::close(pipeEnds[0]);
    int status = 0;
    struct rusage usage {};
    ::wait4(child, &status, 0, &usage);
    run.peakMegabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;
    return run;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void report(benchmark::State& state, const ChildRun& run, const std::filesystem::path& file) {
    const double fileMegabytes = static_cast<double>(std::filesystem::file_size(file)) / (1024.0 * 1024.0);
    state.SetIterationTime(run.seconds);
    state.counters["fileMB"] = fileMegabytes;
    state.counters["peakMB"] = run.peakMegabytes;
    state.counters["overFileMB"] = run.peakMegabytes - fileMegabytes;
}

constexpr int screenshots = 100;
constexpr std::size_t screenshotBytes = 5 << 20;

// One process saves the screenshots (save), the next one loads them (load).
struct LargeHistory {
    Fixture fixture;
    ChildRun saved, loaded;

    LargeHistory() {
        saved = inChild([&] {
            ClipLog log(fixture.file, fixture.key);
            for (int i = 0; i < screenshots; ++i) log.add(screenshot(i, screenshotBytes));
            const auto start = std::chrono::steady_clock::now();
            log.save();
            log.flush();
            return secondsSince(start);
        });
        loaded = inChild([&] {
            const auto start = std::chrono::steady_clock::now();
            ClipLog log(fixture.file, fixture.key);
            if (log.clips().size() != screenshots) std::abort();
            return secondsSince(start);
        });
    }
    static LargeHistory& once() {
        static LargeHistory history;
        return history;
    }
};

void saveLarge(benchmark::State& state) {
    for (auto _ : state) report(state, LargeHistory::once().saved, LargeHistory::once().fixture.file);
}

void loadLarge(benchmark::State& state) {
    for (auto _ : state) report(state, LargeHistory::once().loaded, LargeHistory::once().fixture.file);
}

// Each case in its own process run gives its own peak: use --benchmark_filter.
BENCHMARK_CAPTURE(save, texts2000, 2000, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(load, texts2000, 2000, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(save, images50x1MB, 0, 50)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(load, images50x1MB, 0, 50)->Unit(benchmark::kMillisecond);
BENCHMARK(saveLarge)->Name("save/screenshots100x5MB")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(loadLarge)->Name("load/screenshots100x5MB")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace mulvo
BENCHMARK_MAIN();
