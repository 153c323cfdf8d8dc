// The history scan of a 100 MB zsh extended history, bash history with
// timestamps, fish history and Nushell SQLite database, against the engine's
// line rate: the detector over every command's text already in memory, in MB
// of file per second. Both halves alternate over several rounds in one process,
// the page cache warm (the machine is shared: only figures of one run
// compare), each rated by the CPU time of the thread, which other programs on
// the cores do not lengthen; the figure is the median of the rounds' paired
// ratios, with the wall clock's beside. Goals: the scan at least 0.8 x the engine's
// rate; the scan's peak memory (VmHWM from just before it, the freed heap of
// the cases before handed back) at most 1.2 x the file's size.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench/PeakMemory.h"
#include "bench/ShellHistories.h"
#include "shellguard/SQLiteFile.h"
#include "shellguard/WholeFile.h"

namespace mulvo::bench {
namespace {

// Rounds of the two halves in one process, turning which goes first, so that
// a slow spell on the machine falls on both halves of a round alike.
constexpr int rounds = 7;

struct Spread {
    double min, median, max;
};

Spread spreadOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return {values.front(), values[values.size() / 2], values.back()};
}

void scan(benchmark::State& state, HistoryFormat format, const std::string& name) {
    constexpr double goal = 0.8;
    constexpr double memoryGoal = 1.2;
    const GeneratedHistory history(format, name);
    const std::filesystem::path& file = history.file;
    const HistoryScanner& scanner = history.scanner;
    const HistorySource& source = history.source;
    const double fileMB = megabytes(file);
    const auto commands = [&] {
        return format == HistoryFormat::sqlite
                   ? SQLiteFile::entries(file, source)
                   : HistoryScanner::entries(WholeFile::read(file, WholeFile::historyCap), source);
    };

    for (auto _ : state) {
        std::vector<double> ratios, wallRatios, scanRates, engineRates;
        double scanSeconds = 0;
        double peak = 0;
        double resident = 0;
        HistoryFileReport report;
        bool agree = true;
        for (int round = 0; round < rounds && agree; ++round) {
            double scanWall = 0, scanCPU = 0, engineWall = 0, engineCPU = 0;
            std::size_t detected = 0;
            const auto scanHalf = [&] {
                // The peak of the first round only, which starts with the scan
                // and so holds none of the engine half's commands.
                if (round == 0) {
                    resetPeak();
                    resident = residentMegabytes();
                }
                scanWall = secondsOf([&] { scanCPU = cpuSecondsOf([&] { report = scanner.scan(file, source); }); });
                if (round == 0) peak = peakMegabytes();
            };
            const auto engineHalf = [&] {
                const std::vector<HistoryEntry> entries = commands();
                engineWall = secondsOf([&] {
                    engineCPU = cpuSecondsOf([&] {
                        for (const HistoryEntry& command : entries) detected += detect(command.text) ? 1 : 0;
                    });
                });
            };
            if (round % 2 == 0) {
                scanHalf();
                engineHalf();
            } else {
                engineHalf();
                scanHalf();
            }
            agree = report.findings.size() == detected;
            state.counters["findings"] = static_cast<double>(report.findings.size());
            scanSeconds += scanWall;
            scanRates.push_back(fileMB / scanCPU);
            engineRates.push_back(fileMB / engineCPU);
            ratios.push_back(engineCPU / scanCPU);
            wallRatios.push_back(engineWall / scanWall);
        }
        if (!agree) {
            state.SkipWithError("the scan and the engine disagree");
            break;
        }
        state.SetIterationTime(scanSeconds / rounds);
        const Spread ratio = spreadOf(ratios);
        const Spread wall = spreadOf(wallRatios);
        const double engineRate = spreadOf(engineRates).median;
        const double scanRate = spreadOf(scanRates).median;
        state.counters["fileMB"] = fileMB;
        state.counters["commands"] = static_cast<double>(report.entryCount);
        state.counters["engineMBps"] = engineRate;
        state.counters["scanMBps"] = scanRate;
        state.counters["rateRatio"] = ratio.median;
        state.counters["wallRatio"] = wall.median;
        state.counters["peakMB"] = peak;
        state.counters["peakPerFile"] = peak / fileMB;
        state.counters["load"] = loadAverage();
        std::printf("%s: %.1f MB, %zu commands, %zu findings; %d paired rounds; CPU: engine %.1f MB/s, scan %.1f MB/s "
                    "(medians); ratio min %.2f, median %.2f, max %.2f (goal: median at least %.1f): %s; wall ratio "
                    "median %.2f; peak %.0f MB = %.2f x the file (goal at most %.1f): %s, %.0f MB above the resident "
                    "%.0f MB before it; load %.1f\n",
                    name.c_str(), fileMB, report.entryCount, report.findings.size(), rounds, engineRate, scanRate,
                    ratio.min, ratio.median, ratio.max, goal, ratio.median >= goal ? "met" : "MISSED", wall.median,
                    peak, peak / fileMB, memoryGoal, peak / fileMB <= memoryGoal ? "met" : "MISSED", peak - resident,
                    resident, loadAverage());
    }
}

BENCHMARK_CAPTURE(scan, zsh, HistoryFormat::zsh, ".zsh_history")->Apply(measuredOnce);
BENCHMARK_CAPTURE(scan, bash, HistoryFormat::bash, ".bash_history")->Apply(measuredOnce);
BENCHMARK_CAPTURE(scan, fish, HistoryFormat::fish, ".local/share/fish/fish_history")->Apply(measuredOnce);
BENCHMARK_CAPTURE(scan, nushell, HistoryFormat::sqlite, ".config/nushell/history.sqlite3")->Apply(measuredOnce);

} // namespace
} // namespace mulvo::bench

BENCHMARK_MAIN();
