#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/LeadingRun.h"
#include "engine/MatchStarts.h"
#include "engine/Pattern.h"
#include "engine/SecretScanner.h"
#include "support/WindowedWalks.h"

using mulvo::KeywordAutomaton;
using mulvo::MatchStarts;
using mulvo::Pattern;
using mulvo::SecretRule;
using mulvo::SecretScanner;
using mulvo::TextRange;
using mulvo::test::automatonOf;
using mulvo::test::keywordEnds;
using mulvo::test::restWindowedWalk;
using mulvo::test::Walk;
using mulvo::test::wholeWalk;
using mulvo::test::windowedWalk;

namespace {

std::string filler(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    const std::string_view alphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ._-=";
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::string out;
    for (std::size_t i = 0; i < size; ++i) out += alphabet[pick(random)];
    return out;
}

std::optional<std::size_t> keywordReach(const char* regex, const KeywordAutomaton& automaton) {
    return MatchStarts::keywordReach(
        regex, [&](std::string_view text, std::vector<std::size_t>& ends) { ends = keywordEnds(automaton, text); });
}

// Where one rule's findings stand in a scan of the text.
std::vector<TextRange> rangesOf(const SecretScanner& scanner, const std::string& text, std::string_view ruleID) {
    std::vector<TextRange> out;
    for (const auto& found : scanner.scan(text))
        if (found.ruleID == ruleID) out.push_back(found.range);
    return out;
}

// A match begins "pw" and a blank or a colon, or "wifi" and a blank.
constexpr const char* pwRegex = "(?i)(?:pw|wifi[ \\t]+key)(?:[ \\t]*[:\uff1a]|[ \\t]+is)[ \\t]*(\\w+)";

// A regex, its rule's keywords, a text and how many matches the whole walk finds in it.
struct WalkCase {
    const char* regex;
    std::vector<std::string> keywords;
    std::string text;
    std::size_t matches;
};

} // namespace

// A reach needs each text every match holds to hold a keyword, or to be one
// no ASCII text holds; it counts to the end of the first keyword in it.
TEST(MatchStarts, KeywordReachFromTheTextsEveryMatchHolds) {
    struct Case {
        const char* regex;
        std::vector<std::string> keywords;
        std::optional<std::size_t> reach;
    };
    const Case cases[] = {
        {R"((?i)(?<![\w$-])(?:geheimzahl|pin)[ \t]*[:=][ \t]*(\d{4,12}))", {"pin", "geheimzahl"}, 10},
        {R"((?i)(?<![\w$-])(?:geheimzahl|pin)[ \t]*[:=][ \t]*(\d{4,12}))", {"pin"}, std::nullopt},
        {R"((?i)mypin=(\d+))", {"pin", "my"}, 2},
        {R"((?i)mypin=(\d+))", {"pin"}, 5},
        {R"((?i)\b(?:a|bc)?token=(\w+))", {"token"}, 7},
        // Cyrillic never stands in an ASCII text; U+212A KELVIN SIGN is a k.
        {"(?i)(?:pin|\u043f\u0456\u043d\u043a\u043e\u0434)=(\\d+)", {"pin"}, 3},
        {R"((?i)(?:pin|\x{212A}ey)=(\d+))", {"pin", "key"}, std::nullopt},
        {R"((?i)[\w.-]{0,5}?token=(\w+))", {"token"}, std::nullopt}, // a leading run
        {R"(\w+token=(\w+))", {"token"}, std::nullopt},              // no bound on the lead
        {R"(\btoken\b)", {}, std::nullopt},
        // Of the texts matches begin with, those that hold keywords, though rarer ones do not.
        {R"((?i)(?:teny[ \t]+fanalahidy|mdp)[:=](\w+))", {"fanalahidy", "mdp"}, std::nullopt},
        {R"((?i)(?:teny[ \t]+fanalahidy|mdp)[:=](\w+))", {"fanalahidy", "mdp", "teny ", "teny\t"}, 5},
        {pwRegex, {"pw ", "pw\t", "pw:", "wifi"}, 4},
    };
    for (const Case& c : cases) EXPECT_EQ(keywordReach(c.regex, automatonOf(c.keywords)), c.reach) << c.regex;
}

