#include <gtest/gtest.h>

#include "engine/Lower.h"

using mulvo::Lower;

TEST(Lower, FindsMarkersInEitherCaseAndOnlyWhereTheyOccur) {
    struct Case {
        const char* text;
        const char* needle;
        std::size_t from;
        std::optional<std::size_t> at;
    };
    const Case cases[] = {
        {"xAPI-Key: v", "api-key", 0, 1},
        {"ba", "ab", 0, std::nullopt},    // every byte occurs, the pair does not
        {"abXba", "ab", 1, std::nullopt}, // the pair occurs, but before `from`
        {"key", "key", 0, 0},             // the whole text
        {"a.b", ".", 0, 1},
        {"a!b", "a", 1, std::nullopt},   // '!' and 'a' share their low six bits
        {"!b a", "ab", 0, std::nullopt}, // "!b" shares the pair's bit with "ab"
        {"\xC3\xA9T\xC3\xA9", "t\xC3\xA9", 0, 2},
        {"", "a", 0, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(Lower(c.text).find(c.needle, c.from), c.at) << c.text << " / " << c.needle;
}
