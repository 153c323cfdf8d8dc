#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "engine/WordList.h"

using mulvo::wordList;

// Made at compile time, as the detectors' lists are.
static_assert(wordList("ab", "", "c")[1].empty() && wordList("ab", "", "c")[2] == "c");

TEST(WordList, GivesBackEachWordInOrder) {
    constexpr auto words = wordList("sudo", "", "\u2022\u2022", "a b", "\"kty\"", "x");
    const std::array<std::string_view, 6> expected{"sudo", "", "\u2022\u2022", "a b", "\"kty\"", "x"};
    ASSERT_EQ(words.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(words[i], expected[i]) << i;
    EXPECT_EQ(std::vector<std::string_view>(words.begin(), words.end()),
              std::vector<std::string_view>(expected.begin(), expected.end()));
    EXPECT_NE(std::find(words.begin(), words.end(), "a b"), words.end());
    EXPECT_EQ(std::find(words.begin(), words.end(), "a"), words.end()) << "a prefix of a word is no word";
}

// The length test may let a length through that no word has only past 62 bytes,
// where all lengths share one mark; it never rules out a word's own length.
TEST(WordList, RulesOutOnlyLengthsNoWordHas) {
    constexpr auto words =
        wordList("", "abc", "0123456789012345678901234567890123456789012345678901234567890123456789");
    const struct {
        std::size_t bytes;
        bool may;
    } cases[] = {{0, true}, {1, false}, {3, true}, {4, false}, {62, false}, {63, true}, {70, true}, {500, true}};
    for (const auto& c : cases) EXPECT_EQ(words.mayHoldLength(c.bytes), c.may) << c.bytes;
}
