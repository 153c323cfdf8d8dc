// The shipped rules.json: every rule is usable by the engine, and Nosey Parker's
// own examples behave as upstream says they should.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/Unicode.h"
#include "engine/KeywordAutomaton.h"
#include "engine/MatchStarts.h"
#include "engine/Pattern.h"
#include "engine/Placeholder.h"
#include "engine/RulePack.h"
#include "engine/SecretScanner.h"
#include "resources/ShippedRules.h"
#include "support/WindowedWalks.h"
#include "support/Paths.h"

namespace mulvo {
namespace {

using shipped::readFile;
using shipped::scanner;

const std::vector<SecretRule>& shippedRules() { return shipped::rules(); }

struct Examples {
    std::string ruleID;
    std::vector<std::string> positive;
    std::vector<std::string> negative;
};

const std::vector<Examples>& upstreamExamples() {
    static const std::vector<Examples> all = [] {
        std::vector<Examples> out;
        const auto doc = nlohmann::json::parse(readFile(mulvo::test::sourcePath("tests/resources/examples.json")));
        for (const auto& entry : doc) {
            out.push_back({entry.at("id").get<std::string>(), entry.at("examples").get<std::vector<std::string>>(),
                           entry.at("negative_examples").get<std::vector<std::string>>()});
        }
        return out;
    }();
    return all;
}

const SecretRule* ruleWithID(const std::string& id) {
    for (const SecretRule& rule : shippedRules()) {
        if (rule.id == id) return &rule;
    }
    return nullptr;
}

bool hasUpperASCII(const std::string& s) {
    return std::any_of(s.begin(), s.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

std::string lowerASCII(std::string s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}

// Upstream examples whose secret is a dummy by design: the placeholder test drops
// the value its own rule finds, and no other detector reports the text.
struct KnownMiss {
    std::string ruleID;
    std::vector<std::size_t> examples;
    const char* reason;
};
const std::vector<KnownMiss>& knownMisses() {
    static const std::vector<KnownMiss> misses = {
        {"np.aws.2", {0, 1}, "one letter repeated"},
        {"np.aws.2", {2}, "'FakeValues...', marked fake"},
        {"np.generic.4", {2}, "'######', one character repeated"},
        {"np.generic.4", {4}, "'mypassword', a listed word"},
        {"np.generic.5", {9}, "'YOURPASSWROD' holds 'your'"},
        {"np.generic.8", {0}, "'secret', a listed word"},
        {"np.generic.13", {0}, "'admin', a listed word"},
        {"np.google.3", {0}, "fewer than three distinct characters"},
        {"np.gradle.1", {0, 2, 3}, "'password', a listed word"},
        {"np.gradle.1", {1}, "'SOME_PASSWORD', a name in capitals"},
        {"np.jwt.2", {2}, "holds '>', a template fragment"},
        {"np.jwt.3", {2}, "holds '>', a template fragment"},
        {"np.odbc.1", {2, 3}, "'secret', a listed word"},
        {"np.odbc.1", {4, 5, 6}, "'myPassword', a listed word"},
        {"np.odbc.1", {8}, "'#{...}', a template"},
        {"np.okta.1", {0}, "fewer than three distinct characters"},
        {"np.postgres.1", {0, 1, 2, 3, 4, 5, 7, 8}, "'secret', a listed word"},
        {"np.psexec.1", {2}, "'$Password', a variable"},
        {"np.psexec.1", {3}, "'%nothing%', a variable"},
        {"np.psexec.1", {4}, "'PASSWORD', a listed word"},
        {"np.reactapp.1", {0}, "'guest', a listed word"},
        {"np.salesforce.1", {1}, "a documentation token marked EXAMPLE"},
        {"np.slack.2", {2}, "holds 'xxxx'"},
        {"np.tavily.1", {2}, "holds 'xxxx'"},
        {"np.vmware.1", {1, 2}, "a '$' variable"},
    };
    return misses;
}

bool isKnownMiss(const std::string& ruleID, std::size_t index) {
    return std::any_of(knownMisses().begin(), knownMisses().end(), [&](const KnownMiss& m) {
        return m.ruleID == ruleID && std::find(m.examples.begin(), m.examples.end(), index) != m.examples.end();
    });
}

TEST(RuleSet, LoadsWithRulesFromEverySource) {
    std::map<std::string, int> perSource;
    for (const SecretRule& rule : shippedRules()) ++perSource[rule.source];
    EXPECT_EQ(perSource.size(), 3u);
    EXPECT_GT(perSource["gitleaks"], 200);
    EXPECT_GT(perSource["noseyparker"], 150);
    EXPECT_GT(perSource["mulvo"], 0);
}

TEST(RuleSet, EveryRuleIsWellFormed) {
    std::set<std::string> ids;
    for (const SecretRule& rule : shippedRules()) {
        SCOPED_TRACE(rule.id);
        EXPECT_TRUE(ids.insert(rule.id).second) << "duplicate id";
        EXPECT_FALSE(rule.keywords.empty());
        for (const std::string& keyword : rule.keywords) {
            EXPECT_FALSE(keyword.empty());
            EXPECT_FALSE(hasUpperASCII(keyword)) << keyword;
        }
        // Kinds are shown to users and become placeholders such as <GITHUB_TOKEN>.
        EXPECT_FALSE(rule.kind.empty());
        EXPECT_EQ(rule.kind.find_first_of("()_"), std::string::npos) << rule.kind;
        EXPECT_EQ(rule.kind.find(rule.source), std::string::npos) << rule.kind;

        const auto pattern = Pattern::compile(rule.regex);
        ASSERT_NE(pattern, nullptr) << "does not compile: " << rule.regex;
        EXPECT_LE(rule.group, static_cast<int>(pattern->groupCount()));
        EXPECT_GE(rule.group, -1);
        if (rule.minEntropy) {
            EXPECT_GT(*rule.minEntropy, 0.0);
            EXPECT_LT(*rule.minEntropy, 8.0);
        }
    }
}

// A keyword is a prefilter: every match of the pattern must contain one (and one
// of each further list), or the rule silently misses secrets. Checked on every
// match of the upstream examples.
TEST(RuleSet, EveryExampleMatchHoldsAKeyword) {
    for (const Examples& examples : upstreamExamples()) {
        const SecretRule* rule = ruleWithID(examples.ruleID);
        ASSERT_NE(rule, nullptr) << examples.ruleID;
        const auto pattern = Pattern::compile(rule->regex);
        ASSERT_NE(pattern, nullptr);
        for (const std::string& text : examples.positive) {
            SCOPED_TRACE(rule->id + " on: " + text);
            bool matched = false;
            pattern->forEachMatch(text, [&](const Pattern::Match& match) {
                matched = true;
                const TextRange whole = *match.groups[0];
                const std::string found = lowerASCII(text.substr(whole.start, whole.size()));
                const auto holdsOne = [&](const std::vector<std::string>& list) {
                    return std::any_of(list.begin(), list.end(),
                                       [&](const std::string& k) { return found.find(k) != std::string::npos; });
                };
                EXPECT_TRUE(holdsOne(rule->keywords)) << "match holds no keyword: " << found;
                // The further lists, written by hand or worked out from the pattern, hold the same way.
                for (const std::vector<std::string>& list : rule->alsoKeywords)
                    EXPECT_TRUE(holdsOne(list)) << "match holds none of a further list: " << found;
                return true;
            });
            EXPECT_TRUE(matched) << "the rule's own pattern does not match its example";
        }
    }
}

TEST(RuleSet, EveryUpstreamExampleIsFound) {
    for (const Examples& examples : upstreamExamples()) {
        for (std::size_t i = 0; i < examples.positive.size(); ++i) {
            if (isKnownMiss(examples.ruleID, i)) continue;
            EXPECT_FALSE(scanner().scan(examples.positive[i]).empty())
                << examples.ruleID << " example " << i << " not found: " << examples.positive[i];
        }
    }
}

TEST(RuleSet, ReadInPlaceFromTheirPackTheRulesFindWhatTheJsonsFind) {
    const std::string json = readFile(shipped::rulesFile());
    const auto pack = std::make_shared<const std::string>(RulePack::encode(shippedRules(), json));
    const std::unique_ptr<SecretScanner> packed = SecretScanner::fromPack(*pack, json, pack);
    ASSERT_TRUE(packed);
    EXPECT_EQ(packed->rules(), shippedRules());
    for (const Examples& examples : upstreamExamples()) {
        for (const std::vector<std::string>* texts : {&examples.positive, &examples.negative}) {
            for (const std::string& text : *texts) EXPECT_EQ(packed->scan(text), scanner().scan(text)) << text;
        }
    }
}

TEST(RuleSet, KnownMissesAreDummiesToTheirRule) {
    // Keeps the list honest: each entry is still missed, and for the stated reason.
    for (const KnownMiss& miss : knownMisses()) {
        const SecretRule* rule = ruleWithID(miss.ruleID);
        ASSERT_NE(rule, nullptr) << miss.ruleID;
        const auto pattern = Pattern::compile(rule->regex);
        const auto& all = upstreamExamples();
        const auto it =
            std::find_if(all.begin(), all.end(), [&](const Examples& e) { return e.ruleID == miss.ruleID; });
        ASSERT_NE(it, all.end());
        for (std::size_t index : miss.examples) {
            ASSERT_LT(index, it->positive.size());
            const std::string& text = it->positive[index];
            SCOPED_TRACE(miss.ruleID + " example " + std::to_string(index) + ": " + miss.reason);
            EXPECT_TRUE(scanner().scan(text).empty()) << "found now: take it off the list";
            const auto match = pattern->firstMatch(text, 0, text.size());
            ASSERT_TRUE(match.has_value());
            const auto range = secretRange(*match, rule->group);
            ASSERT_TRUE(range.has_value());
            EXPECT_TRUE(Placeholder::matches(std::string_view(text).substr(range->start, range->size())));
        }
    }
}

TEST(RuleSet, NoNegativeExampleIsFoundByItsRule) {
    // A scanner of that rule alone, so that no other rule's overlapping match hides it.
    for (const Examples& examples : upstreamExamples()) {
        const SecretScanner alone({*ruleWithID(examples.ruleID)});
        for (const std::string& text : examples.negative) {
            for (const SecretMatch& match : alone.scan(text)) {
                EXPECT_NE(match.ruleID, examples.ruleID) << "found " << match.value << " in: " << text;
            }
        }
    }
}

// The kinds users see for the best-known secrets, whichever rule wins the overlap.
TEST(RuleSet, WellKnownSecretsGetTheirProvidersKind) {
    const struct {
        const char* text;
        const char* kind;
    } cases[] = {
        {"git remote set-url origin https://ghp_R8mQ2vLk9TzW4nPx7HcJ3bYs6dFa1uGe0iKo@github.com/a/b", "GitHub token"},
        {"export AWS_ACCESS_KEY_ID=AKIAQ3EGRT7PLK2MZD4N", "AWS access key"},
        {"STRIPE_SECRET_KEY=sk_live_51H8qRtK2mZpW7vXc3NbL9dYfA4sE", "Stripe secret key"},
        {"SLACK_BOT_TOKEN=xoxb-2716438510-4029386517283-Qm7TzR4kWp9LsV2nXc8HbJ3d", "Slack bot token"},
        {"OPENAI_API_KEY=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", "OpenAI API key"},
        {"token = glpat-Hq3Vz8KmW2pRt7LxYc4N", "GitLab token"},
    };
    for (const auto& c : cases) {
        const auto found = scanner().firstSecret(c.text);
        ASSERT_TRUE(found.has_value()) << c.text;
        EXPECT_EQ(found->kind, c.kind) << c.text << " found by " << found->ruleID;
    }
}

// Upstream examples planted where a wrong literal would show: after characters
// of several bytes and case partners of ASCII letters (K and the Kelvin sign),
// and with the case of their letters swapped.
std::string plantedExamples() {
    std::mt19937 random(7);
    const std::string_view pieces[] = {"a", "Z",      "9",      " ",      "=",      "\n",        "_",
                                       "-", "\u00e9", "\u212a", "\u017f", "\u5bc6", "\U0001f511"};
    std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1), count(0, 8), form(0, 2);
    std::string text;
    for (const Examples& entry : upstreamExamples()) {
        for (std::string example : entry.positive) {
            for (std::size_t n = count(random); n > 0; --n) text += pieces[pick(random)];
            const std::size_t how = form(random);
            for (char& c : example) {
                const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
                if (letter && (how == 1 || (how == 2 && c >= 'a'))) c = static_cast<char>(c ^ 0x20);
            }
            text += example;
        }
    }
    return text;
}

// Each rule's pattern, run only where the literal worked out from its regex says a
// match can start, finds exactly what the whole walk finds: over all examples in
// one long text, with an example at either end and neighbours close enough for
// their windows to overlap, and over the examples planted in generated text.
TEST(RuleSet, WindowedWalksFindWhatWholeWalksFind) {
    std::string text;
    for (const Examples& entry : upstreamExamples()) {
        for (const std::string& example : entry.positive) text += example + (text.size() % 3 ? "\n" : " ");
        for (const std::string& example : entry.negative) text += example + "\t";
    }
    text += upstreamExamples().front().positive.front();
    for (const std::string& subject : {text, plantedExamples()}) {
        std::size_t windowed = 0;
        for (const SecretRule& rule : shippedRules()) {
            const auto pattern = Pattern::compile(rule.regex);
            const MatchStarts starts(rule.regex);
            if (!pattern) continue;
            const std::optional<test::Walk> inWindows = test::windowedWalk(*pattern, starts, subject);
            if (!inWindows) continue;
            ++windowed;
            EXPECT_EQ(*inWindows, test::wholeWalk(*pattern, subject)) << rule.id;
        }
        EXPECT_GT(windowed, shippedRules().size() / 2);
    }
}

// Each rule whose matches begin within a reach before where a keyword ends,
// run only there, finds exactly what the whole walk finds, over the examples
// in ASCII in one long text. The prose password rule is one: its words, cut
// where a blank follows, are keywords too.
TEST(RuleSet, KeywordWindowsFindWhatWholeWalksFind) {
    std::string text;
    for (const Examples& entry : upstreamExamples()) {
        for (const std::vector<std::string>* examples : {&entry.positive, &entry.negative})
            for (const std::string& example : *examples)
                if (Unicode::isASCII(example)) text += example + (text.size() % 3 ? "\n" : " ");
    }
    std::set<std::string> windowed;
    for (const SecretRule& rule : shippedRules()) {
        const KeywordAutomaton automaton = test::automatonOf(rule.keywords);
        const std::optional<std::size_t> reach =
            MatchStarts::keywordReach(rule.regex, [&](std::string_view piece, std::vector<std::size_t>& ends) {
                ends = test::keywordEnds(automaton, piece);
            });
        const auto pattern = Pattern::compile(rule.regex);
        if (!reach || !pattern) continue;
        windowed.insert(rule.id);
        std::vector<TextRange> windows;
        MatchStarts::nearKeywords(test::keywordEnds(automaton, text), *reach, windows);
        EXPECT_EQ(test::windowedWalk(*pattern, text, 0, windows), test::wholeWalk(*pattern, text)) << rule.id;
    }
    EXPECT_TRUE(windowed.contains("mulvo.rule.prose-password"));
}

// Rules whose patterns the converter rewrote so that a failing search ends
// sooner match exactly as upstream wrote them: the name, a filler of every
// length around the bounds the rewrites rely on, an operator and a value of
// every length around its own bounds; then random mixes of the same pieces.
TEST(RuleSet, RewrittenPatternsMatchAsUpstreamWrote) {
    const std::map<std::string, std::string> upstream = {
        {"gitleaks.generic-api-key",
         R"((?i)[\w.-]{0,50}?(?:access|auth|(?-i:[Aa]pi|API)|credential|creds|key|passw(?:or)?d|secret|token)(?:[ \t\w.-]{0,20})[\s'"]{0,3}(?:=|>|:{1,3}=|\|\||:|=>|\?=|,)[\x60'"\s=]{0,5}([\w.=-]{10,150}|[a-z0-9][a-z0-9+/]{11,}={0,3})(?:[\x60'"\s;]|\\[nr]|$))"},
        {"np.generic.1", "(?x)(?i)\nsecret\n.{0,20}\n\\b\n([0-9a-z]{32,64})\n\\b\n"},
    };
    const std::vector<std::string> fills = {"a", "-", " ", "\t", "_", "\n", "=", "\"", "'", "\xc5\xbf"};
    const std::vector<std::string> operators = {"=", ":", ":=", "=>", "?=", "||", ">", ",", ";"};
    const std::vector<std::string> pieces = {"secret",
                                             "SECRET",
                                             "key",
                                             "api",
                                             "token",
                                             "passwd",
                                             "password",
                                             "creds",
                                             "access",
                                             "auth",
                                             "::=",
                                             "=>",
                                             "?=",
                                             "||",
                                             ">",
                                             ",",
                                             " ",
                                             "\t",
                                             "\n",
                                             "\r\n",
                                             "'",
                                             "\"",
                                             "`",
                                             ";",
                                             "\\n",
                                             "-",
                                             ".",
                                             "_",
                                             "a",
                                             "Z",
                                             "9",
                                             "abcdef0123456789",
                                             "ABCDEFGHJ0123456",
                                             "+/",
                                             "\xc5\xbf",
                                             "\xe2\x84\xaa",
                                             "\xc3\xa9",
                                             "$"};
    std::mt19937 random(11);
    for (const auto& [id, regex] : upstream) {
        const auto rule =
            std::find_if(shippedRules().begin(), shippedRules().end(), [&](const SecretRule& r) { return r.id == id; });
        ASSERT_NE(rule, shippedRules().end()) << id;
        ASSERT_NE(rule->regex, regex) << id << " is no longer rewritten";
        const auto written = Pattern::compile(regex);
        const auto shipped = Pattern::compile(rule->regex);
        ASSERT_TRUE(written && shipped) << id;
        const std::string name = id == "np.generic.1" ? "secret" : "key";
        std::size_t matched = 0;
        const auto same = [&](const std::string& text) {
            const test::Walk expected = test::wholeWalk(*written, text);
            matched += expected.empty() ? 0 : 1;
            EXPECT_EQ(test::wholeWalk(*shipped, text), expected) << id << " on " << text;
            return !testing::Test::HasFailure();
        };
        for (const std::string& first : fills)
            for (const char* second : {" ", "\n", "'", "a"})
                for (int i = 0; i <= 26; ++i)
                    for (int j = 0; j <= 4; ++j)
                        for (const std::string& op : operators)
                            for (const int length : {10, 12, 31, 32, 33, 64, 65, 150, 151}) {
                                std::string text = name;
                                for (int k = 0; k < i; ++k) text += first;
                                for (int k = 0; k < j; ++k) text += second;
                                text += op;
                                for (int k = 0; k < length; ++k) text += static_cast<char>('a' + k % 26);
                                if (!same(text + " ")) return;
                            }
        for (int n = 0; n < 40000; ++n) {
            std::string text;
            for (std::size_t k = 1 + random() % 40; k > 0; --k) text += pieces[random() % pieces.size()];
            if (!same(text)) return;
        }
        EXPECT_GT(matched, 10000U) << id;
    }
}

// Two forms of one rule's pattern walked over the same texts: the shipped one
// must match as the other does. Counts the texts that the other matches.
class SameWalks {
public:
    SameWalks(const std::string& other, const std::string& shipped)
        : other_(Pattern::compile(other)),
          shipped_(Pattern::compile(shipped)) {}
    bool compiled() const { return other_ && shipped_; }
    // False once a text is walked differently.
    bool operator()(const std::string& text) {
        const test::Walk expected = test::wholeWalk(*other_, text);
        matched_ += expected.empty() ? 0 : 1;
        EXPECT_EQ(test::wholeWalk(*shipped_, text), expected) << text;
        return !testing::Test::HasFailure();
    }
    // Texts of 1 to `most` pieces drawn at random.
    bool mixes(const std::vector<std::string>& pieces, std::size_t most, unsigned seed) {
        std::mt19937 random(seed);
        for (int n = 0; n < 40000; ++n) {
            std::string text;
            for (std::size_t k = 1 + random() % most; k > 0; --k) text += pieces[random() % pieces.size()];
            if (!(*this)(text)) return false;
        }
        return true;
    }
    std::size_t matched() const { return matched_; }

private:
    std::unique_ptr<Pattern> other_, shipped_;
    std::size_t matched_ = 0;
};

const SecretRule* shippedRule(std::string_view id) {
    const auto rule =
        std::find_if(shippedRules().begin(), shippedRules().end(), [&](const SecretRule& r) { return r.id == id; });
    return rule == shippedRules().end() ? nullptr : &*rule;
}

// The private key rule's body, rewritten to take its characters without giving
// any back, ends where upstream's lazy body does: BEGIN lines, bodies of every
// length around its 64 characters, end lines of each form, cut short, and in any
// case (the Kelvin sign folds onto K), a second end line after the first; then
// random mixes of the same pieces.
TEST(RuleSet, RewrittenPrivateKeyBodyEndsAsUpstreamWrote) {
    const std::string upstream =
        R"((?i)-----BEGIN[ A-Z0-9_-]{0,100}PRIVATE KEY(?: BLOCK)?-----[\s\S-]{64,}?KEY(?: BLOCK)?-----)";
    const SecretRule* rule = shippedRule("gitleaks.private-key");
    ASSERT_TRUE(rule);
    ASSERT_NE(rule->regex, upstream) << "no longer rewritten";
    SameWalks same(upstream, rule->regex);
    ASSERT_TRUE(same.compiled());
    const std::vector<std::string> begins = {"-----BEGIN PRIVATE KEY-----", "-----BEGIN RSA PRIVATE KEY-----",
                                             "-----begin private key block-----", "-----BEGIN PRIVATE KEY BLOCK---"};
    const std::vector<std::string> ends = {"KEY-----",
                                           "key-----",
                                           "KEY BLOCK-----",
                                           "\xe2\x84\xaa"
                                           "EY-----",
                                           "KEY----",
                                           "KEY BLOCK----",
                                           "KEY BLOCK",
                                           "-----END PRIVATE KEY-----",
                                           "kEy bLoCk-----",
                                           ""};
    const std::vector<std::string> fills = {"a", "K", "k", "\xe2\x84\xaa", "\n", "\r\n", "-", " ", "KEY", "\xc3\xa9"};
    for (const std::string& begin : begins)
        for (const std::string& fill : fills)
            for (int length = 0; length <= 70; ++length)
                for (const std::string& end : ends) {
                    std::string body;
                    for (int k = 0; k < length; ++k) body += fill;
                    if (!same(begin + body + end + fill + fill + ends.front())) return;
                }
    std::vector<std::string> pieces = begins;
    pieces.insert(pieces.end(), ends.begin(), ends.end());
    pieces.insert(pieces.end(), fills.begin(), fills.end());
    pieces.push_back("MIIEvQIBADANBgkqhkiG9w0BAQEFAASCBKcwggSjAgEAAoIBAQC7");
    if (!same.mixes(pieces, 40, 12)) return;
    EXPECT_GT(same.matched(), 10000U);
}

// The prose password rule's two guards change no match: a look-behind for an
// ASCII word byte before the one for any word character, and a look-ahead for
// a character beyond ASCII before the words of unspaced scripts. Words of each
// kind after every kind of character, with the connectors and values the rule
// reads; then random mixes of the same pieces.
TEST(RuleSet, ProsePasswordGuardsChangeNoMatch) {
    const SecretRule* rule = shippedRule("mulvo.rule.prose-password");
    ASSERT_TRUE(rule);
    std::string unguarded = rule->regex;
    for (const std::string guard : {"(?-i:(?<![A-Za-z0-9_$-]))", "(?-i:(?=[^\\x00-\\x7f]))"}) {
        const std::size_t at = unguarded.find(guard);
        ASSERT_NE(at, std::string::npos) << guard;
        unguarded.erase(at, guard.size());
    }
    SameWalks same(unguarded, rule->regex);
    ASSERT_TRUE(same.compiled());
    // Before a word: ASCII word bytes, '$' and '-', blanks and marks, letters
    // beyond ASCII (the Kelvin sign and the long s fold onto ASCII letters).
    const std::vector<std::string> before = {"",         "a",           "Z",  "7", "_", "$",        "-",
                                             " ",        "\t",          "\n", ":", "(", "\xc3\xa9", "\xe2\x84\xaa",
                                             "\xc5\xbf", "\xe5\xad\x97"};
    const std::vector<std::string> words = {
        "password",
        "PASSWORD",
        "Passwort",
        "pw",
        "wifi key",
        "mot de passe",
        "\xe5\xaf\x86\xe7\xa0\x81",                                     // 密码
        "\xe3\x83\x91\xe3\x82\xb9\xe3\x83\xaf\xe3\x83\xbc\xe3\x83\x89", // パスワード
        "\xd7\x94password",
        "pa\xc5\xbfsword",
        "\xe2\x84\xaa"
        "ennwort"};
    const std::vector<std::string> after = {": Stag1ngDb!",
                                            " is Caf3Guest2024",
                                            "\xe6\x98\xaf Shanghai2024a",
                                            " J3nk1nsPw",
                                            "",
                                            " for the db: Verano2024#"};
    for (const std::string& b : before)
        for (const std::string& w : words)
            for (const std::string& a : after)
                if (!same("x" + b + w + a + " ")) return;
    std::vector<std::string> pieces = before;
    pieces.insert(pieces.end(), words.begin(), words.end());
    pieces.insert(pieces.end(), after.begin(), after.end());
    if (!same.mixes(pieces, 20, 13)) return;
    EXPECT_GT(same.matched(), 10000U);
}

} // namespace
} // namespace mulvo