// Windows around where the keywords end give the whole walk's matches in ASCII
// texts: keywords at either end, in runs, next to each other, and matches
// reaching back their whole lead.
TEST(MatchStarts, KeywordWindowsFindWhatTheWholeWalkFinds) {
    const std::string pad = filler(3000, 2);
    const WalkCase cases[] = {
        {R"((?i)(?<![\w$-])(?:geheimzahl|pin)[ \t]*[:=][ \t]*(\d{4,12}))",
         {"pin", "geheimzahl"},
         "PIN: 1234 " + pad + " Geheimzahl=5678 pin:pin: 9876 xpin=1111 " + pad + " pin = 4321",
         4},
        {R"((?i)\b(?:a|bc)?token=(\w+))",
         {"token"},
         "token=a " + pad + " BCtoken=b atoken=tokentoken=c " + pad + "token=",
         3},
        {R"((?i)my.?pin=(\d+))", {"pin"}, pad + " my-pin=1 MYPIN=2mypin=3 " + pad + "mypin=4", 4},
        {pwRegex,
         {"pw ", "pw\t", "pw:", "wifi"},
         "PW: a1 " + pad + " pw is b2 wifi\t key:c3 pw\t:d4 " + pad + " pwx: no pw:",
         4},
    };
    for (const WalkCase& c : cases) {
        const KeywordAutomaton automaton = automatonOf(c.keywords);
        const std::optional<std::size_t> reach = keywordReach(c.regex, automaton);
        ASSERT_TRUE(reach) << c.regex;
        const auto pattern = Pattern::compile(c.regex);
        ASSERT_TRUE(pattern) << c.regex;
        std::vector<TextRange> windows;
        MatchStarts::nearKeywords(keywordEnds(automaton, c.text), *reach, windows);
        const Walk whole = wholeWalk(*pattern, c.text, 0);
        EXPECT_EQ(whole.size(), c.matches) << c.regex;
        for (const std::size_t from : {std::size_t{0}, std::size_t{1}, c.text.size() / 2})
            EXPECT_EQ(windowedWalk(*pattern, c.text, from, windows), wholeWalk(*pattern, c.text, from)) << c.regex;
    }
}

// A leading run's rest starts at most its keyword reach before where a keyword
// ends: searched only there, the rest still leads to every match of the whole,
// whatever the keyword's case, at either end of the text, with the run reaching
// back its whole length. Windows one byte short lose a match.
TEST(MatchStarts, RestWindowsFindWhatTheWholeWalkFinds) {
    const std::string pad = filler(3000, 4);
    // The shipped generic rule: its api is matched in three cases only.
    const char* generic =
        R"((?i)[\w.-]{0,50}?(?:access|auth|(?-i:[Aa]pi|API)|credential|creds|key|passw(?:or)?d|secret|token))"
        R"((?=[ \t\w.\-\s'"]{0,23}+[=>:|?,])(?:[ \t\w.-]{0,20})[\s'"]{0,3}(?:=|>|:{1,3}=|\|\||:|=>|\?=|,))"
        R"([\x60'"\s=]{0,5}((?=(?-i)[A-Za-z0-9_.=\-]{0,150}+(?![A-Za-z0-9_.=\-]))[\w.=-]{10,150}+|)"
        R"([a-z0-9][a-z0-9+/]{11,}+={0,3}+)(?:[\x60'"\s;]|\\[nr]|$))";
    const WalkCase cases[] = {
        {R"((?i)[\w.-]{0,50}?token[=:](\w+))",
         {"token"},
         "token=first " + pad + " a.b-c_TOKEN:x ToKeN=y " + std::string(50, 'r') + "token=far " + pad + "token=last",
         5},
        {generic,
         {"access", "api", "auth", "credential", "creds", "key", "passwd", "password", "secret", "token"},
         "Credential=Zq8vW3kP9mLr2Tx7 API_KEY=Zq8vW3kP9mLr2Tx7 " + pad +
             " aPi=Zq8vW3kP9mLr2Tx7 Api: Zq8vW3kP9mLr2Tx7 x-" + std::string(45, 'a') +
             "PASSWORD=\"Zq8vW3kP9mLr2Tx7\" " + pad + " secretsecret=Zq8vW3kP9mLr2Tx7",
         5},
    };
    for (const WalkCase& c : cases) {
        const KeywordAutomaton automaton = automatonOf(c.keywords);
        const std::optional<mulvo::LeadingRun> run = mulvo::leadingRun(c.regex);
        ASSERT_TRUE(run) << c.regex;
        const std::optional<std::size_t> reach = keywordReach(run->rest.c_str(), automaton);
        ASSERT_TRUE(reach) << c.regex;
        const auto pattern = Pattern::compile(c.regex);
        ASSERT_TRUE(pattern) << c.regex;
        const Walk whole = wholeWalk(*pattern, c.text, 0);
        EXPECT_EQ(whole.size(), c.matches) << c.regex;
        std::vector<TextRange> windows;
        MatchStarts::nearKeywords(keywordEnds(automaton, c.text), *reach, windows);
        for (const std::size_t from : {std::size_t{0}, std::size_t{1}, c.text.size() / 2})
            EXPECT_EQ(restWindowedWalk(*pattern, c.text, from, windows), wholeWalk(*pattern, c.text, from))
                << c.regex << " from " << from;
        MatchStarts::nearKeywords(keywordEnds(automaton, c.text), *reach - 1, windows);
        EXPECT_LT(restWindowedWalk(*pattern, c.text, 0, windows).size(), whole.size()) << c.regex;
    }
}

