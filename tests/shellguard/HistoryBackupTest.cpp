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

mode_t modeOf(const fs::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

void write(const fs::path& file, const std::string& bytes, mode_t mode = 0600) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
    ::chmod(file.c_str(), mode);
}

HistoryBackupManifest manifestIn(const fs::path& folder) {
    return HistoryBackupManifest::parse(test::fileBytes(folder / "manifest.json")).value_or(HistoryBackupManifest{});
}

// The text of what the action throws, or "(no error)".
std::string thrown(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "(no error)";
}

class HistoryBackupTest : public testing::Test {
protected:
    test::TempFolder root;
    fs::path home = root.path() / "home";
    fs::path backup = root.path() / "Backups/History 2026-12-13T19-23-06";
};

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
        test::TempFolder folder;
        const fs::path realHome = folder.path() / "home";
        fs::create_directories(realHome);
        fs::path givenHome = realHome;
        if (c.homeThroughLink) fs::create_directory_symlink(realHome, givenHome = folder.path() / "link");
        const fs::path into = folder.path() / "Backups/History 1";
        std::vector<Item> expected;
        for (std::size_t k = 0; k < c.files.size(); ++k) {
            const fs::path file = folder.path() / c.files[k];
            write(file, "echo " + std::to_string(k) + "\n");
            HistoryScanner::backUp(file, false, into, givenHome);
            if (k < c.copies.size()) expected.push_back({file.string(), c.copies[k], 0600, false});
        }
        const HistoryBackupManifest manifest = manifestIn(into);
        EXPECT_EQ(manifest.items, expected);
        for (std::size_t k = 0; k < c.copies.size(); ++k) {
            EXPECT_EQ(test::fileBytes(into / c.copies[k]), "echo " + std::to_string(k) + "\n");
            EXPECT_EQ(modeOf(into / c.copies[k]), 0600U);
        }
    }
}

TEST_F(HistoryBackupTest, PrivateWhileKeptAndTheModeComesBack) {
    const fs::path file = home / ".bash_history";
    write(file, "ls\necho key\n", 0644);
    HistoryScanner::backUp(file, false, backup, home);
    const std::vector<Item> items = manifestIn(backup).items;
    ASSERT_EQ(items.size(), 1U);
    EXPECT_EQ(items[0].mode, 420);
    for (const fs::path& folder : {backup.parent_path(), backup, backup / "files"}) EXPECT_EQ(modeOf(folder), 0700U);
    EXPECT_EQ(modeOf(backup / "manifest.json"), 0600U);
    EXPECT_EQ(modeOf(backup / "files/.bash_history"), 0600U);

    write(file, "ls\n", 0600);
    EXPECT_EQ(HistoryScanner::restore(backup), std::vector<fs::path>{file});
    EXPECT_EQ(test::fileBytes(file), "ls\necho key\n");
    EXPECT_EQ(modeOf(file), 0644U);
    // Restoring changes nothing in the folder: it can be restored again.
    fs::remove(file);
    EXPECT_EQ(HistoryScanner::restore(backup), std::vector<fs::path>{file});
    EXPECT_EQ(modeOf(file), 0644U);
}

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
    EXPECT_EQ(HistoryBackupManifest::parse(text), manifest);
    // Escaped slashes and keys of other writers read the same.
    EXPECT_EQ(HistoryBackupManifest::parse(
                  R"({"extra":1,"created":"2026-12-13T19:23:06Z","items":[{"copy":"files\/a","mode":1,)"
                  R"("original":"\/a","sqlite":false,"more":true}]})"),
              (HistoryBackupManifest{manifest.created, {{"/a", "files/a", 1, false}}}));
    for (
        const char* broken :
        {"", "[]", "{\"created\":\"2026-12-13T19:23:06Z\"}", R"({"created":"2026-12-13 19:23:06","items":[]})",
         R"({"created":"2026-02-30T19:23:06Z","items":[]})",
         R"({"created":"2026-12-13T19:23:06Z","items":[{"copy":"files/a","mode":1,"original":"/a"}]})",
         R"({"created":"2026-12-13T19:23:06Z","items":[{"copy":"files/a","mode":"1","original":"/a","sqlite":false}]})"})
        EXPECT_FALSE(HistoryBackupManifest::parse(broken)) << broken;
}

