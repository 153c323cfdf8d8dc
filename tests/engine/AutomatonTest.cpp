#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "engine/KeywordAutomaton.h"

using mulvo::KeywordAutomaton;

namespace {

std::vector<bool> marked(const KeywordAutomaton& automaton, std::string_view text, std::size_t rules) {
    std::vector<bool> flags(rules, false);
    automaton.mark(text, flags);
    return flags;
}

} // namespace

TEST(KeywordAutomaton, EmptyWordListHasOnlyTheRoot) {
    const KeywordAutomaton automaton(std::vector<std::pair<std::string, std::int32_t>>{});
    EXPECT_EQ(automaton.stateCount(), 1u);
    EXPECT_EQ(automaton.classes, 1);
    EXPECT_EQ(marked(automaton, "anything at all", 1), std::vector<bool>{false});
}

TEST(KeywordAutomaton, MarksRulesWhoseKeywordsOccur) {
    // rule 0: "ghp_", rule 1: "ghp_" and "token", rule 2: "hpx", rule 3: "é" (non-ASCII)
    const KeywordAutomaton automaton({{"ghp_", 0}, {"ghp_", 1}, {"token", 1}, {"hpx", 2}, {"\xC3\xA9", 3}});
    struct Case {
        std::string_view text;
        std::vector<bool> expected;
    };
    const Case cases[] = {
        {"", {false, false, false, false}},
        {"nothing here", {false, false, false, false}},
        {"GHP_abc", {true, true, false, false}}, // ASCII letters fold
        {"x GhP_ y", {true, true, false, false}},
        {"mytokens", {false, true, false, false}}, // substring of a longer word
        {"ghpx", {false, false, true, false}},     // found through a failure link
        {"gghp_", {true, true, false, false}},
        {"caf\xC3\xA9", {false, false, false, true}},  // exact bytes
        {"CAF\xC3\x89", {false, false, false, false}}, // É is not folded
        {"ghp", {false, false, false, false}},
    };
    for (const Case& c : cases) EXPECT_EQ(marked(automaton, c.text, 4), c.expected) << c.text;
}

TEST(KeywordAutomaton, FlagsAreNeverCleared) {
    const KeywordAutomaton automaton({{"abc", 0}});
    std::vector<bool> flags{true, true};
    automaton.mark("zzz", flags);
    EXPECT_EQ(flags, (std::vector<bool>{true, true}));
}

TEST(KeywordAutomaton, UpperCaseKeywordLetterNeedsItsLowerCaseInSomeKeyword) {
    // 'K' folds to the class of 'k'; "Key" works only because "k" occurs in "kx".
    const KeywordAutomaton withLower({{"Key", 0}, {"kx", 1}});
    EXPECT_TRUE(marked(withLower, "KEY", 2)[0]);
    EXPECT_TRUE(marked(withLower, "key", 2)[0]);
    const KeywordAutomaton withoutLower({{"Zed", 0}});
    EXPECT_FALSE(marked(withoutLower, "Zed", 1)[0]);
    EXPECT_FALSE(marked(withoutLower, "zed", 1)[0]);
}

