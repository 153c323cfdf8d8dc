// Today's engine beside an earlier commit's (BaselineEngine.h), with the same
// rules over the same text, in one process: the scans alternate, each pair
// starting with the other engine than the last, and each is timed on the
// thread's CPU time. Prints each engine's pace and the pairs' ratios (today's
// pace over the baseline's), min/median/max. Run it pinned to one core
// (taskset -c N). With --only, one engine scans --scans times after a warm-up
// scan, inside scanTimes(), for an instruction count:
//   valgrind --tool=callgrind --toggle-collect=scanTimes engine_pair --only today
//   engine_pair [--pairs N] [--only today|baseline [--scans N]] [--rules FILE] [TEXT-FILE]
// The text is bench_engine's 256 KiB mixed copy unless a file is given.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "bench/BaselineEngine.h"
#include "bench/MixedCopy.h"
#include "engine/SecretScanner.h"

namespace {

double threadSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

using Scan = std::function<std::size_t(std::string_view)>;

double timed(const Scan& scan, std::string_view text, std::size_t& found) {
    const double start = threadSeconds();
    found = scan(text);
    return threadSeconds() - start;
}

struct Spread {
    double min, median, max;
};

Spread spread(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    const double median = n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {values.front(), median, values.back()};
}

} // namespace

// Kept out of line and unmangled, for callgrind's --toggle-collect.
extern "C" __attribute__((noinline)) std::size_t scanTimes(const Scan* scan, const std::string* text, int times) {
    std::size_t found = 0;
    for (int i = 0; i < times; ++i) found += (*scan)(*text);
    return found;
}

int main(int argc, char** argv) {
    int pairs = 12;
    int scans = 3;
    std::string only;
    std::string rules = MULVO_STAGE_DIR "/share/mulvo/rules.json";
    std::string file;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool valued = i + 1 < argc;
        if (arg == "--pairs" && valued) {
            pairs = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--scans" && valued) {
            scans = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--only" && valued) {
            only = argv[++i];
        } else if (arg == "--rules" && valued) {
            rules = argv[++i];
        } else if (!arg.starts_with("--")) {
            file = arg;
        } else {
            std::fprintf(stderr, "usage: engine_pair [--pairs N] [--only today|baseline [--scans N]] "
                                 "[--rules FILE] [TEXT-FILE]\n");
            return 2;
        }
    }
    std::string text;
    if (file.empty()) {
        text = mulvo::bench::mixedCopy(std::size_t{256} * 1024);
    } else {
        std::ifstream in(file, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }

    std::unique_ptr<mulvo::SecretScanner> today;
    try {
        today = mulvo::SecretScanner::load(rules);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "engine_pair: %s\n", error.what());
        return 2;
    }
    const baseline::Engine earlier(rules);
    const Scan scanToday = [&](std::string_view t) { return today->scan(t).size(); };
    const Scan scanBaseline = [&](std::string_view t) { return earlier.scan(t); };

    if (!only.empty()) {
        if (only != "today" && only != "baseline") {
            std::fprintf(stderr, "engine_pair: --only today or --only baseline\n");
            return 2;
        }
        const Scan& scan = only == "today" ? scanToday : scanBaseline;
        // The first scans compile the patterns they need: outside the count.
        scan(text);
        scan(text);
        std::printf("%s: %zu findings in %d scans of %zu bytes\n", only.c_str(), scanTimes(&scan, &text, scans), scans,
                    text.size());
        return 0;
    }

    std::size_t foundToday = 0, foundBaseline = 0;
    // Two warm-up rounds: patterns compile on first use, and each engine's
    // second scan still runs slower than the later ones.
    for (int round = 0; round < 2; ++round) {
        timed(scanToday, text, foundToday);
        timed(scanBaseline, text, foundBaseline);
    }
    std::vector<double> paceToday, paceBaseline, ratios;
    const double megabytes = static_cast<double>(text.size()) / 1e6;
    for (int pair = 0; pair < pairs; ++pair) {
        double secondsToday = 0, secondsBaseline = 0;
        if (pair % 2 == 0) {
            secondsToday = timed(scanToday, text, foundToday);
            secondsBaseline = timed(scanBaseline, text, foundBaseline);
        } else {
            secondsBaseline = timed(scanBaseline, text, foundBaseline);
            secondsToday = timed(scanToday, text, foundToday);
        }
        paceToday.push_back(megabytes / secondsToday);
        paceBaseline.push_back(megabytes / secondsBaseline);
        ratios.push_back(secondsBaseline / secondsToday);
    }
    const Spread a = spread(paceToday), b = spread(paceBaseline), r = spread(ratios);
    std::printf("%zu bytes, %d pairs, thread CPU time; min/median/max\n", text.size(), pairs);
    std::printf("  today     %7.1f / %7.1f / %7.1f MB/s  %zu findings\n", a.min, a.median, a.max, foundToday);
    std::printf("  baseline  %7.1f / %7.1f / %7.1f MB/s  %zu findings\n", b.min, b.median, b.max, foundBaseline);
    std::printf("  today's pace over the baseline's, per pair: %.2fx / %.2fx / %.2fx\n", r.min, r.median, r.max);
    return 0;
}
