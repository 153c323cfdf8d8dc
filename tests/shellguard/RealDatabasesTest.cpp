#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shellguard/HistoryScanner.h"
#include "shellguard/SQLiteFile.h"
#include "shellguard/XonshJSON.h"
#include "support/ShellSession.h"
#include "support/HistoryTexts.h"
#include "support/TempFolder.h"

namespace mulvo {
namespace {

namespace fs = std::filesystem;

const std::string xonsh = "/usr/bin/xonsh";
const std::vector<std::vector<std::string>> threeCommands = {{"echo one"}, {"echo two"}, {"echo \"\xc3\xa9 three\""}};

test::Files xonshFiles(const std::string& backend) {
    return {{".xonshrc", "$XONSH_HISTORY_BACKEND = '" + backend + "'\n$PROMPT = 'READY> '\n"}};
}

using test::textsOf;

// A program run with a bare environment under the test's home folder.
test::ProgramRun runBare(const fs::path& home, std::vector<std::string> command) {
    std::vector<std::string> full = {"env", "-i", "HOME=" + home.string(), "PATH=/usr/bin:/bin", "LANG=C.UTF-8"};
    full.insert(full.end(), command.begin(), command.end());
    return test::runProgram(full);
}

class RealDatabases : public testing::Test {
protected:
    test::TempFolder folder;
    fs::path home = folder.path() / "home";
};

// xonsh writes its session file; the file without the middle command must
// still be one that xonsh's own lazy reader and its history command read.
TEST_F(RealDatabases, XonshJsonWrittenBackWithoutACommand) {
    ASSERT_TRUE(fs::exists(xonsh)) << "xonsh is missing: run scripts/setup.sh";
    test::writeFiles(home, xonshFiles("json"));
    std::vector<std::string> typed;
    ASSERT_TRUE(test::typeInto(home, {xonsh, "-i"}, threeCommands, typed));

    const auto files = HistoryScanner(home).files();
    ASSERT_EQ(files.size(), 1U);
    ASSERT_EQ(files[0].source.format, HistoryFormat::xonshJSON);
    const std::string contents = test::contentsOf(files[0].url);
    const auto entries = HistoryScanner::entries(contents, files[0].source);
    EXPECT_EQ(textsOf(entries), typed);
    for (const HistoryEntry& entry : entries) EXPECT_TRUE(entry.date) << entry.text;
    // Written back whole, the file is the one xonsh wrote, but that xonsh puts
    // one more line feed before the last brace, outside every recorded range.
    const std::string same = XonshJSON::without({}, contents);
    EXPECT_EQ(same.substr(0, same.size() - 2) + "\n}\n", contents);

    const std::string written = XonshJSON::without({1}, contents);
    const fs::path file = folder.path() / "rewritten.json";
    test::writeFiles(folder.path(), {{"rewritten.json", written}});
    const auto lazy = runBare(home, {"/usr/bin/python3", "-c",
                                     "import sys\n"
                                     "from xonsh.lazyjson import LazyJSON\n"
                                     "with open(sys.argv[1]) as f:\n"
                                     "    history = LazyJSON(f)\n"
                                     "    for c in history['cmds']:\n"
                                     "        print(repr(c['inp']))\n",
                                     file.string()});
    EXPECT_EQ(lazy.status, 0) << lazy.output;
    EXPECT_EQ(lazy.output, "'echo one\\n'\n'echo \"é three\"\\n'\n'exit\\n'\n");

    fs::remove(files[0].url);
    test::writeFiles(files[0].url.parent_path(), {{files[0].url.filename().string(), written}});
    const auto shown = runBare(home, {"XONSH_HISTORY_BACKEND=json", xonsh, "--no-rc", "-i", "-c", "history show all"});
    EXPECT_EQ(shown.status, 0) << shown.output;
    EXPECT_NE(shown.output.find("echo one\necho \"\xc3\xa9 three\"\nexit"), std::string::npos) << shown.output;
    EXPECT_EQ(shown.output.find("echo two"), std::string::npos) << shown.output;
}

TEST_F(RealDatabases, XonshSqlite) {
    ASSERT_TRUE(fs::exists(xonsh)) << "xonsh is missing: run scripts/setup.sh";
    test::writeFiles(home, xonshFiles("sqlite"));
    std::vector<std::string> typed;
    ASSERT_TRUE(test::typeInto(home, {xonsh, "-i"}, threeCommands, typed));

    const auto files = HistoryScanner(home).files();
    ASSERT_EQ(files.size(), 1U);
    EXPECT_EQ(files[0].source, HistoryScanner(home).candidates()[15].source);
    const auto entries = SQLiteFile::entries(files[0].url, files[0].source);
    EXPECT_EQ(textsOf(entries), typed);
    for (const HistoryEntry& entry : entries) EXPECT_TRUE(entry.date && entry.rowid) << entry.text;
}

TEST_F(RealDatabases, NushellSqlite) {
    ASSERT_TRUE(fs::exists(MULVO_NU)) << MULVO_NU << " is missing: run scripts/setup.sh";
    const std::string config = ".config/nushell/config.nu";
    test::writeFiles(home, {{config, "$env.config.show_banner = false\n"
                                     "$env.config.history.file_format = \"sqlite\"\n"
                                     "$env.PROMPT_COMMAND = {|| \"READY\" }\n"
                                     "$env.PROMPT_COMMAND_RIGHT = {|| \"\" }\n"
                                     "$env.PROMPT_INDICATOR = {|| \"> \" }\n"},
                            {".config/nushell/env.nu", ""}});
    std::vector<std::string> typed;
    ASSERT_TRUE(test::typeInto(home, {MULVO_NU, "-i"}, threeCommands, typed));

    const auto files = HistoryScanner(home).files();
    ASSERT_EQ(files.size(), 1U);
    ASSERT_EQ(files[0].source, HistoryScanner::nushellDB);
    const auto entries = SQLiteFile::entries(files[0].url, files[0].source);
    ASSERT_EQ(textsOf(entries), typed);
    for (std::size_t k = 0; k < entries.size(); ++k) {
        ASSERT_TRUE(entries[k].date && entries[k].rowid);
        if (k > 0) {
            EXPECT_LT(*entries[k - 1].rowid, *entries[k].rowid);
            EXPECT_LE(*entries[k - 1].date, *entries[k].date);
        }
    }

    EXPECT_EQ(HistoryScanner::deleteRows({*entries[1].rowid}, files[0].url, files[0].source, {entries[1].text}), 1);
    const auto length = runBare(home, {MULVO_NU, "--config", (home / config).string(), "-c", "history | length"});
    EXPECT_EQ(length.status, 0) << length.output;
    EXPECT_EQ(length.output, std::to_string(entries.size() - 1) + "\n");
}

} // namespace
} // namespace mulvo