TEST(KeywordAutomaton, CompanionWordsAreFoundWithoutRevivingWordsThatNeverMatch) {
    // "Zed" never matches alone (no keyword has 'z'); the companion "zed" brings
    // 'z' a class, which must not make "Zed" match. Marker-like companions with
    // blanks and punctuation are found in either case.
    const KeywordAutomaton::Words words = {{"Zed", 0}, {"ab", 1}};
    const KeywordAutomaton::Words companions = {{"zed", 2}, {"private key", 3}, {"://", 4}};
    const KeywordAutomaton shared(words, companions);
    marked(shared, "prime", 5); // later walks use the complete table
    struct Case {
        std::string_view text;
        std::vector<bool> expected;
    };
    const Case cases[] = {
        {"ZED ab", {false, true, true, false, false}},
        {"a PRIVATE KEY", {false, false, false, true, false}},
        {"https://x", {false, false, false, false, true}},
        {"privatekey :/", {false, false, false, false, false}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(marked(KeywordAutomaton(words, companions), c.text, 5), c.expected) << c.text; // first walk
        EXPECT_EQ(marked(shared, c.text, 5), c.expected) << c.text;                              // table
    }
}

TEST(KeywordAutomaton, ClassesStopAt255) {
    // 255 distinct byte values cannot all have classes; a word using the last never matches.
    std::vector<std::pair<std::string, std::int32_t>> words;
    for (int b = 1; b < 256; ++b) words.emplace_back(std::string(1, static_cast<char>(b)), b);
    const KeywordAutomaton automaton(words);
    EXPECT_EQ(automaton.classes, 255);
    std::vector<bool> flags(256, false);
    automaton.mark(std::string(1, static_cast<char>(1)), flags);
    EXPECT_TRUE(flags[1]);
    automaton.mark(std::string(1, static_cast<char>(255)), flags);
    EXPECT_FALSE(flags[255]);
}

TEST(KeywordAutomaton, AnEmptyKeywordCountsOnceTheWalkLeavesTheRoot) {
    // The empty word's rule sits on the root and is inherited by every other
    // state: a byte that starts no keyword ("b" here) leaves the walk at the root.
    const std::vector<std::pair<std::string, std::int32_t>> words = {{"", 0}, {"ab", 1}};
    struct Case {
        std::string_view text;
        std::vector<bool> expected;
    };
    const Case cases[] = {{"zzz", {false, false}}, {"b", {false, false}}, {"a", {true, false}}, {"zabz", {true, true}}};
    const KeywordAutomaton shared(words);
    marked(shared, "prime", 2); // later walks use the complete table
    for (const Case& c : cases) {
        EXPECT_EQ(marked(KeywordAutomaton(words), c.text, 2), c.expected) << c.text; // first walk
        EXPECT_EQ(marked(shared, c.text, 2), c.expected) << c.text;                  // table
    }
}

TEST(KeywordAutomaton, WalksWithAndWithoutTheCompleteTableAgreeWithSubstringSearch) {
    // The first walk over a short text goes down the trie from each position; later
    // walks and long texts use the complete table. Both must mark exactly the
    // rules whose keyword occurs, ignoring ASCII case.
    const std::vector<std::pair<std::string, std::int32_t>> words = {{"ab", 0},  {"abc", 1}, {"bca", 2}, {"c", 3},
                                                                     {"aab", 4}, {"bb", 5},  {"cab", 6}, {"abcab", 7}};
    std::uint32_t seed = 7;
    const auto random = [&] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    std::vector<std::string> texts;
    for (int n = 0; n < 300; ++n) {
        std::string text;
        const std::size_t length = random() % 12 + (n % 50 == 0 ? 5000 : 0);
        for (std::size_t i = 0; i < length; ++i) text += "abcABx"[random() % 6];
        texts.push_back(text);
    }
    const KeywordAutomaton shared(words);
    // A view of the trie's image walks alike, before and after its own table.
    const std::string image = shared.image();
    const std::optional<KeywordAutomaton> viewed = KeywordAutomaton::view(image);
    ASSERT_TRUE(viewed);
    for (const std::string& text : texts) {
        std::string lower = text;
        for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 0x20 : c);
        std::vector<bool> expected(words.size(), false);
        for (const auto& [word, rule] : words)
            expected[static_cast<std::size_t>(rule)] = lower.find(word) != std::string::npos;
        EXPECT_EQ(marked(KeywordAutomaton(words), text, words.size()), expected) << text; // first walk
        EXPECT_EQ(marked(*KeywordAutomaton::view(image), text, words.size()), expected) << text;
        EXPECT_EQ(marked(shared, text, words.size()), expected) << text; // table
        EXPECT_EQ(marked(*viewed, text, words.size()), expected) << text;
    }
}

// On a long text a walk follows each state's keywords once: a keyword seen
// again and again must not hide the longer ones that end where it does, nor
// those found later, and each rule is reported once.
TEST(KeywordAutomaton, ALongTextOfRecurringKeywordsMarksEachRuleOnce) {
    const KeywordAutomaton automaton({{"key", 0}, {"apikey", 1}, {"pikey", 2}, {"token", 3}, {"absent", 4}});
    marked(automaton, "prime", 5); // later walks use the complete table
    std::string text;
    while (text.size() < 4096) text += "key token ";
    text += "apikey";
    std::vector<bool> flags(5, false);
    std::vector<std::int32_t> newlyMarked;
    automaton.mark(text, flags, newlyMarked);
    EXPECT_EQ(flags, (std::vector<bool>{true, true, true, true, false}));
    std::sort(newlyMarked.begin(), newlyMarked.end());
    EXPECT_EQ(newlyMarked, (std::vector<std::int32_t>{0, 1, 2, 3}));
}

