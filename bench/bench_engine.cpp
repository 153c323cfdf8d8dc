// Scanner throughput with the shipped rules on generated text: a history as
// people type it and, as a second row, one of a dozen command shapes. Fake
// secrets are made at run time from a fixed seed; none is a real credential.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/CommandGenerator.h"
#include "bench/CommandModel.h"
#include "bench/MixedCopy.h"
#include "engine/CoreSecrets.h"

namespace {

using mulvo::SecretRule;
using mulvo::SecretScanner;
using mulvo::bench::Generator;

const std::string rulesPath = MULVO_STAGE_DIR "/share/mulvo/rules.json";

std::vector<SecretRule> shippedRules() {
    static const std::vector<SecretRule> rules = [] {
        try {
            return SecretScanner::load(rulesPath)->rules();
        } catch (const mulvo::RuleFileError&) {
            return std::vector<SecretRule>{};
        }
    }();
    return rules;
}

const SecretScanner& sharedScanner() {
    static const SecretScanner scanner(shippedRules());
    return scanner;
}

template <typename NextLine>
std::vector<std::string> historyLines(std::size_t bytes, NextLine nextLine) {
    std::vector<std::string> lines;
    std::size_t total = 0;
    while (total < bytes) {
        lines.push_back(nextLine());
        total += lines.back().size() + 1;
    }
    return lines;
}

constexpr std::size_t tenMegabytes = std::size_t{10} * 1024 * 1024;

// 10 MB of history as people type it, the history the figures are about.
const std::vector<std::string>& historyOfTenMegabytes() {
    static const std::vector<std::string> lines = [] {
        mulvo::bench::CommandModel model(7);
        return historyLines(tenMegabytes, [&] { return model.line(); });
    }();
    return lines;
}

// 10 MB from a dozen command shapes, kept as a second row: the scan runs
// faster on it than on the history above.
const std::vector<std::string>& easyHistoryOfTenMegabytes() {
    static const std::vector<std::string> lines = [] {
        Generator generator(7);
        return historyLines(tenMegabytes, [&] { return generator.historyLine(); });
    }();
    return lines;
}

std::size_t bytesOf(const std::vector<std::string>& lines) {
    std::size_t bytes = 0;
    for (const auto& line : lines) bytes += line.size();
    return bytes;
}

// Seconds per pass of each line benchmark, kept to print the ratios at the end:
// the machines are shared, so only figures of one run compare.
std::map<std::string, double>& secondsPerPass() {
    static std::map<std::string, double> seconds;
    return seconds;
}

void keepSecondsPerPass(const benchmark::State& state, const std::string& name, double seconds) {
    if (state.iterations() > 0) secondsPerPass()[name] = seconds / static_cast<double>(state.iterations());
}

template <typename PerLine>
void perHistoryLine(benchmark::State& state, const std::string& name, PerLine perLine,
                    const std::vector<std::string>& lines = historyOfTenMegabytes()) {
    std::size_t hits = 0;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (const auto& line : lines) hits += perLine(line);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytesOf(lines)) * state.iterations());
    state.counters["hits/pass"] =
        static_cast<double>(hits) / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    keepSecondsPerPass(state, name, seconds);
}

