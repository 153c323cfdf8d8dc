// The line scan against a fixed reference: the engine's first secret of each
// line of a 10 MB shell history (as the Terminals page and the shell hooks ask
// it) beside a Hyperscan database of the shipped rules' patterns (those it
// accepts) run over the same lines, stopping at a line's first match. Both run
// in alternation in one process, several rounds, timed by the thread's CPU
// time; the figure is the median of the paired ratios, above 1 when the
// engine is faster. Two histories: the shell history of bench_shell_scan and
// the history as people type it of bench_engine. The engine's answers are
// summed into a check value, which must stay the same when the scan changes.
//   line_pace [ROUNDS]
#include <hs/hs.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/CommandGenerator.h"
#include "bench/CommandModel.h"
#include "engine/SecretScanner.h"

namespace {

using mulvo::SecretScanner;

constexpr std::size_t historyBytes = std::size_t{10} << 20;

double threadSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

std::vector<std::string> historyOf(const std::function<std::string()>& nextLine) {
    std::vector<std::string> lines;
    for (std::size_t total = 0; total < historyBytes;) {
        lines.push_back(nextLine());
        total += lines.back().size() + 1;
    }
    return lines;
}

// The shipped rules' patterns that Hyperscan compiles, as one database.
class Reference {
public:
    explicit Reference(const SecretScanner& engine) {
        std::vector<std::string> accepted;
        for (const mulvo::SecretRule& rule : engine.rules()) {
            hs_database_t* one = nullptr;
            hs_compile_error_t* error = nullptr;
            if (hs_compile(rule.regex.c_str(), flags, HS_MODE_BLOCK, nullptr, &one, &error) == HS_SUCCESS) {
                accepted.push_back(rule.regex);
                hs_free_database(one);
            } else {
                hs_free_compile_error(error);
            }
        }
        total_ = engine.rules().size();
        accepted_ = accepted.size();
        std::vector<const char*> patterns;
        std::vector<unsigned> allFlags(accepted.size(), flags), ids(accepted.size());
        for (std::size_t i = 0; i < accepted.size(); ++i) {
            patterns.push_back(accepted[i].c_str());
            ids[i] = static_cast<unsigned>(i);
        }
        hs_compile_error_t* error = nullptr;
        if (hs_compile_multi(patterns.data(), allFlags.data(), ids.data(), static_cast<unsigned>(patterns.size()),
                             HS_MODE_BLOCK, nullptr, &database_, &error) != HS_SUCCESS) {
            std::fprintf(stderr, "hyperscan: %s\n", error->message);
            hs_free_compile_error(error);
            std::exit(2);
        }
        hs_alloc_scratch(database_, &scratch_);
    }
    ~Reference() {
        hs_free_scratch(scratch_);
        hs_free_database(database_);
    }
    Reference(const Reference&) = delete;
    Reference& operator=(const Reference&) = delete;

    bool matches(const std::string& line) const {
        bool found = false;
        hs_scan(
            database_, line.data(), static_cast<unsigned>(line.size()), 0, scratch_,
            [](unsigned, unsigned long long, unsigned long long, unsigned, void* context) {
                *static_cast<bool*>(context) = true;
                return 1; // the line's first match is enough
            },
            &found);
        return found;
    }
    std::size_t accepted() const { return accepted_; }
    std::size_t total() const { return total_; }

private:
    static constexpr unsigned flags = HS_FLAG_UTF8 | HS_FLAG_SINGLEMATCH;
    hs_database_t* database_ = nullptr;
    hs_scratch_t* scratch_ = nullptr;
    std::size_t accepted_ = 0;
    std::size_t total_ = 0;
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void race(const char* name, const std::vector<std::string>& lines, const SecretScanner& engine,
          const Reference& reference, int rounds) {
    std::size_t bytes = 0;
    for (const std::string& line : lines) bytes += line.size() + 1;
    const double megabytes = static_cast<double>(bytes) / 1e6;
    std::vector<double> enginePace, referencePace, ratios;
    std::size_t engineHits = 0, referenceHits = 0;
    std::uint64_t check = 0;
    for (int round = 0; round < rounds; ++round) {
        engineHits = referenceHits = 0;
        check = 0;
        double start = threadSeconds();
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const std::optional<mulvo::SecretMatch> found = engine.firstSecret(lines[i]);
            if (!found) continue;
            ++engineHits;
            check = check * 1099511628211u + i * 31 + found->range.start * 7 + found->range.end +
                    std::hash<std::string>{}(found->ruleID);
        }
        const double engineSeconds = threadSeconds() - start;
        start = threadSeconds();
        for (const std::string& line : lines) referenceHits += reference.matches(line) ? 1 : 0;
        const double referenceSeconds = threadSeconds() - start;
        enginePace.push_back(megabytes / engineSeconds);
        referencePace.push_back(megabytes / referenceSeconds);
        ratios.push_back(referenceSeconds / engineSeconds);
    }
    double load = 0;
    std::ifstream("/proc/loadavg") >> load;
    const auto [ratioMin, ratioMax] = std::minmax_element(ratios.begin(), ratios.end());
    std::printf("%s: %.1f MB, %zu lines; engine %.1f MB/s (%zu lines with a secret, check %016llx), "
                "Hyperscan %.1f MB/s (%zu lines matched); engine pace / Hyperscan's: median %.2fx "
                "(min %.2fx, max %.2fx) over %d rounds; load %.1f\n",
                name, megabytes, lines.size(), median(enginePace), engineHits, static_cast<unsigned long long>(check),
                median(referencePace), referenceHits, median(ratios), *ratioMin, *ratioMax, rounds, load);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    std::unique_ptr<SecretScanner> engine;
    try {
        engine = SecretScanner::load(MULVO_STAGE_DIR "/share/mulvo/rules.json");
    } catch (const mulvo::RuleFileError& error) {
        std::fprintf(stderr, "no shipped rules: %s (build the target that stages them)\n", error.what());
        return 2;
    }
    const Reference reference(*engine);
    std::printf("Hyperscan compiles %zu of the %zu shipped rules' patterns\n", reference.accepted(), reference.total());
    mulvo::bench::Generator shapes(7);
    race("shell history", historyOf([&] { return shapes.historyLine(5000); }), *engine, reference, rounds);
    mulvo::bench::CommandModel model(7);
    race("history as typed", historyOf([&] { return model.line(); }), *engine, reference, rounds);
    return 0;
}
