#include <gtest/gtest.h>

#include "engine/LeadingRun.h"
#include "engine/Pattern.h"

using mulvo::leadingRun;
using mulvo::Pattern;
using mulvo::TextRange;

TEST(LeadingRun, LeavesOutBoundedOptionalRunsAndKeepsOptions) {
    struct Case {
        const char* regex;
        const char* rest; // null: no leading run
        std::size_t reach;
    };
    const Case cases[] = {
        {R"((?i)[\w.-]{0,50}?(?:key|token)=(\w+))", R"((?i)(?:key|token)=(\w+))", 50},
        {R"([\w.-]{0,50}?(?i:[\w.-]{0,50}?(?:okta))x)", R"((?i:(?:okta))x)", 100},
        {R"(\s{0,3}.{0,2}[]a]{0,4}b)", "b", 9},
        {R"(a{0,5}b)", nullptr, 0},           // not a one-character item
        {R"([\w]{0,5}+b)", nullptr, 0},       // possessive
        {R"([\w]{1,5}b)", nullptr, 0},        // not optional
        {R"([[:alpha:]]{0,5}b)", nullptr, 0}, // nested brackets
        {R"((?<=x)[\w]{0,5}b)", nullptr, 0},  // a lookbehind first
        {R"([\w]{0,5}\Kb)", nullptr, 0},      // \K could move the start
        {R"([\w]{0,5}(*SKIP)b)", nullptr, 0}, // verbs act across start positions
    };
    for (const Case& c : cases) {
        const auto run = leadingRun(c.regex);
        if (!c.rest) {
            EXPECT_FALSE(run) << c.regex;
            continue;
        }
        ASSERT_TRUE(run) << c.regex;
        EXPECT_EQ(run->rest, c.rest) << c.regex;
        EXPECT_EQ(run->reach, c.reach) << c.regex;
    }
}

TEST(LeadingRun, SearchingWithTheRestFindsTheSameMatches) {
    // "(?=)" first hides the run from leadingRun and changes nothing else, so the
    // plain pattern searches the slow way: both must agree on every group.
    const char* regexes[] = {
        R"((?i)[\w.-]{0,5}?(?:key|token)[ =]{1,3}(\w+))", R"([\w.-]{0,5}(?:key|token)=(\w+)?)",
        R"([a-z]{0,3}?(?i:[\w]{0,2}?k)(\d*))",
        R"((?i)[a]{0,3}?(?-i:[b]{0,2}?c))", // each run item under its own options
    };
    const char* subjects[] = {
        "my_api.key=abc token=x key key=",
        "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9key=1 \xE2\x82\xAC",
        "abcdefghKEY = v",
        "xxxxxxxxxxxxkey=1key=2tokentoken=3",
        "k1 Kk22 abcK333 no match here",
        "xAAbc AbBc aaBbc AABBC",
        "",
    };
    const auto all = [](const Pattern& pattern, std::string_view subject) {
        std::vector<std::vector<std::optional<TextRange>>> out;
        pattern.forEachMatch(subject, [&](const Pattern::Match& match) {
            out.push_back(match.groups);
            return true;
        });
        return out;
    };
    for (const char* regex : regexes) {
        ASSERT_TRUE(leadingRun(regex)) << regex;
        const auto fast = Pattern::compile(regex);
        const auto plain = Pattern::compile(std::string("(?=)") + regex);
        ASSERT_TRUE(fast && plain) << regex;
        for (const char* subject : subjects) {
            for (int walk = 0; walk < 2; ++walk) // interpreted, then JIT code
                EXPECT_EQ(all(*fast, subject), all(*plain, subject)) << regex << " on " << subject;
            EXPECT_EQ(all(*fast, subject).empty(), !fast->firstMatch(subject, 0, std::string_view(subject).size()));
        }
    }
}
