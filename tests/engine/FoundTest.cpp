#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "engine/Found.h"

using mulvo::Found;
using mulvo::TextRange;

namespace {

std::vector<std::string> ids(const Found& found) {
    std::vector<std::string> out;
    for (const auto& item : found.items()) out.push_back(item.id);
    return out;
}

const std::string digitsAndLetters = "0123456789abcdefghijklmnopqrstuvwxyz";

} // namespace

TEST(Found, LowerPriorityNumberWinsWhateverTheLength) {
    Found found(digitsAndLetters);
    found.add("k", "structural", {0, 20}, 1);
    found.add("k", "rule", {5, 8}, 0);
    found.add("k", "entropy", {0, 30}, 3);
    EXPECT_EQ(ids(found), (std::vector<std::string>{"rule"}));
}

TEST(Found, SamePriorityLongerWinsAndTiesKeepTheFirst) {
    Found found(digitsAndLetters);
    found.add("k", "first", {0, 5}, 2);
    found.add("k", "tie", {3, 8}, 2);
    EXPECT_EQ(ids(found), (std::vector<std::string>{"first"}));
    found.add("k", "longer", {2, 9}, 2);
    EXPECT_EQ(ids(found), (std::vector<std::string>{"longer"}));
    // Touching ranges and empty ranges overlap nothing.
    found.add("k", "touching", {9, 12}, 0);
    found.add("k", "empty", {4, 4}, 0);
    EXPECT_EQ(ids(found), (std::vector<std::string>{"longer", "touching", "empty"}));
}

TEST(Found, LengthCountsCharactersNotBytes) {
    // "e" + combining acute, three times: 9 bytes, 3 characters; then 4 ASCII letters.
    const std::string accented = "e\xCC\x81"
                                 "e\xCC\x81"
                                 "e\xCC\x81"
                                 "abcd";
    Found found(accented);
    found.add("k", "bytes", {0, 9}, 1);
    found.add("k", "chars", {6, 13}, 1); // 1 + 4 = 5 characters beat 3
    EXPECT_EQ(ids(found), (std::vector<std::string>{"chars"}));
}

TEST(Found, CandidateThatLosesRemovesNothing) {
    // The candidate beats "weak" (priority 3) but loses to "strong" (priority 0):
    // both held items must survive.
    Found found(digitsAndLetters);
    found.add("k", "weak", {0, 4}, 3);
    found.add("k", "strong", {6, 10}, 0);
    found.add("k", "candidate", {2, 8}, 1);
    EXPECT_EQ(ids(found), (std::vector<std::string>{"weak", "strong"}));
    // A candidate that beats every overlapping item replaces them all.
    found.add("k", "winner", {1, 12}, 0);
    EXPECT_EQ(ids(found), (std::vector<std::string>{"winner"}));
}

TEST(Found, ResultSortsByStartAndCutsToTheLimit) {
    Found found(digitsAndLetters);
    found.add("Late", "b", {20, 24}, 0);
    found.add("Early", "a", {2, 6}, 3);
    found.add("Middle", "c", {10, 12}, 1);
    const auto all = found.result(10);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].kind, "Early");
    EXPECT_EQ(all[0].ruleID, "a");
    EXPECT_EQ(all[0].value, "2345");
    EXPECT_EQ(all[2].range, (TextRange{20, 24}));
    const auto one = found.result(1);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].ruleID, "a");
    EXPECT_TRUE(found.result(0).empty());
}

TEST(Found, CandidateOverSeveralItemsLosesToAnyOfThemWhereverItSits) {
    // Held: [2,5) [8,12) [15,20) of priority 1, an empty range at 10 and a
    // neighbour [20,24) that only touches the candidates below. The candidate
    // spans all three; it loses when the strong item sits first, in the middle or last.
    for (std::size_t strong = 0; strong < 3; ++strong) {
        Found found(digitsAndLetters);
        const TextRange held[] = {{2, 5}, {8, 12}, {15, 20}};
        for (std::size_t i = 0; i < 3; ++i) found.add("k", "held" + std::to_string(i), held[i], i == strong ? 0 : 1);
        found.add("k", "empty", {10, 10}, 3);
        found.add("k", "neighbour", {20, 24}, 3);
        found.add("k", "candidate", {1, 20}, 1);
        EXPECT_EQ(found.count(), 5u) << "strong item " << strong;
    }
    Found found(digitsAndLetters);
    found.add("k", "neighbour", {20, 24}, 3);
    found.add("k", "a", {2, 5}, 1);
    found.add("k", "empty", {10, 10}, 3);
    found.add("k", "b", {8, 12}, 1);
    found.add("k", "winner", {1, 20}, 0);
    EXPECT_EQ(ids(found), (std::vector<std::string>{"neighbour", "empty", "winner"}));
    const auto all = found.result(10);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].ruleID, "winner");
    EXPECT_EQ(all[1].ruleID, "empty");
    EXPECT_EQ(all[2].ruleID, "neighbour");
}

