// Load and save of the sealed history: 2000 text clips, and 50 images of 1 MB.
// Peak memory is the process's high-water mark (VmHWM) over the measured runs,
// the history held in memory included.
#include "store/ClipLog.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <fstream>
#include <string>

namespace mulvo {
namespace {

// Starts a new high-water mark from what is resident now (Linux 4.0 and later).
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

double peakMegabytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    return 0;
}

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

// Each case in its own process run gives its own peak: use --benchmark_filter.
BENCHMARK_CAPTURE(save, texts2000, 2000, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(load, texts2000, 2000, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(save, images50x1MB, 0, 50)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(load, images50x1MB, 0, 50)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace mulvo
BENCHMARK_MAIN();
