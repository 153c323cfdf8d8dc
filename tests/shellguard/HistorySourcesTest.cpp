/*
 * Checks where HistoryScanner looks for histories. candidates() builds a list of rows, each a path
 * or a folder plus name pattern, from the home folder and an environment map: 27 rows by default,
 * more when variables add rows. files() keeps the rows that lead to regular files and reports each
 * with its source. It skips duplicates, links and non-regular entries as the cases show. A second
 * test checks the sources attached to particular rows and the format names.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "shellguard/HistoryScanner.h"
#include "support/HangGuard.h"
#include "support/TempFolder.h"

namespace mulvo {
namespace {

namespace fs = std::filesystem;

// Creates the parent folders and writes a non-empty regular file.
void touch(const fs::path& file) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "ls\n";
}

// Expects the candidate at index to have this path and glob. A glob goes with a folder path that
// ends in '/'.
struct Row {
    std::size_t index;
    std::string path;
    std::optional<std::string> glob = std::nullopt;
};

// The expected file, with the app name of its source.
struct Found {
    std::string location; // relative to home unless absolute
    std::string app;
};

struct DiscoveryCase {
    const char* name;
    // "~" at the start of a value stands for the home folder.
    HistoryScanner::Environment environment;
    // The full number of candidates, which changes when a variable adds rows.
    std::size_t rowCount;
    std::vector<Row> rows;
    std::function<void(const fs::path& home)> prepare;
    std::vector<Found> files;
};

TEST(HistorySources, Discovery) {
    const auto none = [](const fs::path&) {};
    // Empty variables act as unset, and relative HISTFILE or XDG_CONFIG_HOME values are ignored.
    // An absolute HISTFILE adds a zsh row at 0. XDG_CONFIG_HOME adds the two Nushell rows at the
    // end.
    const std::vector<DiscoveryCase> cases = {
        {"no variables",
         {},
         27,
         {{0, ".zsh_history"},
          {1, ".zhistory"},
          {3, ".zsh_sessions/", ".history"},
          {8, ".local/share/fish/", "_history"},
          {15, ".local/share/xonsh/xonsh-history.sqlite"},
          {19, ".irb_history"},
          {26, ".dbshell"}},
         [](const fs::path& home) {
             // Files are reported in row order (zsh, bash, Python), not the order they were
             // created.
             for (const char* name : {".python_history", ".bash_history", ".zsh_history"}) touch(home / name);
         },
         {{".zsh_history", "zsh"}, {".bash_history", "bash"}, {".python_history", "Python"}}},
        {"ZDOTDIR inside home",
         {{"ZDOTDIR", "~/.zsh"}},
         27,
         {{0, ".zsh/.zsh_history"},
          {1, ".zsh/.zhistory"},
          {4, ".zsh/.zsh_sessions/", ".historynew"},
          {5, ".bash_history"}},
         [](const fs::path& home) {
             // With ZDOTDIR set, only the zsh history under it is found, and the one directly in
             // home is passed over.
             touch(home / ".zhistory");
             touch(home / ".zsh/.zhistory");
         },
         {{".zsh/.zhistory", "zsh"}}},
        {"ZDOTDIR empty", {{"ZDOTDIR", ""}}, 27, {{1, ".zhistory"}}, none, {}},
        {"XDG_DATA_HOME empty", {{"XDG_DATA_HOME", ""}}, 27, {{8, ".local/share/fish/", "_history"}}, none, {}},
        {"XDG_DATA_HOME outside home",
         {{"XDG_DATA_HOME", "/data"}},
         27,
         {{8, "/data/fish/", "_history"},
          {13, "/data/powershell/PSReadLine/", "_history.txt"},
          {20, "/data/irb/irb_history"}},
         none,
         {}},
        {"HISTFILE absolute, a duplicate of .bash_history",
         {{"HISTFILE", "~/.bash_history"}},
         28,
         {{0, ".bash_history"}, {1, ".zsh_history"}},
         [](const fs::path& home) { touch(home / ".bash_history"); },
         {{".bash_history", "zsh"}}},
        {"HISTFILE relative", {{"HISTFILE", ".bash_history"}}, 27, {{0, ".zsh_history"}}, none, {}},
        {"XDG_CONFIG_HOME appends Nushell rows",
         {{"XDG_CONFIG_HOME", "~/.cfg"}},
         29,
         {{27, ".cfg/nushell/history.txt"}, {28, ".cfg/nushell/history.sqlite3"}},
         [](const fs::path& home) { touch(home / ".cfg/nushell/history.sqlite3"); },
         {{".cfg/nushell/history.sqlite3", "Nushell"}}},
        {"XDG_CONFIG_HOME relative", {{"XDG_CONFIG_HOME", "cfg"}}, 27, {}, none, {}},
        {"a linked .zhistory is its target",
         {},
         27,
         {},
         [](const fs::path& home) {
             // A .zhistory link to .zsh_history is reported once, as its target at row 0.
             touch(home / ".zsh_history");
             fs::create_symlink(".zsh_history", home / ".zhistory");
         },
         {{".zsh_history", "zsh"}}},
        {"a link to a later row is reported at its own row",
         {},
         27,
         {},
         [](const fs::path& home) {
             // The link's row comes before the bash row, so the file is reported there as zsh and
             // not again as bash.
             touch(home / ".bash_history");
             fs::create_symlink(".bash_history", home / ".histfile");
         },
         {{".histfile", "zsh"}}},
        {"fish folder",
         {},
         27,
         {},
         [](const fs::path& home) {
             const fs::path fish = home / ".local/share/fish";
             // Only visible names ending in _history count: .old_history, notes and the x_history
             // folder are skipped.
             for (const char* name : {"work_history", "fish_history", ".old_history", "notes"}) touch(fish / name);
             fs::create_directories(fish / "x_history");
         },
         {{".local/share/fish/fish_history", "fish"}, {".local/share/fish/work_history", "fish"}}},
        {"a folder in place of .bash_history",
         {},
         27,
         {},
         [](const fs::path& home) { fs::create_directories(home / ".bash_history"); },
         {}},
        {"HISTFILE is the null device", {{"HISTFILE", "/dev/null"}}, 28, {{0, "/dev/null"}}, none, {}},
        {"a pipe at .bash_history",
         {},
         27,
         {},
         [](const fs::path& home) { ASSERT_EQ(::mkfifo((home / ".bash_history").c_str(), 0600), 0); },
         {}},
    };

    for (const DiscoveryCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFolder folder;
        const fs::path home = folder.path() / "home";
        fs::create_directories(home);
        HistoryScanner::Environment environment;
        for (const auto& [name, value] : c.environment)
            environment[name] = value.starts_with('~') ? home.string() + value.substr(1) : value;
        c.prepare(home);
        // Files are prepared before the scanner is built.
        const HistoryScanner scanner(home, environment);

        const auto rows = scanner.candidates();
        ASSERT_EQ(rows.size(), c.rowCount);
        for (const Row& row : c.rows) {
            EXPECT_EQ(rows[row.index].path, row.path) << row.index;
            EXPECT_EQ(rows[row.index].glob, row.glob) << row.index;
        }

        // A pipe or a device must be passed over, never opened.
        const test::HangGuard guard(20);
        // The files found must match the expected list and order exactly.
        const auto files = scanner.files();
        ASSERT_EQ(files.size(), c.files.size());
        for (std::size_t i = 0; i < files.size(); ++i) {
            const fs::path expected =
                c.files[i].location.starts_with('/') ? fs::path(c.files[i].location) : home / c.files[i].location;
            EXPECT_EQ(files[i].url, expected);
            EXPECT_EQ(files[i].source.app, c.files[i].app);
        }
    }
}

TEST(HistorySources, TableSources) {
    // Candidates come from the path alone, so this home folder need not exist.
    const HistoryScanner scanner("/home/u");
    const auto rows = scanner.candidates();
    ASSERT_EQ(rows.size(), 27U);
    // Rows 10 and 12 both use the shared Nushell database source.
    EXPECT_EQ(rows[10].source, HistoryScanner::nushellDB);
    EXPECT_EQ(rows[12].source, HistoryScanner::nushellDB);
    EXPECT_EQ(rows[15].source, (HistorySource{"xonsh", HistoryFormat::sqlite, "xonsh_history", "inp", "tsb", 1.0}));
    EXPECT_EQ(rows[17].source,
              (HistorySource{"IPython", HistoryFormat::sqlite, "history", "source_raw", std::nullopt, 1.0}));
    EXPECT_EQ(rows[24].source.app, "redis-cli");
    EXPECT_EQ(HistoryScanner::nushellDB,
              (HistorySource{"Nushell", HistoryFormat::sqlite, "history", "command_line", "start_timestamp", 0.001}));
    // Every format's name maps back to the same format.
    for (HistoryFormat format : HistoryFormats::allCases)
        EXPECT_EQ(HistoryFormats::named(HistoryFormats::name(format)), format);
    // Lookup by name is case-sensitive: "Zsh" names no format.
    EXPECT_FALSE(HistoryFormats::named("Zsh"));
}

} // namespace
} // namespace mulvo
