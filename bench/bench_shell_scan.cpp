// The history scan of a 100 MB zsh extended history, bash history with
// timestamps, fish history and Nushell SQLite database, against the engine's
// line rate: the detector over every command's text already in memory, in MB
// of file per second. Both in the same run, the page cache warm (the machine
// is shared: only figures of one run compare), rated by the CPU time of the
// thread, which other programs on the cores do not lengthen; the rates by the
// wall clock are printed beside. Goals: the scan at least 0.8 x the engine's
// rate; the scan's peak memory (VmHWM from just before it, the freed heap of
// the cases before handed back) at most 1.2 x the file's size.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "bench/PeakMemory.h"
#include "bench/ShellHistories.h"
#include "shellguard/SQLiteFile.h"
#include "shellguard/WholeFile.h"

namespace mulvo::bench {
namespace {

void scan(benchmark::State& state, HistoryFormat format, const std::string& name) {
    constexpr double goal = 0.8;
    constexpr double memoryGoal = 1.2;
    const GeneratedHistory history(format, name);
    const std::filesystem::path& file = history.file;
    const HistoryScanner& scanner = history.scanner;
    const HistorySource& source = history.source;
    const double fileMB = megabytes(file);

    for (auto _ : state) {
        resetPeak();
        const double resident = residentMegabytes();
        HistoryFileReport report;
        double scanCPU = 0;
        const double scanSeconds =
            secondsOf([&] { scanCPU = cpuSecondsOf([&] { report = scanner.scan(file, source); }); });
        const double peak = peakMegabytes();
        // After the scan, whose peak the commands held here would raise.
        double engineSeconds = 0;
        double engineCPU = 0;
        std::size_t detected = 0;
        {
            const std::vector<HistoryEntry> commands =
                format == HistoryFormat::sqlite
                    ? SQLiteFile::entries(file, source)
                    : HistoryScanner::entries(WholeFile::read(file, WholeFile::historyCap), source);
            engineSeconds = secondsOf([&] {
                engineCPU = cpuSecondsOf([&] {
                    for (const HistoryEntry& command : commands) detected += detect(command.text) ? 1 : 0;
                });
            });
        }
        if (report.findings.size() != detected) {
            state.SkipWithError("the scan and the engine disagree");
            break;
        }
        state.SetIterationTime(scanSeconds);
        const double engineRate = fileMB / engineCPU;
        const double scanRate = fileMB / scanCPU;
        const double ratio = scanRate / engineRate;
        const double wallRatio = engineSeconds / scanSeconds;
        state.counters["fileMB"] = fileMB;
        state.counters["commands"] = static_cast<double>(report.entryCount);
        state.counters["findings"] = static_cast<double>(report.findings.size());
        state.counters["engineMBps"] = engineRate;
        state.counters["scanMBps"] = scanRate;
        state.counters["rateRatio"] = ratio;
        state.counters["wallRatio"] = wallRatio;
        state.counters["peakMB"] = peak;
        state.counters["peakPerFile"] = peak / fileMB;
        state.counters["load"] = loadAverage();
        std::printf("%s: %.1f MB, %zu commands, %zu findings; CPU: engine %.1f MB/s, scan %.1f MB/s, ratio %.2f "
                    "(goal at least %.1f): %s; wall: ratio %.2f; peak %.0f MB = %.2f x the file (goal at most %.1f): "
                    "%s, %.0f MB above the resident %.0f MB before it; load %.1f\n",
                    name.c_str(), fileMB, report.entryCount, report.findings.size(), engineRate, scanRate, ratio, goal,
                    ratio >= goal ? "met" : "MISSED", wallRatio, peak, peak / fileMB, memoryGoal,
                    peak / fileMB <= memoryGoal ? "met" : "MISSED", peak - resident, resident, loadAverage());
    }
}

BENCHMARK_CAPTURE(scan, zsh, HistoryFormat::zsh, ".zsh_history")->Apply(measuredOnce);
BENCHMARK_CAPTURE(scan, bash, HistoryFormat::bash, ".bash_history")->Apply(measuredOnce);
BENCHMARK_CAPTURE(scan, fish, HistoryFormat::fish, ".local/share/fish/fish_history")->Apply(measuredOnce);
BENCHMARK_CAPTURE(scan, nushell, HistoryFormat::sqlite, ".config/nushell/history.sqlite3")->Apply(measuredOnce);

} // namespace
} // namespace mulvo::bench

BENCHMARK_MAIN();