// A database whose last rows are still only in its write-ahead log, because
// another connection keeps it open without checkpoints.
TEST_F(HistoryBackupTest, DatabaseCopyHoldsTheLogAndComesBackWhole) {
    const fs::path db = home / ".config/nushell/history.sqlite3";
    fs::create_directories(db.parent_path());
    test::makeDatabase(db, "PRAGMA journal_mode=WAL;"
                           "CREATE TABLE history (id INTEGER PRIMARY KEY, command_line TEXT, start_timestamp INTEGER);"
                           "INSERT INTO history (command_line) VALUES ('ls');");
    sqlite3* open = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &open), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(open,
                           "PRAGMA wal_autocheckpoint=0;"
                           "INSERT INTO history (command_line) VALUES ('echo only-in-the-log');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    EXPECT_EQ(test::fileBytes(db).find("only-in-the-log"), std::string::npos);
    EXPECT_NE(test::fileBytes(db.string() + "-wal").find("only-in-the-log"), std::string::npos);

    HistoryScanner::backUp(db, true, backup, home);
    sqlite3_close(open);
    const fs::path copy = backup / "files/.config/nushell/history.sqlite3";
    EXPECT_EQ(manifestIn(backup).items, (std::vector<Item>{{db.string(), "files/.config/nushell/history.sqlite3",
                                                            static_cast<int>(modeOf(db)), true}}));
    EXPECT_FALSE(fs::exists(copy.string() + "-wal"));
    const std::vector<std::string> rows = {"ls", "echo only-in-the-log"};
    EXPECT_EQ(test::textsOf(SQLiteFile::entries(copy, HistoryScanner::nushellDB)), rows);

    for (const char* end : {"", "-wal", "-shm"}) fs::remove(db.string() + end);
    EXPECT_EQ(HistoryScanner::restore(backup), std::vector<fs::path>{db});
    EXPECT_EQ(test::fileBytes(db), test::fileBytes(copy));
    EXPECT_EQ(test::textsOf(SQLiteFile::entries(db, HistoryScanner::nushellDB)), rows);
}

TEST_F(HistoryBackupTest, DamagedListsWriteNothing) {
    const std::string damaged = "The backup's list of files is damaged, so nothing was put back.";
    const fs::path first = home / ".bash_history";
    write(backup / "files/.bash_history", "from the backup\n");
    write(backup / "files/x", "x\n");
    write(root.path() / "outside", "outside\n");
    fs::create_directory_symlink(root.path(), backup / "files/away");
    const auto item = [](const std::string& original, const std::string& copy, const std::string& mode = "384") {
        return R"({"copy":")" + copy + R"(","mode":)" + mode + R"(,"original":")" + original + R"(","sqlite":false})";
    };
    const std::string sound = item(first.string(), "files/.bash_history");
    const std::string target = (root.path() / "target").string();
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
        write(first, "now\n");
        fs::remove(backup / "manifest.json");
        if (c.manifest)
            write(backup / "manifest.json",
                  c.manifest->starts_with("{\"copy")
                      ? R"({"created":"2026-12-13T19:23:06Z","items":[)" + sound + "," + *c.manifest + "]}"
                      : *c.manifest);
        EXPECT_EQ(thrown([&] { HistoryScanner::restore(backup); }), c.error);
        EXPECT_EQ(test::fileBytes(first), "now\n");
        EXPECT_FALSE(fs::exists(target));
    }
}

TEST_F(HistoryBackupTest, StopsAtTheFirstItemThatFails) {
    const fs::path first = home / ".bash_history";
    const fs::path second = home / ".zsh_history";
    write(first, "first\n");
    write(second, "second\n");
    HistoryScanner::backUp(first, false, backup, home);
    HistoryScanner::backUp(second, false, backup, home);
    write(first, "changed\n");
    write(second, "changed\n");
    fs::remove(backup / "files/.zsh_history");

    EXPECT_EQ(thrown([&] { HistoryScanner::restore(backup); }),
              "Couldn't read " + (backup / "files/.zsh_history").string() + ": No such file or directory");
    EXPECT_EQ(test::fileBytes(first), "first\n");
    EXPECT_EQ(test::fileBytes(second), "changed\n");
}

} // namespace
} // namespace mulvo
