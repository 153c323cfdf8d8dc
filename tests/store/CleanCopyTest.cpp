#include "store/CleanCopy.h"

#include <gtest/gtest.h>

namespace mulvo {
namespace {

// A match over the first occurrence of `value` in `text`.
SecretMatch over(std::string_view text, std::string_view value, std::string kind = "API key") {
    const std::size_t start = text.find(value);
    EXPECT_NE(start, std::string_view::npos) << value;
    return SecretMatch{std::move(kind), "test", TextRange{start, start + value.size()}, std::string(value)};
}

SecretMatch at(std::size_t start, std::size_t end, std::string kind) {
    return SecretMatch{std::move(kind), "test", TextRange{start, end}, ""};
}

const std::string key40 = "ghp_0123456789abcdefghijABCDEFGHIJ012345";

TEST(CleanCopyTest, Placeholders) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"API key", "<API_KEY>"},
        {"Database URL", "<DATABASE_URL>"},
        {"Password in URL", "<PASSWORD_IN_URL>"},
        {"GitHub token", "<GITHUB_TOKEN>"},
        {"  api--key  ", "<API_KEY>"},
        {"snake_case__kind", "<SNAKE_CASE_KIND>"},
        {"", "<SECRET>"},
        {"---", "<SECRET>"},
        {"Straße", "<STRASSE>"},          // full upper-casing
        {"clé d'API 2", "<CLÉ_D_API_2>"}, // letters of any script stay
        {"ключ №5", "<КЛЮЧ_5>"},
        {"Key\u00B2", "<KEY\u00B2>"}, // a superscript digit is a number
    };
    for (const auto& [kind, expected] : cases) EXPECT_EQ(CleanCopy::placeholder(kind), expected) << kind;
}

TEST(CleanCopyTest, ReplacesEverySecretAndKeepsTheRestByteForByte) {
    const std::string text = "héllo token=" + key40 + " ✓\nDB: postgres://u:pw@db/x end";
    const std::vector<SecretMatch> matches{over(text, key40), over(text, "postgres://u:pw@db/x", "Database URL")};
    EXPECT_EQ(CleanCopy::clean(text, matches), "héllo token=<API_KEY> ✓\nDB: <DATABASE_URL> end");
    EXPECT_EQ(CleanCopy::clean(text, {}), text);
}

TEST(CleanCopyTest, OverlapsAndRangesPastTheEnd) {
    const std::string text = "0123456789";
    const std::vector<std::pair<std::vector<SecretMatch>, std::string>> cases{
        // The later start is replaced; the one it overlaps stays as it was.
        {{at(2, 6, "A"), at(4, 8, "B")}, "0123<B>89"},
        {{at(4, 8, "B"), at(2, 6, "A")}, "0123<B>89"},
        // Touching ranges do not overlap.
        {{at(2, 5, "A"), at(5, 8, "B")}, "01<A><B>89"},
        // The same start: the match given first wins.
        {{at(3, 5, "A"), at(3, 7, "B")}, "012<A>56789"},
        // An empty range replaces nothing, also inside another match.
        {{at(4, 4, "A"), at(2, 6, "B")}, "01<B>6789"},
        {{at(4, 4, "A")}, "0123456789"},
        {{at(8, 11, "A"), at(0, 2, "B")}, "<B>23456789"},
        {{at(7, 5, "A")}, "0123456789"},
    };
    for (const auto& [matches, expected] : cases) EXPECT_EQ(CleanCopy::clean(text, matches), expected) << expected;
}

TEST(CleanCopyTest, MixedNeedsTwelveCharactersBesidesTheKeys) {
    const auto mixed = [](const std::string& text) { return CleanCopy::isMixed(text, std::vector{over(text, key40)}); };
    EXPECT_FALSE(mixed(key40 + "\n"));
    EXPECT_FALSE(mixed("export KEY=" + key40));               // 11 characters
    EXPECT_TRUE(mixed("export KEYS=" + key40));               // 12 characters
    EXPECT_FALSE(mixed("\n  export KEY=" + key40 + " \n\t")); // the ends do not count
    EXPECT_TRUE(mixed("export KEYS=" + key40 + "\n"));
    // Characters, not bytes: eleven accented letters are eleven.
    EXPECT_FALSE(mixed("ééééééééééé" + key40));
    EXPECT_TRUE(mixed("éééééééééé👩‍👩‍👧‍👦=" + key40));
    EXPECT_FALSE(CleanCopy::isMixed("plenty of text around nothing", {}));
}

TEST(CleanCopyTest, OverlappingMatchesEachCountInFull) {
    const std::string text = "0123456789abcdefghij" + key40;
    const std::vector<SecretMatch> matches{at(20, 60, "A"), at(0, 20, "B"), at(0, 20, "C")};
    EXPECT_FALSE(CleanCopy::isMixed(text, matches));
    EXPECT_TRUE(CleanCopy::isMixed(text, std::vector{matches[0]}));
}

} // namespace
} // namespace mulvo
