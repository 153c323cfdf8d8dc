/*
 * Checks how SecretScanner::parseRules turns a JSON array of rule objects into SecretRule values,
 * and how SecretScanner::load reads a file and reports its errors. Accepted input is compared
 * field by field. Rejected input must throw RuleFileError, with a message naming the rule's index
 * and the offending key; load puts the file path in front of that message. The helpers place one
 * known-good rule first, so the rule under test is always reported as rule 1.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <fstream>

#include "engine/SecretScanner.h"

using mulvo::RuleFileError;
using mulvo::SecretRule;
using mulvo::SecretScanner;

namespace {

// A rule with every required key, used as rule 0 so that every error in these tests points at
// index 1.
const std::string goodRule = R"({"id":"r","kind":"Kind","regex":"a+","keywords":["a"],"group":0,"source":"s"})";

// Builds a two-element array with goodRule first, so `second` is rule 1 in messages (indices count
// from zero).
std::string withRule(const std::string& second) { return "[" + goodRule + "," + second + "]"; }

// Returns the RuleFileError message, or "(accepted)" when parsing succeeds, so an unexpected
// success shows up as a readable string mismatch. Other exception types are not caught and fail
// the test.
std::string errorOf(const std::string& json) {
    try {
        SecretScanner::parseRules(json);
    } catch (const RuleFileError& error) {
        return error.what();
    }
    return "(accepted)";
}

} // namespace

// Keys may come in any order and unknown keys such as "extra" are ignored. A null minEntropy reads
// as absent and the integer 4 reads as 4.0. An empty keyword string and empty lists are kept as
// given.
TEST(RuleFile, DecodesEveryField) {
    const auto rules = SecretScanner::parseRules(R"json([
        {"id":"one","kind":"One key","regex":"x(\\d+)","keywords":["x","y"],"group":1,
         "minEntropy":3.5,"source":"here","extra":{"nested":[1,2]},"alsoKeywords":[["p","q"],[]]},
        {"source":"there","group":-2,"keywords":[],"regex":"b","kind":"Two","id":"two","minEntropy":null},
        {"id":"3","kind":"k","regex":"c","keywords":[""],"group":0,"source":"s","minEntropy":4}
    ])json");
    ASSERT_EQ(rules.size(), 3u);
    // The aggregate order is id, kind, regex, keywords, group, minEntropy, source, alsoKeywords.
    EXPECT_EQ(rules[0], (SecretRule{"one", "One key", "x(\\d+)", {"x", "y"}, 1, 3.5, "here", {{"p", "q"}, {}}}));
    EXPECT_EQ(rules[1], (SecretRule{"two", "Two", "b", {}, -2, std::nullopt, "there", {}}));
    EXPECT_EQ(rules[2].minEntropy, 4.0);
    // A group number beyond every pattern's groups, or far below zero, is still a rule.
    for (const auto& [json, group] : {std::pair{"9999999999", INT_MAX}, std::pair{"-9999999999", INT_MIN}}) {
        // A group outside int's range is clamped, not rejected: 9999999999 gives INT_MAX and
        // -9999999999 gives INT_MIN.
        const auto far = SecretScanner::parseRules(withRule(
            std::string(R"({"id":"r","kind":"K","regex":"a","keywords":["a"],"group":)") + json + R"(,"source":"s"})"));
        ASSERT_EQ(far.size(), 2u);
        EXPECT_EQ(far[1].group, group);
    }
    // An empty array is a valid file with no rules.
    EXPECT_TRUE(SecretScanner::parseRules("[]").empty());
}

// Each case has exactly one fault, in rule 1. The whole parse must throw, so the valid rule 0 is
// never returned on its own.
TEST(RuleFile, RejectsTheWholeFileWithAMessageNamingRuleAndKey) {
    struct Case {
        std::string json;
        std::string message;
    };
    // The messages tell apart a missing key, a null value and a wrong type. Both 1.5 and the
    // string "1" fail the integer check for "group".
    const Case cases[] = {
        {withRule(R"({"id":"r","kind":"K","regex":"a","keywords":["a"],"group":0})"), R"(rule 1: "source" is missing)"},
        {withRule(R"({"kind":"K","regex":"a","keywords":["a"],"group":0,"source":"s"})"), R"(rule 1: "id" is missing)"},
        {withRule(R"({"id":"r","kind":"K","regex":"a","group":0,"source":"s"})"), R"(rule 1: "keywords" is missing)"},
        {withRule(R"({"id":"r","kind":null,"regex":"a","keywords":["a"],"group":0,"source":"s"})"),
         R"(rule 1: "kind" is null)"},
        {withRule(R"({"id":"r","kind":"K","regex":"a","keywords":null,"group":0,"source":"s"})"),
         R"(rule 1: "keywords" is null)"},
        {withRule(R"({"id":"r","kind":"K","regex":"a","keywords":["a"],"group":null,"source":"s"})"),
         R"(rule 1: "group" is null)"},
        {withRule(R"({"id":7,"kind":"K","regex":"a","keywords":["a"],"group":0,"source":"s"})"),
         R"(rule 1: "id" is not a string)"},
        {withRule(R"({"id":"r","kind":"K","regex":"a","keywords":"a","group":0,"source":"s"})"),
         R"(rule 1: "keywords" is not an array of strings)"},
        {withRule(R"({"id":"r","kind":"K","regex":"a","keywords":["a",1],"group":0,"source":"s"})"),
         R"(rule 1: "keywords" is not an array of strings)"},
        {withRule(
             R"({"id":"r","kind":"K","regex":"a","keywords":["a"],"alsoKeywords":[["b"],"c"],"group":0,"source":"s"})"),
         R"(rule 1: "alsoKeywords" is not an array of arrays of strings)"},
        {withRule(R"({"id":"r","kind":"K","regex":"a","keywords":["a"],"alsoKeywords":[[2]],"group":0,"source":"s"})"),
         R"(rule 1: "alsoKeywords" is not an array of arrays of strings)"},
        {withRule(R"({"id":"r","kind":"K","regex":"a","keywords":["a"],"group":1.5,"source":"s"})"),
         R"(rule 1: "group" is not an integer)"},
        {withRule(R"({"id":"r","kind":"K","regex":"a","keywords":["a"],"group":"1","source":"s"})"),
         R"(rule 1: "group" is not an integer)"},
        {withRule(R"({"id":"r","kind":"K","regex":"a","keywords":["a"],"group":0,"minEntropy":"3","source":"s"})"),
         R"(rule 1: "minEntropy" is not a number)"},
        {withRule(R"("not an object")"), "rule 1: is not an object"},
        {"{}", "the top level is not an array"},
        {"[] []", "unexpected content after the array"},
    };
    for (const Case& c : cases) EXPECT_EQ(errorOf(c.json), c.message) << c.json;
    // Unclosed arrays, empty text and a trailing comma are all reported as invalid JSON. Only that
    // phrase is checked, because the rest of the message is not fixed by these cases.
    for (const std::string& broken : {"[" + goodRule, std::string(), std::string("[1,"), "[" + goodRule.substr(0, 30)})
        EXPECT_NE(errorOf(broken).find("not valid JSON"), std::string::npos) << errorOf(broken);
}

TEST(RuleFile, LoadNamesTheFileInItsErrors) {
    const std::string dir = testing::TempDir();
    const std::string path = dir + "/rules-load-test.json";
    {
        std::ofstream out(path);
        out << withRule(R"({"id":"r"})");
    }
    try {
        SecretScanner::load(path);
        FAIL() << "accepted";
    } catch (const RuleFileError& error) {
        // The rule has only "id", so "kind" is the first key reported missing. The message is the
        // path, ": ", then the parse message.
        EXPECT_EQ(std::string(error.what()), path + R"(: rule 1: "kind" is missing)");
    }
    {
        std::ofstream out(path);
        out << "[" << goodRule << "]";
    }
    // The same file rewritten with a valid rule now loads with one rule.
    EXPECT_EQ(SecretScanner::load(path)->rules().size(), 1u);
    // A file that does not exist also throws RuleFileError, not some other exception type.
    EXPECT_THROW(SecretScanner::load(dir + "/no-such-rules.json"), RuleFileError);
    std::remove(path.c_str());
}
