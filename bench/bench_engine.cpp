// Scanner throughput with the shipped rules on generated text. Fake secrets are
// made at run time from a fixed seed; none is a real credential.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/CoreSecrets.h"

namespace {

using mulvo::SecretRule;
using mulvo::SecretScanner;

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

class Generator {
public:
    explicit Generator(unsigned seed) : random_(seed) {}

    std::size_t below(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_); }

    template <std::size_t N>
    const char* pick(const char* const (&list)[N]) {
        return list[below(N)];
    }

    std::string chars(std::string_view alphabet, std::size_t n) {
        std::string out;
        for (std::size_t i = 0; i < n; ++i) out += alphabet[below(alphabet.size())];
        return out;
    }
    std::string alnum(std::size_t n) {
        return chars("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", n);
    }

    // A fake credential in one of the common shapes.
    std::string fakeSecret() {
        switch (below(6)) {
        case 0: return "ghp_" + alnum(36);
        case 1: return "AKIA" + chars("ABCDEFGHIJKLMNOPQRSTUVWXYZ234567", 16);
        case 2: return "sk_live_" + alnum(24);
        case 3: return "xoxb-" + chars("0123456789", 11) + "-" + chars("0123456789", 12) + "-" + alnum(24);
        case 4: return "glpat-" + alnum(20);
        default: return "npm_" + alnum(36);
        }
    }

    std::string word() {
        static const char* const words[] = {"build", "release", "fix",    "update", "config",  "server", "client",
                                            "cache", "index",   "report", "deploy", "staging", "data",   "main"};
        return pick(words);
    }

    std::string historyLine() {
        if (below(150) == 0) {
            static const char* const leaks[] = {
                "export GITHUB_TOKEN=", "curl -H 'Authorization: token ",
                "npm config set //registry.npmjs.org/:_authToken=", "git remote set-url origin https://oauth2:"};
            return pick(leaks) + fakeSecret();
        }
        switch (below(12)) {
        case 0: return "git commit -m '" + word() + " the " + word() + " step'";
        case 1: return "cd ~/src/" + word() + "-" + word();
        case 2: return "ls -la";
        case 3: return "docker run --rm -it -v $PWD:/app " + word() + ":latest bash";
        case 4: return "kubectl get pods -n " + word() + " -o wide";
        case 5: return "curl -s https://api.internal.test/v1/" + word() + "?page=" + std::to_string(below(50));
        case 6: return "grep -rn 'TODO' src/" + word() + "/";
        case 7: return "python3 manage.py " + word() + " --settings=conf." + word();
        case 8: return "ssh deploy@" + word() + "-" + std::to_string(below(9)) + ".example.test";
        case 9: return "make -j8 " + word() + " && ./bin/" + word();
        case 10: return "vim src/" + word() + "/" + word() + ".cpp";
        default: return "git push origin " + word() + "/" + word();
        }
    }

    std::string mixedBlock() {
        switch (below(4)) {
        case 0:
            return "int " + word() +
                   "Count(const std::vector<Item>& items) {\n    int n = 0;\n"
                   "    for (const auto& item : items) if (item." +
                   word() + "()) ++n;\n    return n;\n}\n";
        case 1:
            return "2024-05-0" + std::to_string(1 + below(9)) + "T12:0" + std::to_string(below(10)) + ":11Z INFO " +
                   word() + "-service request id=" + chars("0123456789abcdef", 16) + " path=/api/" + word() +
                   " status=200 took=" + std::to_string(below(900)) + "ms\n";
        case 2:
            return "{\"name\": \"" + word() + "\", \"version\": \"1." + std::to_string(below(20)) +
                   ".0\", \"enabled\": true, \"tags\": [\"" + word() + "\", \"" + word() + "\"]}\n";
        default:
            return "The " + word() + " team will review the " + word() +
                   " notes on Thursday; please add your comments to the shared document before then.\n";
        }
    }

private:
    std::mt19937 random_;
};

std::vector<std::string> historyLines(std::size_t bytes) {
    Generator generator(7);
    std::vector<std::string> lines;
    std::size_t total = 0;
    while (total < bytes) {
        lines.push_back(generator.historyLine());
        total += lines.back().size() + 1;
    }
    return lines;
}

std::string mixedText(std::size_t bytes) {
    Generator generator(11);
    std::string text;
    while (text.size() < bytes) {
        text += generator.mixedBlock();
        if (generator.below(40) == 0) text += "API_KEY=\"" + generator.fakeSecret() + "\"\n";
    }
    text.resize(bytes);
    while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0x80)) text.pop_back();
    return text;
}

// The same 10 MB of history, as lines and as one text with line feeds.
const std::vector<std::string>& historyOfTenMegabytes() {
    static const std::vector<std::string> lines = historyLines(std::size_t{10} * 1024 * 1024);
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
void perHistoryLine(benchmark::State& state, const std::string& name, PerLine perLine) {
    const auto& lines = historyOfTenMegabytes();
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

void BM_ScanMixed256KiB(benchmark::State& state) {
    const std::string text = mixedText(std::size_t{256} * 1024);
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
    const double megabytes = static_cast<double>(bytesOf(historyOfTenMegabytes())) / 1e6;
    std::printf("\nline scan against the baselines of this run (10 MB of history lines):\n");
    for (const auto& [name, perPass] : seconds) {
        std::printf("  %-18s %9.1f MB/s", name.c_str(), megabytes / perPass);
        if (name != scan->first) std::printf("   line scan takes %6.2fx its time", scan->second / perPass);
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
