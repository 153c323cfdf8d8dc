#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <sstream>
#include <string>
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

// A shell's line lands right between the removal's last check and its
// rename, or in the file it opened before the rename and writes after it:
// either way the line is in the new file.
TEST(HistoryAppendRace, ALineWrittenAsTheFileIsReplacedIsKept) {
    const struct {
        const char* name;
        bool afterTheRename; // opened before it, written after it
    } cases[] = {{"between the check and the rename", false}, {"opened before the rename, written after", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFolder root;
        const fs::path home = root.path() / "home";
        const fs::path file = home / ".bash_history";
        test::writePrivate(file, "ls\necho " + test::madeUpKey + "\npwd\n");
        const HistoryScanner scanner(home, {}, test::findsMadeUpKey);
        std::thread late;
        std::atomic<bool> returned = false;
        const auto writeLate = [&](const fs::path& at) {
            if (late.joinable()) return; // once
            if (!c.afterTheRename) return appendLine(at, "line 0\n");
            const int fd = ::open(at.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            late = std::thread([fd, at, &returned] {
                struct stat opened {};
                struct stat now {};
                ::fstat(fd, &opened);
                // Until the path names the new file (or the removal gave up).
                while (!returned && ::stat(at.c_str(), &now) == 0 && now.st_ino == opened.st_ino)
                    std::this_thread::yield();
                EXPECT_EQ(::write(fd, "line 0\n", 7), 7);
                ::close(fd);
            });
        };
        const std::vector<ScrubResult> results =
            scanner.scrub(scanner.scan(file, test::bashSource).findings, root.path() / "Backups/History 1",
                          {.beforeRename = writeLate});
        returned = true;
        if (late.joinable()) late.join();
        ASSERT_EQ(results.size(), 1U);
        EXPECT_EQ(results[0].removed, 1);
        EXPECT_EQ(results[0].problem, std::nullopt);
        EXPECT_EQ(test::fileBytes(file), "ls\npwd\nline 0\n");
    }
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
    for (int k = 0; k < 100; ++k) {
        appendLine(file, "echo " + test::madeUpKey + "\n");
        const std::vector<HistoryFinding> findings = scanner.scan(file, test::bashSource).findings;
        const fs::path backup = root.path() / "Backups" / ("History " + std::to_string(k));
        for (const ScrubResult& result : scanner.scrub(findings, backup)) removed += result.removed;
    }
    stop = true;
    shell.join();
    const int lost = linesLost(test::fileBytes(file), written);
    RecordProperty("lines", written.load());
    RecordProperty("lost", lost);
    RecordProperty("removed", static_cast<int>(removed));
    // How many removals got through depends on the machine's load (a file
    // that keeps changing is read again, then left alone): no check of it.
    EXPECT_EQ(lost, 0) << "of " << written << " lines, over " << removed << " commands removed";
}

} // namespace
} // namespace mulvo
