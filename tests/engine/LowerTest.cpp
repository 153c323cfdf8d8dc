#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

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

// What successive finds from after each occurrence give.
std::vector<std::size_t> foundOneByOne(const Lower& lower, mulvo::TextMarker marker) {
    std::vector<std::size_t> at;
    const std::size_t size = mulvo::textOf(marker).size();
    for (std::optional<std::size_t> k = lower.find(marker, 0); k; k = lower.find(marker, *k + size)) at.push_back(*k);
    return at;
}

// One walk for several markers finds each where finds one by one do: in texts
// long and short, with markers at their ends, overlapping one another and
// themselves, of one byte among longer ones, and alone.
TEST(Lower, FindsEachMarkerOfSeveralAsFindsOneByOne) {
    using mulvo::TextMarker;
    const std::vector<std::vector<TextMarker>> markerSets = {
        {TextMarker::key, TextMarker::secret, TextMarker::token, TextMarker::pass, TextMarker::pw, TextMarker::cred,
         TextMarker::auth},
        {TextMarker::key, TextMarker::pw},
        {TextMarker::pw},
        {TextMarker::dot, TextMarker::key, TextMarker::at},
        {TextMarker::schemeSeparator, TextMarker::colon, TextMarker::dashP, TextMarker::pass, TextMarker::pw,
         TextMarker::authorization, TextMarker::apiKey, TextMarker::dashToken, TextMarker::token},
    };
    std::vector<std::string> texts = {"",
                                      "k",
                                      "pw",
                                      "key",
                                      "Key=1 pw=2 PASSWORD=3",
                                      "pwpwpwpwpwpwpwpwpwpwpwpw",
                                      std::string(40, 'x') + "secret",
                                      "tokenkeypassauthcred" + std::string(13, 'y')};
    // Random texts of the markers' bytes, where they occur everywhere.
    std::mt19937 random(7);
    const std::string_view alphabet = "keyPWasrtoncdhu:/.@-Ai ";
    for (const std::size_t size : {15, 16, 17, 31, 33, 200, 4000}) {
        std::string text;
        for (std::size_t i = 0; i < size; ++i) text += alphabet[random() % alphabet.size()];
        texts.push_back(text);
    }
    for (const std::string& text : texts) {
        for (const std::vector<TextMarker>& markers : markerSets) {
            const Lower lower(text);
            std::vector<std::vector<std::size_t>> at(markers.size());
            lower.findEach(markers, at);
            for (std::size_t i = 0; i < markers.size(); ++i)
                EXPECT_EQ(at[i], foundOneByOne(lower, markers[i])) << text << " / " << mulvo::textOf(markers[i]);
        }
    }
}

// A marker the scan saw nowhere is not looked for.
TEST(Lower, FindsNoMarkerTheScanSawNowhere) {
    using mulvo::TextMarker;
    mulvo::MarkerSet seen(mulvo::MarkerSet::bit(static_cast<std::size_t>(TextMarker::key)) |
                          mulvo::MarkerSet::bit(static_cast<std::size_t>(TextMarker::pw)));
    seen.found(static_cast<std::size_t>(TextMarker::pw));
    const Lower lower("key=1 pw=2 token=3", seen);
    const std::array markers = {TextMarker::key, TextMarker::pw, TextMarker::token};
    std::vector<std::vector<std::size_t>> at(markers.size());
    lower.findEach(markers, at);
    EXPECT_TRUE(at[0].empty());
    EXPECT_EQ(at[1], std::vector<std::size_t>{6});
    EXPECT_EQ(at[2], std::vector<std::size_t>{11});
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
