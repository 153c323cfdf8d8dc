#pragma once
// Large shell histories for the scan and removal benchmarks, written at run
// time from a fixed seed: zsh's extended history, bash's with timestamps,
// fish's, and a Nushell SQLite database. About one command in 5,000 holds a
// made-up key.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench/CommandGenerator.h"
#include "engine/CoreSecrets.h"
#include "shellguard/HistoryScanner.h"

namespace mulvo::bench {

inline constexpr std::size_t commandsPerKey = 5000;
inline constexpr std::size_t historyBytes = std::size_t{100} << 20;

// A fresh home folder under the temporary folder, removed afterwards.
class BenchHome {
public:
    BenchHome() {
        std::string pattern = (std::filesystem::temp_directory_path() / "mulvo-bench.XXXXXX").string();
        root_ = ::mkdtemp(pattern.data());
        std::filesystem::create_directories(home());
    }
    ~BenchHome() { std::filesystem::remove_all(root_); }
    BenchHome(const BenchHome&) = delete;
    BenchHome& operator=(const BenchHome&) = delete;

    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path home() const { return root_ / "home"; }

private:
    std::filesystem::path root_;
};

// The engine with the shipped rules, built once.
// Without the staged rules a figure would time an engine that knows only its
// built-in detectors: the benchmark stops instead.
inline const SecretScanner& shippedEngine() {
    static const std::unique_ptr<SecretScanner> engine = [] {
        try {
            return SecretScanner::load(MULVO_STAGE_DIR "/share/mulvo/rules.json");
        } catch (const RuleFileError& error) {
            std::fprintf(stderr, "no shipped rules: %s (build the target that stages them)\n", error.what());
            std::exit(1);
        }
    }();
    return *engine;
}

// The detector the application gives the scanner: the first secret of a
// command, and the others of it for the preview.
inline std::optional<DetectedSecret> detect(const std::string& command) {
    const SecretScanner& engine = shippedEngine();
    std::optional<SecretMatch> found = engine.firstSecret(command);
    if (!found) return std::nullopt;
    DetectedSecret secret{std::move(found->kind), std::move(found->value)};
    for (SecretMatch& other : engine.scan(command))
        if (other.value != secret.value) secret.others.push_back(std::move(other.value));
    return secret;
}

// Writes about `bytes` of history in the format to `file`.
inline void writeHistory(const std::filesystem::path& file, HistoryFormat format, std::size_t bytes,
                         unsigned seed = 7) {
    std::filesystem::create_directories(file.parent_path());
    Generator generator(seed);
    std::int64_t when = 1'700'000'000;
    if (format == HistoryFormat::sqlite) {
        sqlite3* db = nullptr;
        sqlite3_open(file.c_str(), &db);
        sqlite3_exec(db,
                     "CREATE TABLE history (id INTEGER PRIMARY KEY AUTOINCREMENT, command_line TEXT NOT NULL,"
                     " start_timestamp INTEGER, session_id INTEGER, hostname TEXT, cwd TEXT, duration_ms INTEGER,"
                     " exit_status INTEGER, more_info TEXT);"
                     "CREATE INDEX idx_history_time ON history(start_timestamp);"
                     "CREATE INDEX idx_history_cwd ON history(cwd);"
                     "CREATE INDEX idx_history_session ON history(session_id);"
                     "BEGIN;",
                     nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db,
                           "INSERT INTO history (command_line, start_timestamp, session_id, hostname, cwd,"
                           " duration_ms, exit_status) VALUES (?, ?, ?, 'workstation', ?, ?, 0)",
                           -1, &insert, nullptr);
        // Rows take about twice their text once the indexes are counted.
        for (std::size_t written = 0; written < bytes;) {
            const std::string command = generator.historyLine(commandsPerKey);
            const std::string cwd = "/home/user/src/" + generator.word();
            sqlite3_bind_text(insert, 1, command.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(insert, 2, (when += 7) * 1000);
            sqlite3_bind_int64(insert, 3, when / 3600);
            sqlite3_bind_text(insert, 4, cwd.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(insert, 5, static_cast<std::int64_t>(generator.below(5000)));
            sqlite3_step(insert);
            sqlite3_reset(insert);
            written += 2 * (command.size() + cwd.size()) + 60;
        }
        sqlite3_finalize(insert);
        sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        return;
    }
    std::ofstream out(file, std::ios::binary);
    std::string chunk;
    for (std::size_t written = 0; written < bytes;) {
        const std::string command = generator.historyLine(commandsPerKey);
        const std::string time = std::to_string(when += 7);
        switch (format) {
        case HistoryFormat::zsh: chunk.append(": ").append(time).append(":0;").append(command).append("\n"); break;
        case HistoryFormat::bash: chunk.append("#").append(time).append("\n").append(command).append("\n"); break;
        default: chunk.append("- cmd: ").append(command).append("\n  when: ").append(time).append("\n"); break;
        }
        if (chunk.size() >= (std::size_t{1} << 20)) {
            written += chunk.size();
            out << chunk;
            chunk.clear();
        }
    }
    out << chunk;
}

// A 100 MB history of the format at `name` under a fresh home, and the
// scanner of that home with the application's detector.
struct GeneratedHistory {
    GeneratedHistory(HistoryFormat format, const std::string& name) : file(folder.home() / name) {
        // The rules load here, outside any timing, so that the first case
        // scanned is timed as the others are.
        detect("true");
        writeHistory(file, format, historyBytes);
        source = scanner.files().at(0).source;
    }

    BenchHome folder;
    std::filesystem::path file;
    HistoryScanner scanner{folder.home(), {}, detect};
    HistorySource source;
};

inline double megabytes(const std::filesystem::path& file) {
    return static_cast<double>(std::filesystem::file_size(file)) / (1024.0 * 1024.0);
}

template <typename Work>
double secondsOf(Work&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The CPU time of this thread, in and out of the kernel: on a shared machine
// the wall clock also counts the time other programs had the cores.
inline double threadSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

template <typename Work>
double cpuSecondsOf(Work&& work) {
    const double start = threadSeconds();
    work();
    return threadSeconds() - start;
}

// One run of a case that times itself (a 100 MB history takes seconds).
inline void measuredOnce(benchmark::internal::Benchmark* run) {
    run->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
}

// The load average over the last minute, to read the figures against.
inline double loadAverage() {
    double load = 0;
    std::ifstream("/proc/loadavg") >> load;
    return load;
}

} // namespace mulvo::bench
