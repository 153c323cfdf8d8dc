#include <gtest/gtest.h>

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
