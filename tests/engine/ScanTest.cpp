/*
 * Exercises SecretScanner::scan and firstSecret on small rule sets built with the local rule
 * helper. Areas covered: keyword gating, which group's text is reported, the entropy and
 * placeholder filters, resolving overlaps between rules, the byte cap on input, sharing one
 * scanner across threads, and the entropy function itself. Each test builds a scanner from
 * SecretRule values, scans a string, and compares the reported values, rule ids or byte ranges.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <thread>

#include "engine/CoreSecrets.h"

using mulvo::SecretMatch;
using mulvo::SecretRule;
using mulvo::SecretScanner;
using mulvo::TextRange;

namespace {

// Fills the fields a test does not care about: kind is "Kind " plus the id, source is "test", and
// there are no further keyword lists. Group 0 reports the whole match.
SecretRule rule(const std::string& id, std::string regex, std::vector<std::string> keywords, int group = 0,
                std::optional<double> minEntropy = std::nullopt) {
    return SecretRule{id, "Kind " + id, std::move(regex), std::move(keywords), group, minEntropy, "test", {}};
}

// Reduces findings to their values, in the order reported, so that a failure prints readable
// strings.
std::vector<std::string> values(const std::vector<SecretMatch>& matches) {
    std::vector<std::string> out;
    out.reserve(matches.size());
    for (const auto& m : matches) out.push_back(m.value);
    return out;
}

using Strings = std::vector<std::string>;

} // namespace

// The second argument of scan caps the number of findings, so 0 and negative limits return
// nothing.
TEST(Scan, NothingForAnEmptyTextOrALimitBelowOne) {
    const SecretScanner scanner({rule("z", "zq-\\w+", {"zq-"})});
    EXPECT_TRUE(scanner.scan("", 5).empty());
    EXPECT_TRUE(scanner.scan("zq-k7Vq2x", 0).empty());
    EXPECT_TRUE(scanner.scan("zq-k7Vq2x", -3).empty());
    EXPECT_FALSE(scanner.firstSecret("word"));
    const auto found = scanner.firstSecret("run zq-k7Vq2x now");
    ASSERT_TRUE(found);
    // Ranges are half-open byte offsets: "zq-k7Vq2x" is 9 bytes starting at 4, so the range is {4,
    // 13}.
    EXPECT_EQ(*found, (SecretMatch{"Kind z", "z", {4, 13}, "zq-k7Vq2x"}));
}

// The cases trace the group rule. A chosen group that matched non-empty text is reported. A chosen
// group that took part but matched empty drops the finding. A chosen group that did not take part,
// or is out of range (9 or -1), falls back to the first non-empty group. With no non-empty group
// at all, the whole match is reported.
TEST(Scan, GroupChoice) {
    const std::string regex = "\\[\\[([a-z0-9]+)?\\|([a-z0-9]*)\\|([a-z0-9]+)?\\]\\]";
    struct Case {
        int group;
        std::string text;
        Strings expected;
    };
    const Case cases[] = {
        {0, "[[ab3|cd4|ef5]]", {"[[ab3|cd4|ef5]]"}},
        {2, "[[ab3|cd4|ef5]]", {"cd4"}},
        {2, "[[ab3||ef5]]", {}},      // took part but empty: dropped
        {1, "[[|cd4|ef5]]", {"cd4"}}, // did not take part: first non-empty group
        {3, "[[ab3|cd4|]]", {"ab3"}},
        {9, "[[ab3|cd4|ef5]]", {"ab3"}}, // beyond the pattern's groups
        {-1, "[[|cd4|ef5]]", {"cd4"}},
        {1, "[[||]]", {"[[||]]"}}, // no non-empty group: whole match
    };
    for (const Case& c : cases) {
        // The scanner is rebuilt for each case because the group is part of the rule.
        const SecretScanner scanner({rule("g", regex, {"[["}, c.group)});
        EXPECT_EQ(values(scanner.scan(c.text)), c.expected) << c.group << " " << c.text;
    }
    // Group 4 on a pattern with no groups falls back to the whole match.
    const SecretScanner noGroups({rule("n", "\\[\\[[a-z0-9]+\\]\\]", {"[["}, 4)});
    EXPECT_EQ(values(noGroups.scan("[[k7q]]")), (Strings{"[[k7q]]"}));
}

// Entropy is taken over the reported value and must be strictly above minEntropy. "abcd" has 4
// distinct bytes, so it scores log2 4 = 2.0: not above 2.0, but above 1.99.
TEST(Scan, EntropyAndPlaceholderGates) {
    // "abcd" has exactly 2 bits per byte; the test is strictly greater.
    const SecretScanner exact({rule("e", "v:(\\w+)", {"v:"}, 1, 2.0)});
    EXPECT_TRUE(exact.scan("v:abcd").empty());
    const SecretScanner below({rule("e", "v:(\\w+)", {"v:"}, 1, 1.99)});
    EXPECT_EQ(values(below.scan("v:abcd")), (Strings{"abcd"}));
    // Both values have well over 1.99 bits per byte, so they are dropped by the placeholder check,
    // not by entropy.
    EXPECT_TRUE(below.scan("v:changeme v:MY_NAME").empty());
}

TEST(Scan, ARejectedValueDoesNotHideTheNextSecret) {
    // The first value runs over the next setting and is a placeholder; the search
    // goes on inside it and finds the second.
    const SecretScanner scanner({rule("r", "key=(\\S+(?: \\S+)?)", {"key="}, 1)});
    // The first match's group is "$X key=k7Vq2xR9". That value is rejected, the search resumes
    // inside the match, and it finds "key=k7Vq2xR9 end".
    EXPECT_EQ(values(scanner.scan("key=$X key=k7Vq2xR9 end")), (Strings{"k7Vq2xR9 end"}));
    // A match that is all value is not searched again in pieces.
    const SecretScanner whole({rule("w", "zq-[a-z0-9]{12}", {"zq-"})});
    // Here the value is the whole match. Once it is rejected, nothing inside it is reported.
    EXPECT_TRUE(whole.scan("zq-xxxxk7vq2xr9").empty());
}

TEST(Scan, UserAndPasswordFindingsAreJudgedByThePassword) {
    const SecretScanner url({rule("u", "db://\\S+", {"db://"})});
    // Values of the form user:password are judged by the password. postgres:postgres, changeme and
    // app:app are rejected, while a random-looking password keeps the finding.
    EXPECT_TRUE(url.scan("db://postgres:postgres@localhost/app").empty());
    EXPECT_TRUE(url.scan("db://user:changeme@localhost/app").empty());
    EXPECT_EQ(values(url.scan("db://user:k7Vq2xR9@localhost")), (Strings{"db://user:k7Vq2xR9@localhost"}));

    const SecretScanner password({rule("p", "db://\\w+:(\\w+)@", {"db://"}, 1)});
    EXPECT_TRUE(password.scan("db://app:app@host").empty());
    EXPECT_EQ(values(password.scan("db://app:k7Vq2xR9@host")), (Strings{"k7Vq2xR9"}));

    const SecretScanner pair({rule("c", "-u ['\"]?([^\\s'\"]+)", {"-u "}, 1)});
    EXPECT_TRUE(pair.scan("curl -u admin:password http://h").empty());
    EXPECT_TRUE(pair.scan("curl -u admin:admin http://h").empty());
    // A variable as the user: the part after it is the secret.
    EXPECT_EQ(values(pair.scan("curl -u \"$CI_USER:k7Vq2xR9w\" http://h")), (Strings{"k7Vq2xR9w"}));
    EXPECT_EQ(values(pair.scan("curl -u ${CI_USER}:k7Vq2xR9w http://h")), (Strings{"k7Vq2xR9w"}));
    EXPECT_TRUE(pair.scan("curl -u $CI_USER:$CI_PASS http://h").empty());
    EXPECT_EQ(values(pair.scan("curl -u admin:k7Vq2xR9w http://h")), (Strings{"admin:k7Vq2xR9w"}));
}

TEST(Scan, KeywordsGateTheRules) {
    const SecretScanner scanner({
        rule("none", "k7\\w+", {}),
        rule("blank", "k7\\w+", {""}),
        rule("word", "\\bk7\\w+", {"zeta"}),
    });
    // Neither an empty keyword list nor a list holding only "" makes a rule run everywhere: with
    // "zeta" absent, none of the three rules reports.
    EXPECT_TRUE(scanner.scan("k7Vq2x").empty());
    // Keywords match regardless of case: "ZETA" satisfies "zeta".
    EXPECT_EQ(values(scanner.scan("ZETA k7Vq2x")), (Strings{"k7Vq2x"}));
}

TEST(Scan, FurtherKeywordListsMustEachBeFound) {
    SecretRule both = rule("both", "\\bk7\\w+", {"zeta"});
    both.alsoKeywords = {{"rho", "iota"}, {"k7"}};
    // A list with an empty keyword holds everywhere.
    SecretRule open = rule("open", "\\bq5\\w+", {"zeta"});
    open.alsoKeywords = {{"", "mu"}};
    const SecretScanner scanner({both, open});
    // Each further list needs one of its members somewhere in the text. Here rho/iota is absent,
    // so there is no finding. A keyword placed after the secret counts, and the list {"k7"} is
    // satisfied by the secret itself. A list containing "" always holds.
    EXPECT_TRUE(scanner.scan("zeta k7Vq2x").empty());
    EXPECT_EQ(values(scanner.scan("ZETA IOTA k7Vq2x")), (Strings{"k7Vq2x"}));
    EXPECT_EQ(values(scanner.scan("zeta k7Vq2x rho")), (Strings{"k7Vq2x"}));
    EXPECT_EQ(values(scanner.scan("zeta q5Vq2x")), (Strings{"q5Vq2x"}));
}

TEST(Scan, ABrokenPatternIsSkippedAndTheOthersRun) {
    const SecretScanner scanner({rule("bad", "(k7", {"k7"}), rule("good", "k7\\w+", {"k7"})});
    // Scanning twice checks that a later scan with the same scanner still skips the broken rule
    // and still runs the good one.
    for (int i = 0; i < 2; ++i) {
        const auto found = scanner.scan("k7Vq2x");
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].ruleID, "good");
    }
}

TEST(Scan, OverlapsBetweenRulesAndTheLimit) {
    const SecretScanner scanner({
        rule("short", "zq-\\w{4}", {"zq-"}),
        rule("long", "zq-\\w+", {"zq-"}),
        rule("later", "yy:\\w+", {"yy:"}),
    });
    const auto all = scanner.scan("yy:m4Rk9 and zq-k7Vq2x");
    ASSERT_EQ(all.size(), 2u);
    // Findings come out in text order. Where "short" and "long" both match at 13, only the longer
    // match of "long" is kept.
    EXPECT_EQ(all[0].ruleID, "later");
    EXPECT_EQ(all[1].ruleID, "long");
    EXPECT_EQ(all[1].range, (TextRange{13, 22}));
    EXPECT_EQ(scanner.firstSecret("zq-k7Vq2x yy:m4Rk9")->ruleID, "long");
    // A limit of 1 keeps only the first finding.
    EXPECT_EQ(scanner.scan("zq-k7Vq2x yy:m4Rk9", 1).size(), 1u);
}

// capped returns a prefix of the input that ends on a whole character at or before maxScanBytes.
// Its data pointer is the input's, so it is a view into the text, not a copy.
TEST(Scan, CutAtTheLastCharacterBoundaryBeforeTheLimit) {
    constexpr std::size_t limit = SecretScanner::maxScanBytes;
    const std::string flag = "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA";
    struct Case {
        std::string tail; // placed so that it starts `before` bytes ahead of the limit
        std::size_t before;
        std::size_t cutAt;
    };
    const Case cases[] = {
        {"", 0, limit},               // exactly the limit: whole
        {"\xC3\xA9", 1, limit - 1},   // a two-byte scalar straddles
        {"e\xCC\x81", 1, limit - 1},  // e + combining mark: the e goes too
        {"ae\xCC\x81", 2, limit - 1}, // the combining mark alone straddles
        {flag, 4, limit - 4},         // two scalars, one character
        {flag, 8, limit},             // ends exactly at the limit
    };
    for (const Case& c : cases) {
        // The text is `limit - before` 'a' bytes, then the tail, then "bbbb", so it is always
        // longer than the limit. In the third case, 'a' sits at limit-2, 'e' at limit-1 and the
        // mark at limit, so the cut at limit-1 drops the 'e' together with its mark.
        const std::string text = std::string(limit - c.before, 'a') + c.tail + "bbbb";
        const auto cut = SecretScanner::capped(text);
        EXPECT_EQ(cut.size(), c.cutAt) << c.tail;
        EXPECT_EQ(cut.data(), text.data());
    }
    const std::string exact(limit, 'a');
    EXPECT_EQ(SecretScanner::capped(exact).size(), limit);

    // A secret straddling the limit is not found; one that ends before it is.
    const SecretScanner scanner({rule("z", "zq-\\w{6}", {"zq-"})});
    // The first secret covers bytes limit-12 to limit-3. The second starts at limit-2 and crosses
    // the cap.
    const std::string text = std::string(limit - 12, ' ') + "zq-k7Vq2x " + "zq-m4Rk9b";
    const auto found = scanner.scan(text);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].range, (TextRange{limit - 12, limit - 3}));
}

TEST(Scan, PositionsHoldForInvalidUTF8) {
    const SecretScanner scanner({rule("z", "zq-\\w+", {"zq-"})});
    const std::string text = "\xFF\xFE zq-k7Vq2x";
    const auto found = scanner.scan(text);
    ASSERT_EQ(found.size(), 1u);
    // Each invalid byte counts as one byte in ranges: "\xFF\xFE " is 3 bytes, so the match spans 3
    // to 12.
    EXPECT_EQ(found[0].range, (TextRange{3, 12}));
    EXPECT_EQ(found[0].value, "zq-k7Vq2x");
}

TEST(Scan, ScannersSharedAcrossThreadsCompileOnceAndAgree) {
    std::vector<SecretRule> rules;
    std::string text;
    for (int i = 0; i < 60; ++i) {
        const std::string tag = "r" + std::to_string(i) + "q";
        rules.push_back(rule(tag, tag + ":(\\w+)", {tag + ":"}, 1));
        text += "then " + tag + ":v" + std::to_string(i) + "Xk9 ";
    }
    // The broken rule's keyword "then" occurs throughout the text, so every scan meets it and has
    // to skip it.
    rules.push_back(rule("broken", "(", {"then"}));
    const SecretScanner scanner(std::move(rules));
    // A separate scanner built from the same rules supplies the expected findings. Each thread
    // writes only its own counter, so the counters need no locking.
    const auto expected = SecretScanner(scanner.rules()).scan(text);
    ASSERT_EQ(expected.size(), 60u);

    std::vector<std::thread> threads;
    threads.reserve(8);
    std::vector<int> mismatches(8, 0);
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 20; ++round)
                if (scanner.scan(text) != expected) ++mismatches[static_cast<std::size_t>(t)];
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(mismatches, std::vector<int>(8, 0));
}

TEST(Scan, EntropyValues) {
    std::string everyByte;
    for (int b = 0; b < 256; ++b) everyByte += static_cast<char>(b);
    EXPECT_DOUBLE_EQ(SecretScanner::entropy(""), 0.0);
    EXPECT_DOUBLE_EQ(SecretScanner::entropy("aaaaaa"), 0.0);
    EXPECT_DOUBLE_EQ(SecretScanner::entropy("abab"), 1.0);
    EXPECT_DOUBLE_EQ(SecretScanner::entropy("abcd"), 2.0);
    // Entropy is Shannon entropy in bits per byte. All 256 bytes once each gives 8.0, and the two
    // bytes of "é" give 1.0.
    EXPECT_DOUBLE_EQ(SecretScanner::entropy(everyByte), 8.0);
    EXPECT_DOUBLE_EQ(SecretScanner::entropy("\xC3\xA9"), 1.0); // per byte, not per character
    // Values are held to thresholds exactly ("a14485bf37892b78" is 3.0): the
    // sum is taken in byte order, to the last bit.
    const auto inByteOrder = [](std::string_view s) {
        std::array<std::size_t, 256> counts{};
        for (const unsigned char byte : s) ++counts[byte];
        double sum = 0.0;
        for (const std::size_t count : counts) {
            if (count == 0) continue;
            const double p = static_cast<double>(count) / static_cast<double>(s.size());
            sum -= p * std::log2(p);
        }
        return sum;
    };
    // The fixed seed makes the same 500 values every run: lengths 1 to 80, with bytes drawn from a
    // spread of 1 to 256 values.
    std::mt19937 random(5);
    for (int round = 0; round < 500; ++round) {
        std::string value(1 + random() % 80, ' ');
        const unsigned spread = 1 + random() % 256;
        for (char& c : value) c = static_cast<char>(0x80 + random() % spread);
        EXPECT_EQ(SecretScanner::entropy(value), inByteOrder(value)) << value;
    }
    // The string has 8 distinct bytes, each twice in 16, so p is 1/8 for each and the sum is
    // exactly 3.0.
    EXPECT_EQ(SecretScanner::entropy("a14485bf37892b78"), 3.0);
}
