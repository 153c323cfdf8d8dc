/*
 * Checks the undo side of history scrubbing: HistoryScanner::backUp copies a history file or
 * SQLite database below a backup folder's files/ and lists it in manifest.json, restore reads that
 * list and writes the originals back, and putBack merges a saved text into the current one. Tests
 * back up first, then change the files, the copies or the list, and compare what restore returns
 * or throws, as text through thrown(). Refusals are also checked to leave the target files as they
 * were.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "shellguard/HistoryBackupManifest.h"
#include "shellguard/HistoryScanner.h"
#include "shellguard/SQLiteFile.h"
#include "shellguard/ShellHooks.h"
#include "support/HistoryChecks.h"
#include "support/TempFolder.h"

namespace mulvo {
namespace {

namespace fs = std::filesystem;

using Item = HistoryBackupManifest::Item;

// A manifest that doesn't parse becomes a default one, so its items fail the test's comparison
// rather than the test reading an empty optional.
HistoryBackupManifest manifestIn(const fs::path& folder) {
    return HistoryBackupManifest::parse(test::fileBytes(folder / "manifest.json")).value_or(HistoryBackupManifest{});
}

// The text of what the action throws, or "(no error)".
std::string thrown(const std::function<void()>& action) {
    // Only errors derived from std::exception become text; any other kind still leaves the test.
    try {
        action();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "(no error)";
}

// Each test gets its own temporary root; home and backup are only paths below it until a write or
// a backup makes them.
class HistoryBackupTest : public testing::Test {
protected:
    test::TempFolder root;
    fs::path home = root.path() / "home";
    fs::path backup = root.path() / "Backups/History 2026-12-13T19-23-06";
};

// Files under the home keep their home-relative path below files/, files elsewhere go into
// files/other/, and a name already taken there gets -2, -3 and so on. In the fourth case the
// home's other/.bash_history meets the outside file's copy name and so takes -2.
TEST_F(HistoryBackupTest, CopiesLandWhereTheManifestSays) {
    const struct {
        const char* name;
        std::vector<std::string> files; // below the root, backed up in this order
        bool homeThroughLink;
        std::vector<std::string> copies;
    } cases[] = {
        {"the same file twice", {"home/.bash_history", "home/.bash_history"}, false, {"files/.bash_history"}},
        {"under the home and outside",
         {"home/.bash_history", "opt/h/.bash_history"},
         false,
         {"files/.bash_history", "files/other/.bash_history"}},
        {"two outside with one name",
         {"opt/a/.zsh_history", "opt/b/.zsh_history", "opt/c/.zsh_history"},
         false,
         {"files/other/.zsh_history", "files/other/.zsh_history-2", "files/other/.zsh_history-3"}},
        {"a file under the home named like one outside",
         {"opt/h/.bash_history", "home/other/.bash_history"},
         false,
         {"files/other/.bash_history", "files/other/.bash_history-2"}},
        {"home reached through a link", {"home/.config/fish/fish_history"}, true, {"files/.config/fish/fish_history"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder per case, since each case checks a manifest built from nothing.
        test::TempFolder folder;
        const fs::path realHome = folder.path() / "home";
        fs::create_directories(realHome);
        fs::path givenHome = realHome;
        // The assignment inside the call leaves givenHome naming the link while the file is made
        // under the real path; the expected copy outside other/ shows backUp matches the two.
        if (c.homeThroughLink) fs::create_directory_symlink(realHome, givenHome = folder.path() / "link");
        const fs::path into = folder.path() / "Backups/History 1";
        std::vector<Item> expected;
        for (std::size_t k = 0; k < c.files.size(); ++k) {
            const fs::path file = folder.path() / c.files[k];
            // Each file's text carries its index, so a copy's content shows which file it came
            // from.
            test::writePrivate(file, "echo " + std::to_string(k) + "\n");
            HistoryScanner::backUp(file, false, into, givenHome);
            // Expected items follow backup order, one per copy; a file past the copies' count, the
            // repeat in the first case, must add none.
            if (k < c.copies.size()) expected.push_back({file.string(), c.copies[k], 0600, false});
        }
        const HistoryBackupManifest manifest = manifestIn(into);
        EXPECT_EQ(manifest.items, expected);
        for (std::size_t k = 0; k < c.copies.size(); ++k) {
            EXPECT_EQ(test::fileBytes(into / c.copies[k]), "echo " + std::to_string(k) + "\n");
            EXPECT_EQ(test::modeOf(into / c.copies[k]), 0600U);
        }
    }
}

TEST_F(HistoryBackupTest, PrivateWhileKeptAndTheModeComesBack) {
    const fs::path file = home / ".bash_history";
    test::writePrivate(file, "ls\necho key\n", 0644);
    HistoryScanner::backUp(file, false, backup, home);
    const std::vector<Item> items = manifestIn(backup).items;
    ASSERT_EQ(items.size(), 1U);
    // The manifest stores the mode in decimal: 420 is octal 0644, 6·64 + 4·8 + 4.
    EXPECT_EQ(items[0].mode, 420);
    // The Backups folder above is checked too; nothing in the test made it before backUp.
    for (const fs::path& folder : {backup.parent_path(), backup, backup / "files"})
        EXPECT_EQ(test::modeOf(folder), 0700U);
    EXPECT_EQ(test::modeOf(backup / "manifest.json"), 0600U);
    EXPECT_EQ(test::modeOf(backup / "files/.bash_history"), 0600U);

    // Now the file lacks the cut command and has mode 0640: restore merges the command back, and
    // the existing file's mode wins over the recorded 420.
    test::writePrivate(file, "ls\n", 0640);
    EXPECT_EQ(HistoryScanner(home).restore(backup), std::vector<fs::path>{file});
    EXPECT_EQ(test::fileBytes(file), "ls\necho key\n");
    EXPECT_EQ(test::modeOf(file), 0640U) << "a file that is there keeps its mode";
    // Restoring changes nothing in the folder: it can be restored again. A
    // file made anew is the user's alone.
    fs::remove(file);
    EXPECT_EQ(HistoryScanner(home).restore(backup), std::vector<fs::path>{file});
    // Made anew, the file gets 0600, not the recorded 420.
    EXPECT_EQ(test::modeOf(file), 0600U);
}

// text() sorts each object's keys, indents by two spaces, ends with a newline and writes the time
// in UTC with a trailing Z; 384 in the second item is octal 0600.
TEST_F(HistoryBackupTest, ManifestText) {
    const HistoryBackupManifest manifest{std::chrono::sys_days(std::chrono::year(2026) / 12 / 13) +
                                             std::chrono::hours(19) + std::chrono::minutes(23) +
                                             std::chrono::seconds(6),
                                         {{"/home/a/.bash_history", "files/.bash_history", 420, false},
                                          {"/opt/h/n.sqlite3", "files/other/n.sqlite3", 384, true}}};
    const std::string text = R"({
  "created": "2026-12-13T19:23:06Z",
  "items": [
    {
      "copy": "files/.bash_history",
      "mode": 420,
      "original": "/home/a/.bash_history",
      "sqlite": false
    },
    {
      "copy": "files/other/n.sqlite3",
      "mode": 384,
      "original": "/opt/h/n.sqlite3",
      "sqlite": true
    }
  ]
}
)";
    EXPECT_EQ(manifest.text(), text);
    // Parsing the written text gives back an equal manifest.
    EXPECT_EQ(HistoryBackupManifest::parse(text), manifest);
    // Escaped slashes and keys of other writers read the same.
    EXPECT_EQ(HistoryBackupManifest::parse(
                  R"({"extra":1,"created":"2026-12-13T19:23:06Z","items":[{"copy":"files\/a","mode":1,)"
                  R"("original":"\/a","sqlite":false,"more":true}]})"),
              (HistoryBackupManifest{manifest.created, {{"/a", "files/a", 1, false}}}));
    // What a removal took is kept with its item, and read back.
    const HistoryBackupManifest recorded{manifest.created,
                                         {{"/a", "files/a", 384, false, std::vector<std::int64_t>{0, 7}}}};
    // The comma after the bracket shows the list is not the item's last key: sqlite sorts after
    // removed.
    EXPECT_NE(recorded.text().find(R"("removed": [
        0,
        7
      ],)"),
              std::string::npos);
    EXPECT_EQ(HistoryBackupManifest::parse(recorded.text()), recorded);
    // Each must give no manifest: empty text, an array, no items, a time without T and Z, a day
    // the calendar lacks, an item missing its sqlite flag, a mode as a string, and a removed field
    // that is not a list of numbers.
    for (
        const char* broken :
        {"", "[]", "{\"created\":\"2026-12-13T19:23:06Z\"}", R"({"created":"2026-12-13 19:23:06","items":[]})",
         R"({"created":"2026-02-30T19:23:06Z","items":[]})",
         R"({"created":"2026-12-13T19:23:06Z","items":[{"copy":"files/a","mode":1,"original":"/a"}]})",
         R"({"created":"2026-12-13T19:23:06Z","items":[{"copy":"files/a","mode":"1","original":"/a","sqlite":false}]})",
         R"({"created":"2026-12-13T19:23:06Z","items":[{"copy":"files/a","mode":1,"original":"/a","sqlite":false,)"
         R"("removed":3}]})",
         R"({"created":"2026-12-13T19:23:06Z","items":[{"copy":"files/a","mode":1,"original":"/a","sqlite":false,)"
         R"("removed":["3"]}]})"})
        EXPECT_FALSE(HistoryBackupManifest::parse(broken)) << broken;
}

// A database whose last rows are still only in its write-ahead log, because
// another connection keeps it open without checkpoints.
TEST_F(HistoryBackupTest, DatabaseCopyHoldsTheLogAndComesBackWhole) {
    const fs::path db = home / ".config/nushell/history.sqlite3";
    fs::create_directories(db.parent_path());
    // The database is put in write-ahead log mode before the second connection opens it.
    test::makeDatabase(db, "PRAGMA journal_mode=WAL;"
                           "CREATE TABLE history (id INTEGER PRIMARY KEY, command_line TEXT, start_timestamp INTEGER);"
                           "INSERT INTO history (command_line) VALUES ('ls');");
    // A second connection, kept open through the backup, acts as the program that still has the
    // history database in use.
    sqlite3* open = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &open), SQLITE_OK);
    // Automatic checkpoints are off on this connection, so the insert stays in the -wal file.
    ASSERT_EQ(sqlite3_exec(open,
                           "PRAGMA wal_autocheckpoint=0;"
                           "INSERT INTO history (command_line) VALUES ('echo only-in-the-log');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Confirms the setup: the row is in the log and not yet in the database file.
    EXPECT_EQ(test::fileBytes(db).find("only-in-the-log"), std::string::npos);
    EXPECT_NE(test::fileBytes(db.string() + "-wal").find("only-in-the-log"), std::string::npos);

    // Backed up as a database while the other connection still holds it open.
    HistoryScanner::backUp(db, true, backup, home);
    // Closed only after the backup: closing the last connection checkpoints the log into the main
    // file, and the copy would then not show that it took the log.
    sqlite3_close(open);
    const fs::path copy = backup / "files/.config/nushell/history.sqlite3";
    EXPECT_EQ(manifestIn(backup).items, (std::vector<Item>{{db.string(), "files/.config/nushell/history.sqlite3",
                                                            static_cast<int>(test::modeOf(db)), true}}));
    // The copy is a single file with no log beside it, yet both rows read from it.
    EXPECT_FALSE(fs::exists(copy.string() + "-wal"));
    const std::vector<std::string> rows = {"ls", "echo only-in-the-log"};
    EXPECT_EQ(test::textsOf(SQLiteFile::entries(copy, HistoryScanner::nushellDB)), rows);

    // The database and its -wal and -shm files are removed, so what restore writes can come only
    // from the copy.
    for (const char* end : {"", "-wal", "-shm"}) fs::remove(db.string() + end);
    EXPECT_EQ(HistoryScanner(home).restore(backup), std::vector<fs::path>{db});
    EXPECT_EQ(test::fileBytes(db), test::fileBytes(copy));
    EXPECT_EQ(test::textsOf(SQLiteFile::entries(db, HistoryScanner::nushellDB)), rows);
}

TEST_F(HistoryBackupTest, DamagedListsWriteNothing) {
    const std::string damaged = "The backup's list of files is damaged, so nothing was put back.";
    const fs::path first = home / ".bash_history";
    test::writePrivate(backup / "files/.bash_history", "from the backup\n");
    test::writePrivate(backup / "files/x", "x\n");
    test::writePrivate(root.path() / "outside", "outside\n");
    // A link inside files/ back to the temporary root, so a copy path through it names a file
    // outside the backup.
    fs::create_directory_symlink(root.path(), backup / "files/away");
    // Builds one item as JSON text; the mode goes in unquoted so negative and large numbers reach
    // the parser, and 384 is octal 0600.
    const auto item = [](const std::string& original, const std::string& copy, const std::string& mode = "384") {
        return R"({"copy":")" + copy + R"(","mode":)" + mode + R"(,"original":")" + original + R"(","sqlite":false})";
    };
    // A valid item listed before each bad one, so restore must refuse before writing even this
    // one.
    const std::string sound = item(first.string(), "files/.bash_history");
    const std::string target = (root.path() / "target").string();
    // Every broken list gives the same message; only a missing manifest names its own error. The
    // 2048 case is octal 04000, past 0777.
    const struct {
        const char* name;
        std::optional<std::string> manifest; // none: no manifest.json at all
        std::string error;
    } cases[] = {
        {"no manifest", std::nullopt,
         "Couldn't read " + (backup / "manifest.json").string() + ": No such file or directory"},
        {"not JSON", "{\"created\":", damaged},
        {"relative original", item("home/.bash_history", "files/x"), damaged},
        {"original with ..", item(home.string() + "/../target", "files/x"), damaged},
        {"original with .", item(home.string() + "/./target", "files/x"), damaged},
        {"absolute copy", item(target, (root.path() / "outside").string()), damaged},
        {"copy leaving the folder", item(target, "files/../../../outside"), damaged},
        {"copy outside files", item(target, "manifest.json"), damaged},
        {"copy through a link out of the folder", item(target, "files/away/outside"), damaged},
        {"mode beyond 0777", item(target, "files/x", "2048"), damaged},
        {"negative mode", item(target, "files/x", "-1"), damaged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first file is reset each case; that it still reads now afterwards shows nothing was
        // written.
        test::writePrivate(first, "now\n");
        fs::remove(backup / "manifest.json");
        // Texts that begin as an item are wrapped into a manifest after the sound item; the others
        // are written as they are.
        if (c.manifest)
            test::writePrivate(backup / "manifest.json",
                               c.manifest->starts_with("{\"copy")
                                   ? R"({"created":"2026-12-13T19:23:06Z","items":[)" + sound + "," + *c.manifest + "]}"
                                   : *c.manifest);
        EXPECT_EQ(thrown([&] { HistoryScanner(home).restore(backup); }), c.error);
        EXPECT_EQ(test::fileBytes(first), "now\n");
        EXPECT_FALSE(fs::exists(target));
    }
}

// A list changed to point elsewhere: only a place where the scanner finds
// history files, and a regular file or nothing there, takes a restore.
TEST_F(HistoryBackupTest, RestoresOnlyWhereHistoryFilesLive) {
    const fs::path first = home / ".bash_history";
    test::writePrivate(first, "now\n");
    // One planted copy serves both items; only the second item's original changes between cases.
    test::writePrivate(backup / "files/x", "planted\n");
    test::writePrivate(home / ".ssh/authorized_keys", "ssh-ed25519 AAAA mine\n");
    // The fish folder exists, so the hidden-file case is refused for its name, not for a missing
    // folder.
    fs::create_directories(home / ".local/share/fish");
    const std::string outside = (root.path() / "target").string();
    const std::string rest = ", so nothing was put back.";
    // The message for a path where the scanner never looks for history files.
    const auto notAPlace = [&rest](const std::string& path) {
        return path + " is not a place where Mulvo finds history files" + rest;
    };
    const struct {
        const char* name;
        std::string original;
        std::function<void()> plant;
        std::string error;
    } cases[] = {
        {"outside the home", outside, {}, notAPlace(outside)},
        {"in the home, not a history file",
         (home / ".ssh/authorized_keys").string(),
         {},
         notAPlace((home / ".ssh/authorized_keys").string())},
        {"a history name in another folder",
         (home / ".ssh/.bash_history").string(),
         {},
         notAPlace((home / ".ssh/.bash_history").string())},
        {"a hidden file in a history folder",
         (home / ".local/share/fish/.x_history").string(),
         {},
         notAPlace((home / ".local/share/fish/.x_history").string())},
        {"a folder that is gone",
         (home / ".config/nushell/history.txt").string(),
         {},
         "The folder of " + (home / ".config/nushell/history.txt").string() + " is gone" + rest},
        {"a history file that is a link now", (home / ".zsh_history").string(),
         [&] { fs::create_symlink(home / ".ssh/authorized_keys", home / ".zsh_history"); },
         (home / ".zsh_history").string() + " is now a link or no regular file" + rest},
        {"a history file that is a FIFO now", (home / ".zsh_history").string(),
         [&] { ASSERT_EQ(::mkfifo((home / ".zsh_history").c_str(), 0600), 0); },
         (home / ".zsh_history").string() + " is now a link or no regular file" + rest},
        {"a link on the way", (home / "via/.bash_history").string(),
         [&] { fs::create_directory_symlink(home, home / "via"); }, notAPlace((home / "via/.bash_history").string())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Plants from an earlier case are cleared first, so each case sees only its own.
        fs::remove(home / ".zsh_history");
        fs::remove(home / "via");
        if (c.plant) c.plant();
        // The case's item asks for mode 0777; authorized_keys keeping 0600 shows that mode was
        // never applied to it.
        test::writePrivate(
            backup / "manifest.json",
            HistoryBackupManifest{{}, {{first.string(), "files/x", 0600, false}, {c.original, "files/x", 0777, false}}}
                .text());
        EXPECT_EQ(thrown([&] { HistoryScanner(home).restore(backup); }), c.error);
        EXPECT_EQ(test::fileBytes(first), "now\n");
        EXPECT_EQ(test::fileBytes(home / ".ssh/authorized_keys"), "ssh-ed25519 AAAA mine\n");
        EXPECT_EQ(test::modeOf(home / ".ssh/authorized_keys"), 0600U);
        EXPECT_FALSE(fs::exists(outside));
    }
    // Where XDG_DATA_HOME points, outside the home, history files live too.
    const fs::path data = root.path() / "data";
    test::writePrivate(data / "fish/fish_history", "- cmd: ls\n");
    test::writePrivate(backup / "files/fish", "- cmd: ls\n");
    test::writePrivate(
        backup / "manifest.json",
        HistoryBackupManifest{{}, {{(data / "fish/fish_history").string(), "files/fish", 0600, false}}}.text());
    // The environment handed to the scanner points XDG_DATA_HOME outside the home, and the fish
    // history there is restored.
    EXPECT_EQ(HistoryScanner(home, {{"XDG_DATA_HOME", data.string()}}).restore(backup),
              std::vector<fs::path>{data / "fish/fish_history"});
}

// Undo puts back only what the removal cut, in its place, and keeps what the
// shell wrote since; where that can't be done it says why and writes nothing.
// A backup that records what was cut puts back just that; one from before
// that record puts back every command the file lacks.
TEST(HistoryPutBack, OnlyTheRemovedCommandsGoBack) {
    const HistorySource bash{"bash", HistoryFormat::bash, "", "", std::nullopt, 1.0};
    const HistorySource zsh{"zsh", HistoryFormat::zsh, "", "", std::nullopt, 1.0};
    const HistorySource xonsh{"xonsh", HistoryFormat::xonshJSON, "", "", std::nullopt, 1.0};
    const HistorySource lines{"sqlite3", HistoryFormat::lines, "", "", std::nullopt, 1.0};
    // Messages name the file f, the name putBack is given below.
    const std::string changed = "f changed in other ways than new commands at its end since the removal: putting the "
                                "old file back would lose them";
    // A xonsh session document holding the given commands in its cmds list; locs and index are the
    // same in each.
    const auto lazy = [](const std::string& commands) {
        return R"({"locs": [1, 2, 3, 4], "index": {}, "data": {"cmds": [)" + commands + "]}}";
    };
    const std::string session = lazy(R"({"inp": "ls\n"}, {"inp": "echo key\n"})");
    const std::string sessionLess = lazy(R"({"inp": "ls\n"})");
    const std::string sessionMore = lazy(R"({"inp": "ls\n"}, {"inp": "pwd\n"})");
    const std::string sessionOfThree = lazy(R"({"inp": "ls\n"}, {"inp": "echo key\n"}, {"inp": "pwd\n"})");
    using Cut = std::vector<std::int64_t>;
    // In the first recorded case the saved text is ls, echo key, echo other, pwd and the cut index
    // is 1: only echo key goes back, so echo other, deleted by hand since, stays out and new stays
    // last.
    const struct {
        const char* name;
        HistorySource source;
        std::string saved, now;
        std::string result; // or the error
        // Zero-based indices into the saved text of what the removal cut; none means a backup from
        // before that record, and every command the current text lacks goes back.
        std::optional<Cut> removed = std::nullopt;
    } cases[] = {
        {"middle, lines added since", bash, "ls\necho key\npwd\n", "ls\npwd\nnew 1\nnew 2\n",
         "ls\necho key\npwd\nnew 1\nnew 2\n"},
        {"first and last", bash, "echo key\nls\necho key2\n", "ls\nnew\n", "echo key\nls\necho key2\nnew\n"},
        {"nothing since", bash, "ls\necho key\n", "ls\n", "ls\necho key\n"},
        {"timestamps stay with their commands", bash, "#1\nls\n#2\necho key\n#3\npwd\n", "#1\nls\n#3\npwd\n#4\nnew\n",
         "#1\nls\n#2\necho key\n#3\npwd\n#4\nnew\n"},
        {"zsh", zsh, ": 1:0;ls\n: 2:0;echo key\n", ": 1:0;ls\n: 3:0;new\n", ": 1:0;ls\n: 2:0;echo key\n: 3:0;new\n"},
        {"a header gone", lines, "_HiStOrY_V2_\nls\necho key\n", "ls\n", changed},
        {"xonsh with nothing since", xonsh, session, sessionLess, session},
        {"xonsh with a command since", xonsh, session, sessionMore,
         "f has commands saved since the removal, and xonsh keeps a session as one document, so the removed ones "
         "can't go back among them"},
        {"recorded: a command deleted by hand stays out", bash, "ls\necho key\necho other\npwd\n", "ls\npwd\nnew\n",
         "ls\necho key\npwd\nnew\n", Cut{1}},
        {"recorded: timestamps go with what they date", bash, "#1\nls\n#2\necho key\n#3\necho other\n",
         "#1\nls\n#4\nnew\n", "#1\nls\n#2\necho key\n#4\nnew\n", Cut{1}},
        {"recorded: undone twice", bash, "ls\necho key\n", "ls\necho key\n", "ls\necho key\n", Cut{1}},
        {"recorded: the same command twice, one taken", bash, "echo key\necho key\nls\n", "echo key\nls\n",
         "echo key\necho key\nls\n", Cut{1}},
        {"recorded: the same command twice, one taken, the other deleted by hand", bash, "echo key\necho key\nls\n",
         "ls\n", "echo key\nls\n", Cut{1}},
        {"recorded: nothing taken", bash, "ls\necho key\n", "ls\n", "ls\n", Cut{}},
        {"recorded: xonsh with nothing since", xonsh, session, sessionLess, session, Cut{1}},
        {"recorded: xonsh with another command deleted by hand", xonsh, sessionOfThree, sessionLess,
         "f lost other commands since the removal, and xonsh keeps a session as one document, so the removed ones "
         "can't go back alone",
         Cut{1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string outcome;
        try {
            // A refusal is a HistoryParseError whose message is compared in the result's place.
            outcome = HistoryScanner::putBack(c.saved, c.now, c.source, "f", c.removed);
        } catch (const HistoryParseError& error) {
            outcome = error.what();
        }
        EXPECT_EQ(outcome, c.result);
    }
}

TEST_F(HistoryBackupTest, DatabaseRowsGoBackUnderTheirKeys) {
    const fs::path db = home / ".config/nushell/history.sqlite3";
    fs::create_directories(db.parent_path());
    test::makeDatabase(db, "CREATE TABLE history (id INTEGER PRIMARY KEY, command_line TEXT, start_timestamp INTEGER);"
                           "INSERT INTO history VALUES (1, 'ls', 1), (2, 'echo key', 2), (3, 'pwd', 3);");
    HistoryScanner::backUp(db, true, backup, home);
    // Key 2 loses its row and a new command takes key 4; restore puts echo key back under 2 and
    // keeps new.
    test::makeDatabase(db, "DELETE FROM history WHERE id = 2; INSERT INTO history VALUES (4, 'new', 4);");
    EXPECT_EQ(HistoryScanner(home).restore(backup), std::vector<fs::path>{db});
    EXPECT_EQ(test::textsOf(SQLiteFile::entries(db, HistoryScanner::nushellDB)),
              (std::vector<std::string>{"ls", "echo key", "pwd", "new"}));

    // A new command under a removed one's key: nothing goes back.
    test::makeDatabase(db, "DELETE FROM history WHERE id IN (2, 4); INSERT INTO history VALUES (2, 'other', 5);");
    // The refusal leaves the database as it was: other under key 2 and key 4 still deleted.
    EXPECT_EQ(thrown([&] { HistoryScanner(home).restore(backup); }),
              "A command saved since the removal took the place of one removed, so nothing was put back.");
    EXPECT_EQ(test::textsOf(SQLiteFile::entries(db, HistoryScanner::nushellDB)),
              (std::vector<std::string>{"ls", "other", "pwd"}));
}

// Every copy is read and merged before any file is written.
TEST_F(HistoryBackupTest, AMissingCopyWritesNothing) {
    const fs::path first = home / ".bash_history";
    const fs::path second = home / ".zsh_history";
    test::writePrivate(first, "first\n");
    test::writePrivate(second, "second\n");
    // Both files go into one backup folder, as two items of one manifest.
    HistoryScanner::backUp(first, false, backup, home);
    HistoryScanner::backUp(second, false, backup, home);
    test::writePrivate(first, "changed\n");
    test::writePrivate(second, "changed\n");
    // Only the second copy is lost, yet the first file, whose copy is intact, must also stay
    // changed.
    fs::remove(backup / "files/.zsh_history");

    EXPECT_EQ(thrown([&] { HistoryScanner(home).restore(backup); }),
              "Couldn't read " + (backup / "files/.zsh_history").string() + ": No such file or directory");
    EXPECT_EQ(test::fileBytes(first), "changed\n");
    EXPECT_EQ(test::fileBytes(second), "changed\n");
}

} // namespace
} // namespace mulvo
