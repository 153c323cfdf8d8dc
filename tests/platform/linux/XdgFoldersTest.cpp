/*
 * Sets HOME and the XDG variables and checks the folders XdgFolders derives from them, covering
 * absolute values, relative or empty values and the spec's defaults.
 */
#include <gtest/gtest.h>

#include "platform/linux/XdgFolders.h"
#include "support/TempFolder.h"

namespace mulvo {
namespace {

using Paths = std::vector<std::filesystem::path>;

// A relative XDG_DATA_HOME falls back to $HOME/.local/share; an empty XDG_RUNTIME_DIR gives no
// folder at all.
TEST(XdgFoldersTest, AbsoluteValuesWinAndTheRestTakeTheDefaults) {
    test::ScopedEnv home("HOME", "/home/someone");
    test::ScopedEnv config("XDG_CONFIG_HOME", "/elsewhere/config");
    test::ScopedEnv data("XDG_DATA_HOME", "relative/data"); // not absolute: ignored
    test::ScopedEnv runtime("XDG_RUNTIME_DIR", "");
    test::ScopedEnv configDirs("XDG_CONFIG_DIRS", "");
    test::ScopedEnv dataDirs("XDG_DATA_DIRS", "/one::relative:/two/");

    EXPECT_EQ(XdgFolders::home(), "/home/someone");
    EXPECT_EQ(XdgFolders::config(), "/elsewhere/config");
    EXPECT_EQ(XdgFolders::autostart(), "/elsewhere/config/autostart");
    EXPECT_EQ(XdgFolders::data(), "/home/someone/.local/share");
    EXPECT_EQ(XdgFolders::runtime(), std::nullopt);
    EXPECT_EQ(XdgFolders::configDirs(), Paths{"/etc/xdg"});
    // Empty and relative parts of the list are dropped; "/two/" keeps its trailing slash.
    EXPECT_EQ(XdgFolders::dataDirs(), (Paths{"/one", "/two/"}));
}

TEST(XdgFoldersTest, UnsetListsTakeTheirDefaults) {
    test::ScopedEnv home("HOME", "/home/someone");
    test::ScopedEnv config("XDG_CONFIG_HOME", "");
    test::ScopedEnv runtime("XDG_RUNTIME_DIR", "/run/user/1000");
    test::ScopedEnv dataDirs("XDG_DATA_DIRS", "");

    EXPECT_EQ(XdgFolders::config(), "/home/someone/.config");
    EXPECT_EQ(XdgFolders::runtime(), "/run/user/1000");
    // An empty XDG_DATA_DIRS takes the default list, in this order.
    EXPECT_EQ(XdgFolders::dataDirs(), (Paths{"/usr/local/share", "/usr/share"}));
}

} // namespace
} // namespace mulvo
