/*
 * Checks pure helpers with table cases. The first two tests cover how UriList::filePaths turns a
 * text URI list into local paths, and its round trip with fileURLsItem. The third covers how
 * AppIdentity and KnownApp match identifiers.
 */
#include <gtest/gtest.h>

#include "platform/AppIdentity.h"
#include "platform/Pasteboard.h"

namespace mulvo {
namespace {

using PathTexts = std::vector<std::string>;

TEST(UriListTest, FilePathsOfAList) {
    // Each case pairs a list with the paths it should give. Percent escapes are decoded, comments,
    // blank lines and non-file schemes are dropped, the scheme is matched case-insensitively,
    // localhost counts as local, and query and fragment are cut. Another host, a malformed escape
    // or an escaped NUL gives no path.
    const std::vector<std::pair<std::string, PathTexts>> cases = {
        {"file:///tmp/a%20b\r\nfile:///etc/hosts\r\n", {"/tmp/a b", "/etc/hosts"}},
        {"file:///x\n# comment\nhttps://example.com/\n\n", {"/x"}},
        {"FILE://localhost/y", {"/y"}},
        {"file://otherhost/z\r\nfile:///bad%2\r\nfile:///nul%00\r\n", {}},
        {"file:///q?x=1#frag", {"/q"}},
    };
    for (const auto& [list, paths] : cases) EXPECT_EQ(UriList::filePaths(list), paths) << list;
}

TEST(UriListTest, RoundTripOfAwkwardPaths) {
    // A space, a percent sign, a non-ASCII letter, '#', '?' and a newline each need escaping for
    // the paths to come back unchanged.
    const PathTexts paths = {"/tmp/space here", "/tmp/100%/ü#?", "/tmp/line\nbreak"};
    const PasteboardItem item = fileURLsItem(paths);
    ASSERT_TRUE(item.has(PasteboardType::fileURL));
    EXPECT_EQ(UriList::filePaths(*item.data(PasteboardType::fileURL)), paths);
}

TEST(AppIdentityTest, MatchesAnyOfItsIdsAndKnownRows) {
    const AppIdentity app{"Signal", "signal-desktop", {"org.signal.Signal", "Signal"}};
    EXPECT_TRUE(app.matches("signal-desktop"));
    EXPECT_TRUE(app.matches("Signal"));
    // Matching is exact and case-sensitive: the lowercased name fails, and an empty id matches
    // nothing.
    EXPECT_FALSE(app.matches("signal"));
    EXPECT_FALSE(app.matches(""));
    const KnownApp row{"org.whispersystems.signal-desktop", {"signal-desktop", "org.signal.Signal"}};
    EXPECT_TRUE(row.matches(app));
    EXPECT_TRUE(row.named("org.signal.Signal"));
    const KnownApp macOnly{"com.apple.mail", {}};
    EXPECT_FALSE(macOnly.matches(app));
}

} // namespace
} // namespace mulvo
