#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/NotSecret.h"

using mulvo::TextRange;
using mulvo::NotSecret::Text;

namespace {

// `unit` repeated `count` times.
std::string repeat(const std::string& unit, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) out += unit;
    return out;
}

std::vector<std::size_t> every(std::string_view text, std::string_view needle) {
    std::vector<std::size_t> at;
    for (std::size_t i = text.find(needle); i != std::string_view::npos; i = text.find(needle, i + 1)) at.push_back(i);
    return at;
}

std::vector<std::size_t> marksOf(Text& text, Text::Mark mark) {
    std::vector<std::size_t> at;
    const std::size_t size = text.view().size();
    for (std::size_t i = text.first(mark, 0, size); i != std::string_view::npos; i = text.first(mark, i + 1, size))
        at.push_back(i);
    return at;
}
std::vector<std::size_t> envelopes(Text& text) { return marksOf(text, Text::Envelope); }

// The marks a Text answers with are those of its own text: each is checked
// from its last byte back, so every block is filled.
void expectOwnMarks(Text& text) {
    const std::string_view bytes = text.view();
    EXPECT_EQ(text.last(Text::Envelope, 0, bytes.size()),
              bytes.rfind("ENC[") == std::string_view::npos ? std::string_view::npos : bytes.rfind("ENC["));
    EXPECT_EQ(envelopes(text), every(bytes, "ENC["));
    EXPECT_EQ(text.first(Text::LineFeed, 0, bytes.size()), bytes.find('\n'));
}

const std::string marked = "k=ENC[x] ";
const std::string plain = "k=abcdef ";

} // namespace

// The marks' room is kept by the thread between texts: none may show another text's marks.
TEST(NotSecretText, EachTextHoldsItsOwnMarksWhateverCameBefore) {
    {
        const std::string longMarked = repeat(marked, 4000);
        Text first(longMarked);
        expectOwnMarks(first);
        // Made while the first lives, as the scan of a decoded value inside a scan.
        const std::string samePlain = repeat(plain, 4000);
        Text nested(samePlain);
        expectOwnMarks(nested);
        expectOwnMarks(first);
    }
    for (const std::string& text : {repeat(plain, 100), repeat(plain, 5000) + "\n", repeat(marked, 10),
                                    repeat(plain, 4000), std::string("x=ENC[")}) {
        Text scanned(text);
        expectOwnMarks(scanned);
    }
}

// Armours are found by their dashes and label wherever they stand, however many
// dashes come before, and only with five: a plain value inside one is covered.
TEST(NotSecretText, ArmourHoldsWhatFollowsItsLabelUpToItsEnd) {
    const std::string dashes(300, '-');
    struct Case {
        std::string text;
        const char* word; // `at` is where this word first stands
        bool inside;
    };
    const Case cases[] = {
        {"-----BEGIN PGP MESSAGE-----\nbody", "body", true},
        {"x------BEGIN PGP MESSAGE-----\nbody", "body", true},
        {dashes + "BEGIN PGP MESSAGE-----\nbody", "body", true},
        {"----BEGIN PGP MESSAGE-----\nbody", "body", false},
        {"-----BEGIN PGP MESSAGE-----\nbody\n-----END PGP MESSAGE-----\nafter", "body", true},
        {"-----BEGIN PGP MESSAGE-----\nbody\n-----END PGP MESSAGE-----\nafter", "after", false},
        {"-----BEGIN PUBLIC KEY-----\nbody", "body", false},
        // An armour after blocks of other labels still ends at its END line.
        {"-----BEGIN PRIVATE KEY-----\nkeybody\n-----END PRIVATE KEY-----\n-----BEGIN PGP MESSAGE-----\ninner\n"
         "-----END PGP MESSAGE-----\nafter",
         "inner", true},
        {"-----BEGIN PRIVATE KEY-----\nkeybody\n-----END PRIVATE KEY-----\n-----BEGIN PGP MESSAGE-----\ninner\n"
         "-----END PGP MESSAGE-----\nafter",
         "after", false},
        {"-----BEGIN PRIVATE KEY-----\nkeybody\n-----BEGIN PGP MESSAGE-----\nbody", "keybody", false},
        {"body -----BEGIN PGP MESSAGE", "body", false},
        {"body -----BEGIN ", "body", false},
        {"body -----BEGI", "body", false},
    };
    for (const Case& c : cases) {
        Text text(c.text);
        const std::size_t at = c.text.find(c.word);
        EXPECT_EQ(mulvo::NotSecret::covers(text, {at, at + std::string_view(c.word).size()}), c.inside)
            << c.text.substr(0, 60);
    }
}

