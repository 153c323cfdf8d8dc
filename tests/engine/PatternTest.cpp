#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

#include "engine/Pattern.h"

using mulvo::Pattern;
using mulvo::TextRange;

namespace {

std::vector<TextRange> wholeMatches(const Pattern& pattern, std::string_view subject) {
    std::vector<TextRange> out;
    pattern.forEachMatch(subject, [&](const Pattern::Match& match) {
        out.push_back(*match.groups[0]);
        return true;
    });
    return out;
}

std::unique_ptr<Pattern> compiled(std::string_view regex) {
    auto pattern = Pattern::compile(regex);
    EXPECT_TRUE(pattern) << regex;
    return pattern;
}

} // namespace

TEST(Pattern, RefusesWhatDoesNotCompile) {
    EXPECT_EQ(Pattern::compile("(unclosed"), nullptr);
    EXPECT_EQ(Pattern::compile("a{2,1}"), nullptr);
}

TEST(Pattern, EmptyMatchesAdvanceByOneCharacter) {
    using R = std::vector<TextRange>;
    EXPECT_EQ(wholeMatches(*compiled("x*"), "axxb"), (R{{0, 0}, {1, 3}, {3, 3}, {4, 4}}));
    // A multi-byte scalar and a CR LF pair are stepped over whole.
    EXPECT_EQ(wholeMatches(*compiled(""), "\xC3\xA9"), (R{{0, 0}, {2, 2}}));
    EXPECT_EQ(wholeMatches(*compiled(""), "\r\n"), (R{{0, 0}, {2, 2}}));
}

TEST(Pattern, AnchorsTheWholeTextAndKeepsDotOnOneLine) {
    using R = std::vector<TextRange>;
    EXPECT_TRUE(wholeMatches(*compiled("^b"), "a\nb").empty());
    EXPECT_EQ(wholeMatches(*compiled("a$"), "b\na"), (R{{2, 3}}));
    EXPECT_TRUE(wholeMatches(*compiled("a.b"), "a\rb").empty());                            // any newline, CR included
    EXPECT_EQ(wholeMatches(*compiled("\\w+"), "\xC3\xA9t\xC3\xA9 x"), (R{{0, 5}, {6, 7}})); // UCP
}

TEST(Pattern, OffsetsAreUTF8BytesAndGroupsThatDidNotTakePartAreAbsent) {
    const auto pattern = compiled("(a)|(\xE2\x82\xAC+)");
    std::vector<Pattern::Match> matches;
    pattern->forEachMatch("x\xE2\x82\xAC\xE2\x82\xAC a", [&](const Pattern::Match& m) {
        matches.push_back(m);
        return true;
    });
    ASSERT_EQ(matches.size(), 2u);
    EXPECT_FALSE(matches[0].groups[1]);
    EXPECT_EQ(matches[0].groups[2], (TextRange{1, 7}));
    EXPECT_EQ(matches[1].groups[1], (TextRange{8, 9}));
    EXPECT_FALSE(matches[1].groups[2]);
    EXPECT_EQ(pattern->groupCount(), 2u);
}

TEST(Pattern, BoundedWalkAndEarlyStop) {
    const auto pattern = compiled("\\d");
    const std::string subject = "1a2b3c4";
    std::vector<TextRange> seen;
    pattern->forEachMatch(subject, 1, 5, [&](const Pattern::Match& m) {
        seen.push_back(*m.groups[0]);
        return seen.size() < 5;
    });
    EXPECT_EQ(seen, (std::vector<TextRange>{{2, 3}, {4, 5}}));
    EXPECT_EQ(pattern->firstMatch(subject, 3, subject.size())->groups[0], (TextRange{4, 5}));
    EXPECT_FALSE(pattern->firstMatch(subject, 7, 7));
}

TEST(Pattern, InvalidUTF8MatchesNothing) {
    EXPECT_TRUE(wholeMatches(*compiled("a"), "a\xFF"
                                             "a")
                    .empty());
}

TEST(Pattern, CatastrophicBacktrackingHitsTheLimitAndCountsAsNoMatch) {
    const std::string subject = std::string(5000, 'a') + "b";
    for (const char* regex : {"(a+)+$", "(a|aa)+$", "(?:a*)*b$x"}) {
        EXPECT_TRUE(wholeMatches(*compiled(regex), subject).empty()) << regex;
    }
    // The same pattern still works where it can.
    EXPECT_EQ(wholeMatches(*compiled("(a+)+$"), "aaa").size(), 1u);
}

