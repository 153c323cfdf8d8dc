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
