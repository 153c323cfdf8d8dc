/*
 * Tests SQLiteFile, the SQLite layer that reads shell history rows and deletes or restores them,
 * each case against a database built in a temporary folder. Every case reads through the same
 * history source, so the table and its command and date columns stay fixed. Reads must come back
 * in rowid order with dates, deletes must only remove rows that still hold the text that was read,
 * and deleted text must not stay in the main file or the write-ahead log. Missing, foreign,
 * truncated or locked files must fail with a described error and never be created.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "shellguard/HistoryScanner.h"
#include "shellguard/SQLiteFile.h"
#include "support/HistoryChecks.h"
#include "support/TempFolder.h"

namespace mulvo {
namespace {

namespace fs = std::filesystem;

// The Nushell SQLite history source, with its table, command column and date column, shared by
// every case here.
const HistorySource nushell = HistoryScanner::nushellDB;

using test::errorOf;
using test::makeDatabase;

using test::textsOf;

// Each test gets its own temporary folder; the database path inside it does not exist until
// makeDatabase writes it.
class SQLiteFileTest : public testing::Test {
protected:
    test::TempFolder folder;
    fs::path db = folder.path() / "history.sqlite3";
};

TEST_F(SQLiteFileTest, NeverCreatesAMissingFile) {
    const fs::path missing = folder.path() / "missing.sqlite3";
    const std::string opening = "Couldn't open the database: ";
    // Reading, deleting and restoring in either direction must all fail with the same opening
    // text, and none of them may leave the missing file behind.
    EXPECT_TRUE(errorOf([&] { SQLiteFile::entries(missing, nushell); }).starts_with(opening));
    EXPECT_TRUE(errorOf([&] { SQLiteFile::deleteRows({1}, {"ls"}, missing, nushell); }).starts_with(opening));
    makeDatabase(db, test::nushellTable);
    EXPECT_TRUE(errorOf([&] { SQLiteFile::restore(missing, db); }).starts_with(opening));
    EXPECT_TRUE(errorOf([&] { SQLiteFile::restore(db, missing); }).starts_with(opening));
    EXPECT_FALSE(fs::exists(missing));
}

TEST_F(SQLiteFileTest, RefusesTablesItDoesNotKnow) {
    const struct {
        const char* name;
        std::string sql;
    } cases[] = {
        {"no table", "CREATE TABLE other (command_line TEXT);"},
        {"no command column", "CREATE TABLE history (command TEXT, start_timestamp INTEGER);"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(db);
        // The file is removed first so each schema starts in an empty database rather than being
        // added to the previous one.
        makeDatabase(db, c.sql);
        EXPECT_EQ(errorOf([&] { SQLiteFile::entries(db, nushell); }),
                  "This database doesn't have the history table we know");
    }
    // A text file gives SQLite's own error, prefixed with "Database: ", not the unknown-table
    // message.
    std::ofstream(folder.path() / "text.sqlite3") << "not a database\n";
    EXPECT_EQ(errorOf([&] { SQLiteFile::entries(folder.path() / "text.sqlite3", nushell); }),
              "Database: file is not a database");
}

TEST_F(SQLiteFileTest, ReadsRowsInRowidOrder) {
    makeDatabase(db, test::nushellTable + "INSERT INTO history VALUES (5, 'later', 2000);"
                                          "INSERT INTO history VALUES (2, 'earlier', 1500);"
                                          "INSERT INTO history VALUES (7, NULL, NULL);"
                                          "INSERT INTO history VALUES (9, CAST(x'6c73ff' AS TEXT), 3000);");
    const auto entries = SQLiteFile::entries(db, nushell);
    // The rows were inserted out of order yet come back sorted by id; a NULL command reads as an
    // empty string, and text that is not valid UTF-8 comes back with the replacement character in
    // place of the bad byte.
    EXPECT_EQ(textsOf(entries), (std::vector<std::string>{"earlier", "later", "", "ls\xef\xbf\xbd"}));
    const std::vector<std::int64_t> rowids = {2, 5, 7, 9};
    // The date column holds milliseconds: 1500 reads as 1.5 seconds after 1970, 2000 as 2.0, and a
    // NULL date gives no date at all.
    const std::vector<std::optional<double>> dates = {1.5, 2.0, {}, 3.0};
    for (std::size_t k = 0; k < entries.size(); ++k) {
        EXPECT_EQ(entries[k].rowid, rowids[k]);
        EXPECT_TRUE(entries[k].bytes.empty());
        ASSERT_EQ(entries[k].date.has_value(), dates[k].has_value()) << k;
        if (dates[k]) {
            EXPECT_DOUBLE_EQ(secondsSince1970(*entries[k].date), *dates[k]);
        }
    }

    // Without a date column in the source, or in the table: no dates.
    HistorySource undated = nushell;
    undated.dateColumn.reset();
    HistorySource elsewhere = nushell;
    // A date column name the table does not have drops dates without raising an error, just as
    // having no date column in the source does.
    elsewhere.dateColumn = "ended";
    for (const HistorySource& source : {undated, elsewhere})
        for (const HistoryEntry& entry : SQLiteFile::entries(db, source)) EXPECT_FALSE(entry.date);
}

TEST_F(SQLiteFileTest, DeletesOnlyRowsThatStillHoldTheirCommand) {
    makeDatabase(db, test::nushellTable + "INSERT INTO history VALUES (1, 'one', 1);"
                                          "INSERT INTO history VALUES (2, 'two', 2);"
                                          "INSERT INTO history VALUES (3, 'three', 3);");
    const auto read = SQLiteFile::entries(db, nushell);
    // Row 2 is changed after it was read, so the deletion below has to find it no longer matches.
    makeDatabase(db, "UPDATE history SET command_line = 'edited' WHERE id = 2;");

    // The ids pair with the texts in order. Row 1 still holds "one" and goes; row 2 now holds
    // "edited" and stays; row 3 has no text to pair with and is left alone. That gives 1 deleted
    // and leaves "edited" and "three".
    EXPECT_EQ(HistoryScanner::deleteRows({1, 2, 3}, db, nushell, {"one", "two"}), 1); // pairs stop at the shorter list
    EXPECT_EQ(textsOf(SQLiteFile::entries(db, nushell)), (std::vector<std::string>{"edited", "three"}));
    EXPECT_EQ(SQLiteFile::deleteRows({}, {}, db, nushell), 0);
    // A duplicated id deletes its row once and counts once.
    EXPECT_EQ(SQLiteFile::deleteRows({3, 3}, {"three", "three"}, db, nushell), 1);
    EXPECT_EQ(textsOf(SQLiteFile::entries(db, nushell)), (std::vector<std::string>{"edited"}));

    // A command that is not valid UTF-8 reads repaired; its row still goes.
    makeDatabase(db, "INSERT INTO history VALUES (4, CAST(X'6563686F20FF' AS TEXT), 4);");
    const std::vector<HistoryEntry> broken = SQLiteFile::entries(db, nushell);
    ASSERT_EQ(textsOf(broken), (std::vector<std::string>{"edited", "echo \xEF\xBF\xBD"}));
    // The repaired text that was read back is enough to match and delete the row that holds the
    // invalid bytes.
    EXPECT_EQ(SQLiteFile::deleteRows({4}, {broken[1].text}, db, nushell), 1);
    EXPECT_EQ(textsOf(SQLiteFile::entries(db, nushell)), (std::vector<std::string>{"edited"}));
}

TEST_F(SQLiteFileTest, DeletedCommandsLeaveNoBytesBehind) {
    const std::string key = "mulvo_madeup_9f8e7d6c5b4a39281706f5e4d3c2b1a0";
    makeDatabase(db, "PRAGMA journal_mode=WAL;" + test::nushellTable + "INSERT INTO history VALUES (1, 'ls', 1);" +
                         "INSERT INTO history VALUES (2, 'export TOKEN=" + key + "', 2);" +
                         "INSERT INTO history VALUES (3, 'pwd', 3);");
    const fs::path wal = db.string() + "-wal";
    // The key is searched for in the main file and the write-ahead log together, since a deleted
    // row's bytes could stay in either one.
    auto onDisk = [&] { return (test::fileBytes(db) + test::fileBytes(wal)).find(key) != std::string::npos; };
    ASSERT_TRUE(onDisk());
    EXPECT_EQ(SQLiteFile::deleteRows({2}, {"export TOKEN=" + key}, db, nushell), 1);
    EXPECT_FALSE(onDisk());
    EXPECT_EQ(textsOf(SQLiteFile::entries(db, nushell)), (std::vector<std::string>{"ls", "pwd"}));
}

// Read-only connections read the file ahead, many pages a time: a database
// of many such blocks, with commands longer than a page, reads whole and in
// order, also while its latest rows are still only in the write-ahead log of
// a connection that stays open.
TEST_F(SQLiteFileTest, ReadsALargeDatabaseWholeAndInOrder) {
    makeDatabase(db, "PRAGMA journal_mode=WAL;" + test::nushellTable);
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &writer), SQLITE_OK);
    // With automatic checkpoints off, rows written later stay only in the write-ahead log.
    ASSERT_EQ(sqlite3_exec(writer, "PRAGMA wal_autocheckpoint = 0", nullptr, nullptr, nullptr), SQLITE_OK);
    std::vector<std::string> rows;
    const auto insert = [&](int count) {
        std::string sql = "BEGIN;";
        for (int k = 0; k < count; ++k) {
            const std::size_t n = rows.size();
            // Every 97th command, starting with row 0, is 9000 characters long, longer than a
            // page; the others run from 60 to 359 characters, so the rows spread over many pages.
            rows.push_back("echo " + std::to_string(n) + " " + std::string(n % 97 == 0 ? 9000 : 60 + n % 300, 'x'));
            sql += "INSERT INTO history VALUES (" + std::to_string(n + 1) + ", '" + rows.back() + "', " +
                   std::to_string(n * 1000) + ");";
        }
        ASSERT_EQ(sqlite3_exec(writer, (sql + "COMMIT;").c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    };
    insert(4000);
    // The truncating checkpoint moves the first 4000 rows into the main file; the 300 rows after
    // it exist only in the log of the writer, which stays open.
    ASSERT_EQ(sqlite3_exec(writer, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr), SQLITE_OK);
    insert(300);
    // The main file must be over 1 MiB and the log must not be empty, or the test would not cover
    // reading ahead across many blocks while rows still sit in the log.
    ASSERT_GT(fs::file_size(db), 1U << 20);
    ASSERT_GT(fs::file_size(db.string() + "-wal"), 0U);

    const std::vector<HistoryEntry> read = SQLiteFile::entries(db, nushell);
    EXPECT_EQ(textsOf(read), rows);
    ASSERT_EQ(read.size(), rows.size());
    // Every 499th row is checked for its id, which is n + 1, and for its date, which is n seconds,
    // since it was stored as n * 1000 milliseconds.
    for (std::size_t n = 0; n < read.size(); n += 499) {
        EXPECT_EQ(read[n].rowid, static_cast<std::int64_t>(n + 1));
        ASSERT_TRUE(read[n].date);
        EXPECT_EQ(secondsSince1970(*read[n].date), static_cast<double>(n));
    }
    sqlite3_close(writer);
}

// A database cut short under the reader is a problem to report, never a crash.
TEST_F(SQLiteFileTest, ADatabaseCutShortIsAProblem) {
    std::string sql = test::nushellTable + "BEGIN;";
    for (int n = 0; n < 3000; ++n)
        sql += "INSERT INTO history (command_line) VALUES ('ls " + std::string(200, 'y') + "');";
    makeDatabase(db, sql + "COMMIT;");
    // Cutting the file to half its size leaves pages that the schema still points at, so reading
    // it must hit a malformed image.
    fs::resize_file(db, fs::file_size(db) / 2);
    const HistoryScanner scanner(folder.path(), {}, test::findsMadeUpKey);
    const HistoryFileReport report = scanner.scan(db, nushell);
    // The scanner reports the damage as a problem in the report instead of throwing.
    ASSERT_TRUE(report.problem);
    EXPECT_EQ(*report.problem, "Database: database disk image is malformed");
}

TEST_F(SQLiteFileTest, WaitsForAnotherWriterThenGivesUp) {
    makeDatabase(db, test::nushellTable + "INSERT INTO history VALUES (1, 'one', 1);");
    // The sqlite3 command holds the write lock until its input closes.
    FILE* other = ::popen(("sqlite3 '" + db.string() + "' >/dev/null").c_str(), "w");
    // The child sqlite3 process keeps its write lock while its input pipe stays open; closing the
    // pipe ends the session.
    ASSERT_NE(other, nullptr);
    std::fputs("BEGIN IMMEDIATE;\nSELECT 1;\n", other);
    std::fflush(other);
    bool held = false;
    // A separate connection probes up to 200 times, about every 50 ms, until its own immediate
    // transaction gets SQLITE_BUSY, so the lock is known to be held before deleteRows runs.
    for (int tries = 0; tries < 200 && !held; ++tries) {
        sqlite3* probe = nullptr;
        sqlite3_open_v2(db.c_str(), &probe, SQLITE_OPEN_READWRITE, nullptr);
        held = sqlite3_exec(probe, "BEGIN IMMEDIATE; ROLLBACK;", nullptr, nullptr, nullptr) == SQLITE_BUSY;
        sqlite3_close(probe);
        if (!held) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(held);
    // deleteRows gives up with the lock error instead of waiting forever; once the pipe is closed,
    // the row is still there.
    EXPECT_EQ(errorOf([&] { SQLiteFile::deleteRows({1}, {"one"}, db, nushell); }), "Database: database is locked");
    ::pclose(other);
    EXPECT_EQ(textsOf(SQLiteFile::entries(db, nushell)), (std::vector<std::string>{"one"}));
}

TEST_F(SQLiteFileTest, RestoresABackup) {
    const fs::path backup = folder.path() / "backup.sqlite3";
    makeDatabase(backup, test::nushellTable + "INSERT INTO history VALUES (1, 'kept', 1);");
    makeDatabase(db, "PRAGMA journal_mode=WAL;" + test::nushellTable + "INSERT INTO history VALUES (1, 'live', 1);");
    // The backup's contents replace the live database, which is in WAL mode, and its 'live' row is
    // gone.
    SQLiteFile::restore(backup, db);
    EXPECT_EQ(textsOf(SQLiteFile::entries(db, nushell)), (std::vector<std::string>{"kept"}));

    std::ofstream(backup, std::ios::trunc) << "not a database, but long enough to look at" << std::string(200, '.');
    // A restore from a file that is not a database fails with a "Restore: " error and leaves the
    // database as it was.
    EXPECT_TRUE(errorOf([&] { SQLiteFile::restore(backup, db); }).starts_with("Restore: "));
    EXPECT_EQ(textsOf(SQLiteFile::entries(db, nushell)), (std::vector<std::string>{"kept"}));
}

TEST_F(SQLiteFileTest, RunsStatementsAndQueries) {
    makeDatabase(db, test::nushellTable);
    // The second argument false lets the body write; the connection belongs to open and lasts only
    // for the body.
    SQLiteFile::open(db, false, [](SQLiteFile& file) {
        file.exec("INSERT INTO history (command_line) VALUES ('a'), ('b')");
        EXPECT_EQ(file.changes(), 2);
        // columns lists a table's columns in declared order, and gives an empty list for a table
        // that does not exist.
        EXPECT_EQ(SQLiteFile::columns(file, "history"),
                  (std::vector<std::string>{"id", "command_line", "start_timestamp"}));
        EXPECT_TRUE(SQLiteFile::columns(file, "nothing").empty());
        std::vector<std::string> seen;
        // Parameters bind in order, the integer to the first placeholder and the text to the
        // second, so only 'b' matches.
        file.query("SELECT command_line FROM history WHERE id >= ? AND command_line <> ?", {std::int64_t{1}, "a"},
                   [&seen](sqlite3_stmt* statement) {
                       seen.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
                   });
        EXPECT_EQ(seen, (std::vector<std::string>{"b"}));
        EXPECT_EQ(errorOf([&] { file.exec("NOT SQL"); }), "Database: near \"NOT\": syntax error");
        EXPECT_EQ(errorOf([&] { file.query("SELECT missing FROM history"); }), "Database: no such column: missing");
    });
    // The connection is closed whether the body returns or throws.
    EXPECT_THROW(SQLiteFile::open(db, true, [](SQLiteFile& file) { file.exec("DELETE FROM history"); }),
                 HistoryParseError);
    EXPECT_EQ(SQLiteFile::entries(db, nushell).size(), 2U);
}

TEST(SQLiteNames, QuotesAndIdentifiers) {
    // ident wraps a name in double quotes and doubles any double quote inside it; quote does the
    // same for single quotes in a string literal.
    EXPECT_EQ(SQLiteFile::ident("history"), "\"history\"");
    EXPECT_EQ(SQLiteFile::ident("odd\"name"), "\"odd\"\"name\"");
    EXPECT_EQ(SQLiteFile::quote("/home/o'brien/b.sqlite"), "'/home/o''brien/b.sqlite'");
}

} // namespace
} // namespace mulvo