// The marks after ':', '=' or '(' start with bytes that other marks start
// with too: each kind stands only where its own form does.
TEST(NotSecretText, EachMarkStandsOnlyWhereItsFormDoes) {
    const std::string hex(32, 'a');
    const std::string text = "a=$6$salt$hash b={SSHA}x c=md5" + hex + " d=ENC[x] e=vault:v1:x f=mx g=$ h={ i=e " +
                             "j=$-{ k:{SHA} l(Enc(x) M=MD5" + hex + " n: o:p q:\n";
    struct Case {
        Text::Mark mark;
        std::vector<std::string> forms; // where each first stands after the previous
    };
    const Case cases[] = {
        {Text::Crypt, {"$6$"}},      {Text::Scheme, {"{SSHA}", "{SHA}"}},
        {Text::Md5, {"md5", "MD5"}}, {Text::Envelope, {"ENC[", "vault:v1:", "Enc("}},
        {Text::ColonSpace, {": o"}},
    };
    for (const Case& c : cases) {
        std::vector<std::size_t> expected;
        for (std::size_t from = 0; const std::string& form : c.forms) expected.push_back(from = text.find(form, from));
        Text scanned(text);
        EXPECT_EQ(marksOf(scanned, c.mark), expected) << c.forms.front();
    }
}

// A setting's name says public (in any case, anywhere in it) unless it also says
// secret, private or pass, before or after.
TEST(NotSecretText, NamesThatSayPublicAndNothingSecret) {
    const std::string value = "k9Xw2Lq8Zt4m";
    struct Case {
        const char* name;
        bool covered;
    };
    const Case cases[] = {
        {"public_key", true},      {"PUBLIC_KEY", true},   {"x.Public-id", true},     {"peer_publIC", true},
        {"publi_key", false},      {"pubkey", false},      {"publicpassword", false}, {"secret_public", false},
        {"public_private", false}, {"Pass_Public", false}, {"public_token_x", true},
    };
    for (const Case& c : cases) {
        const std::string text = "set " + std::string(c.name) + "=" + value;
        Text scanned(text);
        EXPECT_EQ(mulvo::NotSecret::covers(scanned, {text.size() - value.size(), text.size()}), c.covered) << c.name;
    }
}

// A word starts after the last blank or quote before its value, however near or
// far back it stands, and no further back than the reach.
TEST(NotSecretText, AWordStartsAfterItsLastBreakNearOrFar) {
    const std::string value = "k9Xw2Lq8";
    struct Case {
        std::string before; // what stands before the value
        std::size_t start;  // where the word starts in `before`
    };
    const Case cases[] = {
        {"x ", 2},
        {"x\t" + std::string(15, 'a'), 2},
        {"x'" + std::string(16, 'a'), 2},
        {"x`" + std::string(17, 'a'), 2},
        {"x\"" + std::string(100, 'a'), 2},
        {"x\n\r" + std::string(15, 'a'), 3},
        {"a b\nc" + std::string(40, '='), 4},
        {std::string(20, 'a'), 0},
        {"x " + std::string(40, 'a'), 2},
        {"x " + std::string(600, 'a'), 602 - 512}, // none within the reach of 512
    };
    for (const Case& c : cases) {
        const std::string text = c.before + value + " y";
        Text scanned(text);
        const TextRange word = scanned.word({c.before.size(), c.before.size() + value.size()}, 512);
        EXPECT_EQ(word.start, c.start) << c.before.substr(0, 6) << " " << c.before.size();
        EXPECT_EQ(word.end, c.before.size() + value.size());
    }
}

// The marks inside a short word are found whether its block was read for an
// earlier candidate or not, and a word without them is covered by none.
TEST(NotSecretText, MarksInsideShortWordsWhateverWasAskedBefore) {
    const std::string text =
        "a abcd=ENC[x9y8z7w6] b x:$6$saltsalt$hashhashhash c pw(scram-sha-256$4096:abc d k9Xw2Lq8-z "
        "q=x:{SSHA}abcdEFGH u=MD50123456789abcdef0123456789abcdef t=Vault:v1:abcd id=x9k2:m4Qz pw=Qx9z=";
    struct Case {
        const char* value;
        bool covered;
    };
    const Case cases[] = {
        {"abcd=ENC[x9y8z7w6]", true},
        {"x:$6$saltsalt$hashhashhash", true},
        {"pw(scram-sha-256$4096:abc", true},
        {"k9Xw2Lq8-z", false},
        // A mark after a later lead, in either case; leads followed by no mark.
        {"q=x:{SSHA}abcdEFGH", true},
        {"u=MD50123456789abcdef0123456789abcdef", true},
        {"t=Vault:v1:abcd", true},
        {"id=x9k2:m4Qz", false},
        {"pw=Qx9z=", false},
    };
    const auto range = [&](const char* value) {
        const std::size_t at = text.find(value);
        return TextRange{at, at + std::string_view(value).size()};
    };
    // Each alone in a fresh text, then all in order and in reverse in one.
    for (const Case& c : cases) {
        Text scanned(text);
        EXPECT_EQ(mulvo::NotSecret::covers(scanned, range(c.value)), c.covered) << c.value;
    }
    Text forwards(text), backwards(text);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(mulvo::NotSecret::covers(forwards, range(cases[i].value)), cases[i].covered) << cases[i].value;
        const Case& last = cases[std::size(cases) - 1 - i];
        EXPECT_EQ(mulvo::NotSecret::covers(backwards, range(last.value)), last.covered) << last.value;
    }
}