// Windows must give exactly the whole walk's matches, offsets and groups, from
// any start, wherever the literal sits: at either end of the text, in overlapping
// or neighbouring windows, or with the match running far past its window.
TEST(MatchStarts, WindowedWalkFindsWhatTheWholeWalkFinds) {
    const std::string pad = filler(3000, 1);
    struct Case {
        const char* regex;
        std::string text;
        std::size_t matches;
    };
    const Case cases[] = {
        {R"((?i)[\w.-]{0,50}?token[=:](\w+))", "token=first " + pad + " a.b-c_TOKEN:last", 2},
        {R"((?i)[\w.-]{0,50}?token[=:](\w+))", pad + "Token=" + std::string(5000, 'q') + " x", 1},
        {R"(.{0,40}secret=(\S+))", "x secret=1 " + pad + "secret=2secret=3 " + pad + "secret=", 2},
        {R"([a-z0-9]{30}AZDO[a-z0-9]{4})", std::string(40, 'b') + "AZDOcccc" + pad + std::string(30, 'd') + "AZDO1234",
         2},
        {R"(aaa\d)", pad + "aaaaa1 aaaa2aaa3" + pad, 3}, // the literal overlaps itself
        {R"((?i)(?<![a-z])key=(\w+)$)", pad + " k" + pad + " \u212Aey=kelvin", 1},
        {R"(\btok\b.{0,3}x)", "tok x" + pad + "atok x tok.x", 2},
        {R"(.{0,5}token)", pad + "\u00e9\u00e9\u00e9\u00e9\u00e9token \u5bc6\u7801token", 2},
        {R"((?i)[\w.-]{0,50}?token[=:](\w+))", pad, 0},
        // No bound before the literal: the digits reach back to the last character no digit is.
        {R"(\b(\d+:AA[a-zA-Z0-9_-]{32,33})(?:[^a-zA-Z0-9_-]|$))",
         "12:AA" + std::string(32, 'a') + pad + " 3456789:AA" + std::string(33, 'b') + ",\u0663\u0664:AA" +
             std::string(32, 'c') + " x7:AA" + std::string(32, 'd') + " " + pad + "9:aa" + std::string(32, 'e'),
         3},
        {R"(.*secret=(\S+))", "a secret=1 b\nc secret=2" + pad + "\r\nsecret=3 secret=4", 3},
        // The search starts after the leading k and s, which also match U+212A and
        // U+017F: the windows still reach back over them, and over overlaps.
        {R"((?i)(?<![a-z])sk=(\w+))", "sk=1 " + pad + " \u017F\u212A=2 SK=3 ssk=4 s\u017fsk=5", 3},
        {R"((?i)\bsecret.{0,3}=(\w+))", pad + " \u017Fecret=1 SECRET =2 ssecret=3 " + pad + " secret", 2},
        {R"((?i)\b\d+sk=(\w+))", "12sk=a " + pad + " 3\u017F\u212A=b 45SK=c x6sk=d", 3},
        // Several texts, found from a character they share, each with its own
        // length before it.
        {R"((?i)\b(?:data|kind):\s*(\w+))", "Kind: a " + pad + " xdata:b \u212Aind:c data:kind:d " + pad + " DATA:e",
         4},
        {R"((?i)(?<![a-z])(?:bootstrap|token)=(\w+))",
         "token=1" + pad + " BOOTSTRAP=2 tokenbootstrap=3 \u017Ftoken=4 bootstrap=5", 3},
    };
    for (const Case& c : cases) {
        const auto pattern = Pattern::compile(c.regex);
        ASSERT_TRUE(pattern) << c.regex;
        const MatchStarts starts(c.regex);
        std::vector<TextRange> windows;
        ASSERT_TRUE(starts.find(c.text, windows)) << c.regex;
        const Walk whole = wholeWalk(*pattern, c.text, 0);
        EXPECT_EQ(whole.size(), c.matches) << c.regex;
        for (const std::size_t from : {std::size_t{0}, std::size_t{1}, c.text.size() / 2, c.text.size() - 5}) {
            EXPECT_EQ(windowedWalk(*pattern, c.text, from, windows), wholeWalk(*pattern, c.text, from))
                << c.regex << " from " << from;
        }
    }
}