// A first walk over a short text runs the interpreter while a long walk on
// another thread builds the JIT code. The flag between them orders the walks
// in time but not in memory, so a thread sanitizer sees any state they share
// without a lock.
TEST(Pattern, AFirstShortWalkAndALongWalkOnAnotherThreadAgree) {
    const auto pattern = compiled("[\\w.-]{0,20}token_[0-9]{4}");
    const std::string shortText = "say my.key-token_1234 now";
    const std::string longText = std::string(5000, ' ') + shortText;
    std::atomic<bool> firstDone{false};
    std::vector<TextRange> first;
    std::vector<TextRange> second;
    std::thread shortWalk([&] {
        first = wholeMatches(*pattern, shortText);
        firstDone.store(true, std::memory_order_relaxed);
    });
    std::thread longWalk([&] {
        while (!firstDone.load(std::memory_order_relaxed)) std::this_thread::yield();
        second = wholeMatches(*pattern, longText);
    });
    shortWalk.join();
    longWalk.join();
    EXPECT_EQ(first, (std::vector<TextRange>{{4, 21}}));
    EXPECT_EQ(second, (std::vector<TextRange>{{5004, 5021}}));
}

TEST(Pattern, FirstWalkInterpretedAndLaterWalksAgree) {
    // A short subject's first walk runs the interpreter, the next ones JIT code:
    // both stop a runaway pattern at the limits and find the same matches.
    const std::string runaway = std::string(3000, 'a') + "b";
    struct Case {
        const char* regex;
        std::string subject;
        std::vector<TextRange> expected;
    };
    const Case cases[] = {
        {"(a+)+$", runaway, {}},
        {"(a|aa)+$", runaway, {}},
        {"(?:a*)*b$x", runaway, {}},
        {"(a+)+$", "aaa", {{0, 3}}},
        {"\\d+", "a1 22 333", {{1, 2}, {3, 5}, {6, 9}}},
        {"", "ab", {{0, 0}, {1, 1}, {2, 2}}},
    };
    for (const Case& c : cases) {
        const auto pattern = compiled(c.regex);
        for (int walk = 0; walk < 3; ++walk)
            EXPECT_EQ(wholeMatches(*pattern, c.subject), c.expected) << c.regex << " walk " << walk;
    }
}

// A look-ahead over a bounded run is failed early, by a callout, where the run
// plainly goes on; `(?:)` after its opening keeps a copy of the regex as
// written. Both find the same matches on runs around the bounds, runs that end
// in a non-ASCII character or at the text's end, and hits that reach the same
// run from several starts.
TEST(Pattern, RunLookAheadsMatchAsWritten) {
    const char* const regexes[] = {
        R"((?i)(?:key|api)=((?=(?-i)[A-Za-z0-9_.=\-]{0,12}+(?![A-Za-z0-9_.=\-]))[\w.=-]{4,12}+)(?:\s|$))",
        R"((?i)pw:[ \t]*(?=(?-i)[^\n0-9!\x{80}-\x{10ffff}]{0,6}+[0-9!\x{80}-\x{10ffff}])(\S{3,7}))",
        // The same look-ahead twice, in a leading run's rest.
        R"([\w-]{0,5}?(?:a|b)(?=(?-i)[ab]{0,3}+(?![ab]))[ab]+=(?=(?-i)[ab]{0,3}+(?![ab])))",
        // A run whose end the run's own characters may be.
        R"(=(?=(?-i)[a-c]{0,4}+[cd])\w+)",
        // Not look-aheads for the callout: escaped, in a comment, quoted.
        R"((\(?=(?-i)[a]{0,2}+(?![a])))",
        "(?x)a # (?=(?-i)[a]{0,2}+(?![a]))\n b",
        R"(\Q(?=(?-i)[a]{0,2}+(?![a]))\E)",
    };
    const std::vector<std::string> pieces = {"key=", "api=", "KEY=", "pw:", " ", "\t", "\n",       "a",       "b",  "c",
                                             "d",    "Z9",   "=",    "-",   "!", "1",  "\xc3\xa9", "(?![a])", "x y"};
    std::mt19937 random(7);
    for (const char* regex : regexes) {
        std::string written(regex);
        for (std::size_t at = 0; (at = written.find("(?=(?-i)", at)) != std::string::npos; at += 3)
            written.insert(at + 3, "(?:)");
        const auto fast = compiled(regex);
        const auto plain = compiled(written);
        ASSERT_TRUE(fast && plain);
        for (int n = 0; n < 20000; ++n) {
            std::string text;
            for (std::size_t k = 1 + random() % 30; k > 0; --k) text += pieces[random() % pieces.size()];
            if (n % 3 == 0) text = std::string(random() % 20, 'a') + text + std::string(random() % 20, 'b');
            ASSERT_EQ(wholeMatches(*fast, text), wholeMatches(*plain, text)) << regex << " on " << text;
        }
    }
}

