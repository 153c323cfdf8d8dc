// Removing 100 findings spread over a 100 MB bash history, and 100 rows of a
// 100 MB Nushell database, the backup and the check scan included, against a
// scan of the same file in the same run (the machine is shared: only figures
// of one run compare). Goals: the text file at most 1.5 x its scan, the
// database at most 2.5 x (its copy and the search for leftovers included).
#include <benchmark/benchmark.h>

#include <cstdio>

#include "bench/ShellHistories.h"

namespace mulvo::bench {
namespace {

constexpr std::size_t picked = 100;

void scrub(benchmark::State& state, HistoryFormat format, const std::string& name, double goal) {
    const GeneratedHistory history(format, name);
    const BenchHome& folder = history.folder;
    const std::filesystem::path& file = history.file;
    const HistoryScanner& scanner = history.scanner;
    const HistorySource& source = history.source;

    for (auto _ : state) {
        HistoryFileReport report;
        const double scanSeconds = secondsOf([&] { report = scanner.scan(file, source); });
        if (report.findings.size() < picked) {
            state.SkipWithError("too few findings");
            break;
        }
        std::vector<HistoryFinding> findings;
        for (std::size_t k = 0; k < picked; ++k)
            findings.push_back(report.findings[k * report.findings.size() / picked]);
        std::vector<ScrubResult> results;
        const double scrubSeconds =
            secondsOf([&] { results = scanner.scrub(findings, folder.root() / "Backups/History 1"); });
        if (results.size() != 1 || !results[0].verified() || results[0].removed != static_cast<std::int64_t>(picked)) {
            state.SkipWithError("the removal did not verify");
            break;
        }
        state.SetIterationTime(scrubSeconds);
        const double ratio = scrubSeconds / scanSeconds;
        state.counters["fileMB"] = megabytes(file);
        state.counters["scanS"] = scanSeconds;
        state.counters["scrubS"] = scrubSeconds;
        state.counters["ratio"] = ratio;
        state.counters["goal"] = goal;
        state.counters["load"] = loadAverage();
        std::printf("%s: scan %.2f s, removal %.2f s, ratio %.2f (goal at most %.1f): %s\n", name.c_str(), scanSeconds,
                    scrubSeconds, ratio, goal, ratio <= goal ? "met" : "MISSED");
    }
}

BENCHMARK_CAPTURE(scrub, bash, HistoryFormat::bash, ".bash_history", 1.5)->Apply(measuredOnce);
BENCHMARK_CAPTURE(scrub, nushell, HistoryFormat::sqlite, ".config/nushell/history.sqlite3", 2.5)->Apply(measuredOnce);

} // namespace
} // namespace mulvo::bench
BENCHMARK_MAIN();
