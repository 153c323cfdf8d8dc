#include <gtest/gtest.h>

#include <string>

#include "base/Unicode.h"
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

TEST(Lower, LineHoldingAnOffsetRunsFromAfterTheFeedBeforeItThroughTheFeedAfterIt) {
    struct Case {
        const char* text;
        std::size_t at;
        mulvo::TextRange line;
    };
    const Case cases[] = {
        {"ab\ncd\nef", 0, {0, 3}},  {"ab\ncd\nef", 2, {0, 3}}, // the feed belongs to its line
        {"ab\ncd\nef", 3, {3, 6}},  {"ab\ncd\nef", 7, {6, 8}}, {"ab\ncd\nef", 8, {6, 8}},
        {"ab\ncd\nef", 99, {6, 8}}, // past the end: the last line
        {"ab\n", 3, {3, 3}},        // after a final feed: the empty line after it
        {"\n\n", 1, {1, 2}},        {"", 0, {0, 0}},           {"one long line", 5, {0, 13}},
    };
    for (const Case& c : cases) {
        const Lower lower(c.text);
        const mulvo::TextRange line = lower.line(c.at);
        EXPECT_EQ(line.start, c.line.start) << c.text << " @" << c.at;
        EXPECT_EQ(line.end, c.line.end) << c.text << " @" << c.at;
    }
    // One Lower asked in any order (forwards, on the same line, a line on,
    // several on, backwards) answers as a fresh one does.
    const std::string_view text = "a\nbb\n\nccc\nd";
    const Lower lower(text);
    for (const std::size_t at : {0, 1, 2, 3, 5, 6, 7, 11, 12, 13, 99, 4, 0, 9, 3, 3, 12, 6}) {
        const mulvo::TextRange asked = lower.line(at), fresh = Lower(text).line(at);
        EXPECT_EQ(asked.start, fresh.start) << "@" << at;
        EXPECT_EQ(asked.end, fresh.end) << "@" << at;
    }
}

// Every byte value at every offset in a word of eight and in the tail after
// the last word: only 'A' to 'Z' change.
TEST(Lower, LowersOnlyAsciiCapitalsWhateverTheirPlace) {
    std::string text;
    for (int round = 0; round < 3; ++round)
        for (int byte = 0; byte < 256; ++byte) text += static_cast<char>((byte * 7 + round) % 256);
    text += "XYZ";
    std::string expected = text;
    for (char& c : expected)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 0x20);
    EXPECT_EQ(Lower(text).bytes(), expected);
}

// Scans one after another share their copies' room, and one made while
// another lives has a room of its own: each reads its own text only.
TEST(Lower, EachCopyHoldsItsOwnTextWhateverCameBefore) {
    {
        const std::string keys(3000, 'K');
        const Lower first(keys);
        EXPECT_EQ(first.bytes(), std::string(3000, 'k'));
        const Lower nested("Nested");
        EXPECT_EQ(nested.bytes(), "nested");
        EXPECT_EQ(first.bytes(), std::string(3000, 'k'));
    }
    for (const char* text : {"Short", "", "A Longer Text Than The Last", "X"})
        EXPECT_EQ(Lower(text).bytes(), mulvo::Unicode::lower(text)) << text;
}
