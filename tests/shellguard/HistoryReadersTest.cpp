/*
 * Checks each history reader against hand-built files. For every format, a table gives the
 * expected text, byte range and optional date of each entry, and checkReader compares these with
 * what HistoryScanner::entries returns. expectCutsCleanly then removes every reported range and
 * reads the rest again, which must yield nothing, so the ranges must cover every command and only
 * whole entries. Separate tests cover unmetafy, unvis, splitLines and the fish reader's refusal of
 * foreign files.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "shellguard/HistoryScanner.h"
#include "support/HistoryChecks.h"

namespace mulvo {
namespace {

// One expected entry: the repaired text, the byte range it spans (with its line feed where there
// is one), and its date in seconds since 1970 where the file writes one.
struct ReadExpected {
    std::string text;
    TextRange bytes;
    std::optional<double> date = std::nullopt;
};

struct ReaderCase {
    const char* name;
    std::string file;
    std::vector<ReadExpected> entries;
};

// Every field but the format is fixed, so the format alone picks the reader under test.
std::vector<HistoryEntry> read(HistoryFormat format, std::string_view file) {
    return HistoryScanner::entries(file, HistorySource{"test", format, "", "", {}, 1.0});
}

// The removal cuts every range out of the file: the ranges must come in file
// order without overlapping, and what is left must hold no command at all.
void expectCutsCleanly(HistoryFormat format, const std::string& file, const std::vector<HistoryEntry>& entries) {
    // at is the end of the previous range, so each start must be at or past it.
    std::string rest;
    std::size_t at = 0;
    for (const HistoryEntry& entry : entries) {
        // An ASSERT in a void helper leaves only this helper; the caller goes on with the next
        // case.
        ASSERT_LE(at, entry.bytes.start) << "ranges out of order or overlapping";
        ASSERT_LE(entry.bytes.end, file.size());
        rest += file.substr(at, entry.bytes.start - at);
        at = entry.bytes.end;
    }
    rest += file.substr(at);
    // For zsh "ls\n\ncd /\npwd" the ranges are {0,3}, {4,9} and {9,12}, so rest is the blank line
    // alone, which reads as no entry.
    EXPECT_TRUE(read(format, rest).empty()) << "left behind: " << rest;
}

void checkReader(HistoryFormat format, const std::vector<ReaderCase>& cases) {
    for (const ReaderCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<HistoryEntry> entries = read(format, c.file);
        // A count mismatch stops this case before either vector is indexed past its end.
        ASSERT_EQ(entries.size(), c.entries.size());
        for (std::size_t i = 0; i < entries.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(entries[i].text, c.entries[i].text);
            EXPECT_EQ(entries[i].bytes, c.entries[i].bytes);
            // Entries read from bytes carry no rowid.
            EXPECT_FALSE(entries[i].rowid);
            // Dates must be both present or both absent, so the dereference below only runs on a
            // real date.
            ASSERT_EQ(entries[i].date.has_value(), c.entries[i].date.has_value());
            if (entries[i].date) {
                EXPECT_EQ(secondsSince1970(*entries[i].date), *c.entries[i].date);
            }
        }
        expectCutsCleanly(format, c.file, entries);
    }
}

TEST(HistoryReaders, Zsh) {
    // An extended prefix gives the date; extra spaces and missing elapsed digits are accepted,
    // while a missing space or a letter makes the line plain text. Blank lines fall outside every
    // range. A trailing backslash joins the next line, except on the last line. Unmetafied and
    // U+FFFD-repaired text differs from the bytes, but the range still spans them all.
    checkReader(HistoryFormat::zsh,
                {
                    {"empty file", "", {}},
                    {"plain lines, last without line feed",
                     "ls\n\ncd /\npwd",
                     {{"ls", {0, 3}}, {"cd /", {4, 9}}, {"pwd", {9, 12}}}},
                    {"extended prefix", ": 100:0;ls\n", {{"ls", {0, 11}, 100}}},
                    {"extended prefix, two spaces", ":  100:0;ls\n", {{"ls", {0, 12}, 100}}},
                    {"extended prefix, no elapsed digits", ": 7:;ls\n", {{"ls", {0, 8}, 7}}},
                    {"extended prefix, empty command kept", ": 5:0;\n", {{"", {0, 7}, 5}}},
                    {"not a prefix: a word", ": hello\n", {{": hello", {0, 8}}}},
                    {"not a prefix: letter after the colon", ": 100:x\n", {{": 100:x", {0, 8}}}},
                    {"not a prefix: no space", ":100:0;ls\n", {{":100:0;ls", {0, 10}}}},
                    {"backslash continues", ": 1:0;echo a \\\nb\nls\n", {{"echo a \nb", {0, 17}, 1}, {"ls", {17, 20}}}},
                    {"backslash on the last line stays", "echo \\", {{"echo \\", {0, 6}}}},
                    {"backslash before the final line feed stays", "echo \\\n", {{"echo \\", {0, 7}}}},
                    {"metafied bytes", "echo \xc5\x83\xb3\n", {{"echo \xc5\x93", {0, 9}}}},
                    {"invalid UTF-8", "ls \xff\n", {{"ls \xef\xbf\xbd", {0, 5}}}},
                });
}

// Per these values, 0x83 and a following byte become that byte with bit 0x20 flipped (0xa3 gives
// 0x83, 0x20 gives 0); a 0x83 at the very end stays.
TEST(HistoryReaders, Unmetafy) {
    EXPECT_EQ(HistoryScanner::unmetafy("a\x83\xa3"
                                       "b"),
              "a\x83"
              "b");
    EXPECT_EQ(HistoryScanner::unmetafy("\x83\x20"), std::string(1, '\0'));
    EXPECT_EQ(HistoryScanner::unmetafy("end\x83"), "end\x83");
}

TEST(HistoryReaders, Bash) {
    // A '#' line of digits only is a timestamp; its entry runs to the next timestamp, lines joined
    // by line feeds, and is empty if no line follows. With no timestamp, blank lines are skipped
    // ({0,3}, {4,7}); before the first one, a blank line is its own entry {2,3}. ':' and '/' lie
    // next to '0' and '9' in ASCII, so these cases probe both edges of the digit test.
    checkReader(HistoryFormat::bash,
                {
                    {"empty file", "", {}},
                    {"no timestamps", "ls\n\npwd", {{"ls", {0, 3}}, {"pwd", {4, 7}}}},
                    {"timestamps", "#100\nls\n#200\npwd\n", {{"ls", {0, 8}, 100}, {"pwd", {8, 17}, 200}}},
                    {"multi-line command after a timestamp",
                     "#100\nfor i in 1; do\necho $i\ndone\n#200\nls\n",
                     {{"for i in 1; do\necho $i\ndone", {0, 33}, 100}, {"ls", {33, 41}, 200}}},
                    {"lines before the first timestamp, one each",
                     "a\n\nb\n#5\nc\n",
                     {{"a", {0, 2}}, {"", {2, 3}}, {"b", {3, 5}}, {"c", {5, 10}, 5}}},
                    {"timestamp as the last line", "#100\nls\n#200\n", {{"ls", {0, 8}, 100}, {"", {8, 13}, 200}}},
                    {"two timestamps in a row", "#1\n#2\nls", {{"", {0, 3}, 1}, {"ls", {3, 8}, 2}}},
                    {"not a timestamp: letters after the digits", "#100x\nls\n", {{"#100x", {0, 6}}, {"ls", {6, 9}}}},
                    {"not a timestamp: a lone #", "#\nls\n", {{"#", {0, 2}}, {"ls", {2, 5}}}},
                    {"timestamps of eight digits and more",
                     "#12345678\na\n#123456789012345\nb\n#1234567890123456\nc\n",
                     {{"a", {0, 12}, 12345678}, {"b", {12, 31}, 123456789012345}, {"c", {31, 51}, 1234567890123456}}},
                    {"not a timestamp: a byte beside the digits among eight",
                     "#1234:678\nls\n#12345678/\npwd\n#/2345678\n",
                     {{"#1234:678", {0, 10}},
                      {"ls", {10, 13}},
                      {"#12345678/", {13, 24}},
                      {"pwd", {24, 28}},
                      {"#/2345678", {28, 38}}}},
                });
}

TEST(HistoryReaders, Fish) {
    // The paths list belongs to the entry's range but not to its text.
    const std::string paths = "- cmd: cat a\n  when: 300\n  paths:\n    - a\n";
    // An entry starts at a '- cmd:' line and takes the indented lines after it. A later 'when'
    // replaces an earlier one; a value that is not all digits is dropped, though a tab before and
    // a space after are allowed. Backslash-n becomes a line feed and a doubled backslash one
    // backslash; other escapes stay. Blank lines before the first command lie outside every range,
    // those after it inside.
    checkReader(
        HistoryFormat::fish,
        {
            {"empty file", "", {}},
            {"blank lines only", "\n  \n", {}},
            {"when and paths", paths, {{"cat a", {0, paths.size()}, 300}}},
            {"escapes", "- cmd: echo a\\nb \\\\ \\t end\\\n", {{"echo a\nb \\ \\t end\\", {0, 28}}}},
            {"later when overrides, bad when ignored",
             "- cmd:   ls\n  when: 1\n  when: 2\n- cmd: pwd\n  when: soon\n",
             {{"ls", {0, 32}, 2}, {"pwd", {32, 56}}}},
            {"blank lines belong to the entry", "\n- cmd: ls\n\n", {{"ls", {1, 12}}}},
            {"no final line feed", "- cmd: ls\n  when: 9", {{"ls", {0, 19}, 9}}},
            {"when of many digits, and not quite digits",
             "- cmd: a\n  when: 1234567890123456789\n- cmd: b\n  when: 1234567:\n- cmd: c\n  when:\t17000000 \n",
             {{"a", {0, 37}, 1234567890123456789.0}, {"b", {37, 63}}, {"c", {63, 90}, 17000000}}},
        });
}

TEST(HistoryReaders, FishRefusesOtherShapes) {
    const struct {
        const char* file;
        const char* message;
    } cases[] = {
        {"word\n", "Not a fish history file (unexpected line 1)"},
        {"  stray: 1\n- cmd: ls\n", "Not a fish history file (lines before the first - cmd:)"},
        {"- cmd: a\n- cmd: b\nword\n", "Not a fish history file (unexpected line 2)"},
        {"- cmd: a\n\tindented with a tab\n", "Not a fish history file (unexpected line 1)"},
    };
    // Each file must fail with exactly this message; a tab-indented line counts as unexpected.
    for (const auto& c : cases)
        EXPECT_EQ(test::errorOf([&] { read(HistoryFormat::fish, c.file); }), c.message) << c.file;
}

TEST(HistoryReaders, Lines) {
    // A carriage return before a line feed, and byte 0x01, join lines. After a libedit header
    // line, which is no entry, unvis escapes apply and carriage returns are plain text, so ranges
    // start at 13, just past the header.
    checkReader(HistoryFormat::lines,
                {
                    {"empty file", "", {}},
                    {"plain", "select 1;\n\nselect 2;", {{"select 1;", {0, 10}}, {"select 2;", {11, 20}}}},
                    {"carriage return continues", "a\r\nb\nc\n", {{"a\nb", {0, 5}}, {"c", {5, 7}}}},
                    {"carriage return on the last line", "a\r", {{"a", {0, 2}}}},
                    {"U+0001 is a line break",
                     "a\x01"
                     "b\n",
                     {{"a\nb", {0, 4}}}},
                    {"libedit header and escapes",
                     "_HiStOrY_V2_\nselect\\0401;\nback\\\\slash\n",
                     {{"select 1;", {13, 26}}, {"back\\slash", {26, 38}}}},
                    {"libedit header alone", "_HiStOrY_V2_\n", {}},
                    {"libedit keeps carriage returns", "_HiStOrY_V2_\na\r\nb\n", {{"a\r", {13, 16}}, {"b", {16, 18}}}},
                });
}

TEST(HistoryReaders, Unvis) {
    const struct {
        std::string escaped;
        std::string plain;
    } cases[] = {
        {"a\\040b", "a b"},
        {"\\101\\1012", "AA2"},    // at most three octal digits
        {"\\777", "\xef\xbf\xbd"}, // 511 modulo 256 is 0xFF: not UTF-8 alone
        {"\\n\\t\\s\\\\", "\n\t \\"},
        {"\\^A\\^?", "\x01\x7f"},
        {"\\M-C\\M-)", "\xc3\xa9"}, // é, byte by byte
        {"\\M-C\\M^)", "\xc3\x89"}, // É: ) & 0x1F | 0x80 is 0x89
        {"\\q\\M", "\\q\\M"},       // unknown and unfinished escapes stay
        {"\\Mx", "\\Mx"},
        {"\\^", "\\^"},
        {"end\\", "end\\"},
    };
    for (const auto& c : cases) EXPECT_EQ(HistoryScanner::unvis(c.escaped), c.plain) << c.escaped;
}

TEST(HistoryReaders, OneLineFormats) {
    // Reedline writes the sequence <\n> for a line feed; the backtick and backslash formats join
    // the next line only when a line ends with their mark and another line follows.
    checkReader(HistoryFormat::reedline,
                {
                    {"empty file", "", {}},
                    {"escaped line feed", "let a = 1<\\n>a\nls", {{"let a = 1\na", {0, 15}}, {"ls", {15, 17}}}},
                });
    checkReader(HistoryFormat::backtick,
                {
                    {"empty file", "", {}},
                    {"backtick continues", "Get-Item `\n  x\nls\n", {{"Get-Item \n  x", {0, 15}}, {"ls", {15, 18}}}},
                    {"backtick inside a line stays", "a`b\n", {{"a`b", {0, 4}}}},
                });
    checkReader(HistoryFormat::backslash,
                {
                    {"empty file", "", {}},
                    {"backslash continues", "def f\\\nend\nputs 1", {{"def f\nend", {0, 11}}, {"puts 1", {11, 17}}}},
                    {"backslash on the last line stays", "a\\", {{"a\\", {0, 2}}}},
                });
}

TEST(HistoryReaders, DatabasesAreNotReadFromBytes) {
    // The sqlite format refuses bytes outright rather than returning no entries.
    EXPECT_EQ(test::errorOf([] { read(HistoryFormat::sqlite, "SQLite format 3"); }), "A database needs its file");
}

TEST(HistoryReaders, SplitLines) {
    // content leaves out the line end and whole includes it: "\r\n" is a two-byte end ({0,2} and
    // {0,3}), a blank line has an empty content range, and a final line feed starts no extra line.
    const auto lines = HistoryScanner::splitLines("a\r\n\nb");
    ASSERT_EQ(lines.size(), 3U);
    EXPECT_EQ(lines[0].content, (TextRange{0, 2}));
    EXPECT_EQ(lines[0].whole, (TextRange{0, 3}));
    EXPECT_EQ(lines[1].content, (TextRange{3, 3}));
    EXPECT_EQ(lines[2].whole, (TextRange{4, 5}));
    EXPECT_TRUE(HistoryScanner::splitLines("").empty());
    EXPECT_EQ(HistoryScanner::splitLines("x\n").size(), 1U);
}

// Line feeds are looked for a block of bytes at a time: lines of every length
// from none to past two blocks, so that feeds fall on each place in a block,
// on its edges, and in the short tail, with and without a last line feed.
TEST(HistoryReaders, SplitLinesOfEveryLength) {
    std::string text;
    std::vector<TextRange> expected;
    for (std::size_t length = 0; length <= 140; ++length) {
        const std::size_t start = text.size();
        text.append(length, static_cast<char>('a' + length % 26));
        expected.push_back({start, text.size()});
        text += '\n';
    }
    // Without a last feed, "end" forms a final line whose whole range equals its content.
    for (const bool lastFeed : {true, false}) {
        const std::string bytes = lastFeed ? text : text + "end";
        std::vector<TextRange> want = expected;
        if (!lastFeed) want.push_back({text.size(), bytes.size()});
        const auto lines = HistoryScanner::splitLines(bytes);
        ASSERT_EQ(lines.size(), want.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].content, want[i]) << i;
            // Every line but an unfed last one has a whole range one byte longer than its content.
            const bool fed = lastFeed || i + 1 < lines.size();
            EXPECT_EQ(lines[i].whole, (TextRange{want[i].start, want[i].end + (fed ? 1 : 0)})) << i;
        }
    }
}

} // namespace
} // namespace mulvo