TEST(MatchStarts, NoWindowsWithoutProof) {
    std::vector<TextRange> windows;
    EXPECT_FALSE(MatchStarts(R"([\s\S]*:AA\w{32})").find("12:AA", windows)); // every character may come before
    EXPECT_FALSE(MatchStarts(R"((?s).*:AA\w{32})").find("12:AA", windows));
    EXPECT_FALSE(MatchStarts(R"(a\w+)").find("abc", windows)); // one letter is everywhere
}

// Whether windows pay, by the start bytes of the regex's own search: `secret=` is
// looked for from its `e`, two bytes, which beats the three of a caseless `s`
// (s, S and U+017F's lead byte), not one code unit.
TEST(MatchStarts, WindowsWhereTheirSearchIsTheCheaper) {
    const MatchStarts starts(R"((?i)secret=(\w+))");
    std::vector<TextRange> windows;
    EXPECT_TRUE(starts.find("a secret=1", windows, 3));
    EXPECT_EQ(windows, (std::vector<TextRange>{{2, 9}}));
    EXPECT_FALSE(starts.find("a secret=1", windows, 2));
    EXPECT_FALSE(MatchStarts(R"((?i)\bskks(\w+))").find("a skksa", windows, 3)); // no other letter to start at
}

// A long text takes the windowed walk, a short one the whole: both report the
// same secrets, also after a rejected value made the search start again.
TEST(MatchStarts, ScannerFindsTheSameInLongAndShortTexts) {
    const SecretScanner scanner(
        {SecretRule{"t", "Token", R"([\w.-]{0,20}?token=([^\s]+))", {"token"}, 1, 3.5, "test", {}}});
    const std::string line = "my.token=" + std::string(60, 'a') + ";x.token=Zq8vW3kP9mLr2Tx7 b.token=bbbbbbbbbbbbb";
    const auto shortFound = scanner.scan(line);
    ASSERT_EQ(shortFound.size(), 1u);
    EXPECT_EQ(shortFound[0].value, "Zq8vW3kP9mLr2Tx7");
    std::string pad;
    while (pad.size() < 4096) pad += "lorem ipsum dolor sit amet ";
    const auto longFound = scanner.scan(pad + line + " " + pad);
    ASSERT_EQ(longFound.size(), 1u);
    EXPECT_EQ(longFound[0].range.start, shortFound[0].range.start + pad.size());
    EXPECT_EQ(longFound[0].value, shortFound[0].value);
}

// The first long text works out a rule's keyword reach and searches as before;
// from the next on the walk tells where the keywords are. Both find the same,
// in an ASCII text and in one that is not.
TEST(MatchStarts, ScannerFindsTheSameNearKeywords) {
    const SecretScanner scanner({SecretRule{"pin",
                                            "Password",
                                            R"((?i)(?<![\w$-])(?:geheimzahl|pin)[ \t]*[:=][ \t]*(\d{4,12}))",
                                            {"geheimzahl", "pin"},
                                            1,
                                            std::nullopt,
                                            "test",
                                            {}}});
    const std::string pad = filler(3000, 3);
    const auto pins = [&](const std::string& text) { return rangesOf(scanner, text, "pin"); };
    const std::string ascii = "pin: 482913 " + pad + " Geheimzahl=550183 pin:pin: 99887 " + pad + " PIN=80417263";
    const std::vector<TextRange> first = pins(ascii);
    EXPECT_EQ(first.size(), 4u);
    EXPECT_EQ(pins(ascii), first);
    EXPECT_EQ(pins(ascii + " \u00e9 pin=2468").size(), 5u);
}

// The same for a rule with a leading run, whose rest is searched near the keywords.
TEST(MatchStarts, ScannerFindsTheSameNearKeywordsAfterALeadingRun) {
    const SecretScanner scanner({SecretRule{
        "tok", "Token", R"((?i)[\w.-]{0,20}?(?:token|secret)[=:]([^\s]+))", {"token", "secret"}, 1, 3.5, "test", {}}});
    const std::string pad = filler(3000, 5);
    const auto tokens = [&](const std::string& text) { return rangesOf(scanner, text, "tok"); };
    const std::string ascii = "my.Token=Zq8vW3kP9mLr2Tx7 " + pad + " " + std::string(20, 'a') +
                              "SECRET:Zq8vW3kP9mLr2Tx8 " + pad + " token=" + std::string(60, 'a') +
                              ";x.token=Zq8vW3kP9mLr2Tx9";
    const std::vector<TextRange> first = tokens(ascii);
    EXPECT_EQ(first.size(), 3u);
    EXPECT_EQ(tokens(ascii), first);
    EXPECT_EQ(tokens(ascii + " \u00e9 secret=Zq8vW3kP9mLr2Tx0").size(), 4u);
}
