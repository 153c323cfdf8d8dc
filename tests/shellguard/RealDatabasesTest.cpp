/*
 * Runs real xonsh and Nushell sessions to produce history files, then reads and rewrites them with
 * HistoryScanner, SQLiteFile and XonshJSON. It checks the result with the shells' own readers.
 * `typeThreeCommands` writes the startup files, types the commands into an interactive shell and
 * requires HistoryScanner to find exactly one history file. It stores that file in `file`; `typed`
 * holds what `typeInto` reports as typed. The tests then compare the entries read back with
 * `typed`, delete or scrub one of them, and confirm that the shell still reads the rest.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shellguard/HistoryScanner.h"
#include "shellguard/SQLiteFile.h"
#include "shellguard/XonshJSON.h"
#include "support/ShellSession.h"
#include "support/HistoryChecks.h"
#include "support/TempFolder.h"

namespace mulvo {
namespace {

namespace fs = std::filesystem;

const std::string xonsh = "/usr/bin/xonsh";
// The third command holds non-ASCII bytes and double quotes, so escaping in the written files is
// exercised.
const std::vector<std::vector<std::string>> threeCommands = {{"echo one"}, {"echo two"}, {"echo \"\xc3\xa9 three\""}};

using test::xonshFiles;

using test::textsOf;

using test::runBare;

class RealDatabases : public testing::Test {
protected:
    // Types the three commands into the shell, then finds the one history file it wrote.
    void typeThreeCommands(const std::string& program, const test::Files& files,
                           const std::vector<std::vector<std::string>>& commands = threeCommands) {
        // A failed ASSERT here only returns from this helper, which is why callers wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(test::installed(program));
        test::writeFiles(home, files);
        ASSERT_TRUE(test::typeInto(home, {program, "-i"}, commands, typed));
        const auto found = HistoryScanner(home).files();
        ASSERT_EQ(found.size(), 1U);
        file = found[0];
    }

    test::TempFolder folder;
    fs::path home = folder.path() / "home";
    std::vector<std::string> typed;
    HistoryScanner::File file;
};

// xonsh writes its session file; the file without the middle command must
// still be one that xonsh's own lazy reader and its history command read.
TEST_F(RealDatabases, XonshJsonWrittenBackWithoutACommand) {
    ASSERT_NO_FATAL_FAILURE(typeThreeCommands(xonsh, xonshFiles("json")));
    ASSERT_EQ(file.source.format, HistoryFormat::xonshJSON);
    const std::string contents = test::fileBytes(file.url);
    const auto entries = HistoryScanner::entries(contents, file.source);
    EXPECT_EQ(textsOf(entries), typed);
    // Each JSON entry must carry a date.
    for (const HistoryEntry& entry : entries) EXPECT_TRUE(entry.date) << entry.text;
    // Written back whole, the file is the one xonsh wrote, but that xonsh puts
    // one more line feed before the last brace, outside every recorded range.
    const std::string same = XonshJSON::without({}, contents);
    // The last two bytes of the rewritten text stand in for the final "\n}\n" of xonsh's file.
    EXPECT_EQ(same.substr(0, same.size() - 2) + "\n}\n", contents);

    // Drops the entry at index 1, "echo two".
    const std::string written = XonshJSON::without({1}, contents);
    const fs::path rewritten = folder.path() / "rewritten.json";
    test::writeFiles(folder.path(), {{"rewritten.json", written}});
    // xonsh's LazyJSON reader, run under python3, must parse the rewritten copy. It must list the
    // remaining inputs with their trailing line feeds, including the exit that ends the session.
    const auto lazy = runBare(home, {"/usr/bin/python3", "-c",
                                     "import sys\n"
                                     "from xonsh.lazyjson import LazyJSON\n"
                                     "with open(sys.argv[1]) as f:\n"
                                     "    history = LazyJSON(f)\n"
                                     "    for c in history['cmds']:\n"
                                     "        print(repr(c['inp']))\n",
                                     rewritten.string()});
    EXPECT_EQ(lazy.status, 0) << lazy.output;
    EXPECT_EQ(lazy.output, "'echo one\\n'\n'echo \"é three\"\\n'\n'exit\\n'\n");

    // In place of the session file, for xonsh's own history command.
    test::writeFiles(file.url.parent_path(), {{file.url.filename().string(), written}});
    const auto shown = runBare(home, {"XONSH_HISTORY_BACKEND=json", xonsh, "--no-rc", "-i", "-c", "history show all"});
    EXPECT_EQ(shown.status, 0) << shown.output;
    EXPECT_NE(shown.output.find("echo one\necho \"\xc3\xa9 three\"\nexit"), std::string::npos) << shown.output;
    EXPECT_EQ(shown.output.find("echo two"), std::string::npos) << shown.output;
}

TEST_F(RealDatabases, XonshSqlite) {
    ASSERT_NO_FATAL_FAILURE(typeThreeCommands(xonsh, xonshFiles("sqlite")));
    EXPECT_EQ(file.source, HistoryScanner(home).candidates()[15].source);
    const auto entries = SQLiteFile::entries(file.url, file.source);
    EXPECT_EQ(textsOf(entries), typed);
    // SQLite entries carry a row id as well as a date.
    for (const HistoryEntry& entry : entries) EXPECT_TRUE(entry.date && entry.rowid) << entry.text;
}

const std::string nushellConfig = ".config/nushell/config.nu";
// Sets SQLite history, no banner and a fixed prompt; env.nu is written empty.
const test::Files nushellSqlite = {{nushellConfig, "$env.config.show_banner = false\n"
                                                   "$env.config.history.file_format = \"sqlite\"\n"
                                                   "$env.PROMPT_COMMAND = {|| \"READY\" }\n"
                                                   "$env.PROMPT_COMMAND_RIGHT = {|| \"\" }\n"
                                                   "$env.PROMPT_INDICATOR = {|| \"> \" }\n"},
                                   {".config/nushell/env.nu", ""}};

TEST_F(RealDatabases, NushellSqlite) {
    ASSERT_NO_FATAL_FAILURE(typeThreeCommands(MULVO_NU, nushellSqlite));
    ASSERT_EQ(file.source, HistoryScanner::nushellDB);
    const auto entries = SQLiteFile::entries(file.url, file.source);
    ASSERT_EQ(textsOf(entries), typed);
    // In the order typed, row ids rise strictly and dates never go back.
    for (std::size_t k = 0; k < entries.size(); ++k) {
        ASSERT_TRUE(entries[k].date && entries[k].rowid);
        if (k > 0) {
            EXPECT_LT(*entries[k - 1].rowid, *entries[k].rowid);
            EXPECT_LE(*entries[k - 1].date, *entries[k].date);
        }
    }

    // One row is deleted by its row id, given with its expected text. Nushell's own `history |
    // length` must then count one entry fewer.
    EXPECT_EQ(HistoryScanner::deleteRows({*entries[1].rowid}, file.url, file.source, {entries[1].text}), 1);
    const auto length =
        runBare(home, {MULVO_NU, "--config", (home / nushellConfig).string(), "-c", "history | length"});
    EXPECT_EQ(length.status, 0) << length.output;
    EXPECT_EQ(length.output, std::to_string(entries.size() - 1) + "\n");
}

// The row Nushell wrote is deleted, and the key's bytes are left in neither
// the database nor its log.
TEST_F(RealDatabases, NushellSqliteScrubbed) {
    ASSERT_NO_FATAL_FAILURE(
        typeThreeCommands(MULVO_NU, nushellSqlite, {{"echo one"}, {"echo " + test::madeUpKey}, {"echo two"}}));
    // The scanner uses `findsMadeUpKey` to flag findings. Scrubbing every finding with a backups
    // folder must give one verified result that removed one row.
    const HistoryScanner scanner(home, {}, test::findsMadeUpKey);
    const std::vector<ScrubResult> results =
        scanner.scrub(test::allFindings(scanner), folder.path() / "Backups/History 1");
    ASSERT_EQ(results.size(), 1U);
    EXPECT_EQ(results[0].removed, 1);
    EXPECT_TRUE(results[0].verified()) << results[0].problem.value_or("");
    EXPECT_EQ(textsOf(SQLiteFile::entries(file.url, file.source)),
              (std::vector<std::string>{"echo one", "echo two", "exit"}));
    // The key's bytes must be gone from the database file and from its "-wal" log.
    for (const char* end : {"", "-wal"})
        EXPECT_EQ(test::fileBytes(file.url.string() + end).find(test::madeUpKey), std::string::npos) << end;
}

} // namespace
} // namespace mulvo
