#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/MatchStarts.h"
#include "engine/Pattern.h"
#include "engine/RequiredLiteral.h"
#include "support/WindowedWalks.h"

using mulvo::requiredLiteral;

TEST(RequiredLiteral, TextsAndLeadFromTheRegexParts) {
    struct Case {
        const char* regex;
        std::vector<std::string> texts; // empty: no literal
        std::optional<std::size_t> lead;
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
        {R"((?:abc|\d)\w)", {}, 0},                         // one branch holds no literal
        {R"(\d+:AA\w{32})", {":aa"}, std::nullopt},         // unbounded before the literal
        {R"((?:zzzz|yyyy)\d+:AAAAA)", {"yyyy", "zzzz"}, 0}, // a bounded lead wins over a rarer unbounded one
        {R"((?:a+|b)token)", {"token"}, std::nullopt},      // unless its texts are too common to look for
        {R"(<(pwd)>([^<]+)</\1>)", {}, 0},                  // back reference
        {R"(\w{0,9}\Ktoken)", {}, 0},                       // \K moves the start
        {R"(\Qkey\E\w+)", {}, 0},                           // quoting is not modelled
        {R"(x{,5}token)", {}, 0},                           // literal braces to PCRE2
        {"(?x)\u00a0token", {}, 0},                         // Unicode white space in extended mode
        {R"((?xx)[ a]token)", {}, 0},                       // spaces in classes ignored too
        {R"([[:alpha:]_]{0,4}token)", {"token"}, 4},
        {R"([[:]x:]token)", {}, 0},    // "[:" that is no POSIX class
        {R"(x(?#note)+token)", {}, 0}, // a quantifier after a comment
        // How matches begin: a word cut short by what follows, and a repeat between.
        {R"(a(?:nahtar[ \t]+parola|dgangsfrase)\w)", {"adgangsfrase", "anahtar\t", "anahtar "}, 0},
        {R"(x(?:ab)*cd)", {"xab", "xcd"}, 0},
        {"pw[:\uff1a](\\w+)", {"pw:", "pw\uff1a"}, 0}, // class members beyond ASCII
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

// Without a bound on the lead, the one-character items before the texts, in
// whatever groups, repeats and branches they stand; lookarounds take nothing.
TEST(RequiredLiteral, ItemsBeforeAnUnboundedLead) {
    struct Case {
        const char* regex;
        std::vector<std::string> before;
    };
    const Case cases[] = {
        {R"(\b(\d+:AA\w{32}))", {"\\d"}},
        {R"((?x) [a-f]* \s? (?= q ) (?<! r ) :AA)", {"[a-f]", "\\s"}},
        {"(?:a|\\.|\u00e9)+:AA", {"a", "\\.", "\u00e9"}},
        {R"((?:(?:x\s)*y)*.{2}(?s).:AA)", {"x", "\\s", "y", "(?-s:.)", "(?s:.)"}},
    };
    for (const Case& c : cases) {
        const auto literal = requiredLiteral(c.regex);
        ASSERT_TRUE(literal) << c.regex;
        EXPECT_EQ(literal->texts, std::vector<std::string>{":aa"}) << c.regex;
        EXPECT_FALSE(literal->lead) << c.regex;
        EXPECT_EQ(literal->before, c.before) << c.regex;
    }
}

// Escapes, raw UTF-8, properties, classes and group names: the texts, and a
// subject that the regex matches, where the walk over the windows the literal
// gives must find what the whole walk finds.
TEST(RequiredLiteral, EscapesClassesAndNamesAgreeWithTheRegex) {
    struct Case {
        const char* regex;
        std::vector<std::string> texts; // empty: no literal
        std::size_t lead;
        std::string subject;
    };
    const Case cases[] = {
        {R"(\x41\x{42}c\x2d)", {"abc-"}, 0, "xx ABc- abc-"},
        {R"(key\x3d\x{000022})", {"key=\""}, 0, "key=\" KEY=\""},
        {R"(\x{e9}t\xE9=\w+)", {"\u00e9t\u00e9="}, 0, "\u00c9t\u00e9=1 \u00e9t\u00e9=2"},
        {R"((?i)\x{212a}ey=\w+)", {"\u212aey="}, 0, "key=a Key=b \u212aey=c"},
        {R"(\xgtoken)", {std::string("\0gtoken", 7)}, 0, std::string("a\0gtoken", 8)},
        {R"(\x{1F511}key)", {"\U0001F511key"}, 0, "\U0001F511key"},
        {R"(\x{110000}a)", {}, 0, ""},
        {R"(\x{}a)", {}, 0, ""},
        {R"(\x{41a)", {}, 0, ""},
        {"\u5bc6\u7801[:=](\\w+)", {"\u5bc6\u7801:", "\u5bc6\u7801="}, 0, "\u5bc6\u7801=abc \u5bc6\u7801:d"},
        {"(?i)\u00e9t\u00e9_key", {"\u00e9t\u00e9_key"}, 0, "\u00c9T\u00c9_KEY \u00e9t\u00e9_key"},
        {"\x80token", {}, 0, ""}, // a stray continuation byte
        {R"(\p{Lu}{0,3}token)", {"token"}, 3, "\u00c9\u00c9token ABCtoken"},
        {R"(\pL\PNtoken)", {"token"}, 2, "\u00e9!token"},
        {R"(\p{Lu)", {}, 0, ""},
        {R"(\Ntoken)", {"token"}, 1, "xtoken"},
        {R"(\N{U+41}token)", {}, 0, ""},
        {R"(\e\a\f\t-token)", {"\x1b\x07\f\t-token"}, 0, "\x1b\x07\f\t-token"},
        {R"([\-_]api[\t ]key)", {"-api\tkey", "-api key", "_api\tkey", "_api key"}, 0, "_api key -API\tkey"},
        {R"([\x41\x{62}]_token)", {"a_token", "b_token"}, 0, "A_token b_token B_TOKEN"},
        {R"([\x{e9}\d]token)", {"token"}, 1, "\u00e9token 1token"},
        {R"([\p{L}\]]token)", {"token"}, 1, "]token \u5bc6token"},
        {R"([\b\e]token)", {"\btoken", "\x1btoken"}, 0, "\btoken"},
        {R"([a-c]_token)", {"_token"}, 1, "b_token"},
        {R"([\q]token)", {}, 0, ""},
        {R"([\x{zz}]token)", {}, 0, ""},
        {R"([\p{L]token)", {}, 0, ""},
        {R"((?<name>tok)en=\w+)", {"token="}, 0, "token=a"},
        {R"((?'name'tok)en=\w+)", {"token="}, 0, "token=a"},
        {R"((?P<name>tok)en=\w+)", {"token="}, 0, "token=a"},
        {R"((?<name tok)", {}, 0, ""},
        {R"((?P<n>ab)(?P=n)token)", {}, 0, ""},
        {R"((?x: se cret \  = ) \w+)", {"secret = "}, 0, "secret = a"}, // spaces ignored inside only
        {R"((?i:ab)?(?-i)(?^)token)", {"abtoken", "token"}, 0, "abtoken ABtoken"},
        {"(?x) api # the service\n _key", {"api_key"}, 0, "api_key"},
        {R"((?:ab){2}_token)", {"abab_token"}, 0, "abab_token"},
        {R"((?:ab){0}x{0}token)", {"token"}, 0, "token"},
        {R"((?|(a)|(b))token)", {}, 0, ""},
        {R"(?token)", {}, 0, ""},
        {R"([\)", {}, 0, ""},
        {R"([ab)", {}, 0, ""},
        {R"(a\E+token)", {}, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.regex);
        const auto literal = requiredLiteral(c.regex);
        if (c.texts.empty()) {
            EXPECT_FALSE(literal);
            continue;
        }
        ASSERT_TRUE(literal);
        EXPECT_EQ(literal->texts, c.texts);
        EXPECT_EQ(literal->lead, c.lead);

        const auto pattern = mulvo::Pattern::compile(c.regex);
        ASSERT_TRUE(pattern);
        const std::string subject = "pad \u00e9 " + c.subject + " \u5bc6 end";
        const mulvo::test::Walk whole = mulvo::test::wholeWalk(*pattern, subject);
        EXPECT_FALSE(whole.empty());
        const mulvo::MatchStarts starts(c.regex);
        const auto windowed = mulvo::test::windowedWalk(*pattern, starts, subject);
        if (literal->rarity >= 3) {
            EXPECT_TRUE(windowed);
        }
        if (windowed) {
            EXPECT_EQ(*windowed, whole);
        }
    }
}