TEST(Found, NamesGivenOnceAreTheTextsTheyNamed) {
    // Added by text and by name, in turns: the same rules of overlap, the same results.
    Found found(digitsAndLetters);
    const Found::Name kind = found.name("API key"), rule = found.name("rule");
    found.add("Password", "first", {0, 4}, 2);
    found.add(kind, rule, {6, 10}, 2);
    found.add("API key", "rule", {12, 14}, 2);
    found.add(kind, rule, {2, 8}, 1); // beats both it overlaps
    found.add(found.name("Password"), rule, {20, 22}, 3);
    found.add(kind, found.name("late"), {21, 30}, 3); // longer, so it wins
    EXPECT_EQ(found.name("rule"), rule);
    const auto all = found.result(10);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].kind, "API key");
    EXPECT_EQ(all[0].ruleID, "rule");
    EXPECT_EQ(all[0].range, (TextRange{2, 8}));
    EXPECT_EQ(all[1].ruleID, "rule");
    EXPECT_EQ(all[1].range, (TextRange{12, 14}));
    EXPECT_EQ(all[2].kind, "API key");
    EXPECT_EQ(all[2].ruleID, "late");
    EXPECT_EQ(all[2].value, "lmnopqrst");
}

// Kinds and ids given as texts, repeated, alternated and swapped: each finding keeps its own.
TEST(Found, TextsGivenInTurnsNameEachFindingAsGiven) {
    struct Case {
        const char* kind;
        const char* id;
    };
    const Case cases[] = {{"Token", "a"}, {"Token", "a"},     {"Secret", "a"}, {"Token", "b"},
                          {"a", "Token"}, {"Token", "Token"}, {"b", "b"},      {"Secret", "a"}};
    Found found(digitsAndLetters);
    // One before the texts' own: the first text is no name's first index.
    found.add(found.name("first"), found.name("first"), {0, 2}, 2);
    for (std::size_t i = 0; i < std::size(cases); ++i) found.add(cases[i].kind, cases[i].id, {3 * i + 3, 3 * i + 5}, 2);
    const auto items = found.items();
    ASSERT_EQ(items.size(), std::size(cases) + 1);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(items[i + 1].kind, cases[i].kind) << i;
        EXPECT_EQ(items[i + 1].id, cases[i].id) << i;
    }
}

