/*
 * Checks the removal of secret-bearing history entries. Each test writes history files under a
 * temporary home and scans them with a HistoryScanner whose detector is madeUpKeys, and some tests
 * change the files after the scan. It then calls scrub with a backup folder and compares each
 * file's ScrubResult, the bytes left on disk and whether a backup manifest was written. Separate
 * tests cover SQLite rows and the write-ahead log, a failed backup, files that change between
 * reads through the betweenReads hook, restore (Undo), the size cap, shell locks and how findings
 * are paired with entries.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <utime.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "shellguard/HistoryBackupManifest.h"
#include "shellguard/HistoryScanner.h"
#include "shellguard/SQLiteFile.h"
#include "shellguard/WholeFile.h"
#include "support/HistoryChecks.h"
#include "support/TempFolder.h"

namespace mulvo {
namespace {

namespace fs = std::filesystem;

// Made-up keys: "key_" and a run of letters and digits.
std::optional<DetectedSecret> madeUpKeys(const std::string& text) {
    // Only the first "key_" in a text counts. For "echo key_b" at is 5 and end stops at 10, so the
    // secret is "key_b".
    const std::size_t at = text.find("key_");
    if (at == std::string::npos) return std::nullopt;
    // The scan for letters and digits starts after the prefix, so a bare "key_" still yields the
    // four-character secret "key_".
    std::size_t end = at + 4;
    while (end < text.size() && std::isalnum(static_cast<unsigned char>(text[end])) != 0) ++end;
    // The secret keeps its prefix, which is the text secretsOf compares against the expectations
    // below.
    return DetectedSecret{"Made-up key", text.substr(at, end - at)};
}

// Append mode keeps the existing bytes, as a shell adding one line to its history would.
void append(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::app) << bytes; }

// Sets a file's modification time `seconds` from now.
void touch(const fs::path& file, double seconds) {
    // The file must exist before utimes can date it. writePrivate empties any earlier content,
    // which is harmless for the empty lock files this is used on.
    test::writePrivate(file, "");
    // A negative value dates the file in the past, so -3 means three seconds ago.
    const auto when = std::chrono::system_clock::now() + std::chrono::duration<double>(seconds);
    // Whole microseconds since the epoch are split into the seconds and microseconds parts of a
    // timeval.
    const auto since = std::chrono::duration_cast<std::chrono::microseconds>(when.time_since_epoch()).count();
    // The access time and the modification time are both set to the same moment.
    const timeval times[2] = {{since / 1000000, since % 1000000}, {since / 1000000, since % 1000000}};
    ::utimes(file.c_str(), times);
}

void sql(const fs::path& db, const std::string& statement) {
    // Runs one statement against the database, to change rows after the scan has already picked
    // its findings.
    SQLiteFile::open(db, false, [&statement](SQLiteFile& file) { file.exec(statement); });
}

// Wraps the test's home folder. Each call to scanner() builds a fresh scanner, so discovery always
// sees the files as they are at that moment.
class Home {
public:
    explicit Home(fs::path path) : path_(std::move(path)) {}

    const fs::path& path() const { return path_; }
    fs::path operator/(const std::string& name) const { return path_ / name; }
    // With an empty environment, every candidate path comes from the home folder alone, and
    // madeUpKeys is the only detector.
    HistoryScanner scanner() const { return HistoryScanner(path_, {}, madeUpKeys); }

    // The findings of a file, scanned as the Terminals page would.
    std::vector<HistoryFinding> findings(const std::string& name, const HistorySource& source) const {
        // Scans with an explicit source, which also works for paths that discovery never lists.
        return scanner().scan(path_ / name, source).findings;
    }
    std::vector<HistoryFinding> findings(const std::string& name) const {
        // Takes the format from discovery so the file is scanned as it would be found. This only
        // works for listed locations.
        for (const HistoryScanner::File& file : scanner().files())
            if (file.url == path_ / name) return findings(name, file.source);
        // The failure is non-fatal and gives no findings, so the case goes on and its later
        // expectations show the effect.
        ADD_FAILURE() << name << " is no known history file";
        return {};
    }

private:
    fs::path path_;
};

// Reduces findings to their secret strings so expectations can be written as plain text.
std::vector<std::string> secretsOf(const std::vector<HistoryFinding>& findings) {
    std::vector<std::string> secrets;
    secrets.reserve(findings.size());
    for (const HistoryFinding& finding : findings) secrets.push_back(finding.secret);
    return secrets;
}

// One expected ScrubResult, in the order scrub returns them. "missing" lists picked findings no
// longer found in the file, and "leftover" lists secrets still present after the removal.
struct ScrubExpected {
    std::string file; // below the home folder
    std::int64_t removed;
    std::vector<std::string> missing;  // their secrets
    std::vector<std::string> leftover; // their secrets
    std::optional<std::string> problem;
    bool verified;
};

struct ScrubCase {
    const char* name;
    // Writes the files and gives the picked findings, changing the files after
    // the scan where the case needs it.
    std::function<std::vector<HistoryFinding>(const Home& home)> prepare;
    // One entry per touched file, sorted by path as scrub reports them.
    std::vector<ScrubExpected> results;
    std::vector<std::pair<std::string, std::string>> after; // file below home, its bytes afterwards
    // Whether backup/manifest.json exists afterwards, which is the sign that anything was backed
    // up.
    bool backedUp;
};

// Lets one scrub call cover findings picked from several files.
void joinInto(std::vector<HistoryFinding>& all, const std::vector<HistoryFinding>& more) {
    all.insert(all.end(), more.begin(), more.end());
}

std::vector<ScrubCase> scrubCases() {
    // A zsh extended-history line holding one secret, shared by the lock cases.
    const std::string zshLine = ": 1700000000:0;echo key_zsh\n";
    return {
        {"two files, in path order",
         [](const Home& home) {
             // The findings are picked zsh first, yet the results come bash first: scrub reports
             // files by path, not by pick order.
             test::writePrivate(home / ".zsh_history", ": 1:0;ls\n: 2:0;echo key_z\n");
             test::writePrivate(home / ".bash_history", "echo key_b\npwd\n");
             std::vector<HistoryFinding> picked = home.findings(".zsh_history");
             joinInto(picked, home.findings(".bash_history"));
             return picked;
         },
         {{".bash_history", 1, {}, {}, std::nullopt, true}, {".zsh_history", 1, {}, {}, std::nullopt, true}},
         {{".bash_history", "pwd\n"}, {".zsh_history", ": 1:0;ls\n"}},
         true},
        {"edited and vanished: missing, nothing backed up",
         [](const Home& home) {
             // After the scan the bash line is edited, so its text no longer matches, and the
             // Python file is deleted. Nothing is removed and no backup is made. key_a counts as
             // both missing and leftover because the edited line still holds it.
             test::writePrivate(home / ".bash_history", "ls\necho key_a\n");
             test::writePrivate(home / ".python_history", "x = 'key_p'\n");
             std::vector<HistoryFinding> picked = home.findings(".bash_history");
             joinInto(picked, home.findings(".python_history"));
             test::writePrivate(home / ".bash_history", "ls\necho key_a # edited\n");
             fs::remove(home / ".python_history");
             return picked;
         },
         {{".bash_history", 0, {"key_a"}, {"key_a"}, std::nullopt, false},
          {".python_history", 0, {"key_p"}, {}, "No such file or directory", false}},
         {{".bash_history", "ls\necho key_a # edited\n"}},
         false},
        {"three commands added in front",
         [](const Home& home) {
             // Three commands written in front shift the entry's index by three, so pairing falls
             // back to its text. The entry's timestamp comment line goes with it, and the
             // unrelated lines stay.
             test::writePrivate(home / ".bash_history", "#1700000000\necho key_a\n#1700000001\nls\n");
             std::vector<HistoryFinding> picked = home.findings(".bash_history");
             test::writePrivate(home / ".bash_history",
                                "#1\none\n#2\ntwo\n#3\nthree\n#1700000000\necho key_a\n#1700000001\nls\n");
             return picked;
         },
         {{".bash_history", 1, {}, {}, std::nullopt, true}},
         {{".bash_history", "#1\none\n#2\ntwo\n#3\nthree\n#1700000001\nls\n"}},
         true},
        {"zsh lock 3 s old: refused",
         [zshLine](const Home& home) {
             test::writePrivate(home / ".zsh_history", zshLine);
             // A lock file three seconds old means zsh is writing, so the file is refused and left
             // untouched.
             touch(home / ".zsh_history.LOCK", -3);
             return home.findings(".zsh_history");
         },
         {{".zsh_history", 0, {}, {}, "zsh is writing this file right now. Try again.", false}},
         {{".zsh_history", zshLine}},
         false},
        {"zsh lock dated in the future: refused",
         [zshLine](const Home& home) {
             test::writePrivate(home / ".zsh_history", zshLine);
             // A modification time in the future is treated as fresh too, not as stale.
             touch(home / ".zsh_history.LOCK", 60);
             return home.findings(".zsh_history");
         },
         {{".zsh_history", 0, {}, {}, "zsh is writing this file right now. Try again.", false}},
         {{".zsh_history", zshLine}},
         false},
        {"zsh lock 15 s old: ignored",
         [zshLine](const Home& home) {
             test::writePrivate(home / ".zsh_history", zshLine);
             // At fifteen seconds old the lock is ignored, so the cut-off lies between three and
             // fifteen seconds.
             touch(home / ".zsh_history.LOCK", -15);
             return home.findings(".zsh_history");
         },
         {{".zsh_history", 1, {}, {}, std::nullopt, true}},
         {{".zsh_history", ""}},
         true},
        {"other formats never look for a lock",
         [](const Home& home) {
             test::writePrivate(home / ".bash_history", "echo key_a\n");
             // A .LOCK file beside a bash history has no effect. Only the zsh format checks for
             // one.
             touch(home / ".bash_history.LOCK", -1);
             return home.findings(".bash_history");
         },
         {{".bash_history", 1, {}, {}, std::nullopt, true}},
         {{".bash_history", ""}},
         true},
        {"header and a last line without a line break kept",
         [](const Home& home) {
             // The header line, the \040-escaped spaces and the final line without a break all
             // come through byte for byte. Only the line holding key_s goes.
             test::writePrivate(home / ".sqlite_history", "_HiStOrY_V2_\nselect\\0401;\nx\\040key_s\nlast");
             return home.findings(".sqlite_history");
         },
         {{".sqlite_history", 1, {}, {}, std::nullopt, true}},
         {{".sqlite_history", "_HiStOrY_V2_\nselect\\0401;\nlast"}},
         true},
        {"the file's mode kept",
         [](const Home& home) {
             // The file is made group-readable with 0640, and the rewrite must keep that mode.
             test::writePrivate(home / ".python_history", "1\nkey_p\n2", 0640);
             return home.findings(".python_history");
         },
         {{".python_history", 1, {}, {}, std::nullopt, true}},
         {{".python_history", "1\n2"}},
         true},
        {"one of two removed, the other missing: not verified",
         [](const Home& home) {
             // key_b is cut by hand after the scan. key_a is removed and the file ends empty, but
             // the missing key_b makes the result unverified.
             test::writePrivate(home / ".bash_history", "echo key_a\necho key_b\n");
             std::vector<HistoryFinding> picked = home.findings(".bash_history");
             test::writePrivate(home / ".bash_history", "echo key_a\n");
             return picked;
         },
         {{".bash_history", 1, {"key_b"}, {}, std::nullopt, false}},
         {{".bash_history", ""}},
         true},
        {"a database: only rows that still match",
         [](const Home& home) {
             // Rows 2 to 4 hold secrets. Row 3 is changed after the scan, so only 2 rows are
             // deleted, and key_e is both missing and leftover because the changed row still holds
             // it.
             const fs::path db = home / ".config/nushell/history.sqlite3";
             fs::create_directories(db.parent_path());
             test::makeDatabase(db, test::nushellTable + "INSERT INTO history (command_line) VALUES"
                                                         "('ls'), ('echo key_d'), ('echo key_e'), ('echo key_f');");
             std::vector<HistoryFinding> picked = home.findings(".config/nushell/history.sqlite3");
             // The changed row keeps key_e, which is why the same secret appears in both lists.
             sql(db, "UPDATE history SET command_line = 'echo key_e changed' WHERE id = 3;");
             return picked;
         },
         {{".config/nushell/history.sqlite3", 2, {"key_e"}, {"key_e"}, std::nullopt, false}},
         {},
         true},
        {"a secret still in the database's bytes is left over",
         [](const Home& home) {
             const fs::path db = home / ".config/nushell/history.sqlite3";
             fs::create_directories(db.parent_path());
             // The history row is deleted, but key_d also sits in an unrelated table, so it stays
             // in the file's bytes and the result is unverified.
             test::makeDatabase(db, test::nushellTable + "CREATE TABLE notes (text TEXT);"
                                                         "INSERT INTO notes VALUES ('key_d');"
                                                         "INSERT INTO history (command_line) VALUES ('echo key_d');");
             return home.findings(".config/nushell/history.sqlite3");
         },
         {{".config/nushell/history.sqlite3", 1, {}, {"key_d"}, std::nullopt, false}},
         {},
         true},
        {"an unknown database is not touched",
         [](const Home& home) {
             const fs::path db = home / "elsewhere/history.sqlite3";
             fs::create_directories(db.parent_path());
             test::makeDatabase(db, test::nushellTable + "INSERT INTO history (command_line) VALUES ('echo key_d');");
             // Even with the Nushell database source given explicitly, a database outside the
             // known locations is refused and no backup is made.
             return home.findings("elsewhere/history.sqlite3", HistoryScanner::nushellDB);
         },
         {{"elsewhere/history.sqlite3", 0, {"key_d"}, {}, "Unknown history file", false}},
         {},
         false},
        {"an unlisted text file in its findings' format",
         [](const Home& home) {
             test::writePrivate(home / "elsewhere/hist", "#1700000000\necho key_a\n#1700000001\nls\n");
             // A text file outside the known locations is still scrubbed in the format its
             // findings carry, unlike the database above.
             return home.findings("elsewhere/hist", test::bashSource);
         },
         {{"elsewhere/hist", 1, {}, {}, std::nullopt, true}},
         {{"elsewhere/hist", "#1700000001\nls\n"}},
         true},
        {"a file that no longer parses",
         [](const Home& home) {
             test::writePrivate(home / ".local/share/fish/fish_history", "- cmd: echo key_f\n  when: 1\n");
             std::vector<HistoryFinding> picked = home.findings(".local/share/fish/fish_history");
             // A stray first line makes the file unparsable, so nothing is written and the
             // parser's message becomes the problem.
             test::writePrivate(home / ".local/share/fish/fish_history", "stray\n- cmd: echo key_f\n");
             return picked;
         },
         {{".local/share/fish/fish_history", 0, {"key_f"}, {}, "Not a fish history file (unexpected line 1)", false}},
         {{".local/share/fish/fish_history", "stray\n- cmd: echo key_f\n"}},
         false},
    };
}

TEST(HistoryScrub, EdgeCases) {
    for (const ScrubCase& c : scrubCases()) {
        SCOPED_TRACE(c.name);
        // Each case gets its own temporary folder, so files and backups from one case never reach
        // the next.
        test::TempFolder root;
        const Home home(root.path() / "home");
        fs::create_directories(home.path());
        const std::vector<HistoryFinding> picked = c.prepare(home);
        // The backup folder sits beside the home folder, not inside it, so it is never scanned
        // itself.
        const fs::path backup = root.path() / "Backups/History 1";
        const std::vector<ScrubResult> results = home.scanner().scrub(picked, backup);

        // Stops this case on a count mismatch, so the loop below only indexes results that exist.
        ASSERT_EQ(results.size(), c.results.size());
        for (std::size_t k = 0; k < results.size(); ++k) {
            const ScrubExpected& expected = c.results[k];
            EXPECT_EQ(results[k].file, home / expected.file);
            EXPECT_EQ(results[k].removed, expected.removed);
            EXPECT_EQ(secretsOf(results[k].missing), expected.missing);
            EXPECT_EQ(secretsOf(results[k].leftover), expected.leftover);
            EXPECT_EQ(results[k].problem, expected.problem);
            EXPECT_EQ(results[k].verified(), expected.verified);
        }
        // Cases with an empty after list, such as the databases, check no bytes here.
        for (const auto& [name, bytes] : c.after) EXPECT_EQ(test::fileBytes(home / name), bytes) << name;
        EXPECT_EQ(fs::exists(backup / "manifest.json"), c.backedUp);
    }
}

// A deleted row must be gone from the database file's bytes, not just unlinked, and restore must
// put it back in its old place.
TEST(HistoryScrub, RemovedRowsLeaveNoBytesAndComeBack) {
    test::TempFolder root;
    const Home home(root.path() / "home");
    const fs::path db = home / ".config/nushell/history.sqlite3";
    fs::create_directories(db.parent_path());
    test::makeDatabase(db, test::nushellTable +
                               "INSERT INTO history (command_line) VALUES ('ls'), ('echo key_d'), ('pwd');");
    const fs::path backup = root.path() / "Backups/History 1";
    const std::vector<ScrubResult> results =
        home.scanner().scrub(home.findings(".config/nushell/history.sqlite3"), backup);
    ASSERT_EQ(results.size(), 1U);
    EXPECT_TRUE(results[0].verified());
    EXPECT_EQ(test::textsOf(SQLiteFile::entries(db, HistoryScanner::nushellDB)),
              (std::vector<std::string>{"ls", "pwd"}));
    // Searches the raw file, so free pages still holding the old row would fail this.
    EXPECT_EQ(test::fileBytes(db).find("key_d"), std::string::npos);

    // Restore needs only the home folder and the backup. It returns the files it changed.
    EXPECT_EQ(HistoryScanner(home.path()).restore(backup), std::vector<fs::path>{db});
    EXPECT_EQ(test::textsOf(SQLiteFile::entries(db, HistoryScanner::nushellDB)),
              (std::vector<std::string>{"ls", "echo key_d", "pwd"}));
}

// A reader that holds an old snapshot keeps the deletion and the row it
// deleted in the write-ahead log: the check reads the log too.
TEST(HistoryScrub, ASecretLeftInTheLog) {
    test::TempFolder root;
    const Home home(root.path() / "home");
    const fs::path db = home / ".config/nushell/history.sqlite3";
    fs::create_directories(db.parent_path());
    // WAL mode keeps new writes in the -wal file until a checkpoint can copy them back.
    test::makeDatabase(db, "PRAGMA journal_mode=WAL;" + test::nushellTable);
    sqlite3* reader = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &reader), SQLITE_OK);
    // The open read transaction pins a snapshot from before the insert, so no checkpoint can pass
    // it while scrub runs.
    ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM history;", nullptr, nullptr, nullptr), SQLITE_OK);
    // The secret row exists only in the log, written after the reader's snapshot.
    sql(db, "INSERT INTO history (command_line) VALUES ('echo key_d');");

    const std::vector<ScrubResult> results =
        home.scanner().scrub(home.findings(".config/nushell/history.sqlite3"), root.path() / "Backups/History 1");
    // The main database file never received the row, so a check that read only this file would
    // miss the secret.
    EXPECT_EQ(test::fileBytes(db).find("key_d"), std::string::npos); // only the log holds it
    // The reader is closed only after the checks, so the log cannot be checkpointed during scrub.
    sqlite3_close(reader);
    ASSERT_EQ(results.size(), 1U);
    EXPECT_EQ(results[0].removed, 1);
    EXPECT_EQ(secretsOf(results[0].leftover), std::vector<std::string>{"key_d"});
    EXPECT_FALSE(results[0].verified());
}

// A plain file named Backups blocks creating the backup folder.
TEST(HistoryScrub, AFailedBackupChangesNothing) {
    test::TempFolder root;
    const Home home(root.path() / "home");
    test::writePrivate(home / ".bash_history", "echo key_a\n");
    const fs::path db = home / ".config/nushell/history.sqlite3";
    fs::create_directories(db.parent_path());
    test::makeDatabase(db, test::nushellTable + "INSERT INTO history (command_line) VALUES ('echo key_d');");
    std::vector<HistoryFinding> picked = home.findings(".bash_history");
    joinInto(picked, home.findings(".config/nushell/history.sqlite3"));
    test::writePrivate(root.path() / "Backups", "a file where the folder should be\n");

    // Each file reports the error, none is changed and its one finding counts as missing. The
    // backup comes before any change.
    for (const ScrubResult& result : home.scanner().scrub(picked, root.path() / "Backups/History 1")) {
        EXPECT_EQ(result.problem, "Not a directory") << result.file;
        EXPECT_EQ(result.removed, 0);
        EXPECT_EQ(result.missing.size(), 1U);
    }
    EXPECT_EQ(test::fileBytes(home / ".bash_history"), "echo key_a\n");
    EXPECT_EQ(test::textsOf(SQLiteFile::entries(db, HistoryScanner::nushellDB)),
              std::vector<std::string>{"echo key_d"});
}

// A shell that writes while the removal reads: lines added at the end go on
// at the end of the new file; a file changed otherwise is read again, and one
// that never settles is not written.
TEST(HistoryScrub, FileChangingWhileRead) {
    // The hook receives the file and the number of the check, starting at 1.
    const auto appendOnce = [](const fs::path& file, int n) {
        if (n == 1) append(file, "new 1\n");
    };
    const auto appendEach = [](const fs::path& file, int n) { append(file, "new " + std::to_string(n) + "\n"); };
    // As a shell that keeps the last lines only: in place, the first one cut.
    const auto cutOnce = [](const fs::path& file, int n) {
        // writeFile rewrites the file in place with the first line cut, which is not an append, so
        // scrub must read the file again.
        if (n == 1) test::writeFile(file, "echo key_a\nnew 1\n", 0644);
    };
    const auto cutEach = [](const fs::path& file, int n) {
        test::writeFile(file, "echo key_a\nnew " + std::to_string(n) + "\n", 0644);
    };
    // removed, problem and copy describe scrub's result. after is the history file's final bytes.
    const struct {
        const char* name;
        std::function<void(const fs::path& file, int n)> change; // at the n-th check
        std::string after;
        std::int64_t removed;
        std::optional<std::string> problem;
        std::string copy; // what the last attempt read
    } cases[] = {
        {"a line added once", appendOnce, "ls\nnew 1\n", 1, std::nullopt, "echo key_a\nls\n"},
        {"a line added at every check", appendEach, "ls\nnew 1\n", 1, std::nullopt, "echo key_a\nls\n"},
        {"rewritten once", cutOnce, "new 1\n", 1, std::nullopt, "echo key_a\nnew 1\n"},
        {"rewritten at every check", cutEach, "echo key_a\nnew 4\n", 0,
         "This file kept changing while Mulvo read it. Try again.", "echo key_a\nnew 3\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFolder root;
        const Home home(root.path() / "home");
        // Mode 0644 is set here so the check below can confirm the rewrite kept it.
        test::writePrivate(home / ".bash_history", "echo key_a\nls\n", 0644);
        const fs::path backup = root.path() / "Backups/History 1";
        int checks = 0;
        const std::vector<ScrubResult> results =
            home.scanner().scrub(home.findings(".bash_history"), backup,
                                 {.betweenReads = [&](const fs::path& file) { c.change(file, ++checks); }});
        ASSERT_EQ(results.size(), 1U);
        EXPECT_EQ(results[0].removed, c.removed);
        EXPECT_EQ(results[0].problem, c.problem);
        // Only key_a was picked, and every attempt still finds it, so nothing goes missing or
        // stays behind.
        EXPECT_TRUE(results[0].missing.empty());
        EXPECT_TRUE(results[0].leftover.empty());
        EXPECT_EQ(test::fileBytes(home / ".bash_history"), c.after);
        EXPECT_EQ(test::modeOf(home / ".bash_history"), 0644U);
        // The copy is the file as the last attempt read it, which is what
        // the removal's record counts in.
        EXPECT_EQ(test::fileBytes(backup / "files/.bash_history"), c.copy);
    }
}

// After a removal the user deletes another command by hand (a second secret)
// and the shell adds one: Undo puts back what the removal took and nothing
// else.
TEST(HistoryScrub, UndoPutsBackOnlyWhatTheRemovalTook) {
    test::TempFolder root;
    const Home home(root.path() / "home");
    const fs::path backup = root.path() / "Backups/History 1";
    const fs::path history = home / ".bash_history";
    const fs::path db = home / ".config/nushell/history.sqlite3";
    // Two secrets exist, but madeUpKeys only detects key_a and key_d, so the export line is never
    // picked.
    test::writePrivate(history, "#1\nls\n#2\necho key_a\n#3\nexport OTHER=s3cr3t\n#4\npwd\n");
    fs::create_directories(db.parent_path());
    test::makeDatabase(db, test::nushellTable + "INSERT INTO history (command_line) VALUES"
                                                "('ls'), ('echo key_d'), ('export OTHER=s3cr3t'), ('pwd');");
    std::vector<HistoryFinding> picked = home.findings(".bash_history");
    joinInto(picked, home.findings(".config/nushell/history.sqlite3"));
    // Both files must be verified before the later edits.
    for (const ScrubResult& result : home.scanner().scrub(picked, backup)) EXPECT_TRUE(result.verified());

    // The user drops the export line and the shell adds #5.
    test::writePrivate(history, "#1\nls\n#4\npwd\n#5\nnew\n");
    sql(db, "DELETE FROM history WHERE command_line = 'export OTHER=s3cr3t';"
            "INSERT INTO history (command_line) VALUES ('new');");
    // Paths come back bash first, then the database, matching the expected order.
    EXPECT_EQ(HistoryScanner(home.path()).restore(backup), (std::vector<fs::path>{history, db}));
    // key_a returns between ls and pwd with its timestamp line, while the export line the user
    // deleted stays gone and #5 stays.
    EXPECT_EQ(test::fileBytes(history), "#1\nls\n#2\necho key_a\n#4\npwd\n#5\nnew\n");
    // The restored row takes its old position, and the row added later is kept at the end.
    EXPECT_EQ(test::textsOf(SQLiteFile::entries(db, HistoryScanner::nushellDB)),
              (std::vector<std::string>{"ls", "echo key_d", "pwd", "new"}));
}

// A history above the cap is refused, unread, by the scan and the removal.
TEST(HistoryScrub, AFileAboveTheCapIsRefused) {
    test::TempFolder root;
    const Home home(root.path() / "home");
    test::writePrivate(home / ".bash_history", "echo key_a\n");
    const std::vector<HistoryFinding> picked = home.findings(".bash_history");
    // A file one byte above the cap was picked while it was still small.
    fs::resize_file(home / ".bash_history", WholeFile::historyCap + 1); // sparse: no disk used
    const std::string problem = "This file is larger than 256 MB, more than Mulvo reads.";
    const HistoryScanner scanner = home.scanner();
    // The bash history is the only file in this home, so it is files()[0].
    EXPECT_EQ(scanner.scan(home / ".bash_history", scanner.files().at(0).source).problem, problem);
    const std::vector<ScrubResult> results = home.scanner().scrub(picked, root.path() / "Backups/History 1");
    ASSERT_EQ(results.size(), 1U);
    EXPECT_EQ(results[0].problem, problem);
    EXPECT_EQ(results[0].removed, 0);
}

// The rewrite holds the locks shells take, and waits for none longer than a
// moment: a file a shell keeps locked is left as it is.
TEST(HistoryScrub, HoldsTheShellsLocks) {
    // Each case may create a lock before scrub runs, then checks from inside the hook which locks
    // scrub holds.
    const struct {
        const char* name;
        std::string file;
        std::function<int(const fs::path& file)> before; // may give a descriptor holding a lock
        std::optional<std::string> problem;
    } cases[] = {
        {"bash", ".bash_history", {}, std::nullopt},
        {"zsh", ".zsh_history", {}, std::nullopt},
        {"zsh with a lock file left long ago", ".zsh_history",
         [](const fs::path& file) {
             touch(file.string() + ".LOCK", -60);
             return -1;
         },
         std::nullopt},
        {"zsh writing now", ".zsh_history",
         [](const fs::path& file) {
             // A lock file dated now means zsh is writing, so the file is refused and the lock
             // file is left alone.
             touch(file.string() + ".LOCK", 0);
             return -1;
         },
         "zsh is writing this file right now. Try again."},
        {"a shell holding flock", ".bash_history",
         [](const fs::path& file) {
             // flock on another open file description blocks scrub's own flock, so this case must
             // be refused.
             const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
             EXPECT_EQ(::flock(fd, LOCK_EX), 0);
             return fd;
         },
         "A shell is writing this file right now. Try again."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFolder root;
        const Home home(root.path() / "home");
        const fs::path file = home / c.file;
        // zsh files get extended-history lines, and bash gets plain lines.
        test::writePrivate(file, c.file == ".zsh_history" ? ": 1:0;echo key_a\n: 2:0;ls\n" : "echo key_a\nls\n");
        const std::string before = test::fileBytes(file);
        const int held = c.before ? c.before(file) : -1;
        // The only case where a .LOCK file must still exist at the end: zsh's own fresh lock.
        const bool fresh = c.problem && c.file == ".zsh_history";
        bool checked = false;
        const std::vector<ScrubResult> results = home.scanner().scrub(
            home.findings(c.file), root.path() / "Backups/History 1", {.betweenReads = [&](const fs::path& at) {
                checked = true;
                // A new descriptor makes its own open file description, so both attempts below
                // compete with scrub's locks.
                const int other = ::open(at.c_str(), O_RDONLY | O_CLOEXEC);
                // A non-blocking flock must fail while scrub holds its own.
                EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0) << "flock held";
                struct flock record {};
                record.l_type = F_WRLCK;
                // A zeroed record with F_WRLCK asks for a write lock on the whole file, which must
                // fail while scrub holds it.
                EXPECT_NE(::fcntl(other, F_OFD_SETLK, &record), 0) << "record lock held";
                ::close(other);
                // While zsh files are read, scrub's own .LOCK file must exist.
                EXPECT_TRUE(c.file != ".zsh_history" || fs::exists(at.string() + ".LOCK"));
            }});
        ASSERT_EQ(results.size(), 1U);
        EXPECT_EQ(results[0].problem, c.problem);
        // The hook runs only when the file was not refused, so refused files are never read.
        EXPECT_EQ(checked, !c.problem);
        EXPECT_EQ(results[0].removed, c.problem ? 0 : 1);
        EXPECT_TRUE(!c.problem || test::fileBytes(file) == before);
        EXPECT_EQ(fs::exists(file.string() + ".LOCK"), fresh) << "only a shell's own lock file stays";
        // Closing the descriptor releases the flock before the next case.
        if (held >= 0) ::close(held);
    }
}

// match pairs each finding with the entry at its index when the texts agree, otherwise with the
// first unused entry of the same text. Findings left without an entry become missing.
TEST(HistoryScrub, MatchPairsByIndexThenText) {
    // Only the text matters to match. The other fields stay empty.
    const auto entry = [](const std::string& text) { return HistoryEntry{text, {}, {}, {}}; };
    const auto finding = [](std::size_t index, const std::string& text) {
        HistoryFinding made;
        made.entryIndex = index;
        made.entryText = text;
        return made;
    };
    // The "k" text appears twice, at 1 and 3, so duplicates can be counted.
    const std::vector<HistoryEntry> entries = {entry("a"), entry("k"), entry("b"), entry("k")};
    const struct {
        const char* name;
        std::vector<HistoryFinding> findings;
        std::vector<std::size_t> found;
        std::vector<std::size_t> missing; // their entry indexes
    } cases[] = {
        {"in place", {finding(1, "k")}, {1}, {}},
        {"moved: the first unused with the text", {finding(0, "k")}, {1}, {}},
        {"two alike take two entries", {finding(3, "k"), finding(1, "k")}, {1, 3}, {}},
        {"three alike: one too many", {finding(1, "k"), finding(3, "k"), finding(5, "k")}, {1, 3}, {5}},
        {"index beyond the file", {finding(9, "b")}, {2}, {}},
        {"gone", {finding(2, "c")}, {}, {2}},
    };
    for (const auto& c : cases) {
        // match is called on the class itself with no scanner or files.
        const HistoryScanner::Match paired = HistoryScanner::match(c.findings, entries);
        EXPECT_EQ(paired.found, c.found) << c.name;
        std::vector<std::size_t> missing;
        // Missing findings are compared by their entry indexes.
        for (const HistoryFinding& lost : paired.missing) missing.push_back(lost.entryIndex);
        EXPECT_EQ(missing, c.missing) << c.name;
    }
}

} // namespace
} // namespace mulvo
