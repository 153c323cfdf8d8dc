#include <gtest/gtest.h>
#include <unicode/uchar.h>

#include "base/Unicode.h"

namespace U = mulvo::Unicode;

namespace {
const std::string flag = "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA"; // two regional indicators, one character
const std::string eAcute = "e\xCC\x81";                      // e + combining acute
} // namespace

TEST(Unicode, GraphemeClusters) {
    EXPECT_EQ(U::graphemeCount(""), 0u);
    EXPECT_EQ(U::graphemeCount("ab\r\nc"), 4u);
    EXPECT_EQ(U::graphemeCount(flag + eAcute + "x"), 3u);
    EXPECT_EQ(U::graphemes("a" + flag), (std::vector<std::string_view>{"a", flag}));
    EXPECT_EQ(U::boundaryAtOrBefore("a" + flag, 3), 1u); // inside a scalar
    EXPECT_EQ(U::boundaryAtOrBefore("a" + flag, 5), 1u); // between the two scalars
    EXPECT_EQ(U::boundaryAtOrBefore("a" + flag, 9), 9u);
    EXPECT_EQ(U::boundaryAtOrBefore("ab" + eAcute, 3), 2u);
    EXPECT_EQ(U::boundaryAtOrBefore("ab", 99), 2u);
}

// A byte outside ASCII, or a CR LF, anywhere in a text of words of eight and a tail.
TEST(Unicode, AsciiTestAndLineEndsAtEveryOffset) {
    for (std::size_t at = 0; at < 19; ++at) {
        std::string text(19, 'a');
        text[at] = '\xC3';
        EXPECT_FALSE(U::isASCII(text)) << at;
        text.assign(19, 'a');
        text.replace(at, 2, "\r\n");
        text.resize(19, 'a');
        EXPECT_TRUE(U::isASCII(text)) << at;
        EXPECT_EQ(U::graphemeCount(text), at + 1 < 19 ? 18u : 19u) << at;
    }
    EXPECT_EQ(U::graphemeCount("\r\r\n\r"), 3u);
}

TEST(Unicode, CaseTests) {
    EXPECT_EQ(U::lower("ABC \xC3\x89T\xC3\x89 \xC4\xB0"), "abc \xC3\xA9t\xC3\xA9 i\xCC\x87"); // full mapping
    // Into a string already holding a longer text: replaced whole, in ASCII and beyond.
    std::string out = "a longer text held before";
    U::lowerInto("ABC", out);
    EXPECT_EQ(out, "abc");
    // Eight bytes at a time, then the rest: the letters' neighbours stay as they are.
    U::lowerInto("@AZ[`az{ Mixed CASE 0129 ~\x7f", out);
    EXPECT_EQ(out, "@az[`az{ mixed case 0129 ~\x7f");
    U::lowerInto("\xC3\x89T\xC3\x89", out);
    EXPECT_EQ(out, "\xC3\xA9t\xC3\xA9");
    struct Case {
        std::string character;
        bool upper, lower;
    };
    const Case cases[] = {
        {"A", true, false},
        {"a", false, true},
        {"1", false, false},
        {"_", false, false},
        {"\xC3\x89", true, false},  // É
        {"E\xCC\x81", true, false}, // E + combining acute: cased, stays under upper-casing
        {"e\xCC\x81", false, true},
        {"\xC7\x85", false, false},     // ǅ title case: changes either way
        {"\xE5\xAD\x97", false, false}, // a CJK ideograph has no case
    };
    for (const Case& c : cases) {
        EXPECT_EQ(U::isUppercase(c.character), c.upper) << c.character;
        EXPECT_EQ(U::isLowercase(c.character), c.lower) << c.character;
    }
    EXPECT_TRUE(U::isNumeric("7"));
    EXPECT_TRUE(U::isNumeric("\xD9\xA3")); // Arabic-Indic three
    EXPECT_FALSE(U::isNumeric("x"));
    // ASCII has no numeric character but the digits, as ICU has them.
    for (UChar32 c = 0; c < 0x80; ++c) {
        const char byte = static_cast<char>(c);
        EXPECT_EQ(U::isNumeric(std::string_view(&byte, 1)), u_getIntPropertyValue(c, UCHAR_NUMERIC_TYPE) != U_NT_NONE)
            << c;
    }
}

TEST(Unicode, Validation) {
    EXPECT_TRUE(U::isValidUTF8("plain \xC3\xA9 " + flag));
    EXPECT_FALSE(U::isValidUTF8("\xC3"));
    EXPECT_FALSE(U::isValidUTF8("\xED\xA0\x80")); // a surrogate
    // ASCII is checked eight bytes at a time: a bad sequence at, across or after
    // a block's edge is still found, and a good one there still passes.
    const std::string ascii(15, 'a');
    for (const char* bad : {"\xC0\x80", "\xF4\x90\x80\x80", "\xE2\x82", "\x80", "\xFF"})
        for (std::size_t at : {0, 6, 7, 8, 9, 15}) {
            std::string text = ascii;
            EXPECT_FALSE(U::isValidUTF8(text.insert(at, bad))) << at;
            text = ascii;
            EXPECT_TRUE(U::isValidUTF8(text.insert(at, "\xF0\x9F\x94\x91"))) << at;
        }
    EXPECT_EQ(U::repairUTF8("a\xFF"
                            "b"),
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(U::blankInvalidUTF8("a\xFF\xC3"
                                  "b\xC3\xA9"),
              "a??b\xC3\xA9");
}

TEST(Unicode, ValidationAgreesWithRepair) {
    // The scanner blanks a text that fails the check: the check and the repairs
    // must draw the same line, or a blanked text could still be invalid.
    const std::pair<std::string, bool> cases[] = {
        {"\xC0\xAF", false},         // overlong
        {"\xE0\x80\xAF", false},     // overlong
        {"\xF4\x90\x80\x80", false}, // beyond U+10FFFF
        {"\xED\xBF\xBF", false},     // a surrogate
        {"\xEF\xBF\xBE", true},      // U+FFFE: a noncharacter, but well formed
        {"\xF4\x8F\xBF\xBF", true},  // U+10FFFF
        {"\xC3\xA9\x80", false},     // a stray continuation byte
    };
    for (const auto& [bytes, valid] : cases) {
        EXPECT_EQ(U::isValidUTF8(bytes), valid) << bytes;
        EXPECT_EQ(U::repairUTF8(bytes) == bytes, valid) << bytes;
        EXPECT_EQ(U::blankInvalidUTF8(bytes) == bytes, valid) << bytes;
        EXPECT_TRUE(U::isValidUTF8(U::blankInvalidUTF8(bytes))) << bytes;
    }
}

TEST(Unicode, TrimAndLines) {
    EXPECT_EQ(U::trimSpaceAndLineBreaks("\u2028 \t a b\r\n\u3000"), "a b");
    EXPECT_EQ(U::trimBlanks("\t a b\u3000\n"), "a b\u3000\n");

    using Lines = std::vector<std::string_view>;
    const std::string text = "a\r\n\nb\u2028c\rd\n";
    EXPECT_EQ(U::nonEmptyLines(text), (Lines{"a", "b", "c", "d"}));
    EXPECT_EQ(U::nonEmptyLines(text, U::LineBreaks::newlineOnly), (Lines{"a\r", "b\u2028c\rd"}));
    // An invalid byte is an ordinary character and never hides a line feed.
    EXPECT_EQ(U::nonEmptyLines("\xE2\x80\n\xFFx", U::LineBreaks::newlineOnly), (Lines{"\xE2\x80", "\xFFx"}));
}