// Hits tell where each wanted rule's keywords end, every time, in text order:
// on a short text walked down the trie and on a long one over the table, where
// a recurring keyword's rules are marked once but its hits still count.
TEST(KeywordAutomaton, HitsAreWhereTheWantedRulesKeywordsEnd) {
    using Hit = std::pair<std::int32_t, std::uint32_t>;
    const auto hitsOf = [](const KeywordAutomaton& automaton, std::string_view text) {
        std::vector<bool> flags(5, false);
        std::vector<std::int32_t> newlyMarked;
        std::vector<KeywordAutomaton::Hit> hits;
        automaton.mark(text, flags, newlyMarked, {true, true, false, true, false}, hits);
        EXPECT_EQ(flags, (std::vector<bool>{true, true, true, true, false})) << text.size();
        std::vector<Hit> out;
        for (const KeywordAutomaton::Hit& hit : hits) out.emplace_back(hit.rule, hit.end);
        EXPECT_TRUE(std::is_sorted(out.begin(), out.end(), [](const Hit& a, const Hit& b) {
            return a.second < b.second;
        })) << text.size();
        std::sort(out.begin(), out.end(),
                  [](const Hit& a, const Hit& b) { return std::tie(a.second, a.first) < std::tie(b.second, b.first); });
        return out;
    };
    const std::vector<std::pair<std::string, std::int32_t>> words = {
        {"key", 0}, {"apikey", 1}, {"pikey", 2}, {"token", 3}, {"absent", 4}};
    const std::string line = "ApiKEY tokentoken key";
    const std::vector<Hit> expected = {{0, 6}, {1, 6}, {3, 12}, {3, 17}, {0, 21}};
    EXPECT_EQ(hitsOf(KeywordAutomaton(words), line), expected); // trie
    const KeywordAutomaton shared(words);
    marked(shared, "prime", 5); // later walks use the complete table
    EXPECT_EQ(hitsOf(shared, line), expected);
    std::string text;
    std::vector<Hit> all;
    while (text.size() < 4096) {
        for (const auto& [rule, end] : expected) all.emplace_back(rule, end + text.size());
        text += line;
    }
    EXPECT_EQ(hitsOf(shared, text), all);
}

TEST(KeywordAutomaton, AViewRefusesAnImageThatDoesNotHoldTogether) {
    // Root 0; "a" 1; "c" 3 then "b" 2 as 1's children (the newest first); outputs 0 and 1.
    const std::string good = KeywordAutomaton({{"ab", 0}, {"ac", 1}}).image();
    ASSERT_TRUE(KeywordAutomaton::view(good));
    constexpr std::size_t states = 4, head = 16 + 256, word = 4;
    constexpr std::size_t firstChild = head, nextSibling = head + word * states,
                          firstOutput = nextSibling + word * states, outputs = firstOutput + word * states,
                          via = outputs + word * 4; // two outputs of two words
    struct Case {
        const char* what;
        std::size_t at;
        std::int32_t value; // written as four bytes, or one byte at `via`
    };
    const Case cases[] = {
        {"no classes", 0, 0},
        {"more classes than bytes", 0, 257},
        {"no states", 4, 0},
        {"more states than bytes", 4, 5},
        {"more outputs than bytes", 8, 3},
        {"a byte's class beyond the count", 16 + 'z', 0x7f},
        {"a child beyond the states", firstChild, 4},
        {"the root as a child", firstChild + 4, 0},
        {"a list of siblings that loops", nextSibling + word * 2, 3},
        {"an output beyond the outputs", firstOutput + word * 2, 2},
        {"an output list that loops", outputs + 4, 0},
        {"a state's class beyond the count", via + 3, 0x7f},
    };
    for (const Case& c : cases) {
        std::string bad = good;
        if (c.at >= via || (c.at >= 16 && c.at < head))
            bad[c.at] = static_cast<char>(c.value);
        else
            std::memcpy(bad.data() + c.at, &c.value, sizeof c.value);
        EXPECT_FALSE(KeywordAutomaton::view(bad)) << c.what;
    }
    EXPECT_FALSE(KeywordAutomaton::view(good.substr(0, good.size() - 1))) << "cut short";
    EXPECT_FALSE(KeywordAutomaton::view(good + '\0')) << "a byte more";
    const std::string shifted = "x" + good;
    EXPECT_FALSE(KeywordAutomaton::view(std::string_view(shifted).substr(1))) << "misaligned";
}
