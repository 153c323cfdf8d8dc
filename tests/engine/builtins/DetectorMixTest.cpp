#include <gtest/gtest.h>

#include "tests/engine/builtins/DetectorSupport.h"

using namespace detectors;

namespace {

const std::string jwt =
    std::string("eyJhbGciOiJub25lIiwidHlwIjoiSldUIn0") + ".eyJzdWIiOiJmYWtlLXVzZXIifQ." + repeat("FakeSignature", 2);
const std::string notion = std::string("secret") + "_" + repeat("Fake0", 8) + "abc";

} // namespace

// One configuration file where several detectors see the same secrets: the
// lower priority number wins each overlap, and results come in text order.
TEST(CompetingDetectors, PrioritiesDecideOverlaps) {
    const std::string text = "# deploy settings\n"
                             "GITHUB_TOKEN=" +
                             jwt +
                             "\n"
                             "NOTION_SECRET=" +
                             notion +
                             "\n"
                             "DB_PASSWORD=postgres://app:Fak3Pa55@db.internal/app\n"
                             "curl -H 'Authorization: Bearer " +
                             random32 + "' --token " + random32 +
                             "\n"
                             "api_key: \"" +
                             random40 +
                             "\"\n"
                             "build id " +
                             random40 + "\n";
    const auto found = scan(text);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"mulvo.jwt", jwt},                 // JWT (1) over the assignment (2) and entropy (3)
        {"mulvo.notion-secret", notion},    // provider (0) over the assignment
        {"mulvo.database-url", "Fak3Pa55"}, // the value holds "://": no assignment
        {"mulvo.authorization", random32},  // header (1) over entropy (3)
        {"mulvo.flag", random32},           // option (2) over entropy
        {"mulvo.assignment", random40},     // assignment (2) over entropy
        {"mulvo.entropy", random40},        // nothing else claims it
    };
    ASSERT_EQ(found.size(), expected.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
        EXPECT_EQ(found[i].ruleID, expected[i].first) << i;
        EXPECT_EQ(found[i].value, expected[i].second) << i;
        EXPECT_EQ(text.substr(found[i].range.start, found[i].range.size()), found[i].value) << i;
    }
}

TEST(CompetingDetectors, LimitOneTakesTheFirstPhaseThatFinds) {
    // The assignment comes first in the text, but phase 2 already found the URL password.
    const std::string text = "api_key=" + random32 + "\nredis://cache:Fak3Pa55@localhost\n" + random40;
    const auto first = scan(text, 1);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].ruleID, "mulvo.database-url");
    EXPECT_EQ(scan(text).size(), 3u);
}

TEST(CompetingDetectors, LongerRangeWinsAtEqualPriority) {
    // The PEM block (priority 1) holds a JWT-shaped line; the block is longer.
    const std::string block =
        "-----BEGIN PRIVATE KEY-----\n" + jwt + "\n" + repeat("Ab1+/", 10) + "\n-----END PRIVATE KEY-----";
    const auto found = scan(block);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].ruleID, "mulvo.private-key");
    EXPECT_EQ(found[0].value, block);
}
