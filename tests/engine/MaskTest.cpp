#include <gtest/gtest.h>

#include "engine/SecretScanner.h"

using mulvo::SecretScanner;

namespace {

std::string bullets(std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += "\u2022";
    return out;
}

} // namespace

TEST(Mask, Table) {
    const std::string forty(40, 'q');
    struct Case {
        std::string secret;
        std::string masked;
    };
    const Case cases[] = {
        {"", bullets(4)},
        {"a", bullets(4)},
        {"abcd", bullets(4)},
        {"abcde", bullets(5)},
        {"abcdefg", bullets(7)},
        {"abcdefgh", "ab" + bullets(4) + "gh"},
        {"abcdefghijklm", "ab" + bullets(9) + "lm"},
        {"ghp_" + std::string(32, 'x') + "WXYZ", "ghp_" + bullets(28) + "WXYZ"},
        {"Zq" + std::string(34, 'r') + "tail", "Zqrr" + bullets(28) + "tail"},
        {"abcd-efghijklmnopq", "abcd-" + bullets(9) + "nopq"}, // head ends with the separator
        {"a_bcdefghijklmnop", "a_bc" + bullets(9) + "mnop"},   // separator too early: 4
        {"github_pat_ABC", "github" + bullets(4) + "_ABC"},    // head limited to n - 8
        {"sk-ant-api03-" + std::string(40, 'k'), "sk-ant-api03-" + bullets(19) + "kkkk"},
        {"eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxIn0.c2lnbmF0dXJl", "eyJ" + bullets(29) + "dXJl"},
        {"  ab\ncdefgh\t", "ab" + bullets(5) + "gh"}, // line feed is a blank inside
        {"\xC3\xA9"
         "\xC3\xA9"
         "\xC3\xA9"
         "\xC3\xA9"
         "\xC3\xA9"
         "\xC3\xA9"
         "\xC3\xA9"
         "\xC3\xA9",
         "\xC3\xA9\xC3\xA9" + bullets(4) + "\xC3\xA9\xC3\xA9"}, // counts characters, not bytes
    };
    for (const Case& c : cases) EXPECT_EQ(SecretScanner::mask(c.secret), c.masked) << c.secret;
    EXPECT_EQ(SecretScanner::mask(forty), "qqqq" + bullets(28) + "qqqq");
}

TEST(Mask, KnownPrefixesHaveTheirPublishedLengthsInOrder) {
    const auto& prefixes = SecretScanner::knownPrefixes();
    const std::vector<std::size_t> lengths{11, 15, 13, 7, 8, 11, 8, 8, 8, 8, 8, 8, 6, 9, 8, 6, 5, 6, 5,  5, 5,  5,
                                           5,  5,  6,  6, 6, 6,  7, 7, 4, 7, 7, 7, 5, 4, 4, 5, 3, 8, 4,  4, 4,  4,
                                           4,  4,  4,  4, 5, 3,  4, 7, 4, 4, 4, 6, 6, 7, 7, 4, 4, 4, 11, 4, 11, 3};
    ASSERT_EQ(prefixes.size(), 66u);
    for (std::size_t i = 0; i < prefixes.size(); ++i) EXPECT_EQ(prefixes[i].size(), lengths[i]) << i;
    // A longer prefix always stands before a shorter one it begins with.
    for (std::size_t i = 0; i < prefixes.size(); ++i)
        for (std::size_t j = i + 1; j < prefixes.size(); ++j)
            EXPECT_FALSE(prefixes[j].starts_with(prefixes[i])) << prefixes[i] << " shadows " << prefixes[j];
}