// Baseline: splitting the history into lines with memchr, the floor of any line scan.
void BM_BaselineMemchrLineSplit(benchmark::State& state) {
    std::string text;
    for (const auto& line : historyOfTenMegabytes()) text += line + '\n';
    std::size_t lines = 0;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const char* at = text.data();
        const char* end = at + text.size();
        while (const void* feed = std::memchr(at, '\n', static_cast<std::size_t>(end - at))) {
            at = static_cast<const char*>(feed) + 1;
            ++lines;
        }
        benchmark::DoNotOptimize(lines);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(text.size()) * state.iterations());
    keepSecondsPerPass(state, "memchr line split", seconds);
}
BENCHMARK(BM_BaselineMemchrLineSplit)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Baseline: the keyword automaton alone over each line, as the scan walks it.
void BM_BaselineKeywordPassPerLine(benchmark::State& state) {
    const SecretScanner& scanner = sharedScanner();
    std::vector<bool> flags;
    std::vector<std::int32_t> marked;
    perHistoryLine(state, "keyword pass", [&](const std::string& line) {
        flags.assign(scanner.rules().size(), false);
        marked.clear();
        scanner.automaton().mark(line, flags, marked);
        return !marked.empty();
    });
}
BENCHMARK(BM_BaselineKeywordPassPerLine)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_FirstSecretPerHistoryLine(benchmark::State& state) {
    const SecretScanner& scanner = sharedScanner();
    perHistoryLine(state, "line scan", [&](const std::string& line) { return scanner.firstSecret(line).has_value(); });
    state.counters["rules"] = static_cast<double>(scanner.rules().size());
}
BENCHMARK(BM_FirstSecretPerHistoryLine)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_FirstSecretPerEasyHistoryLine(benchmark::State& state) {
    const SecretScanner& scanner = sharedScanner();
    perHistoryLine(
        state, "line scan (easy)", [&](const std::string& line) { return scanner.firstSecret(line).has_value(); },
        easyHistoryOfTenMegabytes());
}
BENCHMARK(BM_FirstSecretPerEasyHistoryLine)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ScanMixed256KiB(benchmark::State& state) {
    const std::string text = mulvo::bench::mixedCopy(std::size_t{256} * 1024);
    const SecretScanner& scanner = sharedScanner();
    std::size_t found = 0;
    for (auto _ : state) found = scanner.scan(text).size();
    state.SetBytesProcessed(static_cast<std::int64_t>(text.size()) * state.iterations());
    state.counters["found"] = static_cast<double>(found);
}
BENCHMARK(BM_ScanMixed256KiB)->Unit(benchmark::kMillisecond);

const std::string commandLine = "git clone https://github.com/example-org/widgets.git && cd widgets && make -j8 all";

void BM_FirstSecretCommandLineCold(benchmark::State& state) {
    const std::vector<SecretRule> rules = shippedRules();
    for (auto _ : state) {
        const SecretScanner scanner(rules);
        benchmark::DoNotOptimize(scanner.firstSecret(commandLine));
    }
}
BENCHMARK(BM_FirstSecretCommandLineCold)->Unit(benchmark::kMicrosecond);

// What the checker does on every command: read the rule file, then scan once.
void BM_FirstSecretCommandLineLoadAndScan(benchmark::State& state) {
    for (auto _ : state) {
        try {
            const auto scanner = SecretScanner::load(rulesPath);
            benchmark::DoNotOptimize(scanner->firstSecret(commandLine));
        } catch (const mulvo::RuleFileError& error) {
            state.SkipWithError(error.what());
            break;
        }
    }
}
BENCHMARK(BM_FirstSecretCommandLineLoadAndScan)->Unit(benchmark::kMicrosecond);

void BM_FirstSecretCommandLineWarm(benchmark::State& state) {
    const SecretScanner& scanner = sharedScanner();
    scanner.firstSecret(commandLine);
    for (auto _ : state) benchmark::DoNotOptimize(scanner.firstSecret(commandLine));
    state.counters["bytes"] = static_cast<double>(commandLine.size());
}
BENCHMARK(BM_FirstSecretCommandLineWarm)->Unit(benchmark::kMicrosecond);

// The line scan's time against each baseline of the same run.
void printRatios() {
    const auto& seconds = secondsPerPass();
    const auto scan = seconds.find("line scan");
    if (scan == seconds.end()) return;
    const auto pace = [](const std::string& name, double perPass) {
        const auto& lines = name == "line scan (easy)" ? easyHistoryOfTenMegabytes() : historyOfTenMegabytes();
        return static_cast<double>(bytesOf(lines)) / 1e6 / perPass;
    };
    const double scanPace = pace(scan->first, scan->second);
    std::printf("\nline scan against the baselines of this run (10 MB of history lines):\n");
    for (const auto& [name, perPass] : seconds) {
        std::printf("  %-18s %9.1f MB/s", name.c_str(), pace(name, perPass));
        if (name != scan->first) std::printf("   line scan takes %6.2fx its time", pace(name, perPass) / scanPace);
        std::printf("\n");
    }
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printRatios();
    return 0;
}
