#include <fstream>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "platform/linux/JsonDefaults.h"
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
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    JsonDefaults reread(Suite::standard);
    EXPECT_EQ(reread.exactInteger("count"), 30);
    EXPECT_EQ(reread.exactBoolean("flag"), false);
    EXPECT_EQ(reread.exactInteger("flag"), std::nullopt);
    EXPECT_EQ(reread.string("name"), "week");
    EXPECT_EQ(reread.stringArray("list"), std::vector<std::string>{});
    EXPECT_EQ(reread.exactInteger("fraction"), std::nullopt);
    EXPECT_EQ(reread.exactInteger("missing"), std::nullopt);

    // Suites are separate files; clearing one leaves the other.
    JsonDefaults demo(Suite::demo);
    demo.setBool("flag", true);
    demo.clear();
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
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path())) ++entries;
    EXPECT_EQ(entries, 1u);
    std::ifstream in(file);
    EXPECT_EQ(nlohmann::json::parse(in), nlohmann::json({{"last", "yes"}}));
}

TEST(JsonDefaultsTest, UnreadableFilesGiveAnEmptyStore) {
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

TEST(JsonDefaultsTest, SuiteMustBeAPlainFileName) {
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
