#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "shellguard/HistoryScanner.h"
#include "support/HistoryChecks.h"
#include "support/TempFolder.h"

namespace mulvo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Appends as bash does: opens the file for appending, writes, closes.
void appendLine(const fs::path& file, const std::string& line) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::write(fd, line.data(), line.size()), static_cast<ssize_t>(line.size()));
    ::close(fd);
}

// How many of the lines "line 0" .. "line <count - 1>" the text does not hold
// exactly once.
int linesLost(const std::string& text, int count) {
    std::map<int, int> seen;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("line ")) ++seen[std::stoi(line.substr(5))];
    int lost = 0;
    for (int n = 0; n < count; ++n) lost += seen[n] == 1 ? 0 : 1;
    return lost;
}

// Runs `late` on a thread of its own with a descriptor for appending to the
// file as it was right before the removal's rename, once the path names the
// new file; gives the removal's one result, and the thread's end waited for.
struct LateWriter {
    std::function<void(int fd, const fs::path& at, const std::atomic<bool>& returned)> late;
};
ScrubResult removeWithLateWriter(const HistoryScanner& scanner, const fs::path& file, const fs::path& backup,
                                 const LateWriter& writer) {
    std::thread late;
    std::atomic<bool> returned = false;
    const auto open = [&](const fs::path& at) {
        if (late.joinable()) return; // once
        const int fd = ::open(at.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        late = std::thread([fd, at, &returned, &writer] {
            struct stat opened {};
            struct stat now {};
            ::fstat(fd, &opened);
            while (!returned && ::stat(at.c_str(), &now) == 0 && now.st_ino == opened.st_ino) std::this_thread::yield();
            writer.late(fd, at, returned);
            ::close(fd);
        });
    };
    std::vector<ScrubResult> results =
        scanner.scrub(scanner.scan(file, test::bashSource).findings, backup, {.beforeRename = open});
    returned = true;
    if (late.joinable()) late.join();
    EXPECT_EQ(results.size(), 1U);
    return results.empty() ? ScrubResult{} : results[0];
}

void writeText(int fd, std::string_view text) {
    EXPECT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
}

// A shell's line lands right between the removal's last check and its
// rename, or in the file it opened before the rename and writes after it:
// either way the line is in the new file.
TEST(HistoryAppendRace, ALineWrittenAsTheFileIsReplacedIsKept) {
    for (const bool afterTheRename : {false, true}) {
        SCOPED_TRACE(afterTheRename ? "opened before the rename, written after" : "between the check and the rename");
        test::TempFolder root;
        const fs::path home = root.path() / "home";
        const fs::path file = home / ".bash_history";
        test::writePrivate(file, "ls\necho " + test::madeUpKey + "\npwd\n");
        const HistoryScanner scanner(home, {}, test::findsMadeUpKey);
        const fs::path backup = root.path() / "Backups/History 1";
        ScrubResult result;
        if (afterTheRename) {
            result = removeWithLateWriter(
                scanner, file, backup,
                {[](int fd, const fs::path&, const std::atomic<bool>&) { EXPECT_EQ(::write(fd, "line 0\n", 7), 7); }});
        } else {
            const std::vector<ScrubResult> results =
                scanner.scrub(scanner.scan(file, test::bashSource).findings, backup,
                              {.beforeRename = [](const fs::path& at) { appendLine(at, "line 0\n"); }});
            ASSERT_EQ(results.size(), 1U);
            result = results[0];
        }
        EXPECT_EQ(result.removed, 1);
        EXPECT_EQ(result.problem, std::nullopt);
        EXPECT_EQ(test::fileBytes(file), "ls\npwd\nline 0\n");
    }
}

// What a shell writes to the replaced file goes on in the new one, wherever
// the path leads to it; what can't, the removal names.
TEST(HistoryAppendRace, WhatIsNotCarriedIsNamed) {
    const struct {
        const char* name;
        LateWriter writer;
        std::string after; // through the path
        std::optional<std::string> problem;
    } cases[] = {
        {"held open after the removal gave up waiting",
         {[](int fd, const fs::path&, const std::atomic<bool>& returned) {
             writeText(fd, "line 0\n");
             while (!returned) std::this_thread::yield();
             writeText(fd, "line 1\n");
         }},
         "ls\npwd\nline 0\n",
         "Removed, but a program still has the old file open: lines it adds from now on won't be kept."},
        {"moved away and linked back",
         {[](int fd, const fs::path& at, const std::atomic<bool>&) {
             const fs::path moved = at.parent_path() / "dotfiles" / "bash_history";
             fs::create_directories(moved.parent_path());
             fs::rename(at, moved);
             fs::create_symlink(moved, at);
             writeText(fd, "line 0\n");
         }},
         "ls\npwd\nline 0\n",
         std::nullopt},
        {"another file put in its place",
         {[](int fd, const fs::path& at, const std::atomic<bool>&) {
             writeText(fd, "line 0\n");
             test::writePrivate(at.string() + ".other", "other\n");
             fs::rename(at.string() + ".other", at);
         }},
         "other\n",
         "Removed, but another file took this one's place meanwhile, so 1 line a shell added couldn't be kept."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFolder root;
        const fs::path home = root.path() / "home";
        const fs::path file = home / ".bash_history";
        test::writePrivate(file, "ls\necho " + test::madeUpKey + "\npwd\n");
        const HistoryScanner scanner(home, {}, test::findsMadeUpKey);
        const ScrubResult result = removeWithLateWriter(scanner, file, root.path() / "Backups/History 1", c.writer);
        EXPECT_EQ(result.removed, 1);
        EXPECT_EQ(result.problem, c.problem);
        EXPECT_EQ(test::fileBytes(file), c.after);
    }
}

// The new file can't take what a shell added meanwhile (a file size limit
// stops the carry): the removal says so, and its undo still puts the key back.
TEST(HistoryAppendRace, AFailedCarryKeepsTheUndo) {
    test::TempFolder root;
    const fs::path home = root.path() / "home";
    const fs::path file = home / ".bash_history";
    const std::string original = "ls\necho " + test::madeUpKey + "\npwd\n";
    test::writePrivate(file, original);
    const fs::path backup = root.path() / "Backups/History 1";
    const HistoryScanner scanner(home, {}, test::findsMadeUpKey);
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    struct sigaction quiet {};
    quiet.sa_handler = SIG_IGN;
    struct sigaction was {};
    ASSERT_EQ(::sigaction(SIGXFSZ, &quiet, &was), 0);
    const std::vector<ScrubResult> results =
        scanner.scrub(scanner.scan(file, test::bashSource).findings, backup, {.beforeRename = [&](const fs::path& at) {
                          appendLine(at, "line " + std::string(200, '0') + "\n");
                          rlimit small = before;
                          small.rlim_cur = 64;
                          ::setrlimit(RLIMIT_FSIZE, &small);
                      }});
    ::setrlimit(RLIMIT_FSIZE, &before);
    ::sigaction(SIGXFSZ, &was, nullptr);
    ASSERT_EQ(results.size(), 1U);
    EXPECT_EQ(results[0].removed, 1);
    EXPECT_EQ(results[0].problem, "Removed, but lines a shell added meanwhile couldn't be kept: File too large");
    EXPECT_EQ(HistoryScanner(home).restore(backup), std::vector<fs::path>{file});
    EXPECT_TRUE(test::fileBytes(file).starts_with(original)) << test::fileBytes(file);
}

// A shell appending a line every millisecond while the key is removed, again
// and again: every line it wrote is there once at the end.
TEST(HistoryAppendRace, NothingAShellAppendsDuringRemovalsIsLost) {
    test::TempFolder root;
    const fs::path home = root.path() / "home";
    const fs::path file = home / ".bash_history";
    test::writePrivate(file, "");
    const HistoryScanner scanner(home, {}, test::findsMadeUpKey);
    std::atomic<bool> stop = false;
    std::atomic<int> written = 0;
    std::thread shell([&] {
        for (int n = 0; !stop; ++n) {
            appendLine(file, "line " + std::to_string(n) + "\n");
            written = n + 1;
            std::this_thread::sleep_for(1ms);
        }
    });
    std::int64_t removed = 0;
    int problems = 0;
    for (int k = 0; k < 100; ++k) {
        appendLine(file, "echo " + test::madeUpKey + "\n");
        const std::vector<HistoryFinding> findings = scanner.scan(file, test::bashSource).findings;
        const fs::path backup = root.path() / "Backups" / ("History " + std::to_string(k));
        for (const ScrubResult& result : scanner.scrub(findings, backup)) {
            removed += result.removed;
            problems += result.problem ? 1 : 0;
        }
    }
    stop = true;
    shell.join();
    const int lost = linesLost(test::fileBytes(file), written);
    RecordProperty("lines", written.load());
    RecordProperty("lost", lost);
    RecordProperty("removed", static_cast<int>(removed));
    EXPECT_EQ(lost, 0) << "of " << written << " lines, over " << removed << " commands removed";
    // A shell that only appends never makes a removal give up.
    EXPECT_EQ(removed, 100);
    EXPECT_EQ(problems, 0);
}

} // namespace
} // namespace mulvo
