#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/RequiredLiteral.h"

using mulvo::requiredLiteral;

TEST(RequiredLiteral, TextsAndLeadFromTheRegexParts) {
    struct Case {
        const char* regex;
        std::vector<std::string> texts; // empty: no literal
        std::size_t lead;
    };
    const Case cases[] = {
        {R"(\bAKIA[A-Z0-9]{16}\b)", {"akia"}, 0},
        {R"((?i)[\w.-]{0,50}?(?:key|tok(?:en)?)=(\w+))", {"key=", "tok=", "token="}, 50},
        {R"(\b(?:sk|rk)_(?:test|live)_\w{10,})", {"rk_live_", "rk_test_", "sk_live_", "sk_test_"}, 0},
        {R"([xtz]prv[1-9A-Z]{107})", {"tprv", "xprv", "zprv"}, 0},
        {R"((?-i:[Aa]pi)_(\w+))", {"api_"}, 0},
        // The rarer of two literals, though further in: "s." rather than five words.
        {"(?x)\n(?i: vault | token | key )  [\"':=\\ ]{0,5}  \\b (s\\.\\w{24})  (?# token )", {"s."}, 10},
        {R"([a-z0-9]{76}AZDO[a-z0-9]{4})", {"azdo"}, 76},
        {R"(pass(?=word)\w+)", {"pass"}, 0}, // a lookahead takes nothing
        {R"((?<=[\s=])secret[:=]\s*(\S+))", {"secret:", "secret="}, 0},
        {R"((?:abc|\d)\w)", {}, 0},        // one branch holds no literal
        {R"(\d+:AA\w{32})", {}, 0},        // unbounded before the literal
        {R"(<(pwd)>([^<]+)</\1>)", {}, 0}, // back reference
        {R"(\w{0,9}\Ktoken)", {}, 0},      // \K moves the start
        {R"(\Qkey\E\w+)", {}, 0},          // quoting is not modelled
        {R"(x{,5}token)", {}, 0},          // literal braces to PCRE2
        {"(?x)\u00a0token", {}, 0},        // Unicode white space in extended mode
        {R"((?xx)[ a]token)", {}, 0},      // spaces in classes ignored too
        {R"([[:alpha:]_]{0,4}token)", {"token"}, 4},
        {R"([[:]x:]token)", {}, 0},    // "[:" that is no POSIX class
        {R"(x(?#note)+token)", {}, 0}, // a quantifier after a comment
    };
    for (const Case& c : cases) {
        const auto literal = requiredLiteral(c.regex);
        if (c.texts.empty()) {
            EXPECT_FALSE(literal) << c.regex;
            continue;
        }
        ASSERT_TRUE(literal) << c.regex;
        EXPECT_EQ(literal->texts, c.texts) << c.regex;
        EXPECT_EQ(literal->lead, c.lead) << c.regex;
    }
}
