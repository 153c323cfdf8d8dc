/*
 * Tests JsonDefaults, a key-value store saved as one JSON object per file. A store built from a
 * Suite lives in its own folder under XDG_CONFIG_HOME; one built from a path uses that file. The
 * tests check that value types survive a reload and that each write replaces the whole file. They
 * also check that unreadable, too deep, out-of-range or non-regular input is logged and skipped
 * rather than blocking. Suite-name rules and lenient boolean reading are covered last.
 */
#include <fstream>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "platform/linux/JsonDefaults.h"
#include "support/HangGuard.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

namespace mulvo {
namespace {

TEST(JsonDefaultsTest, ValuesKeepTheirTypesAcrossARestart) {
    test::TempFolder config;
    test::ScopedEnv xdg("XDG_CONFIG_HOME", config.path().string());
    {
        JsonDefaults defaults(Suite::standard);
        defaults.setInteger("count", 30);
        defaults.setBool("flag", false);
        defaults.setString("name", "week");
        defaults.setStringArray("list", {});
        defaults.setObject("fraction", 0.5);
    }
    const auto file = config.path() / "studio.orlimont.mulvo" / "studio.orlimont.mulvo.json";
    ASSERT_TRUE(std::filesystem::exists(file));
    struct stat info {};
    ASSERT_EQ(::stat(file.parent_path().c_str(), &info), 0);
    // The suite folder is expected to be private to its owner.
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    JsonDefaults reread(Suite::standard);
    EXPECT_EQ(reread.exactInteger("count"), 30);
    EXPECT_EQ(reread.exactBoolean("flag"), false);
    // Exact reads do not convert: a stored false is no integer, and neither is 0.5 below.
    EXPECT_EQ(reread.exactInteger("flag"), std::nullopt);
    EXPECT_EQ(reread.string("name"), "week");
    EXPECT_EQ(reread.stringArray("list"), std::vector<std::string>{});
    EXPECT_EQ(reread.exactInteger("fraction"), std::nullopt);
    EXPECT_EQ(reread.exactInteger("missing"), std::nullopt);

    // Suites are separate files; clearing one leaves the other.
    JsonDefaults demo(Suite::demo);
    demo.setBool("flag", true);
    demo.clear();
    // After clear(), a fresh demo store reads nothing, while the standard suite's separate file
    // keeps its count.
    EXPECT_EQ(JsonDefaults(Suite::demo).object("flag"), std::nullopt);
    EXPECT_EQ(JsonDefaults(Suite::standard).exactInteger("count"), 30);
}

TEST(JsonDefaultsTest, WritesReplaceTheFileWholeAndLeaveNoTemporaries) {
    test::TempFolder folder;
    const auto file = folder.path() / "suite.json";
    JsonDefaults defaults(file);
    for (int i = 0; i < 20; ++i) defaults.setInteger("n", i);
    defaults.removeObject("n");
    defaults.setString("last", "yes");
    std::size_t entries = 0;
    // Counting the folder's entries catches any temporary file a write left behind; only
    // suite.json may remain.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path())) ++entries;
    EXPECT_EQ(entries, 1u);
    std::ifstream in(file);
    // Twenty writes and a removal leave only the last key, so every write stored the full current
    // object.
    EXPECT_EQ(nlohmann::json::parse(in), nlohmann::json({{"last", "yes"}}));
}

TEST(JsonDefaultsTest, UnreadableFilesGiveAnEmptyStore) {
    // Empty text, a JSON array, an unclosed object and bytes that are not valid UTF-8 each must
    // give an empty store and exactly one log line. The file itself must be left in place.
    for (const char* text : {"", "[1, 2]", "{\"a\": 1", "\xff\xfe{}"}) {
        SCOPED_TRACE(text);
        test::LogCapture log;
        test::TempFolder folder;
        const auto file = folder.path() / "suite.json";
        std::ofstream(file) << text;
        JsonDefaults defaults(file);
        EXPECT_EQ(defaults.object("a"), std::nullopt);
        EXPECT_EQ(log.lines().size(), 1u);
        EXPECT_TRUE(std::filesystem::exists(file));
    }
    // No file at all is the ordinary first run: nothing to report.
    test::LogCapture log;
    test::TempFolder folder;
    JsonDefaults fresh(folder.path() / "absent.json");
    EXPECT_TRUE(log.lines().empty());
}

TEST(JsonDefaultsTest, ADeepOrOutOfRangeValueLosesOnlyItsOwnKey) {
    // 100,000 nested arrays once overflowed the stack at load and on save.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    // Nesting 64 levels deep is expected to load, while 100,000 levels is dropped.
    const std::string limit = std::string(64, '[') + std::string(64, ']');
    // The "brackets" string holds brackets, a brace and an escaped quote, so splitting the object
    // by keys must respect string quoting. 1e400 is beyond the range of a double.
    const std::string text = "{\"kept\": 1, \"deep\": " + deep + ", \"huge\": 1e400, \"edge\": " + limit +
                             ", \"brackets\": \"]}\\\"[\", \"tail\": {\"a\": [true]}}";
    test::LogCapture log;
    test::TempFolder folder;
    const auto file = folder.path() / "suite.json";
    std::ofstream(file) << text;
    {
        JsonDefaults defaults(file);
        EXPECT_EQ(defaults.object("kept"), 1);
        EXPECT_EQ(defaults.object("deep"), std::nullopt);
        EXPECT_EQ(defaults.object("huge"), std::nullopt);
        EXPECT_EQ(defaults.object("edge"), nlohmann::json::parse(limit));
        EXPECT_EQ(defaults.string("brackets"), "]}\"[");
        EXPECT_EQ(defaults.object("tail"), nlohmann::json::parse(R"({"a": [true]})"));
        const auto lines = log.lines();
        // There is one log line per dropped key, in file order, each naming its key.
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_NE(lines[0].message.find("deep"), std::string::npos);
        EXPECT_NE(lines[1].message.find("huge"), std::string::npos);
        // Messages name the key but carry none of its content, so no run of brackets appears.
        for (const auto& line : lines) EXPECT_EQ(line.message.find("[["), std::string::npos) << "no content";
        defaults.setBool("changed", true);
    }
    // The next change keeps every readable key and writes no runaway dump.
    EXPECT_LT(std::filesystem::file_size(file), 16000u);
    JsonDefaults reread(file);
    EXPECT_EQ(reread.object("kept"), 1);
    EXPECT_EQ(reread.object("edge"), nlohmann::json::parse(limit));
    EXPECT_EQ(reread.exactBoolean("changed"), true);
}

TEST(JsonDefaultsTest, SettingsFileThatIsNoRegularFileOrTooLargeIsRefusedAtOnce) {
    test::TempFolder folder;
    const auto fifo = folder.path() / "fifo.json";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto big = folder.path() / "big.json";
    // The temporary ofstream creates an empty file and is closed at once. The comma operator then
    // passes the path on to be extended to one byte over the limit.
    std::filesystem::resize_file((std::ofstream(big), big), JsonDefaults::maxFileBytes + 1);
    for (const auto& file : {fifo, big}) {
        SCOPED_TRACE(file);
        test::LogCapture log;
        test::HangGuard guard(20);
        JsonDefaults defaults(file); // a FIFO with no writer would block a plain open
        EXPECT_EQ(defaults.object("a"), std::nullopt);
        EXPECT_EQ(log.lines().size(), 1u);
    }
}

TEST(JsonDefaultsTest, SuiteMustBeAPlainFileName) {
    // Each name is empty, refers to the folder itself or its parent, or contains a separator, and
    // each must throw.
    for (const char* suite : {"", ".", "..", "a/b", "../escape"})
        EXPECT_THROW(JsonDefaults{std::string_view(suite)}, std::invalid_argument) << suite;
}

TEST(DefaultsReadTest, LenientBooleanReadOfStrings) {
    test::TempFolder folder;
    JsonDefaults defaults(folder.path() / "suite.json");
    const std::vector<std::pair<const char*, bool>> cases = {
        {"YES", true}, {"true", true}, {"  t", true}, {"-01", true},   {"9x", true},
        {"no", false}, {"0", false},   {"", false},   {"+000", false}, {"false", false}};
    for (const auto& [text, expected] : cases) {
        defaults.setString("k", text);
        EXPECT_EQ(defaults.boolValue("k"), expected) << '"' << text << '"';
    }
}

} // namespace
} // namespace mulvo
