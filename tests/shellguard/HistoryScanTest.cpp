/*
 * Tests HistoryScanner::scan, which reads a history file, counts its commands, runs the detector
 * on each and reports findings with an index, text, date, secret and masked preview. twoKeys
 * serves as the detector. The cases cover problems with missing, non-regular and malformed files,
 * the order of files found under a home folder, findings that must equal the entries read from the
 * whole file even when it is long, and the masking and shortening of previews.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "shellguard/HistoryScanner.h"
#include "shellguard/SQLiteFile.h"
#include "support/HistoryChecks.h"
#include "support/TempFolder.h"

namespace mulvo {
namespace {

namespace fs = std::filesystem;

// twoKeys finds only these exact strings; no preview may contain either one whole.
const std::string github = "ghp_" + std::string(36, 'a');
const std::string aws = "AKIA" + std::string(16, 'Z');

// Finds the two made-up keys, the earlier one first, as the engine would.
std::optional<DetectedSecret> twoKeys(const std::string& text) {
    std::vector<std::pair<std::size_t, DetectedSecret>> found;
    for (const auto& [key, kind] : {std::pair{github, "GitHub token"}, std::pair{aws, "AWS access key"}})
        if (auto at = text.find(key); at != std::string::npos) found.push_back({at, {kind, key}});
    if (found.empty()) return std::nullopt;
    // The sort is by start position alone: for "x <aws> <github>" the AWS key at 2 comes first, so
    // it gives the kind and the GitHub key goes into others.
    std::ranges::sort(found, {}, &std::pair<std::size_t, DetectedSecret>::first);
    DetectedSecret first = found.front().second;
    for (std::size_t i = 1; i < found.size(); ++i) first.others.push_back(found[i].second.value);
    return first;
}

using test::bashSource;
using test::fishSource;

// prepare makes the file or leaves it absent; engine picks twoKeys or no detector; indices and
// kinds list findings in report order; problem is the exact message expected.
struct ScanCase {
    const char* name;
    std::function<void(const fs::path& file)> prepare;
    HistorySource source;
    bool engine;
    std::size_t entryCount;
    std::vector<std::size_t> indices;
    std::vector<std::string> kinds;
    std::optional<std::string> problem;
};

TEST(HistoryScan, OneFile) {
    const auto text = [](const std::string& bytes) {
        return [bytes](const fs::path& file) { test::writeFile(file, bytes); };
    };
    const std::vector<ScanCase> cases = {
        {"key in the second of three",
         text("ls\necho " + github + "\npwd\n"),
         bashSource,
         true,
         3,
         {1},
         {"GitHub token"},
         std::nullopt},
        {"two keys: one finding, the first",
         text("x " + aws + " " + github + "\n"),
         bashSource,
         true,
         1,
         {0},
         {"AWS access key"},
         std::nullopt},
        {"vanished",
         [](const fs::path&) {},
         bashSource,
         true,
         0,
         {},
         {},
         "Couldn't read it: No such file or directory"},
        {"a folder",
         [](const fs::path& file) { fs::create_directories(file); },
         bashSource,
         true,
         0,
         {},
         {},
         "This file isn't a regular file."},
        {"stray fish line",
         text("  when: 1\n- cmd: ls\n"),
         fishSource,
         true,
         0,
         {},
         {},
         "Not a fish history file (lines before the first - cmd:)"},
        {"no engine", text("ls\necho " + github + "\n"), bashSource, false, 2, {}, {}, std::nullopt},
    };
    for (const ScanCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFolder home;
        const fs::path file = home.path() / "history";
        c.prepare(file);
        // A null detector still reads and counts, as the "no engine" case with 2 entries and no
        // findings shows.
        const HistoryScanner scanner(home.path(), {}, c.engine ? HistoryScanner::Detector(twoKeys) : nullptr);
        const HistoryFileReport report = scanner.scan(file, c.source);
        EXPECT_EQ(report.file, file);
        EXPECT_EQ(report.app, c.source.app);
        EXPECT_EQ(report.entryCount, c.entryCount);
        EXPECT_EQ(report.problem, c.problem);
        std::vector<std::size_t> indices;
        std::vector<std::string> kinds;
        for (const HistoryFinding& finding : report.findings) {
            indices.push_back(finding.entryIndex);
            kinds.push_back(finding.kind);
            // A finding's id is the file path, '#', and the entry index.
            EXPECT_EQ(finding.id(), file.string() + "#" + std::to_string(finding.entryIndex));
            // The full text holds the secret, but the preview must mask both keys.
            EXPECT_NE(finding.entryText.find(finding.secret), std::string::npos);
            EXPECT_EQ(finding.preview.find(github), std::string::npos) << finding.preview;
            EXPECT_EQ(finding.preview.find(aws), std::string::npos) << finding.preview;
        }
        EXPECT_EQ(indices, c.indices);
        EXPECT_EQ(kinds, c.kinds);
    }
}

TEST(HistoryScan, EveryFileInDiscoveryOrder) {
    test::TempFolder home;
    test::writeFile(home.path() / ".zsh_history", ": 1700000000:0;echo " + aws + "\n");
    test::writeFile(home.path() / ".bash_history", "ls\n");
    test::writeFile(home.path() / ".local/share/fish/fish_history", "stray\n- cmd: ls\n");
    test::writeFile(home.path() / ".python_history", "print(1)\nkey = '" + github + "'\n");
    // One scan finds every known file under the home folder and returns reports in the order zsh,
    // bash, fish, Python, whatever order the files were written in; the fish file's stray first
    // line gives it a problem and 0 entries, and Python is still scanned after it.
    const std::vector<HistoryFileReport> reports = HistoryScanner(home.path(), {}, twoKeys).scan();

    std::vector<std::string> summary;
    summary.reserve(reports.size());
    for (const HistoryFileReport& report : reports)
        summary.push_back(report.app + " " + std::to_string(report.entryCount) + " " +
                          std::to_string(report.findings.size()) + (report.problem ? " problem" : ""));
    EXPECT_EQ(summary, (std::vector<std::string>{"zsh 1 1", "bash 1 0", "fish 0 0 problem", "Python 2 1"}));
    ASSERT_EQ(reports.front().findings.size(), 1U);
    const HistoryFinding& finding = reports.front().findings.front();
    // The date comes from the zsh extended prefix.
    EXPECT_EQ(finding.date, dateFromSeconds(1700000000));
    EXPECT_EQ(finding.secret, aws);
    // The 20-character key keeps 4 characters; the mask is always eight bullets, whatever the
    // secret's length.
    EXPECT_EQ(finding.preview, "echo AKIA••••••••");
}

// The scan keeps no command the detector passes over, and the readers fill the
// next command into what it left; every finding must still be its command as
// the reader gives it when all are kept: text repaired, date only where written.
TEST(HistoryScan, FindingsAreTheCommandsAsRead) {
    // Every command not holding "skip" is a finding whose secret is its whole text.
    const auto allButSkip = [](const std::string& text) -> std::optional<DetectedSecret> {
        if (text.find("skip") != std::string::npos) return std::nullopt;
        return DetectedSecret{"any", text};
    };
    const auto plain = [](HistoryFormat format) { return HistorySource{"shell", format, "", "", {}, 1.0}; };
    struct Case {
        const char* name;
        HistorySource source;
        std::string bytes; // for a database: the SQL that makes it
        bool dated;
    };
    // The fixtures put skipped commands between kept ones and mix in continued or escaped lines
    // and invalid UTF-8; the database gets a blob X'ff41' and NULL fields.
    const std::vector<Case> cases = {
        {"zsh", plain(HistoryFormat::zsh),
         ": 1700000000:0;echo one\\\ntwo\nskip\nno date\n: 1700000007:0;met\x83\xa3"
         "a\nbad \xff byte\n\n: 1:0;",
         true},
        {"bash with times", test::bashSource,
         "no date yet\n#1700000000\nls skip\n#1700000001\nfirst\nbad \xc3\n#1700000002\nskip\n#1700000003\n", true},
        {"bash", test::bashSource, "ls\nbad \xff\n\nskip\npwd", false},
        {"fish", test::fishSource,
         "- cmd: echo a\\nb\\\\c\n  when: 1700000000\n- cmd: skip\n  when: 1700000001\n- cmd: no date \xff\n", true},
        {"reedline", plain(HistoryFormat::reedline), "a<\\n>b\nskip\nc \xfe\n", false},
        {"backtick", plain(HistoryFormat::backtick), "Get-Item `\nx\nskip\nbad \xe2\x82\n", false},
        {"database", HistoryScanner::nushellDB,
         test::nushellTable + "INSERT INTO history (command_line, start_timestamp) VALUES ('echo a', 1700000000000),"
                              " ('skip', 1700000001000), ('no date', NULL), (X'ff41', NULL), (NULL, 5);",
         true},
    };
    test::TempFolder folder;
    const HistoryScanner scanner(folder.path(), {}, allButSkip);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = folder.path() / c.name;
        std::vector<HistoryEntry> entries;
        // The byte reader refuses databases, so they are read through SQLiteFile instead.
        if (c.source.format == HistoryFormat::sqlite) {
            test::makeDatabase(file, c.bytes);
            entries = SQLiteFile::entries(file, c.source);
        } else {
            test::writeFile(file, c.bytes);
            entries = HistoryScanner::entries(c.bytes, c.source);
        }
        using Row = std::tuple<std::size_t, std::string, std::optional<Date>>;
        // The reference: each entry without "skip", with its index among all entries, its repaired
        // text and its own date.
        std::vector<Row> expected;
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (entries[i].text.find("skip") == std::string::npos)
                expected.emplace_back(i, entries[i].text, entries[i].date);
        const HistoryFileReport report = scanner.scan(file, c.source);
        ASSERT_FALSE(report.problem) << *report.problem;
        EXPECT_EQ(report.entryCount, entries.size());
        std::vector<Row> found;
        for (const HistoryFinding& finding : report.findings)
            found.emplace_back(finding.entryIndex, finding.entryText, finding.date);
        EXPECT_EQ(found, expected);
        // The fixtures hold what would go wrong: a command without a date
        // after one with a date, and bytes that need repair.
        const auto dated = [](const Row& row) { return std::get<2>(row).has_value(); };
        // When c.dated holds, kept commands include both dated ones and ones starting "no date";
        // otherwise neither kind appears.
        EXPECT_EQ(std::ranges::any_of(expected, dated), c.dated);
        const auto undated = [](const Row& row) { return std::get<1>(row).starts_with("no date"); };
        EXPECT_EQ(std::ranges::any_of(expected, undated), c.dated);
        // A "no date" command must stay undated even right after a dated one.
        for (const Row& row : expected) {
            if (undated(row)) {
                EXPECT_FALSE(dated(row)) << std::get<1>(row);
            }
        }
        // Every fixture must yield at least one kept command with U+FFFD in it.
        EXPECT_TRUE(std::ranges::any_of(
            expected, [](const Row& row) { return std::get<1>(row).find("\xEF\xBF\xBD") != std::string::npos; }));
    }
}

// A long history is read a piece at a time, cut only where a command surely
// ends: a continued zsh line, a bash command's lines after its time and a
// fish command's fields stay with their command wherever the pieces fall.
TEST(HistoryScan, ALongHistoryReadsAsAWhole) {
    const auto keys = [](const std::string& text) -> std::optional<DetectedSecret> {
        if (text.find("key") == std::string::npos) return std::nullopt;
        return DetectedSecret{"key", "key"};
    };
    const auto zsh = HistorySource{"zsh", HistoryFormat::zsh, "", "", {}, 1.0};
    struct Case {
        const char* name;
        HistorySource source;
        std::string block; // repeated past several pieces
    };
    // Each block ends at the end of a command and holds commands spread over several lines: a zsh
    // backslash chain, bash lines after a timestamp (and the short timestamp "#17"), and fish
    // fields with paths.
    const std::vector<Case> cases = {
        {"zsh", zsh, ": 1700000000:0;echo key\\\n\\\nkey two\n: 1700000001:0;ls\nkey undated\n\n"},
        {"bash with times", test::bashSource, "#1700000000\necho key\nline two\n#1700000001\nls\n#17\nkey\n"},
        {"bash", test::bashSource, "echo key\n#no time\nls\n\n"},
        {"fish", test::fishSource, "- cmd: echo key\n  when: 1700000000\n  paths:\n    - key\n- cmd: ls\n"},
    };
    test::TempFolder folder;
    const HistoryScanner scanner(folder.path(), {}, keys);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = "key first\n";
        // A fish file must begin with "- cmd:", so only the other formats start with an undated
        // command.
        if (c.source.format == HistoryFormat::fish) bytes.clear();
        while (bytes.size() < (std::size_t{5} << 19) + 12345) bytes += c.block;
        const fs::path file = test::writeFile(folder.path() / c.name, bytes);
        // One read of all the bytes at once gives the reference the scan must match.
        const std::vector<HistoryEntry> entries = HistoryScanner::entries(bytes, c.source);
        std::vector<std::tuple<std::size_t, std::string, std::optional<Date>>> expected;
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (entries[i].text.find("key") != std::string::npos)
                expected.emplace_back(i, entries[i].text, entries[i].date);
        const HistoryFileReport report = scanner.scan(file, c.source);
        ASSERT_FALSE(report.problem) << *report.problem;
        EXPECT_EQ(report.entryCount, entries.size());
        std::vector<std::tuple<std::size_t, std::string, std::optional<Date>>> found;
        for (const HistoryFinding& finding : report.findings)
            found.emplace_back(finding.entryIndex, finding.entryText, finding.date);
        // Comparing with == keeps the failure output short; EXPECT_EQ would print both long
        // vectors.
        EXPECT_TRUE(found == expected);
        // Over 10000 findings shows that the blocks repeated and were all scanned.
        EXPECT_GT(found.size(), 10000U);

        // A stray line far into the file: the problem counts from its start.
        if (c.source.format != HistoryFormat::fish) continue;
        test::writeFile(file, bytes + "stray\n" + c.block);
        const HistoryFileReport bad = scanner.scan(file, c.source);
        // The number is entries.size(), the count of commands before the stray line, so the count
        // must carry across pieces; and a problem drops the findings already made.
        EXPECT_EQ(bad.problem, "Not a fish history file (unexpected line " + std::to_string(entries.size()) + ")");
        EXPECT_EQ(bad.entryCount, 0U);
        EXPECT_TRUE(bad.findings.empty());
    }
}

// 12 characters keep 2; 20, 30 and 40 keep 4; 4 keep none. Line breaks, with "\r\n" as one, become
// " ⏎ " and tabs a space. Every occurrence is masked, and where one secret is a prefix of another,
// the longer one's mask covers it.
TEST(HistoryScan, Preview) {
    const std::string twelve = "abcdefghijkl";
    const std::string thirty(30, 'q');
    const std::string flag = "\U0001F1EB\U0001F1F7"; // one character of two scalars
    const struct {
        const char* name;
        std::string text;
        std::vector<std::string> secrets;
        std::string expected;
    } cases[] = {
        {"12 characters keep 2", "k=" + twelve, {twelve}, "k=ab••••••••"},
        {"30 characters keep 4", thirty + " x", {thirty}, "qqqq•••••••• x"},
        {"4 characters keep none", "pw abcd", {"abcd"}, "pw ••••••••"},
        {"lines joined, tab a space", "a\r\nb\nc\td", {}, "a ⏎ b ⏎ c d"},
        {"repeated secret", twelve + " " + twelve, {twelve}, "ab•••••••• ab••••••••"},
        {"two keys both masked", "gh " + github + " aws " + aws, {github, aws}, "gh ghp_•••••••• aws AKIA••••••••"},
        {"a key inside another", "t=" + github, {github.substr(0, 20), github}, "t=ghp_••••••••"},
        {"empty secret masks nothing", "ls", {""}, "ls"},
    };
    for (const auto& c : cases) EXPECT_EQ(HistoryScanner::preview(c.text, c.secrets), c.expected) << c.name;

    const std::string long200(200, 'x');
    // By default 159 characters stay and the ellipsis makes 160.
    EXPECT_EQ(HistoryScanner::preview(long200, {}), std::string(159, 'x') + "…");
    std::string flags;
    for (int i = 0; i < 10; ++i) flags += flag;
    // Limits count whole characters, not scalars: ten flags fit a limit of 10, and at 5 the
    // ellipsis takes the fifth place.
    EXPECT_EQ(HistoryScanner::preview(flags, {}, 10), flags);
    EXPECT_EQ(HistoryScanner::preview(flags, {}, 5), flag + flag + flag + flag + "…");
}

} // namespace
} // namespace mulvo