TEST(Found, FindingsInTextOrderAndOutOfIt) {
    // Each case adds its findings in turn; the result, by start, is the ids given.
    struct Added {
        const char* id;
        TextRange range;
        int priority;
    };
    struct Case {
        const char* name;
        std::vector<Added> added;
        std::vector<std::string> result;
    };
    const std::vector<Case> cases = {
        {"after the last", {{"a", {2, 5}, 2}, {"b", {5, 9}, 2}, {"c", {12, 14}, 2}}, {"a", "b", "c"}},
        {"over the last, shorter", {{"a", {2, 5}, 2}, {"b", {6, 12}, 2}, {"c", {10, 14}, 2}}, {"a", "b"}},
        {"over the last, longer", {{"a", {2, 5}, 2}, {"b", {6, 9}, 2}, {"c", {8, 14}, 2}}, {"a", "c"}},
        {"over the last two", {{"a", {2, 5}, 2}, {"b", {6, 9}, 2}, {"c", {4, 14}, 1}}, {"c"}},
        {"same start, lower priority wins",
         {{"a", {2, 5}, 2}, {"b", {6, 9}, 2}, {"c", {6, 7}, 1}, {"d", {6, 8}, 3}},
         {"a", "c"}},
        {"same start, empty", {{"a", {6, 9}, 2}, {"b", {6, 6}, 2}, {"c", {6, 6}, 2}}, {"a", "b", "c"}},
        {"a new reader from the start",
         {{"a", {10, 12}, 2}, {"b", {20, 22}, 2}, {"c", {1, 3}, 2}, {"d", {11, 15}, 1}, {"e", {24, 25}, 2}},
         {"c", "d", "b", "e"}},
        // After a reader starts over, one just before the last held item's start goes before it.
        {"just before the last held", {{"a", {10, 12}, 2}, {"b", {5, 7}, 2}, {"c", {9, 10}, 2}}, {"b", "c", "a"}},
        {"at the last held one's start, after it",
         {{"a", {10, 12}, 2}, {"b", {5, 7}, 2}, {"c", {10, 10}, 2}},
         {"b", "a", "c"}},
    };
    for (const Case& test : cases) {
        Found found(digitsAndLetters);
        for (const Added& added : test.added) found.add("k", added.id, added.range, added.priority);
        std::vector<std::string> result;
        for (const auto& match : found.result(10)) result.push_back(match.ruleID);
        EXPECT_EQ(result, test.result) << test.name;
    }
}

namespace {

// The rules of overlap written plainly, over a text of one byte a character:
// a candidate loses to an overlapping item of a lower priority number, or of
// the same and no fewer characters; otherwise it replaces every item it overlaps.
struct PlainFound {
    struct Item {
        std::string id;
        TextRange range;
        int priority;
    };
    std::vector<Item> held; // in the order added

    void add(const std::string& id, TextRange range, int priority) {
        for (const Item& item : held)
            if (item.range.overlaps(range) &&
                (item.priority < priority || (item.priority == priority && item.range.size() >= range.size())))
                return;
        std::erase_if(held, [&](const Item& item) { return item.range.overlaps(range); });
        held.push_back({id, range, priority});
    }
    // By start, ties in the order added.
    std::vector<Item> sorted() const {
        std::vector<Item> out = held;
        std::stable_sort(out.begin(), out.end(),
                         [](const Item& a, const Item& b) { return a.range.start < b.range.start; });
        return out;
    }
};

} // namespace

TEST(Found, KeepsTheRulesWhetherFindingsComeInTextOrderOrNot) {
    // Readers each add their findings in text order, one after another, and a
    // few go back; runs of candidates after, over, at the same start as and
    // before the last held one, of every priority, some empty.
    const std::string letters(200, 'x');
    for (unsigned seed = 1; seed <= 200; ++seed) {
        std::mt19937 random(seed);
        const auto below = [&](std::size_t bound) {
            return std::uniform_int_distribution<std::size_t>(0, bound - 1)(random);
        };
        Found found(letters);
        PlainFound plain;
        int added = 0;
        for (std::size_t reader = 0; reader < 6; ++reader) {
            std::size_t start = below(20);
            for (std::size_t step = 0; step < 30 && start < letters.size(); ++step) {
                const std::size_t length = std::min(below(4) == 0 ? below(2) : 1 + below(12), letters.size() - start);
                const int priority = static_cast<int>(below(4));
                const std::string id = std::to_string(added++);
                found.add("k", id, {start, start + length}, priority);
                plain.add(id, {start, start + length}, priority);
                // Mostly on, at times the same start or a step back.
                const std::size_t move = below(10);
                start = move == 0 ? start : move == 1 ? start - std::min(start, below(15)) : start + below(length + 8);
            }
        }
        std::vector<std::string> plainIds;
        for (const auto& item : plain.held) plainIds.push_back(item.id);
        ASSERT_EQ(ids(found), plainIds) << "seed " << seed;
        const auto all = found.result(1000);
        const auto expected = plain.sorted();
        ASSERT_EQ(all.size(), expected.size()) << "seed " << seed;
        for (std::size_t i = 0; i < all.size(); ++i) {
            EXPECT_EQ(all[i].ruleID, expected[i].id) << "seed " << seed << " at " << i;
            EXPECT_EQ(all[i].range, expected[i].range) << "seed " << seed << " at " << i;
        }
        EXPECT_EQ(found.result(3).size(), std::min<std::size_t>(3, expected.size()));
    }
}