// The search that finds where to look, the rest's after a leading run, tells
// whether it first looks ahead for a byte every match holds.
TEST(Pattern, TellsWhetherItsSearchLooksAheadForAByte) {
    const struct {
        const char* regex;
        bool looksAhead;
    } cases[] = {
        {R"((?:token|bootstrap).{0,8}\b([a-z0-9]{6}\.[a-z0-9]{16})\b)", true},
        {R"((?i)(?<![a-z])key=(\w+))", true},
        {R"((?i)(?<![\w$-])(?:geheimzahl|pin)[ \t]*[:=][ \t]*(\d{4,12}))", false},
        {R"((?i)[\w.-]{0,50}?token[=:](\w+))", true},
        {R"((?i)[\w.-]{0,50}?(?:key|token)(?:=|:)(\w+))", false},
    };
    for (const auto& c : cases) {
        const auto pattern = Pattern::compile(c.regex);
        ASSERT_TRUE(pattern) << c.regex;
        EXPECT_EQ(pattern->looksAhead(), c.looksAhead) << c.regex;
    }
}

// Over a text its caller has found all ASCII, JIT code compiled without UCP,
// and without UTF for a regex all ASCII, runs: every class that UCP changes
// takes the same ASCII characters, in either case mode, for the whole regex
// and for the rest after a leading run. (Caseless, [:lower:] and [:upper:]
// would not: those regexes keep UCP.) A regex with a character beyond ASCII
// keeps UTF: without it `ה?` would ask for the character's first byte.
TEST(Pattern, AsciiTextsMatchAsUnderUnicodeRules) {
    std::string text;
    std::mt19937 random(7);
    const char* const words[] = {"key", "Token", "=", ": ", " ", "\t", "\r\n", "_", "-", ".", "KEY"};
    while (text.size() < 6000) {
        if (random() % 3 == 0) {
            text += words[random() % std::size(words)];
        } else {
            text += static_cast<char>(random() % 128);
        }
    }
    for (int c = 0; c < 128; ++c) text += static_cast<char>(c);
    const std::string items[] = {"\\d",          "\\D",         "\\s",         "\\S",         "\\w",
                                 "\\W",          ".\\b",        ".\\B",        "[[:alpha:]]", "[[:lower:]]",
                                 "[[:upper:]]",  "[[:punct:]]", "[[:space:]]", "[[:word:]]",  "[[:graph:]]",
                                 "[[:print:]]",  "[[:cntrl:]]", "[[:blank:]]", "[[:alnum:]]", "[[:xdigit:]]",
                                 "[[:^alpha:]]", "[^\\w\\s]",   "\\h",         "\\v",         "\\R"};
    std::vector<std::string> regexes;
    for (const std::string& item : items) {
        regexes.push_back(item);
        regexes.push_back("(?i)" + item);
        regexes.push_back("(?i)[\\w.-]{0,20}?(?:key|token)(?:" + item + ")+");
    }
    regexes.push_back("(?i)[\\w.-]{0,50}?(?:key|token)(?=[ \\t\\w.\\-\\s'\"]{0,23}+[=:])[ \\t\\w.-]{0,20}[=:]\\s*"
                      "((?=(?-i)[A-Za-z0-9_.=\\-]{0,150}+(?![A-Za-z0-9_.=\\-]))[\\w.=-]{2,150}+)");
    regexes.push_back("(?i)(?<![\\w$-])(?:ה?(?:key|ключ))[:=]\\s*(\\w+)");
    regexes.push_back("(?i)[\\w.-]{0,20}?(?:token|токен)[:=][^\\x{80}-\\x{10ffff}\\s]+");
    for (const std::string& regex : regexes) {
        const auto pattern = compiled(regex);
        std::vector<TextRange> unicode, ascii;
        {
            const Pattern::CheckedText checked(text, false);
            unicode = wholeMatches(*pattern, text);
        }
        {
            const Pattern::CheckedText checked(text, true);
            ascii = wholeMatches(*pattern, text);
        }
        EXPECT_FALSE(unicode.empty()) << regex;
        EXPECT_EQ(ascii, unicode) << regex;
    }
}
